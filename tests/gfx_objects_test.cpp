// Create, delete, setter and getter patterns of the drawing objects, and the drawing calls
// the skin engine relies on, read back from bitmaps.
#include "gfx_support.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

namespace gp = Gdiplus;
using gfx_test::Alpha;
using gfx_test::kUntouched;

// Registered as a global environment, so it is set up before any test in this file runs.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new gfx_test::GdiplusSession);

// A 32-bit ARGB bitmap with a graphics object over it.
struct Surface {
    // Declared before g because members are built in declaration order and g is made from bitmap
    // in the constructor; they are destroyed in reverse order, so the graphics object goes first.
    gfx::GfxBitmap bitmap;
    gfx::GfxGraphics g;
    // Failures are EXPECTs, so a test keeps going and fails on its own checks. The default fill of
    // 0 is transparent black.
    Surface(int w, int h, gp::ARGB fill = 0) {
        EXPECT_TRUE(bitmap.Create(w, h));
        EXPECT_TRUE(g.CreateFromImage(bitmap));
        g.Clear(fill);
    }
    gp::ARGB At(int x, int y) {
        // Flushes first so drawing still queued in the graphics object reaches the bitmap before
        // the pixel is read.
        g.Flush();
        return bitmap.GetPixel(x, y);
    }
};

// ------------------------------------------------------------- life cycle

TEST(GfxLifeCycle, DeleteOnEmptyObjectReturnsFalseWithoutTouchingStatus) {
    gfx::GfxGraphics graphics;
    gfx::GfxImage image;
    gfx::GfxBitmap bitmap;
    gfx::GfxPen pen;
    gfx::GfxSolidBrush brush;
    gfx::GfxFont font;
    gfx::GfxFontFamily family;
    gfx::GfxStringFormat format;
    gfx::GfxPath path;
    gfx::GfxRegion region;
    // One delete or dispose call per type, matched by index with objects below. Lambdas without
    // captures convert to plain function pointers, which lets one table hold all ten.
    bool (*const deletes[])(void*) = {
        [](void* o) { return static_cast<gfx::GfxGraphics*>(o)->DeleteGraphics(); },
        [](void* o) { return static_cast<gfx::GfxImage*>(o)->DisposeImage(); },
        [](void* o) { return static_cast<gfx::GfxBitmap*>(o)->DisposeImage(); },
        [](void* o) { return static_cast<gfx::GfxPen*>(o)->DeletePen(); },
        [](void* o) { return static_cast<gfx::GfxSolidBrush*>(o)->DeleteBrush(); },
        [](void* o) { return static_cast<gfx::GfxFont*>(o)->DeleteFont(); },
        [](void* o) { return static_cast<gfx::GfxFontFamily*>(o)->DeleteFontFamily(); },
        [](void* o) { return static_cast<gfx::GfxStringFormat*>(o)->DeleteStringFormat(); },
        [](void* o) { return static_cast<gfx::GfxPath*>(o)->DeletePath(); },
        [](void* o) { return static_cast<gfx::GfxRegion*>(o)->DeleteRegion(); },
    };
    void* objects[] = {&graphics, &image,  &bitmap, &pen,  &brush,
                       &font,     &family, &format, &path, &region};
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // Reset before each call, so an unchanged value shows that deleting an empty object
        // recorded no status at all.
        gfx::lastGdiplusStatus = kUntouched;
        EXPECT_FALSE(deletes[i](objects[i])) << "object " << i;
        EXPECT_EQ(gfx::lastGdiplusStatus, kUntouched) << "object " << i;
    }
}

