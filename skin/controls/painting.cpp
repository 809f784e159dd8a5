/*
 * Implements the canvas that control painters draw on, plus thin path, fill, stroke, picture and
 * text helpers over the gfx wrappers. A ControlCanvas gets from PaintControlBackground a
 * registered memory DC that already holds the skin behind the requested rectangle, and wraps a
 * graphics around it. Painters draw through graphics(), then CopyTo flushes and blits the whole
 * canvas. On destruction the graphics is deleted before the DC goes back to ReleaseMemoryDC. Each
 * helper does nothing when its brush, pen, path, font or image cannot be created.
 */
#include "skin/controls/painting.h"

#include "skin/controls/primitives.h"
#include "skin/picture_cache.h"

namespace skin {

namespace gp = Gdiplus;

// The size comes from rect even when no DC was made; the graphics is only created over a real DC.
ControlCanvas::ControlCanvas(HWND control, const RECT& rect)
    : dc_(PaintControlBackground(control, rect)),
      width_(rect.right - rect.left),
      height_(rect.bottom - rect.top) {
    if (dc_) graphics_.CreateFromHDC(dc_);
}

// The graphics is deleted first so it no longer targets the DC when the registry frees it; a null
// DC is ignored by ReleaseMemoryDC.
ControlCanvas::~ControlCanvas() {
    graphics_.DeleteGraphics();
    ReleaseMemoryDC(dc_);
}

void ControlCanvas::CopyTo(HDC target, int x, int y) {
    if (!dc_ || !target) return;
    // The synchronous flush makes pending drawing land in the bitmap before it is copied.
    graphics_.Flush(gp::FlushIntentionSync);
    BitBlt(target, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

gfx::GfxPath RoundPath(float x, float y, float w, float h, int d) {
    gfx::GfxPath path;
    if (path.Create()) AddRoundRect(path, x, y, w, h, d);
    return path;
}

gfx::GfxPath RectPath(float x, float y, float w, float h) {
    gfx::GfxPath path;
    if (path.Create()) path.AddRectangle(x, y, w, h);
    return path;
}

void FillSolid(gfx::GfxGraphics& g, const gfx::GfxPath& path, gp::ARGB colour) {
    gfx::GfxSolidBrush brush;
    if (brush.CreateSolidFill(colour)) g.FillPath(brush, path);
}

void FillGradient(gfx::GfxGraphics& g, const gfx::GfxPath& path, gp::PointF from, gp::PointF to,
                  gp::ARGB c1, gp::ARGB c2) {
    gfx::GfxLinearBrush brush;
    if (brush.Create(from, to, c1, c2)) g.FillPath(brush, path);
}

void Stroke(gfx::GfxGraphics& g, const gfx::GfxPath& path, gp::ARGB colour, float width) {
    gfx::GfxPen pen;
    if (pen.Create(colour, width)) g.DrawPath(pen, path);
}

bool DrawPicture(gfx::GfxGraphics& g, std::span<const unsigned char> bytes, float x, float y) {
    const std::shared_ptr<gfx::GfxImage> image = DecodedPicture(bytes);
    if (!image) return false;
    return g.DrawImageRect(*image, x, y, float(image->GetImageWidth()),
                           float(image->GetImageHeight()));
}

SIZE PictureSize(std::span<const unsigned char> bytes) {
    const std::shared_ptr<gfx::GfxImage> image = DecodedPicture(bytes);
    if (!image) return SIZE{0, 0};
    return SIZE{LONG(image->GetImageWidth()), LONG(image->GetImageHeight())};
}

void DrawLabel(gfx::GfxGraphics& g, const std::string& text, const TextStyle& style,
               const gp::RectF& layout) {
    if (text.empty()) return;
    gfx::GfxSolidBrush brush;
    gfx::GfxFont font;
    if (!brush.CreateSolidFill(ToArgb(style.colour, 255))) return;
    // A family this system lacks falls back to the skin's own face.
    if (!font.CreateByName(style.family.c_str(), style.size, style.style, gp::UnitPixel) &&
        !font.CreateByName("宋体", style.size, style.style, gp::UnitPixel))
        return;
    // The default format ignores the alignment, line alignment and ellipsis fields.
    if (style.defaultFormat) {
        g.DrawString(text.c_str(), font, brush, layout);
        return;
    }
    gfx::GfxStringFormat format;
    if (!format.Create()) return;
    format.SetAlign(style.align);
    format.SetLineAlign(style.lineAlign);
    if (style.ellipsis) format.SetTrimming(gp::StringTrimmingEllipsisCharacter);
    g.DrawString(text.c_str(), font, brush, layout, &format);
}

}  // namespace skin
