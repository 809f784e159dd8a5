/*
 * Declares GfxGraphics, a wrapper that owns one GDI+ graphics object and passes drawing, text,
 * image, clipping, transform and quality calls on to it. It takes the pens, brushes, fonts, paths,
 * regions and images it needs as other wrappers. The graphics pointer lives in the GfxObject base
 * and is read back through Native(). A wrapper is first created over a device context, a window or
 * an image, and the other calls then act on that surface.
 */
#pragma once
// The drawing surface: one GpGraphics over a device context, a window or an image.
#include "gfx/object.h"

#include <optional>
#include <span>
#include <vector>

namespace gfx {

// These wrappers are only forward-declared because every method takes them by reference or
// pointer, so their definitions aren't needed in this header.
class GfxImageBase;
class GfxPen;
class GfxBrush;
class GfxFont;
class GfxStringFormat;
class GfxPath;
class GfxRegion;

class GfxGraphics : public GfxObject {
  public:
    GfxGraphics() = default;
    GfxGraphics(GfxGraphics&&) noexcept = default;
    GfxGraphics& operator=(GfxGraphics&& other) noexcept;
    ~GfxGraphics();

    // Casts the untyped handle_ kept by GfxObject, so handle_ must only ever hold a GpGraphics in
    // this class.
    gp::GpGraphics* Native() const { return static_cast<gp::GpGraphics*>(handle_); }
    // Takes ownership of g, deleting the graphics held before.
    void SetHandle(gp::GpGraphics* g);

    // Life cycle and device. Creating over a live wrapper deletes the old graphics first.
    bool DeleteGraphics();
    // FlushIntentionFlush queues pending drawing and returns at once; FlushIntentionSync waits
    // until the drawing is done.
    void Flush(gp::FlushIntention intention = gp::FlushIntentionFlush);
    bool CreateFromHWND(HWND hwnd, bool useICM = false);
    bool CreateFromHDC(HDC hdc, HANDLE device = nullptr);
    bool CreateFromImage(const GfxImageBase& image);
    // In GDI+ each device context obtained here must be handed back through ReleaseDC before
    // drawing on this graphics again, since graphics calls fail while the context is out.
    HDC GetDC();
    bool ReleaseDC(HDC hdc);

    // Quality state.
    bool GetRenderingOrigin(int& x, int& y);
    // The rendering origin sets where dither and hatch brush patterns start, in device pixels.
    bool SetRenderingOrigin(int x, int y);
    gp::CompositingMode GetCompositingMode();
    // SourceOver blends drawn pixels with what is underneath; SourceCopy overwrites them, alpha
    // included.
    bool SetCompositingMode(gp::CompositingMode mode);
    gp::CompositingQuality GetCompositingQuality();
    bool SetCompositingQuality(gp::CompositingQuality quality);
    bool SetTextRenderingHint(gp::TextRenderingHint hint);
    gp::TextRenderingHint GetTextRenderingHint();
    // GDI+ accepts contrast values from 0 to 12 for antialiased text.
    bool SetTextContrast(UINT contrast);
    UINT GetTextContrast();
    bool SetInterpolationMode(gp::InterpolationMode mode);
    gp::InterpolationMode GetInterpolationMode();
    bool SetSmoothingMode(gp::SmoothingMode mode);
    gp::SmoothingMode GetSmoothingMode();
    bool SetPixelOffsetMode(gp::PixelOffsetMode mode);
    gp::PixelOffsetMode GetPixelOffsetMode();

