/*
 * Carries out GfxPath by handing the held GDI+ path to the flat API, one call per method. Each
 * status goes to Record, whose result is what the bool methods return, while value getters read
 * through Get<T>. New paths reach their target object through CreateInto, and SetHandle together
 * with the destructor makes sure each path is deleted once, by the object holding it. The array
 * getters size the caller's vectors from GetPointCount before GDI+ writes into their storage, so
 * the count and the buffers always agree for that call.
 */
#include "gfx/path.h"

#include "gfx/flat.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gfx/pen.h"
#include "gfx/string_format.h"

#include <algorithm>

namespace gfx {

using namespace detail;

// The other object's handle is taken and left null, and SetHandle deletes the path this object
// held; assigning an object to itself does nothing.
GfxPath& GfxPath::operator=(GfxPath&& other) noexcept {
    if (this != &other) SetHandle(static_cast<gp::GpPath*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
GfxPath::~GfxPath() { DeletePath(); }
// Deleting only when the new pointer differs keeps SetHandle(Native()) from destroying the path it
// is about to keep.
void GfxPath::SetHandle(gp::GpPath* path) {
    if (handle_ != nullptr && handle_ != path) DeletePath();
    handle_ = path;
}
bool GfxPath::DeletePath() { return DeleteWith(*this, handle_, GdipDeletePath); }
bool GfxPath::Create(gp::FillMode mode) {
    return CreateInto<gp::GpPath>(*this, GdipCreatePath, mode);
}

namespace {
// GDI+ takes one count for both arrays, so there must be exactly one type byte per point; a
// mismatch is recorded as InvalidParameter and nothing is created.
bool TypesFit(std::size_t points, std::size_t types) {
    if (points == types) return true;
    Record(gp::InvalidParameter);
    return false;
}
}  // namespace

bool GfxPath::CreateFromPoints(const std::vector<gp::PointF>& points,
                               const std::vector<BYTE>& types, gp::FillMode mode) {
    if (!TypesFit(points.size(), types.size())) return false;
    return CreateInto<gp::GpPath>(*this, GdipCreatePath2, points.data(), types.data(),
                                  Count(points.size()), mode);
}
bool GfxPath::CreateFromPointsI(const std::vector<gp::Point>& points,
                                const std::vector<BYTE>& types, gp::FillMode mode) {
    if (!TypesFit(points.size(), types.size())) return false;
    return CreateInto<gp::GpPath>(*this, GdipCreatePath2I, points.data(), types.data(),
                                  Count(points.size()), mode);
}
bool GfxPath::ClonePath(GfxPath& target) const {
    return CreateInto<gp::GpPath>(target, GdipClonePath, Native());
}
bool GfxPath::ResetPath() { return Record(GdipResetPath(Native())); }
gp::FillMode GfxPath::GetFillMode() { return Get<gp::FillMode>(GdipGetPathFillMode, Native()); }
bool GfxPath::SetFillMode(gp::FillMode mode) { return Record(GdipSetPathFillMode(Native(), mode)); }
// Both vectors are resized to the current point count first; when that count is zero or below they
// end up empty and false is returned without asking GDI+ for data.
bool GfxPath::GetPathData(std::vector<gp::PointF>& points, std::vector<BYTE>& types) {
    int n = GetPointCount();
    // Clamping at 0 keeps a negative count from turning into a huge size_t.
    points.assign(static_cast<std::size_t>(std::max(n, 0)), gp::PointF());
    types.assign(points.size(), 0);
    if (n <= 0) return false;
    // PathData's layout without its destructor, which would free the caller's arrays.
    struct {
        INT Count;
        gp::PointF* Points;
        BYTE* Types;
    } data{n, points.data(), types.data()};
    // GDI+ fills the vectors' own buffers through the struct's pointers, and nothing frees them
    // when the struct goes out of scope.
    return Record(GdipGetPathData(Native(), reinterpret_cast<gp::GpPathData*>(&data)));
}
// Like GetPathData, each of these sizes the caller's vector to the point count before GDI+ fills
// it, and reports false for an empty path.
bool GfxPath::GetPathTypes(std::vector<BYTE>& types) {
    int n = GetPointCount();
    types.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    if (n <= 0) return false;
    return Record(GdipGetPathTypes(Native(), types.data(), n));
}
bool GfxPath::GetPathPoints(std::vector<gp::PointF>& points) {
    int n = GetPointCount();
    points.assign(static_cast<std::size_t>(std::max(n, 0)), gp::PointF());
    if (n <= 0) return false;
    return Record(GdipGetPathPoints(Native(), points.data(), n));
}
bool GfxPath::GetPathPointsI(std::vector<gp::Point>& points) {
    int n = GetPointCount();
    points.assign(static_cast<std::size_t>(std::max(n, 0)), gp::Point());
    if (n <= 0) return false;
    return Record(GdipGetPathPointsI(Native(), points.data(), n));
}
bool GfxPath::StartFigure() { return Record(GdipStartPathFigure(Native())); }
bool GfxPath::CloseFigure() { return Record(GdipClosePathFigure(Native())); }
bool GfxPath::CloseFigures() { return Record(GdipClosePathFigures(Native())); }
bool GfxPath::SetMarker() { return Record(GdipSetPathMarker(Native())); }
bool GfxPath::ClearMarkers() { return Record(GdipClearPathMarkers(Native())); }
bool GfxPath::Reverse() { return Record(GdipReversePath(Native())); }
gp::PointF GfxPath::GetLastPoint() { return Get<gp::PointF>(GdipGetPathLastPoint, Native()); }

bool GfxPath::AddLine(float x1, float y1, float x2, float y2) {
    return Record(GdipAddPathLine(Native(), x1, y1, x2, y2));
}
bool GfxPath::AddLineI(int x1, int y1, int x2, int y2) {
    return Record(GdipAddPathLineI(Native(), x1, y1, x2, y2));
}
bool GfxPath::AddLines(const std::vector<gp::PointF>& points) {
    return Record(GdipAddPathLine2(Native(), points.data(), Count(points.size())));
}
bool GfxPath::AddLinesI(const std::vector<gp::Point>& points) {
    return Record(GdipAddPathLine2I(Native(), points.data(), Count(points.size())));
}
bool GfxPath::AddArc(float x, float y, float w, float h, float start, float sweep) {
    return Record(GdipAddPathArc(Native(), x, y, w, h, start, sweep));
}
bool GfxPath::AddArcI(int x, int y, int w, int h, float start, float sweep) {
    return Record(GdipAddPathArcI(Native(), x, y, w, h, start, sweep));
}
bool GfxPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4) {
    return Record(GdipAddPathBezier(Native(), x1, y1, x2, y2, x3, y3, x4, y4));
}
bool GfxPath::AddBeziers(const std::vector<gp::PointF>& points) {
    return Record(GdipAddPathBeziers(Native(), points.data(), Count(points.size())));
}
bool GfxPath::AddCurve(const std::vector<gp::PointF>& points) {
    return Record(GdipAddPathCurve(Native(), points.data(), Count(points.size())));
}
bool GfxPath::AddCurve2(const std::vector<gp::PointF>& points, float tension) {
    return Record(GdipAddPathCurve2(Native(), points.data(), Count(points.size()), tension));
}
bool GfxPath::AddClosedCurve(const std::vector<gp::PointF>& points) {
    return Record(GdipAddPathClosedCurve(Native(), points.data(), Count(points.size())));
}
bool GfxPath::AddClosedCurve2(const std::vector<gp::PointF>& points, float tension) {
    return Record(GdipAddPathClosedCurve2(Native(), points.data(), Count(points.size()), tension));
}
bool GfxPath::AddRectangle(float x, float y, float w, float h) {
    return Record(GdipAddPathRectangle(Native(), x, y, w, h));
}
bool GfxPath::AddRectangleI(int x, int y, int w, int h) {
    return Record(GdipAddPathRectangleI(Native(), x, y, w, h));
}
bool GfxPath::AddRectangles(const std::vector<gp::RectF>& rects) {
    return Record(GdipAddPathRectangles(Native(), rects.data(), Count(rects.size())));
}
// Example: w = 50, h = 20, roundness 25 gives arcW = 12 (12.5 truncated) and arcH = 5, so the
// corner arcs start at right = x + 38 and bottom = y + 15.
bool GfxPath::AddRoundRect(float x, float y, float w, float h, int roundness) {
    // Out-of-range roundness is pulled into 1..100, so 0 acts as 1 and 150 as 100; at 100 the arcs
    // span the whole rectangle and the four quarters form an ellipse.
    roundness = std::clamp(roundness, 1, 100);
    // The cast through long long truncates toward zero, so 12.5 becomes 12 and -7.5 becomes -7.
    float arcW =
        static_cast<float>(static_cast<long long>(w * static_cast<float>(roundness) / 100));
    float arcH =
        static_cast<float>(static_cast<long long>(h * static_cast<float>(roundness) / 100));
    float right = x + w - arcW;
    float bottom = y + h - arcH;
    auto path = Native();
    // Quarter arcs run clockwise from the top-right corner, top-right, bottom-right, bottom-left,
    // top-left; GDI+ joins each arc to the previous one with a straight edge, and the closing call
    // supplies the last edge back to the first arc.
    GdipAddPathArc(path, right, y, arcW, arcH, 270, 90);
    GdipAddPathArc(path, right, bottom, arcW, arcH, 0, 90);
    GdipAddPathArc(path, x, bottom, arcW, arcH, 90, 90);
    GdipAddPathArc(path, x, y, arcW, arcH, 180, 90);
    return CloseFigure();
}
bool GfxPath::AddEllipse(float x, float y, float w, float h) {
    return Record(GdipAddPathEllipse(Native(), x, y, w, h));
}
bool GfxPath::AddEllipseI(int x, int y, int w, int h) {
    return Record(GdipAddPathEllipseI(Native(), x, y, w, h));
}
bool GfxPath::AddPie(float x, float y, float w, float h, float start, float sweep) {
    return Record(GdipAddPathPie(Native(), x, y, w, h, start, sweep));
}
bool GfxPath::AddPieI(int x, int y, int w, int h, float start, float sweep) {
    return Record(GdipAddPathPieI(Native(), x, y, w, h, start, sweep));
}
bool GfxPath::AddPolygon(const std::vector<gp::PointF>& points) {
    return Record(GdipAddPathPolygon(Native(), points.data(), Count(points.size())));
}
bool GfxPath::AddPolygonI(const std::vector<gp::Point>& points) {
    return Record(GdipAddPathPolygonI(Native(), points.data(), Count(points.size())));
}
// With connect true, the first figure of other is joined to the last figure of this path instead
// of starting a new figure.
bool GfxPath::AddPath(const GfxPath& other, bool connect) {
    return Record(GdipAddPathPath(Native(), other.Native(), connect));
}
bool GfxPath::AddString(const char* text, const GfxFontFamily& family, float emSize,
                        const gp::RectF& layout, int style, const GfxStringFormat* format) {
    // The wide temporary lives until the end of the full expression, so its pointer stays valid
    // throughout the AddStringW call.
    return AddStringW(TextToWide(text).c_str(), family, emSize, layout, style, format);
}
bool GfxPath::AddStringW(const wchar_t* text, const GfxFontFamily& family, float emSize,
                         const gp::RectF& layout, int style, const GfxStringFormat* format) {
    // Null text is drawn as empty text; otherwise the text must be NUL-terminated, since its
    // length comes from lstrlenW.
    if (text == nullptr) text = L"";
    return Record(GdipAddPathString(Native(), text, lstrlenW(text), family.Native(), style, emSize,
                                    &layout, HandleOf<gp::GpStringFormat>(format)));
}
bool GfxPath::AddStringI(const char* text, const GfxFontFamily& family, float emSize,
                         const gp::Rect& layout, int style, const GfxStringFormat* format) {
    return AddStringIW(TextToWide(text).c_str(), family, emSize, layout, style, format);
}
bool GfxPath::AddStringIW(const wchar_t* text, const GfxFontFamily& family, float emSize,
                          const gp::Rect& layout, int style, const GfxStringFormat* format) {
    if (text == nullptr) text = L"";
    return Record(GdipAddPathStringI(Native(), text, lstrlenW(text), family.Native(), style, emSize,
                                     &layout, HandleOf<gp::GpStringFormat>(format)));
}

// The null matrix means no transform is applied; passing a pen widens the bounds to cover its
// stroke. On failure the status is recorded and the default-constructed rectangle is returned.
gp::RectF GfxPath::GetWorldBounds(const GfxPen* pen) {
    gp::RectF r;
    Record(GdipGetPathWorldBounds(Native(), &r, nullptr, HandleOf<gp::GpPen>(pen)));
    return r;
}
gp::Rect GfxPath::GetWorldBoundsI(const GfxPen* pen) {
    gp::Rect r;
    Record(GdipGetPathWorldBoundsI(Native(), &r, nullptr, HandleOf<gp::GpPen>(pen)));
    return r;
}
// Replaces curves with line segments that stay within flatness of the curve, with no transform
// applied.
bool GfxPath::Flatten(float flatness) {
    return Record(GdipFlattenPath(Native(), nullptr, flatness));
}
int GfxPath::GetPointCount() { return Get<INT>(GdipGetPointCount, Native()); }
// Passing a graphics makes its handle part of the test; without one, the path's own coordinates
// are used.
bool GfxPath::IsVisiblePoint(float x, float y, const GfxGraphics* graphics) {
    return GetBool(GdipIsVisiblePathPoint, Native(), x, y, HandleOf<gp::GpGraphics>(graphics));
}
bool GfxPath::IsVisiblePointI(int x, int y, const GfxGraphics* graphics) {
    return GetBool(GdipIsVisiblePathPointI, Native(), x, y, HandleOf<gp::GpGraphics>(graphics));
}
bool GfxPath::IsOutlineVisiblePoint(float x, float y, const GfxPen& pen,
                                    const GfxGraphics* graphics) {
    return GetBool(GdipIsOutlineVisiblePathPoint, Native(), x, y, pen.Native(),
                   HandleOf<gp::GpGraphics>(graphics));
}
bool GfxPath::IsOutlineVisiblePointI(int x, int y, const GfxPen& pen, const GfxGraphics* graphics) {
    return GetBool(GdipIsOutlineVisiblePathPointI, Native(), x, y, pen.Native(),
                   HandleOf<gp::GpGraphics>(graphics));
}

}  // namespace gfx
