/*
 * Declares GfxPath, an owning, move-only wrapper over one GDI+ path. Figures are built with the
 * Add calls, which append to the current figure until StartFigure or a closing call begins a new
 * one. The path can be read back as parallel point and type arrays, measured, and hit-tested
 * against a point. Every method works on the held handle, so Create or one of the other creating
 * calls must succeed before the rest are used.
 */
#pragma once
// Paths: the rounded and composite shapes of the skin.
#include "gfx/object.h"

#include <vector>

namespace gfx {

class GfxFontFamily;
class GfxStringFormat;
class GfxGraphics;
class GfxPen;

class GfxPath : public GfxObject {
  public:
    GfxPath() = default;
    GfxPath(GfxPath&&) noexcept = default;
    // Moves the other path's handle in, deleting the path held before.
    GfxPath& operator=(GfxPath&& other) noexcept;
    ~GfxPath();

    gp::GpPath* Native() const { return static_cast<gp::GpPath*>(handle_); }
    // Takes ownership of path, deleting the path held before.
    void SetHandle(gp::GpPath* path);

    // Deletes the held path and leaves the object empty.
    bool DeletePath();
    // Creates a new, empty path with the given fill mode in this object.
    bool Create(gp::FillMode mode = gp::FillModeAlternate);
    // One type byte per point.
    bool CreateFromPoints(const std::vector<gp::PointF>& points, const std::vector<BYTE>& types,
                          gp::FillMode mode = gp::FillModeAlternate);
    bool CreateFromPointsI(const std::vector<gp::Point>& points, const std::vector<BYTE>& types,
                           gp::FillMode mode = gp::FillModeAlternate);
    // Target receives a new, independent path and owns it.
    bool ClonePath(GfxPath& target) const;
    bool ResetPath();
    gp::FillMode GetFillMode();
    bool SetFillMode(gp::FillMode mode);
    // Both vectors are resized to the point count and filled side by side, one type byte per
    // point.
    bool GetPathData(std::vector<gp::PointF>& points, std::vector<BYTE>& types);
    bool GetPathTypes(std::vector<BYTE>& types);
    bool GetPathPoints(std::vector<gp::PointF>& points);
    bool GetPathPointsI(std::vector<gp::Point>& points);
    bool StartFigure();
    bool CloseFigure();
    bool CloseFigures();
    bool SetMarker();
    bool ClearMarkers();
    bool Reverse();
    // The last point added to the path.
    gp::PointF GetLastPoint();

    bool AddLine(float x1, float y1, float x2, float y2);
    bool AddLineI(int x1, int y1, int x2, int y2);
    bool AddLines(const std::vector<gp::PointF>& points);
    bool AddLinesI(const std::vector<gp::Point>& points);
    bool AddArc(float x, float y, float w, float h, float start, float sweep);
    bool AddArcI(int x, int y, int w, int h, float start, float sweep);
    bool AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    bool AddBeziers(const std::vector<gp::PointF>& points);
    bool AddCurve(const std::vector<gp::PointF>& points);
    bool AddCurve2(const std::vector<gp::PointF>& points, float tension);
    bool AddClosedCurve(const std::vector<gp::PointF>& points);
    bool AddClosedCurve2(const std::vector<gp::PointF>& points, float tension);
    bool AddRectangle(float x, float y, float w, float h);
    bool AddRectangleI(int x, int y, int w, int h);
    bool AddRectangles(const std::vector<gp::RectF>& rects);
    // Corner ellipses of roundness percent (clamped to 1..100) of the width and height,
    // truncated to whole numbers; only the closing of the figure is reported.
    bool AddRoundRect(float x, float y, float w, float h, int roundness);
    bool AddEllipse(float x, float y, float w, float h);
    bool AddEllipseI(int x, int y, int w, int h);
    bool AddPie(float x, float y, float w, float h, float start, float sweep);
    bool AddPieI(int x, int y, int w, int h, float start, float sweep);
    bool AddPolygon(const std::vector<gp::PointF>& points);
    bool AddPolygonI(const std::vector<gp::Point>& points);
    // Appends every figure of other to this path; other is left unchanged.
    bool AddPath(const GfxPath& other, bool connect);
    bool AddString(const char* text, const GfxFontFamily& family, float emSize,
                   const gp::RectF& layout, int style = gp::FontStyleRegular,
                   const GfxStringFormat* format = nullptr);
    bool AddStringW(const wchar_t* text, const GfxFontFamily& family, float emSize,
                    const gp::RectF& layout, int style = gp::FontStyleRegular,
                    const GfxStringFormat* format = nullptr);
    bool AddStringI(const char* text, const GfxFontFamily& family, float emSize,
                    const gp::Rect& layout, int style = gp::FontStyleRegular,
                    const GfxStringFormat* format = nullptr);
    bool AddStringIW(const wchar_t* text, const GfxFontFamily& family, float emSize,
                     const gp::Rect& layout, int style = gp::FontStyleRegular,
                     const GfxStringFormat* format = nullptr);

    // With a pen, the bounds include the width of its stroke.
    gp::RectF GetWorldBounds(const GfxPen* pen = nullptr);
    gp::Rect GetWorldBoundsI(const GfxPen* pen = nullptr);
    // Smaller flatness gives more line segments, each closer to the curve.
    bool Flatten(float flatness = 0.25f);
    // Points in all figures, as the array getters size their vectors.
    int GetPointCount();
    // Whether the point lies inside the filled path under its fill mode.
    bool IsVisiblePoint(float x, float y, const GfxGraphics* graphics = nullptr);
    bool IsVisiblePointI(int x, int y, const GfxGraphics* graphics = nullptr);
    bool IsOutlineVisiblePoint(float x, float y, const GfxPen& pen,
                               const GfxGraphics* graphics = nullptr);
    bool IsOutlineVisiblePointI(int x, int y, const GfxPen& pen,
                                const GfxGraphics* graphics = nullptr);
};

}  // namespace gfx
