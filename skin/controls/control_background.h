#pragma once
// The piece of skin background behind a control, in a memory DC of its own,
// and the registry that owns those DCs. Every control painter draws on such a
// background (through ControlCanvas) and copies it to the screen in one go.
#include <windows.h>

#include <optional>

#include "gfx/gfx.h"
#include "win/handles.h"

namespace skin {

struct ControlBrush;  // skin/records.h

// A memory DC of the rectangle's size holding the skin background behind the
// control (rectangle in the control's own coordinates); 0 when the control has
// no skinned owner. Hand it back with ReleaseMemoryDC.
HDC PaintControlBackground(HWND control, const RECT& rect);
// The same background drawn into `dc` (of the rectangle's size) over what it
// holds; false, and nothing drawn, when the control has no skinned owner.
// Without `surfaces` the caller knows that no foreign surface lies on the
// way to the owner, and none is looked for.
bool PaintControlBackgroundInto(HDC dc, HWND control, const RECT& rect, bool surfaces = true);
// The skin behind the control's client area as a pattern brush, under white
// at `washAlpha` when given. Empty when there is nothing to show.
ControlBrush MakeBackgroundBrush(HWND control, std::optional<int> washAlpha);
// A device-dependent copy of w x h pixels of `source`: pattern brushes of DIB
// sections are not honoured by every control.
win::Bitmap DeviceDependentCopy(HDC source, int w, int h);
void RegisterMemoryDC(HDC dc, HBITMAP bitmap, HGDIOBJ previous);
// 1 when the DC was registered and is now freed; 0 otherwise.
int ReleaseMemoryDC(HDC dc);
// Entries in the memory-DC registry (tests: nothing outlives a paint).
int MemoryDcCount();
// End of program: frees whatever is still registered.
void FreeMemoryDcRegistry();

// A memory DC holding the background behind `rect` of the control (in the
// control's own coordinates) and a graphics drawing on it. Both are released
// when the canvas goes; false when the control has no skinned owner.
class ControlCanvas {
  public:
    ControlCanvas(HWND control, const RECT& rect);
    ~ControlCanvas();
    ControlCanvas(const ControlCanvas&) = delete;
    ControlCanvas& operator=(const ControlCanvas&) = delete;
    explicit operator bool() const { return dc_ != nullptr; }
    HDC dc() const { return dc_; }
    gfx::GfxGraphics& graphics() { return graphics_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Finishes the drawing, so that GDI may read or draw on the DC.
    void Flush();
    // Finishes the drawing and copies the whole canvas to (x, y) of `target`.
    void CopyTo(HDC target, int x = 0, int y = 0);
    // The same, leaving out the pixels of the transparent key colour.
    void CopyKeyedTo(HDC target);
    // The whole canvas under white at the see-through wash's alpha.
    void Wash();

  private:
    HDC dc_ = nullptr;
    int width_ = 0, height_ = 0;
    gfx::GfxGraphics graphics_;
};

}  // namespace skin
