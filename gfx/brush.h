#pragma once
// Solid, linear-gradient and path-gradient brushes.
#include "gfx/object.h"

#include <vector>

namespace gfx {

// Only declared here, since CreateFromPath takes the path by reference and needs no full
// definition.
class GfxPath;

// Any brush; a pen's fill or a clone lands in one of these.
class GfxBrush : public GfxObject {
  public:
    GfxBrush() = default;
    GfxBrush(GfxBrush&&) noexcept = default;
    GfxBrush& operator=(GfxBrush&& other) noexcept;
    ~GfxBrush();

    // Returns the held handle without giving up ownership.
    gp::GpBrush* Native() const { return static_cast<gp::GpBrush*>(handle_); }
    // Takes ownership of brush, deleting the brush held before.
    void SetHandle(gp::GpBrush* brush);

    bool DeleteBrush();
    // Declared const: the copy lands in target, and this brush is left as it is.
    bool CloneBrush(GfxBrush& target) const;
    gp::BrushType GetBrushType();
};

class GfxSolidBrush : public GfxBrush {
  public:
    // Only a cast of the held handle, valid as a solid fill after CreateSolidFill.
    gp::GpSolidFill* Fill() const { return static_cast<gp::GpSolidFill*>(Native()); }

    bool CreateSolidFill(gp::ARGB colour);
    bool SetColor(gp::ARGB colour);
    gp::ARGB GetColor();
};

// A gradient between two points; beyond them it always tiles.
class GfxLinearBrush : public GfxBrush {
  public:
    gp::GpLineGradient* Line() const { return static_cast<gp::GpLineGradient*>(Native()); }

    // The gradient runs from colour c1 at p1 to colour c2 at p2; CreateI takes the same points as
    // integers.
    bool Create(gp::PointF p1, gp::PointF p2, gp::ARGB c1, gp::ARGB c2);
    bool CreateI(gp::Point p1, gp::Point p2, gp::ARGB c1, gp::ARGB c2);
    // The rectangle and the mode fix the gradient's direction, which is horizontal unless another
    // mode is given.
    bool CreateFromRect(const gp::RectF& rect, gp::ARGB c1, gp::ARGB c2,
                        gp::LinearGradientMode mode = gp::LinearGradientModeHorizontal);
    bool CreateFromRectI(const gp::Rect& rect, gp::ARGB c1, gp::ARGB c2,
                         gp::LinearGradientMode mode = gp::LinearGradientModeHorizontal);
    // The angle, in degrees, sets the direction in place of a mode, and isAngleScalable is handed
    // to GDI+ with it.
    bool CreateFromRectWithAngle(const gp::RectF& rect, gp::ARGB c1, gp::ARGB c2, float angle,
                                 bool isAngleScalable);
    bool CreateFromRectWithAngleI(const gp::Rect& rect, gp::ARGB c1, gp::ARGB c2, float angle,
                                  bool isAngleScalable);
    bool GetLineColors(gp::ARGB& c1, gp::ARGB& c2);
    bool SetLineColors(gp::ARGB c1, gp::ARGB c2);
    gp::RectF GetLineRect();
    gp::Rect GetLineRectI();
    bool SetGammaCorrection(bool use);
    bool GetGammaCorrection();
    // The two lists are read as pairs, each factor belonging to the position with the same index.
    bool SetBlend(const std::vector<float>& factors, const std::vector<float>& positions);
    int GetBlendCount();
    bool GetBlend(std::vector<float>& factors, std::vector<float>& positions);
    // One colour per position; the count is the colour list's.
    bool SetPresetBlend(const std::vector<gp::ARGB>& colours, const std::vector<float>& positions);
    int GetPresetBlendCount();
    bool GetPresetBlend(std::vector<gp::ARGB>& colours, std::vector<float>& positions);
    // focus places the peak of the blend along the gradient, and scale sets how much of the end
    // colour is reached there, each from 0 to 1.
    bool SetSigmaBlend(float focus, float scale);
    bool SetLinearBlend(float focus, float scale);
    gp::WrapMode GetWrapMode();
    bool SetWrapMode(gp::WrapMode mode);
    bool ResetTransform();
    // Transform calls change the brush's own matrix, prepending unless told to append.
    bool TranslateTransform(float dx, float dy, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool ScaleTransform(float sx, float sy, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    // Scales about centre rather than about the origin of the brush's space.
    bool ScaleTransformAt(float sx, float sy, gp::PointF centre,
                          gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool RotateTransform(float angle, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool RotateTransformAt(float angle, gp::PointF centre,
                           gp::MatrixOrder order = gp::MatrixOrderPrepend);
};

class GfxPathBrush : public GfxBrush {
  public:
    gp::GpPathGradient* Gradient() const { return static_cast<gp::GpPathGradient*>(Native()); }

    // The points outline the area the gradient fills; the wrap mode is clamp unless another is
    // given.
    bool Create(const std::vector<gp::PointF>& points, gp::WrapMode mode = gp::WrapModeClamp);
    bool CreateI(const std::vector<gp::Point>& points, gp::WrapMode mode = gp::WrapModeClamp);
    bool CreateFromPath(const GfxPath& path);
    // The centre colour fades outward toward the surround colours.
    gp::ARGB GetCenterColor();
    bool SetCenterColor(gp::ARGB colour);
    int GetPointCount();
    int GetSurroundColorCount();
    bool GetSurroundColors(std::vector<gp::ARGB>& colours);
    // Passes the list's size unless a smaller count is given; GDI+ may lower it further.
    bool SetSurroundColors(const std::vector<gp::ARGB>& colours, int count = -1);
    gp::PointF GetCenterPoint();
    gp::Point GetCenterPointI();
    bool SetCenterPoint(gp::PointF centre);
    gp::RectF GetRect();
    gp::Rect GetRectI();
    bool SetGammaCorrection(bool use);
    bool GetGammaCorrection();
    int GetBlendCount();
    bool SetBlend(const std::vector<float>& factors, const std::vector<float>& positions);
    bool GetBlend(std::vector<float>& factors, std::vector<float>& positions);
    int GetPresetBlendCount();
    bool SetPresetBlend(const std::vector<gp::ARGB>& colours, const std::vector<float>& positions);
    bool GetPresetBlend(std::vector<gp::ARGB>& colours, std::vector<float>& positions);
    bool SetSigmaBlend(float focus, float scale);
    bool SetLinearBlend(float focus, float scale);
    // x and y shrink the centre colour into an inner area scaled from the boundary, from 0 to 1 in
    // each direction.
    bool GetFocusScales(float& x, float& y);
    bool SetFocusScales(float x, float y);
    gp::WrapMode GetWrapMode();
    bool SetWrapMode(gp::WrapMode mode);
    bool ResetTransform();
    bool TranslateTransform(float dx, float dy, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool ScaleTransform(float sx, float sy, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool ScaleTransformAt(float sx, float sy, gp::PointF centre,
                          gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool RotateTransform(float angle, gp::MatrixOrder order = gp::MatrixOrderPrepend);
    bool RotateTransformAt(float angle, gp::PointF centre,
                           gp::MatrixOrder order = gp::MatrixOrderPrepend);
};

}  // namespace gfx
