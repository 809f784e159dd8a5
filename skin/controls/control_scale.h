#pragma once
// A control the skin draws by figures keeps its figures in 96-DPI lengths:
// the graphics it paints with maps them onto the control's pixels at the DPI
// of the window it belongs to. Pictures are not stretched by it: a painter
// that draws one asks for the drawing made for that DPI.
#include <windows.h>

#include "gfx/gfx.h"

namespace skin {

class ControlScale {
  public:
    ControlScale() = default;  // 96 DPI
    explicit ControlScale(int dpi);
    // The DPI of the skinned window the control belongs to, 96 without one.
    static ControlScale Of(HWND control);

    int dpi() const { return dpi_; }
    bool scaled() const { return dpi_ != kBase; }
    // A length of the control's pixels in 96-DPI lengths, to the nearest.
    int Down(int pixels) const;
    float Down(float pixels) const;
    RECT Down(const RECT& rect) const;
    // The graphics drawing on a width x height canvas maps Down(width) x
    // Down(height) onto it, edge to edge; nothing at 96.
    void Apply(gfx::GfxGraphics& g, int width, int height) const;
    // Where Apply's graphics lays lines, a picture lies this much (in 96-DPI
    // lengths) right of and below its pixels: a picture drawn that much up
    // and left lands on whole pixels.
    float PictureShift() const;

  private:
    static constexpr int kBase = 96;
    int dpi_ = kBase;
};

}  // namespace skin
