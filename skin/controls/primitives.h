#pragma once
// Small routines the whole engine paints with: the piece of skin background
// behind a control, the registry that owns those memory DCs, where a control
// lies relative to its skinned window, and four GDI+ helpers.
#include <windows.h>

#include <optional>

#include "gfx/graphics.h"
#include "gfx/path.h"
#include "win/handles.h"

namespace skin {

struct ControlBrush;  // skin/records.h

// A memory DC of the rectangle's size holding the skin background behind the
// control (rectangle in the control's own coordinates); 0 when the control has
// no skinned owner. Hand it back with ReleaseMemoryDC.
HDC PaintControlBackground(HWND control, const RECT& rect);
// The skin behind the control's client area as a pattern brush, under white
// at `washAlpha` when given. Empty when there is nothing to show.
ControlBrush MakeBackgroundBrush(HWND control, std::optional<int> washAlpha);
void RegisterMemoryDC(HDC dc, HBITMAP bitmap, HGDIOBJ previous);
// 1 when the DC was registered and is now freed; 0 otherwise.
int ReleaseMemoryDC(HDC dc);
// Entries in the memory-DC registry (tests: nothing outlives a paint).
int MemoryDcCount();
// End of program: frees whatever is still registered.
void FreeMemoryDcRegistry();

// 1 when the nearest skinned ancestor (or the window itself) has a window
// record; slot, panel index and surface are filled as found.
int FindSkinOwner(HWND window, int& slot, int& panel, HWND& surface, bool flag);
RECT RectInSkinOwner(HWND window);
int OwnerSlotOf(HWND window);
int PanelIndexOf(int slot, HWND window);
int NearestFilledPanel(int slot, HWND window, HWND stop);
RECT RectRelativeTo(HWND reference, HWND window);
RECT RectInRoot(HWND window);

void AddRoundRect(gfx::GfxPath& path, float x, float y, float width, float height, int d);
void AddTabOutline(gfx::GfxPath& path, int x, int y, int width, int height, int r);
// COLORREF 0x00BBGGRR to ARGB; alpha 255 when useAlpha is false.
Gdiplus::ARGB ToArgb(COLORREF colour, int alpha, bool useAlpha = true);
void DrawGlow(gfx::GfxGraphics& graphics, const gfx::GfxPath& path, int count, COLORREF colour,
              int alpha);

// The given DC, or the window's own, with every visible direct child that is
// not WS_EX_TRANSPARENT clipped out, so copying a back buffer never paints over
// the controls.
class ClippedWindowDC {
  public:
    ClippedWindowDC(HWND window, HDC given = nullptr);
    HDC get() const { return given_ ? given_ : own_.get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    HDC given_ = nullptr;
    win::WindowDc own_;
    int savedState_ = 0;

  public:
    ~ClippedWindowDC();
    ClippedWindowDC(const ClippedWindowDC&) = delete;
    ClippedWindowDC& operator=(const ClippedWindowDC&) = delete;
};

}  // namespace skin
