#pragma once
// Base of the drawing objects, and the conversions shared by all of them.
#include "gfx/session.h"

#include <cstddef>
#include <string>
#include <utility>

namespace gfx {

// One GDI+ object, owned. Move-only: the object is deleted exactly once, by its owner.
class GfxObject {
  public:
    GfxObject(const GfxObject&) = delete;
    GfxObject& operator=(const GfxObject&) = delete;

    // The GDI+ object (null when empty); what another drawing object receives for this one.
    void* GetHandle() const noexcept { return handle_; }
    bool IsNull() const noexcept { return handle_ == nullptr; }

    // Blocks from the GDI+ heap.
    static void* Alloc(std::size_t size);
    static void Free(void* block);

  protected:
    GfxObject() = default;
    GfxObject(GfxObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ~GfxObject() = default;

    void* handle_ = nullptr;
};

// NUL-terminated ANSI-code-page text as UTF-16; null becomes the empty string.
std::wstring AnsiToWide(const char* text);
// UTF-16 as ANSI-code-page text, the code page that AnsiToWide reads.
std::string WideToAnsi(const wchar_t* text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GuidToText(const GUID& guid);
// The GUID a registry-form text names; all zero when the text does not parse.
GUID TextToGuid(const char* text);

// Owned GDI handles that the drawing objects hand out.
template <class H, BOOL(WINAPI* Destroy)(H)>
class UniqueGdiHandle {
  public:
    UniqueGdiHandle() = default;
    explicit UniqueGdiHandle(H h) noexcept : h_(h) {}
    UniqueGdiHandle(UniqueGdiHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    UniqueGdiHandle& operator=(UniqueGdiHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, nullptr));
        return *this;
    }
    ~UniqueGdiHandle() { reset(); }
    H get() const noexcept { return h_; }
    H release() noexcept { return std::exchange(h_, nullptr); }
    void reset(H h = nullptr) noexcept {
        if (h_ != nullptr) Destroy(h_);
        h_ = h;
    }
    explicit operator bool() const noexcept { return h_ != nullptr; }

  private:
    H h_ = nullptr;
};

inline BOOL WINAPI DeleteGdiBitmap(HBITMAP h) { return DeleteObject(h); }
inline BOOL WINAPI DeleteGdiRegion(HRGN h) { return DeleteObject(h); }
using UniqueHbitmap = UniqueGdiHandle<HBITMAP, DeleteGdiBitmap>;
using UniqueHicon = UniqueGdiHandle<HICON, DestroyIcon>;
using UniqueHrgn = UniqueGdiHandle<HRGN, DeleteGdiRegion>;

}  // namespace gfx