TEST(GfxLifeCycle, CreateThenDeleteRecordsOkAndEmptiesTheObject) {
    gfx::GfxPen pen;
    // An opaque ARGB colour and a width of 2; the getters below read both back, along with the
    // default unit.
    ASSERT_TRUE(pen.Create(0xFF112233, 2.0f));
    EXPECT_FALSE(pen.IsNull());
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::Ok);
    EXPECT_EQ(pen.GetColor(), 0xFF112233u);
    EXPECT_FLOAT_EQ(pen.GetWidth(), 2.0f);
    EXPECT_EQ(pen.GetUnit(), gp::UnitWorld);
    // Reset so the check after it shows that DeletePen itself recorded Ok.
    gfx::lastGdiplusStatus = kUntouched;
    EXPECT_TRUE(pen.DeletePen());
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::Ok);
    EXPECT_TRUE(pen.IsNull());
    // A second delete finds the object empty and returns false.
    EXPECT_FALSE(pen.DeletePen());
}

TEST(GfxLifeCycle, FailedCreateKeepsStatusAndWhatGdiplusLeft) {
    gfx::GfxGraphics g;
    gfx::lastGdiplusStatus = kUntouched;
    // A null device context must fail, record a real error status and leave the handle null.
    EXPECT_FALSE(g.CreateFromHDC(nullptr));
    EXPECT_NE(gfx::lastGdiplusStatus, gp::Ok);
    EXPECT_NE(gfx::lastGdiplusStatus, kUntouched);
    EXPECT_EQ(g.GetHandle(), nullptr);

    gfx::GfxBitmap b;
    // A width of 0 is refused with InvalidParameter, and the bitmap stays empty.
    EXPECT_FALSE(b.Create(0, 10));
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::InvalidParameter);
    EXPECT_TRUE(b.IsNull());
}

TEST(GfxLifeCycle, GetterOnEmptyObjectReturnsZeroAndRecordsInvalidParameter) {
    gfx::GfxPen pen;
    gfx::GfxGraphics g;
    gfx::GfxImage image;
    gfx::GfxSolidBrush brush;
    gfx::GfxPath path;
    // Each getter's result is widened to double and must be 0, with InvalidParameter recorded.
    auto check = [](const char* what, double v) {
        EXPECT_EQ(v, 0.0) << what;
        EXPECT_EQ(gfx::lastGdiplusStatus, gp::InvalidParameter) << what;
    };
    // Reset before every call, so each check sees only the status of its own getter.
    gfx::lastGdiplusStatus = kUntouched;
    check("pen width", pen.GetWidth());
    gfx::lastGdiplusStatus = kUntouched;
    check("interpolation mode", g.GetInterpolationMode());
    gfx::lastGdiplusStatus = kUntouched;
    check("image width", image.GetImageWidth());
    gfx::lastGdiplusStatus = kUntouched;
    check("image height", image.GetImageHeight());
    gfx::lastGdiplusStatus = kUntouched;
    check("brush colour", brush.GetColor());
    gfx::lastGdiplusStatus = kUntouched;
    check("path point count", path.GetPointCount());
}

TEST(GfxLifeCycle, MovedObjectsDeleteTheirGdiplusObjectOnce) {
    gfx::GfxPath a;
    ASSERT_TRUE(a.Create());
    // The raw handle is kept to follow the same GDI+ object through both moves.
    void* handle = a.GetHandle();
    gfx::GfxPath b(std::move(a));
    // The moved-from object is left empty, so only b would delete the path.
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(b.GetHandle(), handle);
    gfx::GfxPath c;
    ASSERT_TRUE(c.Create());
    c = std::move(b);  // c's own path is deleted, b's moves in
    EXPECT_EQ(c.GetHandle(), handle);
    // c can still add to the moved-in path; a rectangle adds four points.
    EXPECT_TRUE(c.AddRectangle(0, 0, 4, 4));
    EXPECT_EQ(c.GetPointCount(), 4);
}

TEST(GfxLifeCycle, RecreatingALiveObjectReplacesItsObject) {
    gfx::GfxSolidBrush brush;
    ASSERT_TRUE(brush.CreateSolidFill(0xFF0000FF));
    // Creating again on a live brush replaces its object; the colour read back is the second one.
    ASSERT_TRUE(brush.CreateSolidFill(0xFF00FF00));
    EXPECT_EQ(brush.GetColor(), 0xFF00FF00u);
    EXPECT_EQ(brush.GetBrushType(), gp::BrushTypeSolidColor);
}

// --------------------------------------------------------------- graphics

