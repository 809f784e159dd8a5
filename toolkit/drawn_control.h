#pragma once
// The toolkit's own controls: see-through labels and picture buttons, window
// classes with WS_EX_TRANSPARENT that paint only their foreground over what
// their form painted beneath them.
#include <windows.h>

#include <functional>
#include <vector>

#include "toolkit/form_table.h"
#include "toolkit/picture.h"
#include "win/handles.h"

namespace tk {

class DrawnControl {
  public:
    // A picture button's picture is decoded here, once; `clicked` runs when
    // it is let go over the picture it was pressed on.
    DrawnControl(const ControlSpec& def, std::function<void()> clicked);
    DrawnControl(const DrawnControl&) = delete;
    DrawnControl& operator=(const DrawnControl&) = delete;

    static void RegisterClasses();
    // The window class of a label or a picture button.
    static const wchar_t* ClassName(Kind kind);

    // The window it draws; the object must outlive it.
    void Attach(HWND hwnd);
    // What the label draws its text with (null: the system's GUI font).
    void SetFont(HFONT font) { font_ = font; }
    // A picture button's picture for `dpi`: the smallest drawing made for
    // that scale or more, drawn at its 96-DPI size scaled.
    void SetDpi(int dpi);
    void SetColour(COLORREF colour);
    // The look changed: what lies beneath is painted afresh.
    void Recolour();
    COLORREF Colour() const { return colour_; }

  private:
    friend LRESULT CALLBACK DrawnControlProc(HWND, UINT, WPARAM, LPARAM);
    bool IsLabel() const { return kind_ == Kind::Label; }
    bool IsPictureButton() const { return kind_ == Kind::PictureButton; }
    // `whole`: the label's whole client area was to be painted.
    void Paint(const win::PaintDc& paint, bool whole);
    void PaintText(HDC dc) const;
    void PaintPlate(HDC dc, const RECT& r) const;
    // A label keeps what lies beneath it from its last paint over a fresh
    // background, and draws a new text over that copy by itself: the
    // form's skin beneath is not painted again each second.
    void KeepBeneath(const win::PaintDc& paint, bool whole);
    bool DrawOverKept();
    void PaintPicture(HDC dc) const;
    void PaintFocusMark(HDC dc) const;
    LRESULT Press();
    LRESULT Release(LPARAM lp);
    // Space, Enter (through BM_CLICK) and the focus on a picture button.
    bool OnKey(UINT msg, WPARAM wp, LPARAM lp);
    void Clicked() const;
    LRESULT SetText(WPARAM wp, LPARAM lp);

    Kind kind_;
    Align align_;
    Picture picture_;
    std::span<const unsigned char> picture96_;
    std::vector<ScaledPicture> largerPictures_;
    SIZE drawnSize_{};  // the picture's size on the screen
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::function<void()> clicked_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    COLORREF colour_;
    COLORREF plate_;
    BYTE plateAlpha_;
    bool pressed_ = false;
    // A layer of the window's, gone with it and whenever it may be stale.
    win::MemoryBitmapDc beneath_;
};

// A see-through control drawn again: the parent area beneath first
// (overlapped siblings included), then the control.
void RepaintBeneath(HWND control);

// A control under see-through labels (the progress bar under the percentage)
// invalidates the part of each label over what it repainted, so the text is
// drawn again over the new pixels and never over stale ones.
class LabelsAbove {
  public:
    LabelsAbove() = default;
    LabelsAbove(const LabelsAbove&) = delete;
    LabelsAbove& operator=(const LabelsAbove&) = delete;
    // Watches `below`'s paints from here; the object must outlive it.
    void Watch(HWND below, std::vector<HWND> labels);

  private:
    friend LRESULT CALLBACK LabelsAboveSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    std::vector<HWND> labels_;
};

}  // namespace tk
