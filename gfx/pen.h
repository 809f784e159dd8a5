/*
 * Declares a move-only owner of one GDI+ pen, kept in the base object's handle_, with get and set
 * pairs for each pen property and for its transform. Native views that handle as a pen, and
 * SetHandle, the move assignment and the destructor manage its ownership. Declaring the move
 * members deletes the implicit copy constructor and copy assignment, so a pen has only one owner
 * at a time.
 */
#pragma once
// Pens for outlines.
#include "gfx/object.h"

#include <vector>

namespace gfx {

class GfxBrush;

class GfxPen : public GfxObject {
  public:
    GfxPen() = default;
    GfxPen(GfxPen&&) noexcept = default;
    GfxPen& operator=(GfxPen&& other) noexcept;
    ~GfxPen();

    // The base handle is cast without any check, so this is null whenever the base holds null.
    gp::GpPen* Native() const { return static_cast<gp::GpPen*>(handle_); }
    // Takes ownership of pen, deleting the pen held before.
    void SetHandle(gp::GpPen* pen);

    bool DeletePen();
    bool Create(gp::ARGB colour, float width, gp::Unit unit = gp::UnitWorld);
    bool CreateFromBrush(const GfxBrush& brush, float width, gp::Unit unit = gp::UnitWorld);
    // The copy is written into target; this pen is const and keeps its own handle.
    bool ClonePen(GfxPen& target) const;
    float GetWidth();
    bool SetWidth(float width);
    gp::Unit GetUnit();
    bool SetUnit(gp::Unit unit);
    bool SetLineCap(gp::LineCap start, gp::LineCap end, gp::DashCap dash);
    bool SetStartCap(gp::LineCap cap);
    bool SetEndCap(gp::LineCap cap);
    bool SetDashCap(gp::DashCap cap);
    gp::LineCap GetStartCap();
    gp::LineCap GetEndCap();
    gp::DashCap GetDashCap();
    bool SetLineJoin(gp::LineJoin join);
    gp::LineJoin GetLineJoin();
    bool SetMiterLimit(float limit);
    float GetMiterLimit();
    bool SetMode(gp::PenAlignment mode);
    gp::PenAlignment GetMode();
    bool ResetTransform();
    // MatrixOrderPrepend, the default, applies the new rotation before the pen's existing
    // transform; MatrixOrderAppend applies it after.
    bool RotateTransform(float angle, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool RotateTransformAt(float angle, gp::PointF centre,
                           gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool ScaleTransform(float sx, float sy, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool ScaleTransformAt(float sx, float sy, gp::PointF centre,
                          gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool TranslateTransform(float dx, float dy, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    gp::ARGB GetColor();
    bool SetColor(gp::ARGB colour);
    bool SetBrushFill(const GfxBrush& brush);
    bool GetBrushFill(GfxBrush& target);
    gp::PenType GetFillType();
    bool SetDashStyle(gp::DashStyle style);
    gp::DashStyle GetDashStyle();
    float GetDashOffset();
    bool SetDashOffset(float offset);
    bool GetDashArray(std::vector<float>& dashes);
    bool SetDashArray(const std::vector<float>& dashes);
    bool SetCompoundArray(const std::vector<float>& parts);
    bool GetCompoundArray(std::vector<float>& parts);
};

}  // namespace gfx