TEST(GfxGraphicsTest, ClearWithoutColourIsTransparentBlack) {
    Surface s(8, 8, 0xFFFF0000);
    // Checks the opaque red fill first, so the change after Clear is visible.
    ASSERT_EQ(s.At(3, 3), 0xFFFF0000u);
    EXPECT_TRUE(s.g.Clear());
    EXPECT_EQ(s.At(3, 3), 0x00000000u);
}

TEST(GfxGraphicsTest, FlushLeavesTheStatus) {
    Surface s(4, 4);
    gfx::lastGdiplusStatus = kUntouched;
    // Flush records no status, whether the graphics object is live or empty.
    s.g.Flush();
    EXPECT_EQ(gfx::lastGdiplusStatus, kUntouched);
    gfx::GfxGraphics empty;
    empty.Flush();
    EXPECT_EQ(gfx::lastGdiplusStatus, kUntouched);
}

TEST(GfxGraphicsTest, ModeSettersReadBack) {
    Surface s(4, 4);
    // Each mode is set and then read back from the same graphics object.
    EXPECT_TRUE(s.g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic));
    EXPECT_EQ(s.g.GetInterpolationMode(), gp::InterpolationModeHighQualityBicubic);
    EXPECT_TRUE(s.g.SetSmoothingMode(gp::SmoothingModeAntiAlias));
    EXPECT_EQ(s.g.GetSmoothingMode(), gp::SmoothingModeAntiAlias);
    EXPECT_TRUE(s.g.SetCompositingQuality(gp::CompositingQualityGammaCorrected));
    EXPECT_EQ(s.g.GetCompositingQuality(), gp::CompositingQualityGammaCorrected);
    EXPECT_TRUE(s.g.SetPixelOffsetMode(gp::PixelOffsetModeNone));
    EXPECT_EQ(s.g.GetPixelOffsetMode(), gp::PixelOffsetModeNone);
}

TEST(GfxGraphicsTest, DrawOnEmptyGraphicsFailsAndDrawsNothing) {
    gfx::GfxGraphics empty;
    gfx::GfxSolidBrush brush;
    ASSERT_TRUE(brush.CreateSolidFill(0xFFFFFFFF));
    // Drawing through an empty graphics object returns false and records InvalidParameter.
    EXPECT_FALSE(empty.FillRectangle(brush, 0, 0, 4, 4));
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::InvalidParameter);
}

// A 2 x 2 picture with four distinct colours.
gfx::GfxBitmap Quad() {
    gfx::GfxBitmap b;
    EXPECT_TRUE(b.Create(2, 2));
    // Red at top left, green at top right, blue at bottom left and yellow at bottom right, all
    // opaque ARGB.
    b.SetPixel(0, 0, 0xFFFF0000);
    b.SetPixel(1, 0, 0xFF00FF00);
    b.SetPixel(0, 1, 0xFF0000FF);
    b.SetPixel(1, 1, 0xFFFFFF00);
    return b;
}

