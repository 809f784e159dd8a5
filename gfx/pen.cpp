/*
 * Carries out GfxPen by passing the held GDI+ pen to the flat API and turning each status into a
 * bool through Record, with value getters read through Get<T>. The pen is owned like the other
 * drawing objects: SetHandle and the destructor delete it once, and ClonePen and GetBrushFill
 * place new GDI+ objects in the target they are given. The dash and compound getters query the
 * count first and size the caller's vector to it before GDI+ fills it.
 */
#include "gfx/pen.h"

#include "gfx/brush.h"
#include "gfx/flat.h"

#include <algorithm>

namespace gfx {

using namespace detail;

// The other object's handle is taken and left null, and SetHandle deletes the pen this object
// held.
GfxPen& GfxPen::operator=(GfxPen&& other) noexcept {
    if (this != &other) SetHandle(static_cast<gp::GpPen*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
GfxPen::~GfxPen() { DeletePen(); }
// Deleting only when the new pointer differs keeps SetHandle(Native()) from destroying the pen it
// is about to keep.
void GfxPen::SetHandle(gp::GpPen* pen) {
    if (handle_ != nullptr && handle_ != pen) DeletePen();
    handle_ = pen;
}

bool GfxPen::DeletePen() { return DeleteWith(*this, handle_, GdipDeletePen); }
bool GfxPen::Create(gp::ARGB colour, float width, gp::Unit unit) {
    return CreateInto<gp::GpPen>(*this, GdipCreatePen1, colour, width, unit);
}
bool GfxPen::CreateFromBrush(const GfxBrush& brush, float width, gp::Unit unit) {
    return CreateInto<gp::GpPen>(*this, GdipCreatePen2, brush.Native(), width, unit);
}
// Target receives a new, independent pen and owns it.
bool GfxPen::ClonePen(GfxPen& target) const {
    return CreateInto<gp::GpPen>(target, GdipClonePen, Native());
}
float GfxPen::GetWidth() { return Get<float>(GdipGetPenWidth, Native()); }
bool GfxPen::SetWidth(float width) { return Record(GdipSetPenWidth(Native(), width)); }
gp::Unit GfxPen::GetUnit() { return Get<gp::Unit>(GdipGetPenUnit, Native()); }
bool GfxPen::SetUnit(gp::Unit unit) { return Record(GdipSetPenUnit(Native(), unit)); }
// Start cap, end cap and dash cap are set together in one call.
bool GfxPen::SetLineCap(gp::LineCap start, gp::LineCap end, gp::DashCap dash) {
    return Record(GdipSetPenLineCap197819(Native(), start, end, dash));
}
bool GfxPen::SetStartCap(gp::LineCap cap) { return Record(GdipSetPenStartCap(Native(), cap)); }
bool GfxPen::SetEndCap(gp::LineCap cap) { return Record(GdipSetPenEndCap(Native(), cap)); }
bool GfxPen::SetDashCap(gp::DashCap cap) { return Record(GdipSetPenDashCap197819(Native(), cap)); }
gp::LineCap GfxPen::GetStartCap() { return Get<gp::LineCap>(GdipGetPenStartCap, Native()); }
gp::LineCap GfxPen::GetEndCap() { return Get<gp::LineCap>(GdipGetPenEndCap, Native()); }
gp::DashCap GfxPen::GetDashCap() { return Get<gp::DashCap>(GdipGetPenDashCap197819, Native()); }
bool GfxPen::SetLineJoin(gp::LineJoin join) { return Record(GdipSetPenLineJoin(Native(), join)); }
gp::LineJoin GfxPen::GetLineJoin() { return Get<gp::LineJoin>(GdipGetPenLineJoin, Native()); }
bool GfxPen::SetMiterLimit(float limit) { return Record(GdipSetPenMiterLimit(Native(), limit)); }
float GfxPen::GetMiterLimit() { return Get<float>(GdipGetPenMiterLimit, Native()); }
bool GfxPen::SetMode(gp::PenAlignment mode) { return Record(GdipSetPenMode(Native(), mode)); }
gp::PenAlignment GfxPen::GetMode() { return Get<gp::PenAlignment>(GdipGetPenMode, Native()); }
bool GfxPen::ResetTransform() { return Record(GdipResetPenTransform(Native())); }
bool GfxPen::RotateTransform(float angle, gp::MatrixOrder order) {
    return Record(GdipRotatePenTransform(Native(), angle, order));
}
// The lambdas capture the raw pen pointer so that AboutPoint can apply the translations and the
// rotation to this pen's transform, given the centre and the order.
bool GfxPen::RotateTransformAt(float angle, gp::PointF centre, gp::MatrixOrder order) {
    auto p = Native();
    return AboutPoint(
        centre, order,
        [p](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslatePenTransform(p, dx, dy, o);
        },
        [p, angle](gp::MatrixOrder o) { return GdipRotatePenTransform(p, angle, o); });
}
bool GfxPen::ScaleTransform(float sx, float sy, gp::MatrixOrder order) {
    return Record(GdipScalePenTransform(Native(), sx, sy, order));
}
// Works like RotateTransformAt, with the scale step in place of the rotation.
bool GfxPen::ScaleTransformAt(float sx, float sy, gp::PointF centre, gp::MatrixOrder order) {
    auto p = Native();
    return AboutPoint(
        centre, order,
        [p](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslatePenTransform(p, dx, dy, o);
        },
        [p, sx, sy](gp::MatrixOrder o) { return GdipScalePenTransform(p, sx, sy, o); });
}
bool GfxPen::TranslateTransform(float dx, float dy, gp::MatrixOrder order) {
    return Record(GdipTranslatePenTransform(Native(), dx, dy, order));
}
gp::ARGB GfxPen::GetColor() { return Get<gp::ARGB>(GdipGetPenColor, Native()); }
bool GfxPen::SetColor(gp::ARGB colour) { return Record(GdipSetPenColor(Native(), colour)); }
bool GfxPen::SetBrushFill(const GfxBrush& brush) {
    return Record(GdipSetPenBrushFill(Native(), brush.Native()));
}
// The brush GDI+ returns is a new object that target then owns.
bool GfxPen::GetBrushFill(GfxBrush& target) {
    return CreateInto<gp::GpBrush>(target, GdipGetPenBrushFill, Native());
}
gp::PenType GfxPen::GetFillType() { return Get<gp::PenType>(GdipGetPenFillType, Native()); }
bool GfxPen::SetDashStyle(gp::DashStyle style) {
    return Record(GdipSetPenDashStyle(Native(), style));
}
gp::DashStyle GfxPen::GetDashStyle() { return Get<gp::DashStyle>(GdipGetPenDashStyle, Native()); }
float GfxPen::GetDashOffset() { return Get<float>(GdipGetPenDashOffset, Native()); }
bool GfxPen::SetDashOffset(float offset) { return Record(GdipSetPenDashOffset(Native(), offset)); }
// The vector is sized to the dash count before GDI+ fills it. With a count of zero or below, the
// vector is emptied and the result is whether lastGdiplusStatus is Ok after the count query, so a
// pen with no dashes can still report true.
bool GfxPen::GetDashArray(std::vector<float>& dashes) {
    INT n = Get<INT>(GdipGetPenDashCount, Native());
    dashes.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    if (n <= 0) return lastGdiplusStatus == gp::Ok;
    return Record(GdipGetPenDashArray(Native(), dashes.data(), n));
}
bool GfxPen::SetDashArray(const std::vector<float>& dashes) {
    return Record(GdipSetPenDashArray(Native(), dashes.data(), Count(dashes.size())));
}
// GDI+ takes the compound array as an even number of increasing values between 0 and 1, read in
// pairs as the start and end of each band across the pen's width.
bool GfxPen::SetCompoundArray(const std::vector<float>& parts) {
    return Record(GdipSetPenCompoundArray(Native(), parts.data(), Count(parts.size())));
}
// Follows the same pattern as GetDashArray: sized from the count, and true on an empty array only
// when the last status is Ok.
bool GfxPen::GetCompoundArray(std::vector<float>& parts) {
    INT n = Get<INT>(GdipGetPenCompoundCount, Native());
    parts.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    if (n <= 0) return lastGdiplusStatus == gp::Ok;
    return Record(GdipGetPenCompoundArray(Native(), parts.data(), n));
}

}  // namespace gfx