    // Transforms and page (no matrix objects in this layer).
    bool ResetWorldTransform();
    // Prepend applies the new step before the existing world transform, and Append applies it
    // after. With Prepend, a translate followed by a rotate turns the shape about the origin first
    // and then moves it.
    bool TranslateWorldTransform(float dx, float dy,
                                 gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool ScaleWorldTransform(float sx, float sy, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool ScaleWorldTransformAt(float sx, float sy, gp::PointF centre,
                               gp::MatrixOrder order = gp::MatrixOrderPrepend);
    // Angles here are in degrees, clockwise, with the y axis pointing down.
    bool RotateWorldTransform(float angle, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool RotateWorldTransformAt(float angle, gp::PointF centre,
                                gp::MatrixOrder order = gp::MatrixOrderPrepend);
    // Page unit and scale turn world coordinates into device units after the world transform is
    // applied; GetDpiX and GetDpiY give the device resolution those conversions use.
    bool SetPageUnit(gp::Unit unit);
    gp::Unit GetPageUnit();
    bool SetPageScale(float scale);
    float GetPageScale();
    float GetDpiX();
    float GetDpiY();
    // GDI+ converts the points in place, so each entry of the span is overwritten with its
    // position in the dest space.
    bool TransformPoints(gp::CoordinateSpace dest, gp::CoordinateSpace src,
                         std::span<gp::PointF> points);
    bool TransformPointsI(gp::CoordinateSpace dest, gp::CoordinateSpace src,
                          std::span<gp::Point> points);

    // Colour.
    gp::ARGB GetNearestColor(gp::ARGB& colour);

    // Outlines.
    bool DrawLine(const GfxPen& pen, float x1, float y1, float x2, float y2);
    bool DrawLineI(const GfxPen& pen, int x1, int y1, int x2, int y2);
    bool DrawLines(const GfxPen& pen, std::span<const gp::PointF> points);
    bool DrawLinesI(const GfxPen& pen, std::span<const gp::Point> points);
    // start and sweep are in degrees, measured clockwise from the x axis; the arc is part of the
    // ellipse bounded by x, y, w, h.
    bool DrawArc(const GfxPen& pen, float x, float y, float w, float h, float start, float sweep);
    bool DrawArcI(const GfxPen& pen, int x, int y, int w, int h, float start, float sweep);
    bool DrawBezier(const GfxPen& pen, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4);
    // GDI+ needs 3n+1 points: the first curve uses four and each later curve three more, so seven
    // points draw two curves that share the fourth point.
    bool DrawBeziers(const GfxPen& pen, std::span<const gp::PointF> points);
    bool DrawRectangle(const GfxPen& pen, float x, float y, float w, float h);
    bool DrawRectangleI(const GfxPen& pen, int x, int y, int w, int h);
    bool DrawRectangles(const GfxPen& pen, std::span<const gp::RectF> rects);
    bool DrawEllipse(const GfxPen& pen, float x, float y, float w, float h);
    bool DrawEllipseI(const GfxPen& pen, int x, int y, int w, int h);
    bool DrawPie(const GfxPen& pen, float x, float y, float w, float h, float start, float sweep);
    bool DrawPolygon(const GfxPen& pen, std::span<const gp::PointF> points);
    bool DrawPolygonI(const GfxPen& pen, std::span<const gp::Point> points);
    bool DrawPath(const GfxPen& pen, const GfxPath& path);
    // DrawCurve draws a cardinal spline with GDI+'s default tension of 0.5; in DrawCurve2 a
    // tension of 0 draws straight segments between the points.
    bool DrawCurve(const GfxPen& pen, std::span<const gp::PointF> points);
    bool DrawCurve2(const GfxPen& pen, std::span<const gp::PointF> points, float tension);
    bool DrawClosedCurve(const GfxPen& pen, std::span<const gp::PointF> points);

    // Fills.
    bool Clear(gp::ARGB colour = 0);
    bool FillRectangle(const GfxBrush& brush, float x, float y, float w, float h);
    bool FillRectangleRect(const GfxBrush& brush, const gp::RectF& rect);
    bool FillRectangleI(const GfxBrush& brush, int x, int y, int w, int h);
    bool FillRectangles(const GfxBrush& brush, std::span<const gp::RectF> rects);
    // Alternate fills by the even-odd rule, so overlapping loops leave holes; FillModeWinding
    // fills every area the outline winds around.
    bool FillPolygon(const GfxBrush& brush, std::span<const gp::PointF> points,
                     gp::FillMode mode = gp::FillModeAlternate);
    bool FillPolygonI(const GfxBrush& brush, std::span<const gp::Point> points,
                      gp::FillMode mode = gp::FillModeAlternate);
    bool FillEllipse(const GfxBrush& brush, float x, float y, float w, float h);
    bool FillEllipseI(const GfxBrush& brush, int x, int y, int w, int h);
    bool FillPie(const GfxBrush& brush, float x, float y, float w, float h, float start,
                 float sweep);
    bool FillPath(const GfxBrush& brush, const GfxPath& path);
    bool FillClosedCurve(const GfxBrush& brush, std::span<const gp::PointF> points);
    bool FillRegion(const GfxBrush& brush, const GfxRegion& region);

    // Text (ANSI-code-page text; the W forms take UTF-16). An empty format object means
    // GDI+'s default format.
    bool DrawString(const char* text, const GfxFont& font, const GfxBrush& brush,
                    const gp::RectF& layout, const GfxStringFormat* format = nullptr);
    bool DrawStringW(const wchar_t* text, const GfxFont& font, const GfxBrush& brush,
                     const gp::RectF& layout, const GfxStringFormat* format = nullptr);
    bool MeasureString(const char* text, const GfxFont& font, const gp::RectF& layout,
                       const GfxStringFormat* format, gp::RectF& bounds);
    bool MeasureStringW(const wchar_t* text, const GfxFont& font, const gp::RectF& layout,
                        const GfxStringFormat* format, gp::RectF& bounds);
    // One region per measurable character range of the format; count must be at least 1.
    bool MeasureCharacterRanges(const char* text, const GfxFont& font, const gp::RectF& layout,
                                const GfxStringFormat& format, int count,
                                std::vector<GfxRegion>& regions);
    bool MeasureCharacterRangesW(const wchar_t* text, const GfxFont& font, const gp::RectF& layout,
                                 const GfxStringFormat& format, int count,
                                 std::vector<GfxRegion>& regions);

    // Images.
    bool DrawImage(const GfxImageBase& image, float x, float y);
    bool DrawImageI(const GfxImageBase& image, int x, int y);
    // The whole image stretched into the destination.
    bool DrawImageRect(const GfxImageBase& image, float x, float y, float w, float h,
                       gp::Unit srcUnit = gp::UnitPixel);
    bool DrawImageRectI(const GfxImageBase& image, int x, int y, int w, int h);
    // The source rectangle is measured in srcUnit within the image and stretched onto the
    // destination rectangle; for example, source 0,0,50,50 drawn into 100 by 100 doubles each
    // pixel.
    bool DrawImageRectRect(const GfxImageBase& image, float dx, float dy, float dw, float dh,
                           float sx, float sy, float sw, float sh,
                           gp::Unit srcUnit = gp::UnitPixel);
    bool DrawImageRectRectI(const GfxImageBase& image, int dx, int dy, int dw, int dh, int sx,
                            int sy, int sw, int sh, gp::Unit srcUnit = gp::UnitPixel);
    // The three points are the destination's upper-left, upper-right and lower-left corners, and
    // GDI+ derives the fourth, so the image can be sheared or rotated into a parallelogram. The
    // fixed extent makes any other count a compile error.
    bool DrawImagePoints(const GfxImageBase& image, std::span<const gp::PointF, 3> points);

    // Clipping and visibility.
    bool SetClipGraphics(const GfxGraphics& other, gp::CombineMode mode = gp::CombineModeReplace);
    // With the default Replace, the new clip takes over; other modes combine it with the current
    // clip, so Intersect keeps only the overlap.
    bool SetClipPath(const GfxPath& path, gp::CombineMode mode = gp::CombineModeReplace);
    bool SetClipRect(float x, float y, float w, float h,
                     gp::CombineMode mode = gp::CombineModeReplace);
    bool SetClipRectI(int x, int y, int w, int h, gp::CombineMode mode = gp::CombineModeReplace);
    bool SetClipRegion(const GfxRegion& region, gp::CombineMode mode = gp::CombineModeReplace);
    bool SetClipHrgn(HRGN region, gp::CombineMode mode = gp::CombineModeReplace);
    bool ResetClip();
    bool TranslateClip(float dx, float dy);
    bool TranslateClipI(int dx, int dy);
    bool GetClip(GfxRegion& target);
    gp::RectF GetClipBounds();
    gp::Rect GetClipBoundsI();
    // The visible bounds are the clip intersected with the visible area of the device.
    gp::RectF GetVisibleClipBounds();
    bool IsClipEmpty();
    bool IsVisibleClipEmpty();
    bool IsVisiblePoint(float x, float y);
    bool IsVisibleRect(float x, float y, float w, float h);

    // State.
    gp::GraphicsState SaveGraphics();
    // GDI+ keeps saved states on a stack, so restoring one state also discards every state saved
    // after it.
    bool RestoreGraphics(gp::GraphicsState state);
};

}  // namespace gfx