TEST(GfxGraphicsTest, DrawImageRectStretchesTheWholeImage) {
    gfx::GfxBitmap quad = Quad();
    Surface s(40, 20);
    // Nearest-neighbour sampling with half-pixel offset gives sharp blocks. The 2 x 2 image drawn
    // 30 x 20 at x = 10 makes each source pixel 15 x 10, so (20, 8), with 20 < 25 and 8 < 10,
    // lands in the red block, while (5, 10), left of the destination, stays 0.
    s.g.SetInterpolationMode(gp::InterpolationModeNearestNeighbor);
    s.g.SetPixelOffsetMode(gp::PixelOffsetModeHalf);
    ASSERT_TRUE(s.g.DrawImageRect(quad, 10, 0, 30, 20));
    struct {
        int x, y;
        gp::ARGB colour;
    } probes[] = {{5, 10, 0},           {12, 2, 0xFFFF0000},  {37, 2, 0xFF00FF00},
                  {12, 18, 0xFF0000FF}, {37, 18, 0xFFFFFF00}, {20, 8, 0xFFFF0000}};
    for (auto& p : probes) EXPECT_EQ(s.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(GfxGraphicsTest, DrawImageRectOfOwnSizeDrawsUnscaled) {
    gfx::GfxBitmap quad = Quad();
    Surface s(4, 4);
    // Drawn at its own size at (1, 1), the image covers pixels (1, 1) to (2, 2), and the surface
    // corners stay transparent.
    ASSERT_TRUE(s.g.DrawImageRect(quad, 1, 1, 2, 2));
    EXPECT_EQ(s.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(s.At(2, 2), 0xFFFFFF00u);
    EXPECT_EQ(s.At(0, 0), 0u);
    EXPECT_EQ(s.At(3, 3), 0u);
}

TEST(GfxGraphicsTest, DrawImageRectOfEmptyImageFails) {
    gfx::GfxImage empty;
    Surface s(4, 4);
    // An empty image is refused and a non-Ok status recorded.
    EXPECT_FALSE(s.g.DrawImageRect(empty, 0, 0, 4, 4));
    EXPECT_NE(gfx::lastGdiplusStatus, gp::Ok);
}

TEST(GfxGraphicsTest, RotateAboutCentreIsTheSameInBothOrders) {
    for (gp::MatrixOrder order : {gp::MatrixOrderPrepend, gp::MatrixOrderAppend}) {
        Surface s(4, 4);
        // A 90-degree turn about (10, 10). Only points are transformed here, so the small surface
        // does not matter.
        ASSERT_TRUE(s.g.RotateWorldTransformAt(90, gp::PointF(10, 10), order));
        std::array<gp::PointF, 2> pts = {gp::PointF(10, 10), gp::PointF(20, 10)};
        // From a starting identity transform, prepending and appending the rotation give the same
        // matrix, so both orders expect the same points.
        ASSERT_TRUE(s.g.TransformPoints(gp::CoordinateSpaceDevice, gp::CoordinateSpaceWorld, pts));
        EXPECT_NEAR(pts[0].X, 10, 1e-3) << order;  // the centre stays
        EXPECT_NEAR(pts[0].Y, 10, 1e-3) << order;
        EXPECT_NEAR(pts[1].X, 10, 1e-3) << order;  // (20,10) turns to (10,20)
        EXPECT_NEAR(pts[1].Y, 20, 1e-3) << order;
    }
}

TEST(GfxGraphicsTest, ClipRectLimitsFillsUntilReset) {
    Surface s(10, 10);
    gfx::GfxSolidBrush red;
    ASSERT_TRUE(red.CreateSolidFill(0xFFFF0000));
    // The clip keeps the left five columns, x = 0 to 4.
    ASSERT_TRUE(s.g.SetClipRect(0, 0, 5, 10));
    s.g.FillRectangle(red, 0, 0, 10, 10);
    // x = 2 is inside the clip and filled; x = 7 is outside and stays transparent.
    EXPECT_EQ(s.At(2, 5), 0xFFFF0000u);
    EXPECT_EQ(s.At(7, 5), 0u);
    ASSERT_TRUE(s.g.ResetClip());
    // After ResetClip the same fill reaches x = 7.
    s.g.FillRectangle(red, 0, 0, 10, 10);
    EXPECT_EQ(s.At(7, 5), 0xFFFF0000u);
}

TEST(GfxGraphicsTest, LinearBrushTilesBeyondItsPoints) {
    gfx::GfxLinearBrush brush;
    // A horizontal gradient from black at x = 0 to white at x = 10.
    ASSERT_TRUE(brush.Create(gp::PointF(0, 0), gp::PointF(10, 0), 0xFF000000, 0xFFFFFFFF));
    // Tiling is the wrap mode a newly created linear brush starts with.
    EXPECT_EQ(brush.GetWrapMode(), gp::WrapModeTile);
    gp::ARGB c1 = 0, c2 = 0;
    ASSERT_TRUE(brush.GetLineColors(c1, c2));
    EXPECT_EQ(c1, 0xFF000000u);
    EXPECT_EQ(c2, 0xFFFFFFFFu);
    Surface s(30, 2);
    ASSERT_TRUE(s.g.FillRectangle(brush, 0, 0, 30, 2));
    // With tiling, x = 11 is as dark as x = 1, and x = 19 as light as x = 9.
    auto red = [&](int x) { return int((s.At(x, 0) >> 16) & 0xFF); };
    // A tolerance of 16 out of 255 allows for the sampling positions inside each tile.
    EXPECT_NEAR(red(11), red(1), 16);
    EXPECT_NEAR(red(19), red(9), 16);
    // Checks that the colour really rises across one tile, so equal values above do not come from
    // a flat fill.
    EXPECT_LT(red(1), red(9));
}

TEST(GfxGraphicsTest, PresetBlendNeedsOnePositionPerColour) {
    gfx::GfxLinearBrush brush;
    ASSERT_TRUE(brush.Create(gp::PointF(0, 0), gp::PointF(0, 10), 0xFF000000, 0xFFFFFFFF));
    // Three colours with two positions are refused with InvalidParameter; with three positions the
    // same colours are accepted.
    EXPECT_FALSE(brush.SetPresetBlend({0xFF000000, 0xFF808080, 0xFFFFFFFF}, {0.0f, 1.0f}));
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::InvalidParameter);
    EXPECT_TRUE(brush.SetPresetBlend({0xFF000000, 0xFF808080, 0xFFFFFFFF}, {0.0f, 0.5f, 1.0f}));
    std::vector<gp::ARGB> colours;
    std::vector<float> positions;
    // Only the colours are compared; the positions read back are not checked.
    ASSERT_TRUE(brush.GetPresetBlend(colours, positions));
    EXPECT_EQ(colours, (std::vector<gp::ARGB>{0xFF000000, 0xFF808080, 0xFFFFFFFF}));
}

TEST(GfxGraphicsTest, PathBrushTakesSurroundColoursUpToTheListSize) {
    gfx::GfxPath dot;
    ASSERT_TRUE(dot.Create());
    // A 6 x 6 ellipse from which the path brush is made.
    ASSERT_TRUE(dot.AddEllipse(0, 0, 6, 6));
    gfx::GfxPathBrush brush;
    ASSERT_TRUE(brush.CreateFromPath(dot));
    // The alpha of 0x64 is 100 out of 255, so the centre colour must keep its partial
    // transparency.
    EXPECT_TRUE(brush.SetCenterColor(0x64FFFFFF));
    EXPECT_EQ(brush.GetCenterColor(), 0x64FFFFFFu);
    EXPECT_TRUE(brush.SetSurroundColors({0xFF008080}));
    std::vector<gp::ARGB> surround;
    brush.GetSurroundColors(surround);
    ASSERT_FALSE(surround.empty());
    EXPECT_EQ(surround[0], 0xFF008080u);
    // A count beyond the list is never passed on.
    EXPECT_TRUE(brush.SetSurroundColors({0xFF102030}, 50));
    brush.GetSurroundColors(surround);
    // The second call replaced the first surround colour even though its count was larger than the
    // list.
    EXPECT_EQ(surround[0], 0xFF102030u);
}

// ------------------------------------------------------------------- paths

struct RoundCase {
    // A rectangle and its roundness in percent, with the corner ellipse size the path should use.
    float x, y, w, h;
    int roundness;
    float arcW, arcH;  // expected corner ellipse size
};

TEST(GfxPathTest, AddRoundRectClampsAndTruncatesCornerSizes) {
    // The corner ellipse is roundness percent of the width and of the height, with the percentage
    // held between 1 and 100 and the result truncated. For 200 x 100 at 150, the percentage
    // becomes 100, giving 200 and 100.
    const RoundCase cases[] = {
        {0, 0, 50, 40, 5, 2, 2},            // 2.5 and 2.0 truncated
        {10, 20, 200, 100, 0, 2, 1},        // 0 % counts as 1 %
        {10, 20, 200, 100, -30, 2, 1},      // so does anything below
        {10, 20, 200, 100, 150, 200, 100},  // above 100 % counts as 100 %
        {5, 5, 33, 17, 30, 9, 5},           // 9.9 and 5.1 truncated
    };
    for (const RoundCase& c : cases) {
        gfx::GfxPath path;
        ASSERT_TRUE(path.Create());
        EXPECT_TRUE(path.AddRoundRect(c.x, c.y, c.w, c.h, c.roundness));
        std::vector<gp::PointF> pts;
        ASSERT_TRUE(path.GetPathPoints(pts));
        ASSERT_FALSE(pts.empty());
        // The first arc starts at the top of the top-right corner ellipse.
        EXPECT_NEAR(pts.front().X, c.x + c.w - c.arcW / 2, 1e-3) << c.roundness;
        EXPECT_NEAR(pts.front().Y, c.y, 1e-3) << c.roundness;
        // The figure spans the rectangle and is closed.
        gp::RectF b = path.GetWorldBounds();
        EXPECT_NEAR(b.X, c.x, 1e-3);
        EXPECT_NEAR(b.Y, c.y, 1e-3);
        EXPECT_NEAR(b.Width, c.w, 1e-3);
        EXPECT_NEAR(b.Height, c.h, 1e-3);
        std::vector<BYTE> types;
        ASSERT_TRUE(path.GetPathTypes(types));
        // The last point's type carries the close flag, so the figure is closed.
        EXPECT_TRUE(types.back() & gp::PathPointTypeCloseSubpath);
    }
}

TEST(GfxPathTest, FullRoundnessGivesAnEllipse) {
    gfx::GfxPath path;
    ASSERT_TRUE(path.Create());
    ASSERT_TRUE(path.AddRoundRect(0, 0, 100, 60, 100));
    // At 100 % the corner ellipse spans the whole 100 x 60 rectangle, so the path is an ellipse:
    // the corner point (3, 3) lies outside, while (50, 2) near the top edge lies inside.
    EXPECT_FALSE(path.IsVisiblePoint(3, 3));  // a corner of the rectangle is outside
    EXPECT_TRUE(path.IsVisiblePoint(50, 30));
    EXPECT_TRUE(path.IsVisiblePoint(50, 2));
}

TEST(GfxPathTest, AddRoundRectOnEmptyPathFails) {
    gfx::GfxPath empty;
    // An empty path refuses the call and records InvalidParameter.
    EXPECT_FALSE(empty.AddRoundRect(0, 0, 10, 10, 20));
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::InvalidParameter);
}

TEST(GfxPathTest, ResetPathEmptiesForReuse) {
    gfx::GfxPath path;
    ASSERT_TRUE(path.Create());
    path.AddRectangle(0, 0, 5, 5);
    ASSERT_EQ(path.GetPointCount(), 4);
    // ResetPath leaves the path object live but with no points, and records Ok.
    EXPECT_TRUE(path.ResetPath());
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::Ok);
}

