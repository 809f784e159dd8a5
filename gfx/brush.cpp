/*
 * Wraps GDI+ flat-API brushes: a base that owns one brush handle, and solid, linear-gradient and
 * path-gradient kinds that each call the matching Gdip function on that handle. Ownership moves
 * through move assignment and SetHandle, which free the held brush before taking a different one,
 * and the destructor frees what is left. Each call's GDI+ status passes through Record, so setters
 * and blend readers return its bool, while single values come back through Get. Blend setters
 * check their two lists before calling GDI+, and blend readers size their output vectors from the
 * matching count first. The ...At transforms hand a translate and a second step to AboutPoint as
 * lambdas over the raw handle.
 */
#include "gfx/brush.h"

#include "gfx/flat.h"
#include "gfx/path.h"

#include <algorithm>

namespace gfx {

using namespace detail;

GfxBrush& GfxBrush::operator=(GfxBrush&& other) noexcept {
    // Taking the handle with std::exchange leaves the source null, so its destructor has nothing
    // left to free; the self check keeps a brush from freeing the handle it would then keep.
    if (this != &other) SetHandle(static_cast<gp::GpBrush*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
// A moved-from brush reaches here holding null.
GfxBrush::~GfxBrush() { DeleteBrush(); }
void GfxBrush::SetHandle(gp::GpBrush* brush) {
    // The old brush is freed only when a different one replaces it; passing in the handle already
    // held keeps it alive instead of leaving handle_ pointing at a deleted brush.
    if (handle_ != nullptr && handle_ != brush) DeleteBrush();
    handle_ = brush;
}
// DeleteWith is handed the handle and GdipDeleteBrush, and its bool is the result.
bool GfxBrush::DeleteBrush() { return DeleteWith(*this, handle_, GdipDeleteBrush); }
bool GfxBrush::CloneBrush(GfxBrush& target) const {
    // The copy goes into target through CreateInto, made from this brush's Native handle; this
    // method is const, so the source brush is left as it was.
    return CreateInto<gp::GpBrush>(target, GdipCloneBrush, Native());
}
gp::BrushType GfxBrush::GetBrushType() { return Get<gp::BrushType>(GdipGetBrushType, Native()); }

// ----------------------------------------------------------------- solid

bool GfxSolidBrush::CreateSolidFill(gp::ARGB colour) {
    // colour is a packed ARGB value with alpha in the top byte, e.g. 0xFF0000FF for opaque blue.
    return CreateInto<gp::GpSolidFill>(*this, GdipCreateSolidFill, colour);
}
bool GfxSolidBrush::SetColor(gp::ARGB colour) {
    // The existing fill changes colour in place; no new brush is made.
    return Record(GdipSetSolidFillColor(Fill(), colour));
}
gp::ARGB GfxSolidBrush::GetColor() { return Get<gp::ARGB>(GdipGetSolidFillColor, Fill()); }

// ------------------------------------------------------------------ blends

namespace {
// A blend passes one count for two lists, so both must hold that many entries.
template <class A, class B>
bool SameSize(const std::vector<A>& a, const std::vector<B>& b) {
    // For example, 3 factors against 2 positions stop here with InvalidParameter recorded, and
    // GDI+ is never called.
    if (a.size() == b.size()) return true;
    Record(gp::InvalidParameter);
    return false;
}
}  // namespace

// ----------------------------------------------------------------- linear

bool GfxLinearBrush::Create(gp::PointF p1, gp::PointF p2, gp::ARGB c1, gp::ARGB c2) {
    // Every linear constructor here fixes the wrap mode to tile, which SetWrapMode can change
    // later; the points are taken by value so their addresses can go to the pointer-taking flat
    // call.
    return CreateInto<gp::GpLineGradient>(*this, GdipCreateLineBrush, &p1, &p2, c1, c2,
                                          gp::WrapModeTile);
}
bool GfxLinearBrush::CreateI(gp::Point p1, gp::Point p2, gp::ARGB c1, gp::ARGB c2) {
    return CreateInto<gp::GpLineGradient>(*this, GdipCreateLineBrushI, &p1, &p2, c1, c2,
                                          gp::WrapModeTile);
}
bool GfxLinearBrush::CreateFromRect(const gp::RectF& rect, gp::ARGB c1, gp::ARGB c2,
                                    gp::LinearGradientMode mode) {
    return CreateInto<gp::GpLineGradient>(*this, GdipCreateLineBrushFromRect, &rect, c1, c2, mode,
                                          gp::WrapModeTile);
}
bool GfxLinearBrush::CreateFromRectI(const gp::Rect& rect, gp::ARGB c1, gp::ARGB c2,
                                     gp::LinearGradientMode mode) {
    return CreateInto<gp::GpLineGradient>(*this, GdipCreateLineBrushFromRectI, &rect, c1, c2, mode,
                                          gp::WrapModeTile);
}
bool GfxLinearBrush::CreateFromRectWithAngle(const gp::RectF& rect, gp::ARGB c1, gp::ARGB c2,
                                             float angle, bool isAngleScalable) {
    // BOOL{isAngleScalable} gives the flat API its Win32 BOOL, 0 or 1, from the bool.
    return CreateInto<gp::GpLineGradient>(*this, GdipCreateLineBrushFromRectWithAngle, &rect, c1,
                                          c2, angle, BOOL{isAngleScalable}, gp::WrapModeTile);
}
bool GfxLinearBrush::CreateFromRectWithAngleI(const gp::Rect& rect, gp::ARGB c1, gp::ARGB c2,
                                              float angle, bool isAngleScalable) {
    return CreateInto<gp::GpLineGradient>(*this, GdipCreateLineBrushFromRectWithAngleI, &rect, c1,
                                          c2, angle, BOOL{isAngleScalable}, gp::WrapModeTile);
}
bool GfxLinearBrush::GetLineColors(gp::ARGB& c1, gp::ARGB& c2) {
    // Zeroing first means a failed read that leaves the array alone hands back 0 for both colours
    // rather than stack contents.
    gp::ARGB colours[2] = {0, 0};
    bool ok = Record(GdipGetLineColors(Line(), colours));
    c1 = colours[0];
    c2 = colours[1];
    return ok;
}
bool GfxLinearBrush::SetLineColors(gp::ARGB c1, gp::ARGB c2) {
    return Record(GdipSetLineColors(Line(), c1, c2));
}
gp::RectF GfxLinearBrush::GetLineRect() { return Get<gp::RectF>(GdipGetLineRect, Line()); }
gp::Rect GfxLinearBrush::GetLineRectI() { return Get<gp::Rect>(GdipGetLineRectI, Line()); }
// The bool converts to the BOOL the flat call takes, 0 or 1.
bool GfxLinearBrush::SetGammaCorrection(bool use) {
    return Record(GdipSetLineGammaCorrection(Line(), use));
}
bool GfxLinearBrush::GetGammaCorrection() { return GetBool(GdipGetLineGammaCorrection, Line()); }
bool GfxLinearBrush::SetBlend(const std::vector<float>& factors,
                              const std::vector<float>& positions) {
    if (!SameSize(factors, positions)) return false;
    return Record(
        GdipSetLineBlend(Line(), factors.data(), positions.data(), Count(factors.size())));
}
int GfxLinearBrush::GetBlendCount() { return Get<INT>(GdipGetLineBlendCount, Line()); }
bool GfxLinearBrush::GetBlend(std::vector<float>& factors, std::vector<float>& positions) {
    // The count is read first to size the buffers; a count of 4 gives two vectors of 4 zeros that
    // GdipGetLineBlend then fills.
    int n = GetBlendCount();
    // std::max clamps a negative count to 0 before the size_t cast, where -1 would otherwise
    // become an enormous size.
    factors.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    positions.assign(factors.size(), 0.0f);
    // With no entries both vectors end empty and false is returned without asking GDI+ for the
    // blend.
    if (n <= 0) return false;
    return Record(GdipGetLineBlend(Line(), factors.data(), positions.data(), n));
}
bool GfxLinearBrush::SetPresetBlend(const std::vector<gp::ARGB>& colours,
                                    const std::vector<float>& positions) {
    if (!SameSize(colours, positions)) return false;
    return Record(
        GdipSetLinePresetBlend(Line(), colours.data(), positions.data(), Count(colours.size())));
}
int GfxLinearBrush::GetPresetBlendCount() { return Get<INT>(GdipGetLinePresetBlendCount, Line()); }
bool GfxLinearBrush::GetPresetBlend(std::vector<gp::ARGB>& colours, std::vector<float>& positions) {
    // Preset blends pair one colour with each position and are read in the same count-then-fill
    // way as GetBlend.
    int n = GetPresetBlendCount();
    colours.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    positions.assign(colours.size(), 0.0f);
    if (n <= 0) return false;
    return Record(GdipGetLinePresetBlend(Line(), colours.data(), positions.data(), n));
}
bool GfxLinearBrush::SetSigmaBlend(float focus, float scale) {
    return Record(GdipSetLineSigmaBlend(Line(), focus, scale));
}
bool GfxLinearBrush::SetLinearBlend(float focus, float scale) {
    return Record(GdipSetLineLinearBlend(Line(), focus, scale));
}
gp::WrapMode GfxLinearBrush::GetWrapMode() {
    return Get<gp::WrapMode>(GdipGetLineWrapMode, Line());
}
bool GfxLinearBrush::SetWrapMode(gp::WrapMode mode) {
    return Record(GdipSetLineWrapMode(Line(), mode));
}
bool GfxLinearBrush::ResetTransform() { return Record(GdipResetLineTransform(Line())); }
// order chooses whether the translation goes before or after the brush's current transform.
bool GfxLinearBrush::TranslateTransform(float dx, float dy, gp::MatrixOrder order) {
    return Record(GdipTranslateLineTransform(Line(), dx, dy, order));
}
bool GfxLinearBrush::ScaleTransform(float sx, float sy, gp::MatrixOrder order) {
    return Record(GdipScaleLineTransform(Line(), sx, sy, order));
}
bool GfxLinearBrush::ScaleTransformAt(float sx, float sy, gp::PointF centre,
                                      gp::MatrixOrder order) {
    // The lambdas capture the raw handle b by value, so AboutPoint only reaches this brush through
    // them; the translate lambda takes its offsets and order from AboutPoint.
    auto b = Line();
    return AboutPoint(
        centre, order,
        [b](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslateLineTransform(b, dx, dy, o);
        },
        [b, sx, sy](gp::MatrixOrder o) { return GdipScaleLineTransform(b, sx, sy, o); });
}
bool GfxLinearBrush::RotateTransform(float angle, gp::MatrixOrder order) {
    return Record(GdipRotateLineTransform(Line(), angle, order));
}
bool GfxLinearBrush::RotateTransformAt(float angle, gp::PointF centre, gp::MatrixOrder order) {
    auto b = Line();
    // Same shape as ScaleTransformAt, with the rotation as the step AboutPoint places between
    // translations.
    return AboutPoint(
        centre, order,
        [b](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslateLineTransform(b, dx, dy, o);
        },
        [b, angle](gp::MatrixOrder o) { return GdipRotateLineTransform(b, angle, o); });
}

// ------------------------------------------------------------------- path

bool GfxPathBrush::Create(const std::vector<gp::PointF>& points, gp::WrapMode mode) {
    // The points go in as the vector's data pointer and Count of its size, so an empty vector
    // passes a count of 0 and the outcome is left to GdipCreatePathGradient.
    return CreateInto<gp::GpPathGradient>(*this, GdipCreatePathGradient, points.data(),
                                          Count(points.size()), mode);
}
bool GfxPathBrush::CreateI(const std::vector<gp::Point>& points, gp::WrapMode mode) {
    return CreateInto<gp::GpPathGradient>(*this, GdipCreatePathGradientI, points.data(),
                                          Count(points.size()), mode);
}
bool GfxPathBrush::CreateFromPath(const GfxPath& path) {
    // The path is taken as const and only its Native handle is passed to GDI+.
    return CreateInto<gp::GpPathGradient>(*this, GdipCreatePathGradientFromPath, path.Native());
}
gp::ARGB GfxPathBrush::GetCenterColor() {
    return Get<gp::ARGB>(GdipGetPathGradientCenterColor, Gradient());
}
bool GfxPathBrush::SetCenterColor(gp::ARGB colour) {
    return Record(GdipSetPathGradientCenterColor(Gradient(), colour));
}
int GfxPathBrush::GetPointCount() { return Get<INT>(GdipGetPathGradientPointCount, Gradient()); }
int GfxPathBrush::GetSurroundColorCount() {
    return Get<INT>(GdipGetPathGradientSurroundColorCount, Gradient());
}
bool GfxPathBrush::GetSurroundColors(std::vector<gp::ARGB>& colours) {
    // Same count-then-fill pattern; n goes to GDI+ by pointer, holding the number of entries the
    // buffer has room for.
    INT n = GetSurroundColorCount();
    colours.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    if (n <= 0) return false;
    return Record(GdipGetPathGradientSurroundColorsWithCount(Gradient(), colours.data(), &n));
}
bool GfxPathBrush::SetSurroundColors(const std::vector<gp::ARGB>& colours, int count) {
    INT n = Count(colours.size());
    // Only a count from 0 up to one less than the vector's size trims it: with 5 colours, count 3
    // sends 3, while count 7 or -1 sends all 5.
    if (count >= 0 && count < n) n = count;
    return Record(GdipSetPathGradientSurroundColorsWithCount(Gradient(), colours.data(), &n));
}
gp::PointF GfxPathBrush::GetCenterPoint() {
    return Get<gp::PointF>(GdipGetPathGradientCenterPoint, Gradient());
}
gp::Point GfxPathBrush::GetCenterPointI() {
    return Get<gp::Point>(GdipGetPathGradientCenterPointI, Gradient());
}
bool GfxPathBrush::SetCenterPoint(gp::PointF centre) {
    return Record(GdipSetPathGradientCenterPoint(Gradient(), &centre));
}
gp::RectF GfxPathBrush::GetRect() { return Get<gp::RectF>(GdipGetPathGradientRect, Gradient()); }
gp::Rect GfxPathBrush::GetRectI() { return Get<gp::Rect>(GdipGetPathGradientRectI, Gradient()); }
bool GfxPathBrush::SetGammaCorrection(bool use) {
    return Record(GdipSetPathGradientGammaCorrection(Gradient(), use));
}
bool GfxPathBrush::GetGammaCorrection() {
    return GetBool(GdipGetPathGradientGammaCorrection, Gradient());
}
int GfxPathBrush::GetBlendCount() { return Get<INT>(GdipGetPathGradientBlendCount, Gradient()); }
bool GfxPathBrush::SetBlend(const std::vector<float>& factors,
                            const std::vector<float>& positions) {
    if (!SameSize(factors, positions)) return false;
    return Record(GdipSetPathGradientBlend(Gradient(), factors.data(), positions.data(),
                                           Count(factors.size())));
}
bool GfxPathBrush::GetBlend(std::vector<float>& factors, std::vector<float>& positions) {
    int n = GetBlendCount();
    factors.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    positions.assign(factors.size(), 0.0f);
    if (n <= 0) return false;
    return Record(GdipGetPathGradientBlend(Gradient(), factors.data(), positions.data(), n));
}
int GfxPathBrush::GetPresetBlendCount() {
    return Get<INT>(GdipGetPathGradientPresetBlendCount, Gradient());
}
bool GfxPathBrush::SetPresetBlend(const std::vector<gp::ARGB>& colours,
                                  const std::vector<float>& positions) {
    if (!SameSize(colours, positions)) return false;
    return Record(GdipSetPathGradientPresetBlend(Gradient(), colours.data(), positions.data(),
                                                 Count(colours.size())));
}
bool GfxPathBrush::GetPresetBlend(std::vector<gp::ARGB>& colours, std::vector<float>& positions) {
    int n = GetPresetBlendCount();
    colours.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    positions.assign(colours.size(), 0.0f);
    if (n <= 0) return false;
    return Record(GdipGetPathGradientPresetBlend(Gradient(), colours.data(), positions.data(), n));
}
bool GfxPathBrush::SetSigmaBlend(float focus, float scale) {
    return Record(GdipSetPathGradientSigmaBlend(Gradient(), focus, scale));
}
bool GfxPathBrush::SetLinearBlend(float focus, float scale) {
    return Record(GdipSetPathGradientLinearBlend(Gradient(), focus, scale));
}
bool GfxPathBrush::GetFocusScales(float& x, float& y) {
    // Zeroing first gives the caller 0 and 0 if the read fails without writing them.
    x = y = 0;
    return Record(GdipGetPathGradientFocusScales(Gradient(), &x, &y));
}
bool GfxPathBrush::SetFocusScales(float x, float y) {
    return Record(GdipSetPathGradientFocusScales(Gradient(), x, y));
}
gp::WrapMode GfxPathBrush::GetWrapMode() {
    return Get<gp::WrapMode>(GdipGetPathGradientWrapMode, Gradient());
}
bool GfxPathBrush::SetWrapMode(gp::WrapMode mode) {
    return Record(GdipSetPathGradientWrapMode(Gradient(), mode));
}
bool GfxPathBrush::ResetTransform() { return Record(GdipResetPathGradientTransform(Gradient())); }
// As with the linear brush, order places the translation before or after the current transform.
bool GfxPathBrush::TranslateTransform(float dx, float dy, gp::MatrixOrder order) {
    return Record(GdipTranslatePathGradientTransform(Gradient(), dx, dy, order));
}
bool GfxPathBrush::ScaleTransform(float sx, float sy, gp::MatrixOrder order) {
    return Record(GdipScalePathGradientTransform(Gradient(), sx, sy, order));
}
bool GfxPathBrush::ScaleTransformAt(float sx, float sy, gp::PointF centre, gp::MatrixOrder order) {
    // Mirrors the linear ScaleTransformAt through the path-gradient translate and scale calls.
    auto b = Gradient();
    return AboutPoint(
        centre, order,
        [b](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslatePathGradientTransform(b, dx, dy, o);
        },
        [b, sx, sy](gp::MatrixOrder o) { return GdipScalePathGradientTransform(b, sx, sy, o); });
}
bool GfxPathBrush::RotateTransform(float angle, gp::MatrixOrder order) {
    return Record(GdipRotatePathGradientTransform(Gradient(), angle, order));
}
bool GfxPathBrush::RotateTransformAt(float angle, gp::PointF centre, gp::MatrixOrder order) {
    // Mirrors the linear RotateTransformAt through the path-gradient translate and rotate calls.
    auto b = Gradient();
    return AboutPoint(
        centre, order,
        [b](float dx, float dy, gp::MatrixOrder o) {
            return GdipTranslatePathGradientTransform(b, dx, dy, o);
        },
        [b, angle](gp::MatrixOrder o) { return GdipRotatePathGradientTransform(b, angle, o); });
}

}  // namespace gfx
