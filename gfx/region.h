/*
 * Declares a move-only owner of one GDI+ region. It can be created from rectangles, a path or a
 * GDI region, combined and translated in place, and queried for bounds, emptiness, equality and
 * visibility, with a graphics supplying the coordinate space.
 */
#pragma once
// Regions, for clipping and for measured character ranges.
#include "gfx/object.h"

namespace gfx {

class GfxGraphics;
class GfxPath;

class GfxRegion : public GfxObject {
  public:
    GfxRegion() = default;
    GfxRegion(GfxRegion&&) noexcept = default;
    GfxRegion& operator=(GfxRegion&& other) noexcept;
    ~GfxRegion();

    gp::GpRegion* Native() const { return static_cast<gp::GpRegion*>(handle_); }
    // Takes ownership of region, deleting the region held before.
    void SetHandle(gp::GpRegion* region);

    bool DeleteRegion();
    bool Create();
    bool CreateFromRect(const gp::RectF& rect);
    bool CreateFromRectI(const gp::Rect& rect);
    bool CreateFromPath(const GfxPath& path);
    bool CreateFromHrgn(HRGN region);
    bool CloneRegion(GfxRegion& target) const;
    bool SetInfinite();
    bool SetEmpty();
    bool CombineRect(const gp::RectF& rect, gp::CombineMode mode);
    bool CombineRectI(const gp::Rect& rect, gp::CombineMode mode);
    bool CombineRegion(const GfxRegion& other, gp::CombineMode mode);
    bool CombinePath(const GfxPath& path, gp::CombineMode mode);
    bool Translate(float dx, float dy);
    bool TranslateI(int dx, int dy);
    // The result depends on the given graphics' transform, so pass the graphics the region will be
    // used with.
    gp::RectF GetBounds(const GfxGraphics& graphics);
    gp::Rect GetBoundsI(const GfxGraphics& graphics);
    // A new GDI region owned by the caller; empty on failure.
    UniqueHrgn GetHRgn(const GfxGraphics& graphics);
    bool IsEmpty(const GfxGraphics& graphics);
    bool IsInfinite(const GfxGraphics& graphics);
    bool IsEqual(const GfxRegion& other, const GfxGraphics& graphics);
    // All four visibility tests accept a null graphics, which is their default.
    bool IsVisiblePoint(float x, float y, const GfxGraphics* graphics = nullptr);
    bool IsVisiblePointI(int x, int y, const GfxGraphics* graphics = nullptr);
    bool IsVisibleRect(float x, float y, float w, float h, const GfxGraphics* graphics = nullptr);
    bool IsVisibleRectI(int x, int y, int w, int h, const GfxGraphics* graphics = nullptr);
};

}  // namespace gfx