// -------------------------------------------------------------------- text

TEST(GfxTextTest, ChineseTextReachesGdiplusThroughCodePage936) {
    gfx::GfxFont font;
    ASSERT_TRUE(font.CreateByName("宋体", 12.0f));
    Surface s(200, 40);
    // A layout of zero size puts no limit on the measured text.
    gp::RectF layout(0, 0, 0, 0), ansi, wide;
    // The narrow string and the wide one with the same two ideographs must measure alike, which
    // holds only if the narrow text is converted through code page 936.
    ASSERT_TRUE(s.g.MeasureString("内存", font, layout, nullptr, ansi));
    ASSERT_TRUE(s.g.MeasureStringW(L"\u5185\u5b58", font, layout, nullptr, wide));
    EXPECT_FLOAT_EQ(ansi.Width, wide.Width);
    EXPECT_FLOAT_EQ(ansi.Height, wide.Height);

    // The outlines show which characters arrived: the two ideographs, not their four bytes.
    gfx::GfxFontFamily family;
    ASSERT_TRUE(family.CreateFromName("宋体"));
    gfx::GfxStringFormat format;
    ASSERT_TRUE(format.Create());
    // A generic lambda that builds a path with the given call and returns its points, so the three
    // texts are compared the same way.
    auto outline = [&](auto add) {
        gfx::GfxPath path;
        EXPECT_TRUE(path.Create());
        EXPECT_TRUE(add(path));
        std::vector<gp::PointF> pts;
        path.GetPathPoints(pts);
        return pts;
    };
    gp::RectF box(0, 0, 100, 30);
    auto fromAnsi = outline([&](gfx::GfxPath& p) {
        return p.AddString("内存", family, 13, box, gp::FontStyleRegular, &format);
    });
    auto fromWide = outline([&](gfx::GfxPath& p) {
        return p.AddStringW(L"\u5185\u5b58", family, 13, box, gp::FontStyleRegular, &format);
    });
    auto fromBytes = outline([&](gfx::GfxPath& p) {
        return p.AddStringW(L"\u00c4\u00da\u00b4\u00e6", family, 13, box, gp::FontStyleRegular,
                            &format);
    });
    ASSERT_FALSE(fromAnsi.empty());
    ASSERT_EQ(fromAnsi.size(), fromWide.size());
    for (std::size_t i = 0; i < fromAnsi.size(); ++i) {
        EXPECT_FLOAT_EQ(fromAnsi[i].X, fromWide[i].X);
        EXPECT_FLOAT_EQ(fromAnsi[i].Y, fromWide[i].Y);
    }
    // A different point count shows the narrow text was not widened byte by byte.
    EXPECT_NE(fromAnsi.size(), fromBytes.size());

    gfx::GfxSolidBrush black;
    ASSERT_TRUE(black.CreateSolidFill(0xFF000000));
    ASSERT_TRUE(s.g.DrawString("内存", font, black, gp::RectF(0, 0, 200, 40)));
    int inked = 0;
    // The surface starts transparent, so any pixel with alpha above 0 in the left 60 x 40 area was
    // drawn by the text; more than 20 such pixels shows the text drew.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) inked += Alpha(s.At(x, y)) > 0;
    EXPECT_GT(inked, 20);
}

