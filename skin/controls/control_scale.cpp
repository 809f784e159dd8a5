#include "skin/controls/control_scale.h"

#include <algorithm>

#include "skin/controls/geometry.h"
#include "skin/records.h"

namespace skin {

ControlScale::ControlScale(int dpi) : dpi_(dpi > 0 ? dpi : kBase) {}

ControlScale ControlScale::Of(HWND control) {
    const WindowSkinRecord* owner = OwnerOf(control);
    return ControlScale(owner ? owner->Dpi : kBase);
}

int ControlScale::Down(int pixels) const { return scaled() ? MulDiv(pixels, kBase, dpi_) : pixels; }

float ControlScale::Down(float pixels) const {
    return scaled() ? pixels * float(kBase) / float(dpi_) : pixels;
}

RECT ControlScale::Down(const RECT& rect) const {
    return {Down(int(rect.left)), Down(int(rect.top)), Down(int(rect.right)),
            Down(int(rect.bottom))};
}

void ControlScale::Apply(gfx::GfxGraphics& g, int width, int height) const {
    if (!scaled()) return;
    // Each axis by its own ratio, so that the figures' edges fall on the
    // canvas's edges whatever the rounding of its 96-DPI size.
    const int w = std::max(Down(width), 1), h = std::max(Down(height), 1);
    const float sx = float(width) / float(w), sy = float(height) / float(h);
    g.ScaleWorldTransform(sx, sy);
    // A 96-DPI pixel's centre onto the centre of the pixels it becomes, so
    // that a line on a pixel row covers all of the rows it grows into.
    g.TranslateWorldTransform((sx - 1) / 2, (sy - 1) / 2, Gdiplus::MatrixOrderAppend);
}

float ControlScale::PictureShift() const {
    const float s = float(dpi_) / float(kBase);
    return scaled() ? (s - 1) / (2 * s) : 0;
}

}  // namespace skin
