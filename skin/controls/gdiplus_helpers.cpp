/*
 * Wraps gfx paths, pens, brushes, fonts and images into one-call figures, fills, pictures and
 * labels. Each helper creates the GDI+ object it needs and draws nothing when that creation fails.
 * Pictures come from DecodedPicture, and the program's own pictures are sized from their 96-DPI
 * drawing. Labels use the face set by SetTextFace when one is set, with kDefaultFontFamily as the
 * fallback for a family the system cannot create.
 */
#include "skin/controls/gdiplus_helpers.h"

#include <algorithm>
#include <memory>

#include "skin/picture_cache.h"
#include "win/dpi.h"

namespace skin {

namespace gp = Gdiplus;

void AddRoundRect(gfx::GfxPath& path, float x, float y, float width, float height, int d) {
    // Example: d = 0 becomes 1 and d = 250 becomes 100.
    d = std::clamp(d, 1, 100);
    const float f = float(d);
    path.AddArc(x + width - f, y, f, f, 270, 90);
    // The bottom right arc is one pixel wider and starts one pixel further up and left, so its
    // outer edge still ends at x + width and y + height.
    path.AddArc(x + width - f - 1, y + height - f - 1, f + 1, f + 1, 0, 90);
    path.AddArc(x, y + height - f, f, f, 90, 90);
    path.AddArc(x, y, f, f, 180, 90);
    path.CloseFigure();
}

void AddTabOutline(gfx::GfxPath& path, int x, int y, int width, int height, int r) {
    // The outline runs from the bottom left up, over the top through two arcs whose bounding
    // squares are r wide, and down the right side; it is never closed.
    path.AddLineI(x, y + height, x, y + r);
    path.AddArcI(x, y, r, r, 180, 90);
    path.AddLineI(x + r, y, x + width - r, y);
    path.AddArcI(x + width - r, y, r, r, 270, 90);
    path.AddLineI(x + width, y + r, x + width, y + height);
}

gp::ARGB ToArgb(COLORREF colour, int alpha, bool useAlpha) {
    // Alpha keeps only its low 8 bits (300 gives 44). Example: red 0x000000FF with alpha 128 gives
    // 0x80FF0000.
    const gp::ARGB a = useAlpha ? gp::ARGB(alpha & 0xFF) : 0xFFu;
    return a << 24 | gp::ARGB(GetRValue(colour)) << 16 | gp::ARGB(GetGValue(colour)) << 8 |
           gp::ARGB(GetBValue(colour));
}

void DrawGlow(gfx::GfxGraphics& graphics, const gfx::GfxPath& path, int count, COLORREF colour,
              int alpha) {
    gfx::GfxPen pen;
    if (!pen.Create(ToArgb(colour, alpha), 1)) return;
    // Each stroke overlaps the ones before it, so the path itself is covered `count` times while
    // the outer edge is covered once; a count of 0 or less draws nothing.
    for (int i = 1; i <= count; ++i) {
        pen.SetWidth(float(i));
        graphics.DrawPath(pen, path);
    }
}

gfx::GfxPath RoundPath(float x, float y, float w, float h, int d) {
    gfx::GfxPath path;
    // When Create fails, the path comes back without figures.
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

void FillArea(gfx::GfxGraphics& g, float x, float y, float w, float h, gp::ARGB colour) {
    gfx::GfxSolidBrush brush;
    if (brush.CreateSolidFill(colour)) g.FillRectangle(brush, x, y, w, h);
}

bool DrawPicture(gfx::GfxGraphics& g, std::span<const unsigned char> bytes, float x, float y) {
    const std::shared_ptr<gfx::GfxImage> image = DecodedPicture(bytes);
    if (!image) return false;
    // The image is drawn at its own pixel width and height, without scaling.
    return g.DrawImageRect(*image, x, y, float(image->GetImageWidth()),
                           float(image->GetImageHeight()));
}

SIZE PictureSize(std::span<const unsigned char> bytes) {
    const std::shared_ptr<gfx::GfxImage> image = DecodedPicture(bytes);
    if (!image) return SIZE{0, 0};
    return SIZE{LONG(image->GetImageWidth()), LONG(image->GetImageHeight())};
}

SIZE PictureSizeAt(assets::Picture picture, int dpi) {
    // The size always comes from the 96-DPI drawing, scaled to `dpi`, whatever the size of the
    // drawing made for that DPI.
    return win::Scale(PictureSize(assets::PictureFor(picture, win::kDefaultDpi)), dpi);
}

bool DrawPictureAt(gfx::GfxGraphics& g, assets::Picture picture, int dpi, float x, float y) {
    // At or below 96 DPI, the 96-DPI drawing is drawn pixel for pixel and is never shrunk.
    if (dpi <= win::kDefaultDpi)
        return DrawPicture(g, assets::PictureFor(picture, win::kDefaultDpi), x, y);
    const std::shared_ptr<gfx::GfxImage> image = DecodedPicture(assets::PictureFor(picture, dpi));
    if (!image) return false;
    const SIZE size = PictureSizeAt(picture, dpi);
    // The drawing for `dpi` is stretched to the scaled 96-DPI size; this interpolation mode stays
    // set on `g` afterwards.
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    return g.DrawImageRect(*image, x, y, float(size.cx), float(size.cy));
}

namespace {
std::string& TextFace() {
    // Shared by the whole process; empty until SetTextFace sets it.
    static std::string face;
    return face;
}
}  // namespace

void SetTextFace(std::string face) { TextFace() = std::move(face); }
std::string FaceOr(const std::string& usual) { return TextFace().empty() ? usual : TextFace(); }

namespace {

// The font and format a label is drawn with; false when no face would do.
bool LabelFontAndFormat(const TextStyle& style, gfx::GfxFont& font, gfx::GfxStringFormat& format) {
    // A family this system lacks falls back to the skin's own face.
    if (!font.CreateByName(FaceOr(style.family).c_str(), style.size, style.style, gp::UnitPixel) &&
        !font.CreateByName(FaceOr(kDefaultFontFamily).c_str(), style.size, style.style,
                           gp::UnitPixel))
        return false;
    // With the default format, `format` is never created, and the callers pass null in its place.
    if (style.defaultFormat) return true;
    if (!format.Create()) return false;
    format.SetAlign(style.align);
    format.SetLineAlign(style.lineAlign);
    if (style.ellipsis) format.SetTrimming(gp::StringTrimmingEllipsisCharacter);
    return true;
}

}  // namespace

void DrawLabel(gfx::GfxGraphics& g, const std::string& text, const TextStyle& style,
               const gp::RectF& layout) {
    // Empty text draws nothing, and no font is created for it.
    if (text.empty()) return;
    gfx::GfxSolidBrush brush;
    gfx::GfxFont font;
    gfx::GfxStringFormat format;
    // The text colour is always fully opaque.
    if (!brush.CreateSolidFill(ToArgb(style.colour, 255))) return;
    if (!LabelFontAndFormat(style, font, format)) return;
    g.DrawString(text.c_str(), font, brush, layout, style.defaultFormat ? nullptr : &format);
}

std::optional<gp::RectF> MeasureLabel(gfx::GfxGraphics& g, const std::string& text,
                                      const TextStyle& style, const gp::RectF& layout) {
    gfx::GfxFont font;
    gfx::GfxStringFormat format;
    gp::RectF bounds{};
    // Empty text returns before any font is made; a failed measure also gives no rectangle.
    if (text.empty() || !LabelFontAndFormat(style, font, format) ||
        !g.MeasureString(text.c_str(), font, layout, style.defaultFormat ? nullptr : &format,
                         bounds))
        return std::nullopt;
    return bounds;
}

}  // namespace skin