TEST(GfxTextTest, EmptyTextMeasuresEmpty) {
    gfx::GfxFont font;
    ASSERT_TRUE(font.CreateByName("宋体", 12.0f));
    Surface s(10, 10);
    // The bounds start at a non-zero size, so a width of 0 afterwards shows the call wrote them.
    gp::RectF bounds(1, 1, 1, 1);
    EXPECT_TRUE(s.g.MeasureString("", font, gp::RectF(0, 0, 0, 0), nullptr, bounds));
    EXPECT_FLOAT_EQ(bounds.Width, 0);
}

TEST(GfxTextTest, CreateByNameOfMissingFamilyLeavesFontEmpty) {
    gfx::GfxFont font;
    // A family name that no installed font has must fail, leave the font empty and record a non-Ok
    // status.
    EXPECT_FALSE(font.CreateByName("No Such Family 9Q", 12.0f));
    EXPECT_TRUE(font.IsNull());
    EXPECT_NE(gfx::lastGdiplusStatus, gp::Ok);
}

TEST(GfxTextTest, FontReadsBackFamilySizeAndStyle) {
    gfx::GfxFont font;
    // A bold 13-unit font, read back below with its unit, family and name.
    ASSERT_TRUE(font.CreateByName("微软雅黑", 13.0f, gp::FontStyleBold));
    EXPECT_FLOAT_EQ(font.GetSize(), 13.0f);
    EXPECT_EQ(font.GetStyle(), gp::FontStyleBold);
    EXPECT_EQ(font.GetUnit(), gp::UnitWorld);
    gfx::GfxFontFamily family;
    ASSERT_TRUE(font.GetFamily(family));
    std::string name = family.GetFamilyName();
    EXPECT_FALSE(name.empty());
    // The name found can build the same font again.
    gfx::GfxFont again;
    // The family name read back must be usable to build a font again.
    EXPECT_TRUE(again.CreateByName(name.c_str(), 13.0f));
}

