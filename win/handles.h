#pragma once
// Ownership of Win32 handles, shared by the toolkit, the skin engine and the
// drawing layer. Every GDI object, DC and bitmap is owned by one of these, so
// the count of live GDI resources can be watched through gdi_count.h.
#include <windows.h>

#include <utility>

#include "win/gdi_count.h"

namespace win {

template <class T, class Traits>
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(T h) noexcept : h_(h) { Traits::Acquired(h_); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) {
            Close();
            h_ = std::exchange(o.h_, Traits::Invalid());
        }
        return *this;
    }
    ~UniqueHandle() { Close(); }

    T get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != Traits::Invalid(); }
    // Gives up ownership; the caller (or the system) now frees the handle.
    T release() noexcept {
        if (h_ != Traits::Invalid()) Traits::Released(h_);
        return std::exchange(h_, Traits::Invalid());
    }
    void reset(T h = Traits::Invalid()) noexcept {
        Close();
        h_ = h;
        Traits::Acquired(h_);
    }

  private:
    void Close() noexcept {
        if (h_ != Traits::Invalid()) {
            Traits::Released(h_);
            Traits::Close(h_);
        }
        h_ = Traits::Invalid();
    }
    T h_ = Traits::Invalid();
};

// Kernel handles are not GDI resources: nothing is counted for them.
struct KernelTraits {
    static HANDLE Invalid() noexcept { return nullptr; }
    static void Acquired(HANDLE) noexcept {}
    static void Released(HANDLE) noexcept {}
    static void Close(HANDLE h) noexcept {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
// CreateFile's failure value is INVALID_HANDLE_VALUE; normalised to null.
class Handle : public UniqueHandle<HANDLE, KernelTraits> {
  public:
    Handle() = default;
    explicit Handle(HANDLE h) noexcept : UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
};

// GDI objects (bitmaps, brushes, fonts, pens, regions): DeleteObject.
template <class H>
struct GdiObjectTraits {
    static H Invalid() noexcept { return nullptr; }
    static void Acquired(H h) noexcept {
        if (h) gdi_count::Created(h);
    }
    static void Released(H h) noexcept { gdi_count::Deleted(h); }
    static void Close(H h) noexcept { DeleteObject(h); }
};
using GdiObject = UniqueHandle<HGDIOBJ, GdiObjectTraits<HGDIOBJ>>;
using Bitmap = UniqueHandle<HBITMAP, GdiObjectTraits<HBITMAP>>;
using Brush = UniqueHandle<HBRUSH, GdiObjectTraits<HBRUSH>>;
using Font = UniqueHandle<HFONT, GdiObjectTraits<HFONT>>;
using Pen = UniqueHandle<HPEN, GdiObjectTraits<HPEN>>;
using Region = UniqueHandle<HRGN, GdiObjectTraits<HRGN>>;

// Memory DCs: DeleteDC.
struct DcTraits {
    static HDC Invalid() noexcept { return nullptr; }
    static void Acquired(HDC h) noexcept {
        if (h) gdi_count::Created(h);
    }
    static void Released(HDC h) noexcept { gdi_count::Deleted(h); }
    static void Close(HDC h) noexcept { DeleteDC(h); }
};
using Dc = UniqueHandle<HDC, DcTraits>;

// Icons count as GDI resources too.
struct IconTraits {
    static HICON Invalid() noexcept { return nullptr; }
    static void Acquired(HICON h) noexcept {
        if (h) gdi_count::Created(h);
    }
    static void Released(HICON h) noexcept { gdi_count::Deleted(h); }
    static void Close(HICON h) noexcept { DestroyIcon(h); }
};
using Icon = UniqueHandle<HICON, IconTraits>;

struct MenuTraits {
    static HMENU Invalid() noexcept { return nullptr; }
    static void Acquired(HMENU) noexcept {}
    static void Released(HMENU) noexcept {}
    static void Close(HMENU h) noexcept { DestroyMenu(h); }
};
using Menu = UniqueHandle<HMENU, MenuTraits>;

struct WindowTraits {
    static HWND Invalid() noexcept { return nullptr; }
    static void Acquired(HWND) noexcept {}
    static void Released(HWND) noexcept {}
    static void Close(HWND h) noexcept {
        if (IsWindow(h)) DestroyWindow(h);
    }
};
using Window = UniqueHandle<HWND, WindowTraits>;

// A DC from GetDC/GetWindowDC, given back with ReleaseDC.
class WindowDc {
  public:
    WindowDc() = default;
    explicit WindowDc(HWND hwnd) noexcept : WindowDc(hwnd, GetDC(hwnd)) {}
    WindowDc(HWND hwnd, HDC dc) noexcept : hwnd_(hwnd), dc_(dc) {
        if (dc_) gdi_count::Created(dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    WindowDc(WindowDc&& o) noexcept
        : hwnd_(std::exchange(o.hwnd_, nullptr)), dc_(std::exchange(o.dc_, nullptr)) {}
    WindowDc& operator=(WindowDc&& o) noexcept {
        if (this != &o) {
            Close();
            hwnd_ = std::exchange(o.hwnd_, nullptr);
            dc_ = std::exchange(o.dc_, nullptr);
        }
        return *this;
    }
    ~WindowDc() { Close(); }
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

  private:
    void Close() noexcept {
        if (dc_) {
            gdi_count::Deleted(dc_);
            ReleaseDC(hwnd_, dc_);
        }
        dc_ = nullptr;
    }
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// BeginPaint's DC for the scope of one WM_PAINT; EndPaint when it goes.
class PaintDc {
  public:
    explicit PaintDc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {
        if (dc_) gdi_count::Created(dc_);
    }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() {
        if (dc_) gdi_count::Deleted(dc_);
        EndPaint(hwnd_, &ps_);
    }
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }
    const PAINTSTRUCT& info() const noexcept { return ps_; }
    const RECT& dirty() const noexcept { return ps_.rcPaint; }

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// Selects an object into a DC for a scope and puts the previous one back.
class SelectedObject {
  public:
    SelectedObject() = default;
    SelectedObject(HDC dc, HGDIOBJ object) noexcept
        : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    SelectedObject(SelectedObject&& o) noexcept
        : dc_(std::exchange(o.dc_, nullptr)), previous_(std::exchange(o.previous_, nullptr)) {}
    SelectedObject& operator=(SelectedObject&& o) noexcept {
        if (this != &o) {
            Restore();
            dc_ = std::exchange(o.dc_, nullptr);
            previous_ = std::exchange(o.previous_, nullptr);
        }
        return *this;
    }
    ~SelectedObject() { Restore(); }
    // The object that was selected before; it stays selected-out until restored.
    HGDIOBJ previous() const noexcept { return previous_; }
    void Restore() noexcept {
        if (dc_ && previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
        dc_ = nullptr;
        previous_ = nullptr;
    }

  private:
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// A memory DC with a bitmap of its own selected into it, released in the
// right order: the old bitmap back, then the bitmap, then the DC.
class MemoryBitmapDc {
  public:
    MemoryBitmapDc() = default;
    // Takes ownership of `bitmap` and selects it into a new DC compatible with `like`.
    MemoryBitmapDc(HDC like, Bitmap bitmap) noexcept
        : dc_(CreateCompatibleDC(like)), bitmap_(std::move(bitmap)) {
        if (dc_ && bitmap_) select_ = SelectedObject(dc_.get(), bitmap_.get());
    }
    MemoryBitmapDc(MemoryBitmapDc&&) noexcept = default;
    MemoryBitmapDc& operator=(MemoryBitmapDc&& o) noexcept {
        if (this != &o) {
            Reset();
            dc_ = std::move(o.dc_);
            bitmap_ = std::move(o.bitmap_);
            select_ = std::move(o.select_);
        }
        return *this;
    }
    ~MemoryBitmapDc() { Reset(); }
    HDC get() const noexcept { return dc_.get(); }
    HBITMAP bitmap() const noexcept { return bitmap_.get(); }
    explicit operator bool() const noexcept { return dc_ && bitmap_; }
    void Reset() noexcept {
        select_.Restore();
        bitmap_.reset();
        dc_.reset();
    }

  private:
    Dc dc_;
    Bitmap bitmap_;
    SelectedObject select_;  // destroyed first
};

}  // namespace win
