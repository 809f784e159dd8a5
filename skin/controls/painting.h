#pragma once
// The pattern every control painter follows, in one place: the skin
// background behind the control in a memory DC, a graphics over it, and one
// copy to the screen; with the few fills, strokes, pictures and texts the
// painters draw in between.
#include <windows.h>

#include <span>
#include <string>

#include "gfx/gfx.h"

namespace skin {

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
    // Finishes the drawing and copies the whole canvas to (x, y) of `target`.
    void CopyTo(HDC target, int x = 0, int y = 0);

  private:
    HDC dc_ = nullptr;
    int width_ = 0, height_ = 0;
    gfx::GfxGraphics graphics_;
};

// A closed rounded rectangle (AddRoundRect) or plain rectangle path.
gfx::GfxPath RoundPath(float x, float y, float w, float h, int d);
gfx::GfxPath RectPath(float x, float y, float w, float h);

void FillSolid(gfx::GfxGraphics& g, const gfx::GfxPath& path, Gdiplus::ARGB colour);
void FillGradient(gfx::GfxGraphics& g, const gfx::GfxPath& path, Gdiplus::PointF from,
                  Gdiplus::PointF to, Gdiplus::ARGB c1, Gdiplus::ARGB c2);
void Stroke(gfx::GfxGraphics& g, const gfx::GfxPath& path, Gdiplus::ARGB colour, float width = 1);

// The picture at its pixel size; false when it does not decode.
bool DrawPicture(gfx::GfxGraphics& g, std::span<const unsigned char> bytes, float x, float y);
// Width and height of a picture, 0 x 0 when it does not decode.
SIZE PictureSize(std::span<const unsigned char> bytes);

struct TextStyle {
    std::string family = "宋体";
    float size = 12;  // pixels
    int style = 0;
    COLORREF colour = 0;
    Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
    Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentNear;
    bool ellipsis = false;
    bool defaultFormat = false;  // GDI+'s default string format
};
void DrawLabel(gfx::GfxGraphics& g, const std::string& text, const TextStyle& style,
               const Gdiplus::RectF& layout);

}  // namespace skin