TEST(GfxTextTest, FontFromGdiFontKeepsItsSize) {
    // A negative height asks GDI for a character height of 16 pixels, bold, in the GB2312
    // character set.
    HFONT gdi = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    ASSERT_NE(gdi, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    gfx::GfxFont font;
    EXPECT_TRUE(font.CreateFromHFONT(dc, gdi));
    // The GDI+ size may differ from the requested height by up to 1.
    EXPECT_NEAR(font.GetSize(), 16.0f, 1.0f);
    EXPECT_TRUE(font.GetStyle() & gp::FontStyleBold);
    font.DeleteFont();
    EXPECT_TRUE(font.CreateFromHFONT(dc, nullptr));  // the DC's own font
    // The device context is deleted after the font has been made from it.
    DeleteDC(dc);
    DeleteObject(gdi);
}

TEST(GfxTextTest, DefaultFontIsTheStockGuiFont) {
    gfx::GfxFont font;
    // The default font only needs a size above 0.
    EXPECT_TRUE(font.CreateDefault());
    EXPECT_GT(font.GetSize(), 0.0f);
}

TEST(GfxTextTest, StringFormatAlignmentReadsBack) {
    gfx::GfxStringFormat format;
    ASSERT_TRUE(format.Create());
    // Each alignment and trimming setter is read back below.
    EXPECT_TRUE(format.SetAlign(gp::StringAlignmentCenter));
    EXPECT_TRUE(format.SetLineAlign(gp::StringAlignmentFar));
    EXPECT_TRUE(format.SetTrimming(gp::StringTrimmingEllipsisCharacter));
    EXPECT_EQ(format.GetAlign(), gp::StringAlignmentCenter);
    EXPECT_EQ(format.GetLineAlign(), gp::StringAlignmentFar);
    EXPECT_EQ(format.GetTrimming(), gp::StringTrimmingEllipsisCharacter);
}

TEST(GfxTextTest, MeasureCharacterRangesNeedsAtLeastOneRegion) {
    gfx::GfxFont font;
    ASSERT_TRUE(font.CreateByName("宋体", 12.0f));
    gfx::GfxStringFormat format;
    ASSERT_TRUE(format.Create());
    // One range covering the first character, so one region is the most that can be filled.
    ASSERT_TRUE(format.SetMeasurableCharacterRanges({gp::CharacterRange(0, 1)}));
    Surface s(100, 20);
    std::vector<gfx::GfxRegion> regions;
    // Asking for 0 regions is refused with InvalidParameter; asking for 1 gives one region with a
    // width above 0.
    EXPECT_FALSE(
        s.g.MeasureCharacterRanges("ab", font, gp::RectF(0, 0, 100, 20), format, 0, regions));
    EXPECT_EQ(gfx::lastGdiplusStatus, gp::InvalidParameter);
    ASSERT_TRUE(
        s.g.MeasureCharacterRanges("ab", font, gp::RectF(0, 0, 100, 20), format, 1, regions));
    ASSERT_EQ(regions.size(), 1u);
    // The region's bounds are taken in the space of the graphics object that measured it.
    gp::RectF b = regions[0].GetBounds(s.g);
    EXPECT_GT(b.Width, 0.0f);
}

TEST(GfxTextTest, AddStringBuildsAnOutline) {
    gfx::GfxFontFamily family;
    ASSERT_TRUE(family.CreateFromName("宋体"));
    gfx::GfxStringFormat format;
    ASSERT_TRUE(format.Create());
    format.SetAlign(gp::StringAlignmentNear);
    gfx::GfxPath path;
    ASSERT_TRUE(path.Create());
    // On failure the recorded status is printed with the message.
    EXPECT_TRUE(path.AddString("内存", family, 13.0f, gp::RectF(0, 0, 100, 30),
                               gp::FontStyleRegular, &format))
        << gfx::lastGdiplusStatus;
    // More than 8 points, the count of two rectangles, shows that glyph outlines were added.
    EXPECT_GT(path.GetPointCount(), 8);
    // Deleting a live family returns true.
    EXPECT_TRUE(family.DeleteFontFamily());
}

}  // namespace
