/*
 * Implements the region wrapper as thin forwards to the GDI+ flat API on the handle kept in the
 * base object. Creation and cloning go through CreateInto, which receives the object to fill.
 * Mutators pass the flat call's status to Record and return its result. Queries go through Get or
 * GetBool, with the region handle first and any graphics handle last. Move assignment takes the
 * other object's handle, and SetHandle deletes any different region held before, so each region
 * keeps a single owner.
 */
#include "gfx/region.h"

#include "gfx/flat.h"
#include "gfx/graphics.h"
#include "gfx/path.h"

namespace gfx {

using namespace detail;

// The exchange leaves other holding null, so its destructor has nothing to delete, and the self
// check makes a self-move change nothing.
GfxRegion& GfxRegion::operator=(GfxRegion&& other) noexcept {
    if (this != &other)
        SetHandle(static_cast<gp::GpRegion*>(std::exchange(other.handle_, nullptr)));
    return *this;
}
GfxRegion::~GfxRegion() { DeleteRegion(); }
// Passing the handle already held keeps it alive. Passing null deletes the held region and leaves
// the object empty.
void GfxRegion::SetHandle(gp::GpRegion* region) {
    if (handle_ != nullptr && handle_ != region) DeleteRegion();
    handle_ = region;
}
bool GfxRegion::DeleteRegion() { return DeleteWith(*this, handle_, GdipDeleteRegion); }
bool GfxRegion::Create() { return CreateInto<gp::GpRegion>(*this, GdipCreateRegion); }
bool GfxRegion::CreateFromRect(const gp::RectF& rect) {
    return CreateInto<gp::GpRegion>(*this, GdipCreateRegionRect, &rect);
}
bool GfxRegion::CreateFromRectI(const gp::Rect& rect) {
    return CreateInto<gp::GpRegion>(*this, GdipCreateRegionRectI, &rect);
}
bool GfxRegion::CreateFromPath(const GfxPath& path) {
    return CreateInto<gp::GpRegion>(*this, GdipCreateRegionPath, path.Native());
}
bool GfxRegion::CreateFromHrgn(HRGN region) {
    return CreateInto<gp::GpRegion>(*this, GdipCreateRegionHrgn, region);
}
// The copy goes into target, and this region is const and keeps its own handle.
bool GfxRegion::CloneRegion(GfxRegion& target) const {
    return CreateInto<gp::GpRegion>(target, GdipCloneRegion, Native());
}
bool GfxRegion::SetInfinite() { return Record(GdipSetInfinite(Native())); }
bool GfxRegion::SetEmpty() { return Record(GdipSetEmpty(Native())); }
// mode is the GDI+ combine mode (intersect, union, xor, exclude, complement or replace), applied
// to this region in place.
bool GfxRegion::CombineRect(const gp::RectF& rect, gp::CombineMode mode) {
    return Record(GdipCombineRegionRect(Native(), &rect, mode));
}
bool GfxRegion::CombineRectI(const gp::Rect& rect, gp::CombineMode mode) {
    return Record(GdipCombineRegionRectI(Native(), &rect, mode));
}
bool GfxRegion::CombineRegion(const GfxRegion& other, gp::CombineMode mode) {
    return Record(GdipCombineRegionRegion(Native(), other.Native(), mode));
}
bool GfxRegion::CombinePath(const GfxPath& path, gp::CombineMode mode) {
    return Record(GdipCombineRegionPath(Native(), path.Native(), mode));
}
bool GfxRegion::Translate(float dx, float dy) {
    return Record(GdipTranslateRegion(Native(), dx, dy));
}
bool GfxRegion::TranslateI(int dx, int dy) {
    return Record(GdipTranslateRegionI(Native(), dx, dy));
}
// GDI+ gives the bounds in the world coordinates of graphics, so that graphics' transform changes
// the rectangle returned.
gp::RectF GfxRegion::GetBounds(const GfxGraphics& graphics) {
    return Get<gp::RectF>(GdipGetRegionBounds, Native(), graphics.Native());
}
gp::Rect GfxRegion::GetBoundsI(const GfxGraphics& graphics) {
    return Get<gp::Rect>(GdipGetRegionBoundsI, Native(), graphics.Native());
}
// The HRGN from Get goes straight into UniqueHrgn, which from then on owns the GDI region.
UniqueHrgn GfxRegion::GetHRgn(const GfxGraphics& graphics) {
    return UniqueHrgn(Get<HRGN>(GdipGetRegionHRgn, Native(), graphics.Native()));
}
bool GfxRegion::IsEmpty(const GfxGraphics& graphics) {
    return GetBool(GdipIsEmptyRegion, Native(), graphics.Native());
}
bool GfxRegion::IsInfinite(const GfxGraphics& graphics) {
    return GetBool(GdipIsInfiniteRegion, Native(), graphics.Native());
}
bool GfxRegion::IsEqual(const GfxRegion& other, const GfxGraphics& graphics) {
    return GetBool(GdipIsEqualRegion, Native(), other.Native(), graphics.Native());
}
// graphics may be null: HandleOf turns the pointer into a handle instead of dereferencing it. The
// same holds for the three visibility tests below.
bool GfxRegion::IsVisiblePoint(float x, float y, const GfxGraphics* graphics) {
    return GetBool(GdipIsVisibleRegionPoint, Native(), x, y, HandleOf<gp::GpGraphics>(graphics));
}
bool GfxRegion::IsVisiblePointI(int x, int y, const GfxGraphics* graphics) {
    return GetBool(GdipIsVisibleRegionPointI, Native(), x, y, HandleOf<gp::GpGraphics>(graphics));
}
bool GfxRegion::IsVisibleRect(float x, float y, float w, float h, const GfxGraphics* graphics) {
    return GetBool(GdipIsVisibleRegionRect, Native(), x, y, w, h,
                   HandleOf<gp::GpGraphics>(graphics));
}
bool GfxRegion::IsVisibleRectI(int x, int y, int w, int h, const GfxGraphics* graphics) {
    return GetBool(GdipIsVisibleRegionRectI, Native(), x, y, w, h,
                   HandleOf<gp::GpGraphics>(graphics));
}

}  // namespace gfx
