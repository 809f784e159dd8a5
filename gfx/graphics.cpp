/*
 * Wraps one GDI+ Graphics handle, which the object owns: SetHandle and the destructor delete it.
 * The handle is made from a window, a device context or an image. Most methods pass Native() of
 * this object, together with the given pen, brush, path, region, font or image, straight to one
 * flat call. They return whether that call's status, kept in lastGdiplusStatus, was Ok, while
 * getters return their type's zero value on failure. Spans go over as a data pointer with an int
 * count, and narrow-text calls convert to wide before reaching the wide versions.
 */
#include "gfx/graphics.h"

#include "gfx/brush.h"
#include "gfx/flat.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/path.h"
#include "gfx/pen.h"
#include "gfx/region.h"
#include "gfx/string_format.h"

namespace gfx {

using namespace detail;
using gp::GpBrush;
using gp::GpFont;
using gp::GpImage;
using gp::GpPath;
using gp::GpPen;
using gp::GpRegion;
using gp::GpStringFormat;

GfxGraphics& GfxGraphics::operator=(GfxGraphics&& other) noexcept {
    // As with the other owners, the old graphics is deleted through SetHandle, and other is left
    // empty.
    if (this != &other)
        SetHandle(static_cast<gp::GpGraphics*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
GfxGraphics::~GfxGraphics() { DeleteGraphics(); }

void GfxGraphics::SetHandle(gp::GpGraphics* g) {
    // A handle that is set again is kept rather than deleted, so handle_ never points at a freed
    // graphics.
    if (handle_ != nullptr && handle_ != g) DeleteGraphics();
    handle_ = g;
}

// Nothing is called on an empty object, and handle_ is cleared even when GDI+ reports a failure.
bool GfxGraphics::DeleteGraphics() { return DeleteWith(*this, handle_, GdipDeleteGraphics); }

// The status of GdipFlush is dropped, so lastGdiplusStatus still holds the previous call's result.
void GfxGraphics::Flush(gp::FlushIntention intention) { GdipFlush(Native(), intention); }

bool GfxGraphics::CreateFromHWND(HWND hwnd, bool useICM) {
    // The ICM variant turns on colour management for everything drawn through this graphics, and
    // the choice is made only at creation.
    return useICM ? CreateInto<gp::GpGraphics>(*this, GdipCreateFromHWNDICM, hwnd)
                  : CreateInto<gp::GpGraphics>(*this, GdipCreateFromHWND, hwnd);
}

bool GfxGraphics::CreateFromHDC(HDC hdc, HANDLE device) {
    // A non-null device goes with hdc to GdipCreateFromHDC2; otherwise only hdc is used.
    return device ? CreateInto<gp::GpGraphics>(*this, GdipCreateFromHDC2, hdc, device)
                  : CreateInto<gp::GpGraphics>(*this, GdipCreateFromHDC, hdc);
}

bool GfxGraphics::CreateFromImage(const GfxImageBase& image) {
    // Drawing through the result changes the pixels of image.
    return CreateInto<gp::GpGraphics>(*this, GdipGetImageGraphicsContext, image.Native());
}

// Returns 0 on failure. A DC obtained here must go back through ReleaseDC before the graphics is
// drawn on again, since GDI+ refuses its own calls while the DC is held.
HDC GfxGraphics::GetDC() { return Get<HDC>(GdipGetDC, Native()); }
bool GfxGraphics::ReleaseDC(HDC hdc) { return Record(GdipReleaseDC(Native(), hdc)); }

bool GfxGraphics::GetRenderingOrigin(int& x, int& y) {
    // Zeroed so that a failed call leaves 0, 0 rather than the caller's old values.
    x = y = 0;
    return Record(GdipGetRenderingOrigin(Native(), &x, &y));
}
bool GfxGraphics::SetRenderingOrigin(int x, int y) {
    return Record(GdipSetRenderingOrigin(Native(), x, y));
}
gp::CompositingMode GfxGraphics::GetCompositingMode() {
    return Get<gp::CompositingMode>(GdipGetCompositingMode, Native());
}
bool GfxGraphics::SetCompositingMode(gp::CompositingMode mode) {
    return Record(GdipSetCompositingMode(Native(), mode));
}
gp::CompositingQuality GfxGraphics::GetCompositingQuality() {
    return Get<gp::CompositingQuality>(GdipGetCompositingQuality, Native());
}
bool GfxGraphics::SetCompositingQuality(gp::CompositingQuality quality) {
    return Record(GdipSetCompositingQuality(Native(), quality));
}
bool GfxGraphics::SetTextRenderingHint(gp::TextRenderingHint hint) {
    return Record(GdipSetTextRenderingHint(Native(), hint));
}
gp::TextRenderingHint GfxGraphics::GetTextRenderingHint() {
    return Get<gp::TextRenderingHint>(GdipGetTextRenderingHint, Native());
}
bool GfxGraphics::SetTextContrast(UINT contrast) {
    return Record(GdipSetTextContrast(Native(), contrast));
}
UINT GfxGraphics::GetTextContrast() { return Get<UINT>(GdipGetTextContrast, Native()); }
bool GfxGraphics::SetInterpolationMode(gp::InterpolationMode mode) {
    return Record(GdipSetInterpolationMode(Native(), mode));
}
gp::InterpolationMode GfxGraphics::GetInterpolationMode() {
    return Get<gp::InterpolationMode>(GdipGetInterpolationMode, Native());
}
bool GfxGraphics::SetSmoothingMode(gp::SmoothingMode mode) {
    return Record(GdipSetSmoothingMode(Native(), mode));
}
gp::SmoothingMode GfxGraphics::GetSmoothingMode() {
    return Get<gp::SmoothingMode>(GdipGetSmoothingMode, Native());
}
bool GfxGraphics::SetPixelOffsetMode(gp::PixelOffsetMode mode) {
    return Record(GdipSetPixelOffsetMode(Native(), mode));
}
gp::PixelOffsetMode GfxGraphics::GetPixelOffsetMode() {
    return Get<gp::PixelOffsetMode>(GdipGetPixelOffsetMode, Native());
}

bool GfxGraphics::ResetWorldTransform() { return Record(GdipResetWorldTransform(Native())); }
bool GfxGraphics::TranslateWorldTransform(float dx, float dy, gp::MatrixOrder order) {
    return Record(GdipTranslateWorldTransform(Native(), dx, dy, order));
}
bool GfxGraphics::ScaleWorldTransform(float sx, float sy, gp::MatrixOrder order) {
    return Record(GdipScaleWorldTransform(Native(), sx, sy, order));
}
bool GfxGraphics::ScaleWorldTransformAt(float sx, float sy, gp::PointF centre,
                                        gp::MatrixOrder order) {
    // The handle is read once and captured by both lambdas, which AboutPoint calls in an order
    // that depends on the matrix order.
    auto g = Native();
    // Translating to the centre, scaling, and translating back keeps centre fixed for either
    // order. With centre (10, 20) and sx = sy = 2, the point (15, 20) lands on (20, 20), while
    // (10, 20) stays put.
    return AboutPoint(
        centre, order,
        [g](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslateWorldTransform(g, dx, dy, o);
        },
        [g, sx, sy](gp::MatrixOrder o) { return GdipScaleWorldTransform(g, sx, sy, o); });
}
bool GfxGraphics::RotateWorldTransform(float angle, gp::MatrixOrder order) {
    return Record(GdipRotateWorldTransform(Native(), angle, order));
}
bool GfxGraphics::RotateWorldTransformAt(float angle, gp::PointF centre, gp::MatrixOrder order) {
    auto g = Native();
    // Uses the same three steps as the scale. With centre (0, 10) and angle 90, the point (10, 10)
    // moves to (0, 20), and the centre itself stays put.
    return AboutPoint(
        centre, order,
        [g](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslateWorldTransform(g, dx, dy, o);
        },
        [g, angle](gp::MatrixOrder o) { return GdipRotateWorldTransform(g, angle, o); });
}
bool GfxGraphics::SetPageUnit(gp::Unit unit) { return Record(GdipSetPageUnit(Native(), unit)); }
gp::Unit GfxGraphics::GetPageUnit() { return Get<gp::Unit>(GdipGetPageUnit, Native()); }
bool GfxGraphics::SetPageScale(float scale) { return Record(GdipSetPageScale(Native(), scale)); }
float GfxGraphics::GetPageScale() { return Get<float>(GdipGetPageScale, Native()); }
float GfxGraphics::GetDpiX() { return Get<float>(GdipGetDpiX, Native()); }
float GfxGraphics::GetDpiY() { return Get<float>(GdipGetDpiY, Native()); }
bool GfxGraphics::TransformPoints(gp::CoordinateSpace dest, gp::CoordinateSpace src,
                                  std::span<gp::PointF> points) {
    // Converts the points in place from src space to dest space; Count narrows the span's size to
    // int.
    return Record(GdipTransformPoints(Native(), dest, src, points.data(), Count(points.size())));
}
bool GfxGraphics::TransformPointsI(gp::CoordinateSpace dest, gp::CoordinateSpace src,
                                   std::span<gp::Point> points) {
    return Record(GdipTransformPointsI(Native(), dest, src, points.data(), Count(points.size())));
}

// The colour is both input and output: GDI+ replaces it with the nearest colour the device can
// show, and the same value is returned.
gp::ARGB GfxGraphics::GetNearestColor(gp::ARGB& colour) {
    Record(GdipGetNearestColor(Native(), &colour));
    return colour;
}

bool GfxGraphics::DrawLine(const GfxPen& pen, float x1, float y1, float x2, float y2) {
    return Record(GdipDrawLine(Native(), pen.Native(), x1, y1, x2, y2));
}
bool GfxGraphics::DrawLineI(const GfxPen& pen, int x1, int y1, int x2, int y2) {
    return Record(GdipDrawLineI(Native(), pen.Native(), x1, y1, x2, y2));
}
// Draws connected segments through the points in order, so n points give n - 1 lines.
bool GfxGraphics::DrawLines(const GfxPen& pen, std::span<const gp::PointF> points) {
    return Record(GdipDrawLines(Native(), pen.Native(), points.data(), Count(points.size())));
}
bool GfxGraphics::DrawLinesI(const GfxPen& pen, std::span<const gp::Point> points) {
    return Record(GdipDrawLinesI(Native(), pen.Native(), points.data(), Count(points.size())));
}
// start and sweep are angles in degrees, measured from the x axis, on the ellipse bounded by x, y,
// w, h; a positive sweep runs clockwise.
bool GfxGraphics::DrawArc(const GfxPen& pen, float x, float y, float w, float h, float start,
                          float sweep) {
    return Record(GdipDrawArc(Native(), pen.Native(), x, y, w, h, start, sweep));
}
bool GfxGraphics::DrawArcI(const GfxPen& pen, int x, int y, int w, int h, float start,
                           float sweep) {
    return Record(GdipDrawArcI(Native(), pen.Native(), x, y, w, h, start, sweep));
}
bool GfxGraphics::DrawBezier(const GfxPen& pen, float x1, float y1, float x2, float y2, float x3,
                             float y3, float x4, float y4) {
    return Record(GdipDrawBezier(Native(), pen.Native(), x1, y1, x2, y2, x3, y3, x4, y4));
}
// The points are a first point followed by three more per curve: 4 points give one curve, and 7
// give two.
bool GfxGraphics::DrawBeziers(const GfxPen& pen, std::span<const gp::PointF> points) {
    return Record(GdipDrawBeziers(Native(), pen.Native(), points.data(), Count(points.size())));
}
bool GfxGraphics::DrawRectangle(const GfxPen& pen, float x, float y, float w, float h) {
    return Record(GdipDrawRectangle(Native(), pen.Native(), x, y, w, h));
}
bool GfxGraphics::DrawRectangleI(const GfxPen& pen, int x, int y, int w, int h) {
    return Record(GdipDrawRectangleI(Native(), pen.Native(), x, y, w, h));
}
bool GfxGraphics::DrawRectangles(const GfxPen& pen, std::span<const gp::RectF> rects) {
    return Record(GdipDrawRectangles(Native(), pen.Native(), rects.data(), Count(rects.size())));
}
bool GfxGraphics::DrawEllipse(const GfxPen& pen, float x, float y, float w, float h) {
    return Record(GdipDrawEllipse(Native(), pen.Native(), x, y, w, h));
}
bool GfxGraphics::DrawEllipseI(const GfxPen& pen, int x, int y, int w, int h) {
    return Record(GdipDrawEllipseI(Native(), pen.Native(), x, y, w, h));
}
bool GfxGraphics::DrawPie(const GfxPen& pen, float x, float y, float w, float h, float start,
                          float sweep) {
    return Record(GdipDrawPie(Native(), pen.Native(), x, y, w, h, start, sweep));
}
// Closes the outline back to the first point, unlike DrawLines.
bool GfxGraphics::DrawPolygon(const GfxPen& pen, std::span<const gp::PointF> points) {
    return Record(GdipDrawPolygon(Native(), pen.Native(), points.data(), Count(points.size())));
}
bool GfxGraphics::DrawPolygonI(const GfxPen& pen, std::span<const gp::Point> points) {
    return Record(GdipDrawPolygonI(Native(), pen.Native(), points.data(), Count(points.size())));
}
bool GfxGraphics::DrawPath(const GfxPen& pen, const GfxPath& path) {
    return Record(GdipDrawPath(Native(), pen.Native(), path.Native()));
}
bool GfxGraphics::DrawCurve(const GfxPen& pen, std::span<const gp::PointF> points) {
    return Record(GdipDrawCurve(Native(), pen.Native(), points.data(), Count(points.size())));
}
// A tension of 0 draws straight segments, and larger values bend the curve more; DrawCurve above
// uses the default tension.
bool GfxGraphics::DrawCurve2(const GfxPen& pen, std::span<const gp::PointF> points, float tension) {
    return Record(
        GdipDrawCurve2(Native(), pen.Native(), points.data(), Count(points.size()), tension));
}
bool GfxGraphics::DrawClosedCurve(const GfxPen& pen, std::span<const gp::PointF> points) {
    return Record(GdipDrawClosedCurve(Native(), pen.Native(), points.data(), Count(points.size())));
}

bool GfxGraphics::Clear(gp::ARGB colour) { return Record(GdipGraphicsClear(Native(), colour)); }
bool GfxGraphics::FillRectangle(const GfxBrush& brush, float x, float y, float w, float h) {
    return Record(GdipFillRectangle(Native(), brush.Native(), x, y, w, h));
}
// Unpacks r and forwards to FillRectangle, so one status is recorded.
bool GfxGraphics::FillRectangleRect(const GfxBrush& brush, const gp::RectF& r) {
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
}
bool GfxGraphics::FillRectangleI(const GfxBrush& brush, int x, int y, int w, int h) {
    return Record(GdipFillRectangleI(Native(), brush.Native(), x, y, w, h));
}
bool GfxGraphics::FillRectangles(const GfxBrush& brush, std::span<const gp::RectF> rects) {
    return Record(GdipFillRectangles(Native(), brush.Native(), rects.data(), Count(rects.size())));
}
bool GfxGraphics::FillPolygon(const GfxBrush& brush, std::span<const gp::PointF> points,
                              gp::FillMode mode) {
    return Record(
        GdipFillPolygon(Native(), brush.Native(), points.data(), Count(points.size()), mode));
}
bool GfxGraphics::FillPolygonI(const GfxBrush& brush, std::span<const gp::Point> points,
                               gp::FillMode mode) {
    return Record(
        GdipFillPolygonI(Native(), brush.Native(), points.data(), Count(points.size()), mode));
}
bool GfxGraphics::FillEllipse(const GfxBrush& brush, float x, float y, float w, float h) {
    return Record(GdipFillEllipse(Native(), brush.Native(), x, y, w, h));
}
bool GfxGraphics::FillEllipseI(const GfxBrush& brush, int x, int y, int w, int h) {
    return Record(GdipFillEllipseI(Native(), brush.Native(), x, y, w, h));
}
bool GfxGraphics::FillPie(const GfxBrush& brush, float x, float y, float w, float h, float start,
                          float sweep) {
    return Record(GdipFillPie(Native(), brush.Native(), x, y, w, h, start, sweep));
}
bool GfxGraphics::FillPath(const GfxBrush& brush, const GfxPath& path) {
    return Record(GdipFillPath(Native(), brush.Native(), path.Native()));
}
bool GfxGraphics::FillClosedCurve(const GfxBrush& brush, std::span<const gp::PointF> points) {
    return Record(
        GdipFillClosedCurve(Native(), brush.Native(), points.data(), Count(points.size())));
}
bool GfxGraphics::FillRegion(const GfxBrush& brush, const GfxRegion& region) {
    return Record(GdipFillRegion(Native(), brush.Native(), region.Native()));
}

bool GfxGraphics::DrawString(const char* text, const GfxFont& font, const GfxBrush& brush,
                             const gp::RectF& layout, const GfxStringFormat* format) {
    // Converts to wide text and forwards, so both versions share one path.
    return DrawStringW(TextToWide(text).c_str(), font, brush, layout, format);
}
bool GfxGraphics::DrawStringW(const wchar_t* text, const GfxFont& font, const GfxBrush& brush,
                              const gp::RectF& layout, const GfxStringFormat* format) {
    // A null text becomes an empty string rather than a null pointer passed to GDI+. The length
    // comes from lstrlenW, so the text ends at its first null character.
    if (text == nullptr) text = L"";
    // A null format maps to a null handle through HandleOf, which GDI+ takes as its default
    // layout.
    return Record(GdipDrawString(Native(), text, lstrlenW(text), font.Native(), &layout,
                                 HandleOf<GpStringFormat>(format), brush.Native()));
}
bool GfxGraphics::MeasureString(const char* text, const GfxFont& font, const gp::RectF& layout,
                                const GfxStringFormat* format, gp::RectF& bounds) {
    return MeasureStringW(TextToWide(text).c_str(), font, layout, format, bounds);
}
bool GfxGraphics::MeasureStringW(const wchar_t* text, const GfxFont& font, const gp::RectF& layout,
                                 const GfxStringFormat* format, gp::RectF& bounds) {
    if (text == nullptr) text = L"";
    // Only the bounding box is asked for; the counts of characters fitted and lines filled are
    // passed as null.
    return Record(GdipMeasureString(Native(), text, lstrlenW(text), font.Native(), &layout,
                                    HandleOf<GpStringFormat>(format), &bounds, nullptr, nullptr));
}
bool GfxGraphics::MeasureCharacterRanges(const char* text, const GfxFont& font,
                                         const gp::RectF& layout, const GfxStringFormat& format,
                                         int count, std::vector<GfxRegion>& regions) {
    return MeasureCharacterRangesW(TextToWide(text).c_str(), font, layout, format, count, regions);
}
bool GfxGraphics::MeasureCharacterRangesW(const wchar_t* text, const GfxFont& font,
                                          const gp::RectF& layout, const GfxStringFormat& format,
                                          int count, std::vector<GfxRegion>& regions) {
    // A count below 1 records InvalidParameter and, since that is not Ok, returns false.
    if (count < 1) return Record(gp::InvalidParameter);
    if (text == nullptr) text = L"";
    // GDI+ fills regions that already exist, so count empty regions are made first and their
    // handles lent to it through raw.
    std::vector<GfxRegion> made(static_cast<std::size_t>(count));
    std::vector<GpRegion*> raw(made.size(), nullptr);
    for (std::size_t i = 0; i < made.size(); ++i) {
        // If a region cannot be made, false comes back with regions untouched, and the regions
        // made so far go away with made.
        if (!made[i].Create()) return false;
        raw[i] = made[i].Native();
    }
    if (!Record(GdipMeasureCharacterRanges(Native(), text, lstrlenW(text), font.Native(), layout,
                                           format.Native(), count, raw.data())))
        return false;
    // Only a full success replaces regions. The handles stay with the region wrappers moved
    // across, so nothing is deleted or copied.
    regions = std::move(made);
    return true;
}

bool GfxGraphics::DrawImage(const GfxImageBase& image, float x, float y) {
    return Record(GdipDrawImage(Native(), image.Native(), x, y));
}
bool GfxGraphics::DrawImageI(const GfxImageBase& image, int x, int y) {
    return Record(GdipDrawImageI(Native(), image.Native(), x, y));
}
bool GfxGraphics::DrawImageRect(const GfxImageBase& image, float x, float y, float w, float h,
                                gp::Unit srcUnit) {
    // The source rectangle is the whole image, so the image is scaled to fit w by h. For a 64 by
    // 32 image drawn with w 128 and h 64, every source pixel covers two by two.
    float sw = static_cast<float>(image.GetImageWidth());
    float sh = static_cast<float>(image.GetImageHeight());
    return DrawImageRectRect(image, x, y, w, h, 0, 0, sw, sh, srcUnit);
}
bool GfxGraphics::DrawImageRectI(const GfxImageBase& image, int x, int y, int w, int h) {
    // Unlike DrawImageRect, the integer version leaves the source size to GDI+ and takes no unit.
    return Record(GdipDrawImageRectI(Native(), image.Native(), x, y, w, h));
}
bool GfxGraphics::DrawImageRectRect(const GfxImageBase& image, float dx, float dy, float dw,
                                    float dh, float sx, float sy, float sw, float sh,
                                    gp::Unit srcUnit) {
    // The three trailing nulls mean no image attributes, no abort callback and no callback data.
    return Record(GdipDrawImageRectRect(Native(), image.Native(), dx, dy, dw, dh, sx, sy, sw, sh,
                                        srcUnit, nullptr, nullptr, nullptr));
}
bool GfxGraphics::DrawImageRectRectI(const GfxImageBase& image, int dx, int dy, int dw, int dh,
                                     int sx, int sy, int sw, int sh, gp::Unit srcUnit) {
    return Record(GdipDrawImageRectRectI(Native(), image.Native(), dx, dy, dw, dh, sx, sy, sw, sh,
                                         srcUnit, nullptr, nullptr, nullptr));
}
bool GfxGraphics::DrawImagePoints(const GfxImageBase& image,
                                  std::span<const gp::PointF, 3> points) {
    // The fixed extent guarantees exactly three points: the destination's upper-left, upper-right
    // and lower-left corners, which make a parallelogram.
    return Record(GdipDrawImagePoints(Native(), image.Native(), points.data(), 3));
}

bool GfxGraphics::SetClipGraphics(const GfxGraphics& other, gp::CombineMode mode) {
    // Copies the clip of other into this graphics, combined by mode.
    return Record(GdipSetClipGraphics(Native(), other.Native(), mode));
}
bool GfxGraphics::SetClipPath(const GfxPath& path, gp::CombineMode mode) {
    return Record(GdipSetClipPath(Native(), path.Native(), mode));
}
bool GfxGraphics::SetClipRect(float x, float y, float w, float h, gp::CombineMode mode) {
    return Record(GdipSetClipRect(Native(), x, y, w, h, mode));
}
bool GfxGraphics::SetClipRectI(int x, int y, int w, int h, gp::CombineMode mode) {
    return Record(GdipSetClipRectI(Native(), x, y, w, h, mode));
}
bool GfxGraphics::SetClipRegion(const GfxRegion& region, gp::CombineMode mode) {
    return Record(GdipSetClipRegion(Native(), region.Native(), mode));
}
bool GfxGraphics::SetClipHrgn(HRGN region, gp::CombineMode mode) {
    // GDI+ reads the HRGN, and this wrapper does not keep it.
    return Record(GdipSetClipHrgn(Native(), region, mode));
}
bool GfxGraphics::ResetClip() { return Record(GdipResetClip(Native())); }
bool GfxGraphics::TranslateClip(float dx, float dy) {
    // Moves the clip area by dx, dy without changing its shape.
    return Record(GdipTranslateClip(Native(), dx, dy));
}
bool GfxGraphics::TranslateClipI(int dx, int dy) {
    return Record(GdipTranslateClipI(Native(), dx, dy));
}
// target is made fresh before GDI+ copies the clip into it; if making it fails, no clip is read.
bool GfxGraphics::GetClip(GfxRegion& target) {
    // GdipGetClip fills a region that already exists.
    if (!target.Create()) return false;
    return Record(GdipGetClip(Native(), target.Native()));
}
// Returns an all-zero rectangle on failure.
gp::RectF GfxGraphics::GetClipBounds() { return Get<gp::RectF>(GdipGetClipBounds, Native()); }
gp::Rect GfxGraphics::GetClipBoundsI() { return Get<gp::Rect>(GdipGetClipBoundsI, Native()); }
// The visible bounds are the clip limited to what the window or device can show.
gp::RectF GfxGraphics::GetVisibleClipBounds() {
    return Get<gp::RectF>(GdipGetVisibleClipBounds, Native());
}
// Returns false both when the clip is not empty and when the call fails; lastGdiplusStatus tells
// the two apart.
bool GfxGraphics::IsClipEmpty() { return GetBool(GdipIsClipEmpty, Native()); }
bool GfxGraphics::IsVisibleClipEmpty() { return GetBool(GdipIsVisibleClipEmpty, Native()); }
// The point is in world coordinates and is tested against the visible clip.
bool GfxGraphics::IsVisiblePoint(float x, float y) {
    return GetBool(GdipIsVisiblePoint, Native(), x, y);
}
bool GfxGraphics::IsVisibleRect(float x, float y, float w, float h) {
    return GetBool(GdipIsVisibleRect, Native(), x, y, w, h);
}

// The returned state is a token for RestoreGraphics, and it is 0 if saving fails.
gp::GraphicsState GfxGraphics::SaveGraphics() {
    return Get<gp::GraphicsState>(GdipSaveGraphics, Native());
}
// Restores the settings, transform and clip saved under state.
bool GfxGraphics::RestoreGraphics(gp::GraphicsState state) {
    return Record(GdipRestoreGraphics(Native(), state));
}

}  // namespace gfx
