// The drawing primitives: the piece of skin background behind a control, the
// registry of memory DCs, window geometry, path figures, colours and clipping.
#include <cstdint>
#include <vector>

#include "skin/controls/primitives.h"
#include "skin_engine_test_support.h"
#include "support/test_support.h"
#include "win/dib.h"
#include "win/gdi_count.h"

namespace {

namespace gp = Gdiplus;
using skin_engine_test::SkinEnvironment;
using skin_engine_test::TestWindow;

// Registering the environment at static initialisation makes it run before any test here; gtest
// owns the object, and the pointer is kept only so the call has somewhere to go.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

// Red is the low byte of x, green the low byte of y, and blue carries the high byte of x. This
// keeps columns 256 and above distinct from columns 0 to 255 on the 300-wide buffer. For example,
// (300, 5) gives RGB(44, 5, 0x51).
COLORREF BackPattern(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 0x11 + (x >> 8) * 0x40); }
// Axes are swapped and blue is fixed at 0x99, which BackPattern never produces (0x11 or 0x51). A
// copy taken from the wrong source therefore shows up as mismatches.
COLORREF SurfacePattern(int x, int y) { return RGB(y & 0xFF, x & 0xFF, 0x99); }

// A 32-bit DIB whose pixel (x, y) is pattern(x, y).
win::Bitmap PatternBitmap(int w, int h, COLORREF (*pattern)(int, int)) {
    std::uint32_t* px = nullptr;
    win::Bitmap bitmap = win::MakeDib32(w, h, px);
    // If the DIB could not be made, px stays null and the bitmap is handed back unfilled. The
    // pixel checks that follow then fail.
    if (!px) return bitmap;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = pattern(x, y);
            // A COLORREF is 0x00BBGGRR while a 32-bit DIB pixel is 0x00RRGGBB, so the channels are
            // repacked. Indexing y * w + x takes the first row in memory as row 0, and every
            // GetPixel comparison relies on that.
            px[y * w + x] = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
        }
    }
    return bitmap;
}

// Pixels of `dc` (w x h) that differ from expected(x, y).
int Mismatches(HDC dc, int w, int h, const std::function<COLORREF(int, int)>& expected) {
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        // The comparison yields 0 or 1, so the sum is the number of wrong pixels. Zero means every
        // pixel matched.
        for (int x = 0; x < w; ++x) wrong += GetPixel(dc, x, y) != expected(x, y);
    }
    return wrong;
}

// A skinned window whose back buffer holds BackPattern, made by hand.
class ControlBackground : public ::testing::Test {
  protected:
    // The GDI baseline is taken before the record is built, so TearDown catches anything the
    // record or the test left alive. The record owns a 300 x 200 back buffer filled with
    // BackPattern, and AttachRecord takes ownership.
    void SetUp() override {
        baseline_ = win::gdi_count::Live();
        auto r = std::make_unique<skin::WindowSkinRecord>();
        r->Window = window.hwnd;
        r->BackgroundDC.Select(PatternBitmap(300, 200, BackPattern));
        owner = &skin::AttachRecord(std::move(r));
    }
    // Freeing the records comes first because the back buffer belongs to a record. Only after that
    // can the live count return to the baseline and the memory-DC registry be expected empty.
    void TearDown() override {
        skin::FreeAllRecords();
        EXPECT_EQ(skin::MemoryDcCount(), 0);
        EXPECT_EQ(win::gdi_count::Live(), baseline_) << "a GDI object outlived the test";
    }
    skin::WindowSkinRecord& record() { return *owner; }

    TestWindow window;
    // Non-owning pointer into the record list, left dangling once TearDown frees the records.
    skin::WindowSkinRecord* owner = nullptr;

  private:
    long baseline_ = 0;
};

TEST_F(ControlBackground, AControlOnTheWindowGetsExactlyThePixelsUnderIt) {
    HWND button = window.Child("BUTTON", BS_PUSHBUTTON, 37, 23, 50, 20);
    // The returned DC is a registered memory DC holding the background under the control, so the
    // registry count goes from 0 to 1.
    HDC dc = skin::PaintControlBackground(button, RECT{0, 0, 50, 20});
    ASSERT_TRUE(dc);
    EXPECT_EQ(skin::MemoryDcCount(), 1);
    // Pixel (x, y) of the copy must equal back-buffer pixel (37 + x, 23 + y), the button's
    // position on the window.
    EXPECT_EQ(Mismatches(dc, 50, 20, [](int x, int y) { return BackPattern(37 + x, 23 + y); }), 0);

    // Show what the control would paint.
    ShowWindow(window.hwnd, SW_SHOWNOACTIVATE);
    {
        win::WindowDc parent(window.hwnd);
        BitBlt(parent.get(), 0, 0, 300, 200, record().BackgroundDC.get(), 0, 0, SRCCOPY);
    }
    {
        win::WindowDc target(button);
        BitBlt(target.get(), 0, 0, 50, 20, dc, 0, 0, SRCCOPY);
    }
    testing_support::SaveScreenshot(window.hwnd, "skin_primitives_control_background.png");
    // The first release finds the registry entry and frees it. The second finds nothing and
    // returns 0, so a DC cannot be freed twice.
    EXPECT_EQ(skin::ReleaseMemoryDC(dc), 1);
    EXPECT_EQ(skin::ReleaseMemoryDC(dc), 0) << "released once only";

    // A part of the control: the rectangle's corner is added to the offset.
    dc = skin::PaintControlBackground(button, RECT{5, 3, 25, 13});
    ASSERT_TRUE(dc);
    EXPECT_EQ(Mismatches(dc, 20, 10, [](int x, int y) { return BackPattern(42 + x, 26 + y); }), 0);
    EXPECT_EQ(skin::ReleaseMemoryDC(dc), 1);
}

// The button sits at (5, 5) inside a static placed at (10, 10) on the skinned window. Its position
// in the owner is therefore the sum, (15, 15), and its right edge is 15 + 40 = 55.
TEST_F(ControlBackground, ANestedControlIsPlacedByWindowRectangles) {
    HWND box = window.Child("Static", 0, 10, 10, 200, 100);
    HWND inner = window.Child("BUTTON", BS_PUSHBUTTON, 5, 5, 40, 20, box);
    skin::WindowSkinRecord* s = nullptr;
    int panel = 0;
    HWND surface = nullptr;
    // With neither a panel nor a surface in between, FindSkinOwner returns 1 here. The panel and
    // surface cases below get 0.
    EXPECT_EQ(skin::FindSkinOwner(inner, s, panel, surface, true), 1);
    EXPECT_EQ(s, owner);
    EXPECT_EQ(skin::OwnerOf(inner), owner);
    const RECT at = skin::RectInSkinOwner(inner);
    EXPECT_EQ(at.left, 15);
    EXPECT_EQ(at.top, 15);
    EXPECT_EQ(at.right, 55);
    const RECT own = skin::RectInSkinOwner(window.hwnd);
    // The OR of the four fields is zero only if each one is zero. The owner's rectangle in itself
    // is therefore the empty rectangle at the origin.
    EXPECT_EQ(own.left | own.top | own.right | own.bottom, 0);

    HDC dc = skin::PaintControlBackground(inner, RECT{0, 0, 40, 20});
    ASSERT_TRUE(dc);
    EXPECT_EQ(Mismatches(dc, 40, 20, [](int x, int y) { return BackPattern(15 + x, 15 + y); }), 0);
    skin::ReleaseMemoryDC(dc);
}

// The edit sits at (7, 9) inside a panel at (60, 30), so its root position is (67, 39). The copy
// comes from the root's back buffer at those coordinates, and the panel needs no buffer of its
// own.
TEST_F(ControlBackground, AControlInARegisteredPanelCopiesFromTheRootsBackBuffer) {
    HWND panel = window.Child("Static", 0, 60, 30, 200, 100);
    HWND inner = window.Child("Edit", 0, 7, 9, 40, 20, panel);
    record().Panels.Register(panel);
    // The first registered panel gets index 1. A window that is not a registered panel, or a null
    // record, gives 0.
    EXPECT_EQ(skin::PanelIndexOf(owner, panel), 1);
    EXPECT_EQ(skin::PanelIndexOf(owner, inner), 0);
    EXPECT_EQ(skin::PanelIndexOf(nullptr, panel), 0);
    skin::WindowSkinRecord* s = nullptr;
    int k = 0;
    HWND surface = nullptr;
    EXPECT_EQ(skin::FindSkinOwner(inner, s, k, surface, true), 0);
    EXPECT_EQ(s, owner);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(surface, nullptr);
    const RECT root = skin::RectInRoot(inner);
    EXPECT_EQ(root.left, 67);
    EXPECT_EQ(root.top, 39);

    HDC dc = skin::PaintControlBackground(inner, RECT{0, 0, 40, 20});
    ASSERT_TRUE(dc);
    EXPECT_EQ(Mismatches(dc, 40, 20, [](int x, int y) { return BackPattern(67 + x, 39 + y); }), 0);
    skin::ReleaseMemoryDC(dc);
}

// The box carries two window properties: one set to 1 and one holding the surface DC. The copy
// then comes from that DC at the control's position in the box, (11, 13), not its position on the
// root.
TEST_F(ControlBackground, AControlOnASurfaceCopiesFromTheSurface) {
    HWND box = window.Child("Static", 0, 20, 20, 120, 80);
    HWND inner = window.Child("BUTTON", BS_PUSHBUTTON, 11, 13, 30, 16, box);
    win::MemoryBitmapDc surfaceDc(nullptr, PatternBitmap(120, 80, SurfacePattern));
    SetPropA(box, "Wxk_Zpf", reinterpret_cast<HANDLE>(1));
    SetPropA(box, "Wxk_Cj", surfaceDc.get());
    skin::WindowSkinRecord* s = nullptr;
    int k = 0;
    HWND surface = nullptr;
    EXPECT_EQ(skin::FindSkinOwner(inner, s, k, surface, true), 0);
    EXPECT_EQ(surface, box);
    surface = nullptr;
    // With the last argument false, the properties on the box are not consulted. The control is
    // found as a plain nested one: result 1 and no surface.
    EXPECT_EQ(skin::FindSkinOwner(inner, s, k, surface, false), 1) << "without the flag";
    EXPECT_EQ(surface, nullptr);

    HDC dc = skin::PaintControlBackground(inner, RECT{0, 0, 30, 16});
    ASSERT_TRUE(dc);
    EXPECT_EQ(Mismatches(dc, 30, 16, [](int x, int y) { return SurfacePattern(11 + x, 13 + y); }),
              0);
    skin::ReleaseMemoryDC(dc);
    // Both properties are removed before surfaceDc is destroyed at the end of the scope, so the
    // box never names a deleted DC.
    RemovePropA(box, "Wxk_Zpf");
    RemovePropA(box, "Wxk_Cj");
}

// A control on an unskinned window gets no DC, and neither does a zero-width rectangle on a
// skinned one. Neither case registers a memory DC.
TEST_F(ControlBackground, AControlWithoutSkinnedOwnerGetsNothing) {
    TestWindow plain;
    HWND button = plain.Child("BUTTON", BS_PUSHBUTTON, 5, 5, 40, 20);
    EXPECT_EQ(skin::PaintControlBackground(button, RECT{0, 0, 40, 20}), nullptr);
    EXPECT_EQ(skin::OwnerOf(button), nullptr);
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    HWND onSkinned = window.Child("BUTTON", BS_PUSHBUTTON, 5, 5, 40, 20);
    EXPECT_EQ(skin::PaintControlBackground(onSkinned, RECT{0, 0, 0, 20}), nullptr)
        << "an empty rectangle";
    EXPECT_EQ(skin::MemoryDcCount(), 0);
}

// ---------------------------------------------------------------------- registry

TEST(MemoryDcRegistry, OwnsWhatIsRegisteredAndNothingElse) {
    const long baseline = win::gdi_count::Live();
    // This DC was never registered. ReleaseMemoryDC reports 0 and leaves it alive, so deleting it
    // stays with its creator.
    HDC stranger = CreateCompatibleDC(nullptr);
    EXPECT_EQ(skin::ReleaseMemoryDC(stranger), 0);
    EXPECT_EQ(GetObjectType(stranger), DWORD(OBJ_MEMDC)) << "an unregistered DC stays alive";
    DeleteDC(stranger);
    EXPECT_EQ(skin::ReleaseMemoryDC(nullptr), 0);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP first = CreateBitmap(10, 10, 1, 32, nullptr);
    HBITMAP second = CreateBitmap(10, 10, 1, 32, nullptr);
    HGDIOBJ original = SelectObject(dc, first);
    // An entry holds the DC, the bitmap selected into it, and the object that was selected before.
    skin::RegisterMemoryDC(dc, first, original);
    EXPECT_EQ(skin::MemoryDcCount(), 1);
    // Registering the DC again replaces its entry.
    SelectObject(dc, second);
    // Registering the same DC again keeps one entry and frees the bitmap of the replaced one. Only
    // the DC and the second bitmap stay alive, hence baseline + 2.
    skin::RegisterMemoryDC(dc, second, original);
    EXPECT_EQ(skin::MemoryDcCount(), 1);
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced bitmap is freed";
    EXPECT_EQ(win::gdi_count::Live(), baseline + 2);

    // Releasing frees the DC together with its bitmap and empties the registry, bringing the count
    // back to the baseline.
    EXPECT_EQ(skin::ReleaseMemoryDC(dc), 1);
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_EQ(GetObjectType(dc), 0u);
    EXPECT_EQ(win::gdi_count::Live(), baseline);

    for (int i = 0; i < 3; ++i) {
        HDC d = CreateCompatibleDC(nullptr);
        HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
        // SelectObject runs before the call, so the original object it returns is what gets
        // registered. FreeMemoryDcRegistry then has to free all three DCs and bitmaps.
        skin::RegisterMemoryDC(d, b, SelectObject(d, b));
    }
    EXPECT_EQ(skin::MemoryDcCount(), 3);
    skin::FreeMemoryDcRegistry();
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    EXPECT_EQ(win::gdi_count::Live(), baseline);
}

// ---------------------------------------------------------------- GDI+ helpers

TEST(ToArgb, SwapsRedAndBlueAndPutsAlphaOnTop) {
    // The COLORREF is 0x00BBGGRR and the ARGB result is 0xAARRGGBB. For 0x00DDCA22 with alpha 120
    // (0x78) that is 0x7822CADD, or 0xFF22CADD when alpha is not used. The last row shows the
    // COLORREF's top byte is ignored: 0xFF123456 with alpha 16 gives 0x10563412.
    const struct {
        COLORREF colour;
        int alpha;
        bool useAlpha;
        gp::ARGB expected;
    } cases[] = {
        {0x00DDCA22, 120, true, 0x7822CADD}, {0x00DDCA22, 120, false, 0xFF22CADD},
        {0x00FFFFFF, 0, true, 0x00FFFFFF},   {0x000000FF, 255, true, 0xFFFF0000},
        {0xFF123456, 16, true, 0x10563412},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skin::ToArgb(c.colour, c.alpha, c.useAlpha), c.expected)
            << std::hex << c.colour << " " << std::dec << c.alpha;
    }
}

// Builds the same rounded rectangle at (2, 3), 60 x 40, for any corner diameter, so that outlines
// can be compared by their points.
std::vector<gp::PointF> RoundRectPoints(int d) {
    gfx::GfxPath path;
    path.Create();
    skin::AddRoundRect(path, 2, 3, 60, 40, d);
    std::vector<gp::PointF> points;
    path.GetPathPoints(points);
    return points;
}

// The comparison is exact, with no tolerance. Two outlines count as the same only if every point
// is identical.
bool SamePoints(const std::vector<gp::PointF>& a, const std::vector<gp::PointF>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].X != b[i].X || a[i].Y != b[i].Y) return false;
    }
    return true;
}

TEST(AddRoundRect, CornerDiameterIsClampedTo1Through100) {
    // Diameters of 0 and -7 trace the same outline as 1, and 250 traces the same as 100. Values 10
    // and 20 differ, showing the diameter matters inside the range.
    EXPECT_TRUE(SamePoints(RoundRectPoints(0), RoundRectPoints(1)));
    EXPECT_TRUE(SamePoints(RoundRectPoints(-7), RoundRectPoints(1)));
    EXPECT_TRUE(SamePoints(RoundRectPoints(250), RoundRectPoints(100)));
    EXPECT_FALSE(SamePoints(RoundRectPoints(10), RoundRectPoints(20)));

    gfx::GfxPath path;
    path.Create();
    skin::AddRoundRect(path, 2, 3, 60, 40, 8);
    std::vector<BYTE> types;
    path.GetPathTypes(types);
    ASSERT_FALSE(types.empty());
    EXPECT_TRUE(types.back() & gp::PathPointTypeCloseSubpath) << "the figure is closed";
    // The rounded corners stay inside the rectangle, so the bounds equal the given rectangle.
    const gp::RectF bounds = path.GetWorldBounds();
    EXPECT_NEAR(bounds.X, 2, 0.01);
    EXPECT_NEAR(bounds.Y, 3, 0.01);
    EXPECT_NEAR(bounds.Width, 60, 0.01);
    EXPECT_NEAR(bounds.Height, 40, 0.01);
}

TEST(AddTabOutline, IsOpenAtTheBottom) {
    gfx::GfxPath path;
    path.Create();
    // The outline starts at the bottom-left (4, 5 + 20) and ends at the bottom-right (4 + 30, 25).
    // The figure is not closed, so the bottom edge is never drawn.
    skin::AddTabOutline(path, 4, 5, 30, 20, 6);
    std::vector<gp::PointF> points;
    std::vector<BYTE> types;
    path.GetPathData(points, types);
    ASSERT_GE(points.size(), 4u);
    EXPECT_FLOAT_EQ(points.front().X, 4);
    EXPECT_FLOAT_EQ(points.front().Y, 25);
    EXPECT_FLOAT_EQ(points.back().X, 34);
    EXPECT_FLOAT_EQ(points.back().Y, 25);
    EXPECT_FALSE(types.back() & gp::PathPointTypeCloseSubpath);
    const gp::RectF bounds = path.GetWorldBounds();
    EXPECT_NEAR(bounds.Y, 5, 0.01) << "the top edge";
}

TEST(DrawGlow, IsDensestOnThePathAndFadesOutwards) {
    gfx::GfxBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(60, 60));
    gfx::GfxGraphics g;
    ASSERT_TRUE(g.CreateFromImage(bitmap));
    // Clearing to 0 makes every pixel transparent, so any nonzero alpha afterwards was put there
    // by the glow.
    g.Clear(0);
    gfx::GfxPath path;
    path.Create();
    path.AddRectangle(20, 20, 20, 20);
    skin::DrawGlow(g, path, 6, RGB(255, 0, 0), 60);
    // Flush makes sure the drawing has reached the bitmap before its pixels are read.
    g.Flush();
    const auto alpha = [&](int x, int y) { return int(bitmap.GetPixel(x, y) >> 24); };
    // The left edge of the square is x = 20. The alpha there exceeds the glow's 60, while 2 pixels
    // outside it is lower but above 0. The square's middle and the far corner stay untouched.
    EXPECT_GT(alpha(20, 30), 60) << "overlapping strokes on the path";
    EXPECT_GT(alpha(20, 30), alpha(18, 30));
    EXPECT_GT(alpha(18, 30), 0);
    EXPECT_EQ(alpha(30, 30), 0) << "the inside is not filled";
    EXPECT_EQ(alpha(2, 2), 0) << "far away nothing";
    // In ARGB the red channel is bits 16 to 23.
    EXPECT_EQ((bitmap.GetPixel(20, 30) >> 16) & 0xFF, 0xFFu) << "red";
}

// -------------------------------------------------------------- clipped window DC

TEST(ClippedWindowDC, LeavesOutVisibleOpaqueChildrenAndRestoresAGivenDc) {
    TestWindow w;
    w.Child("BUTTON", BS_PUSHBUTTON, 37, 23, 50, 20);
    // WS_EX_TRANSPARENT makes this static a see-through child. The edit created below without
    // WS_VISIBLE is the hidden one.
    HWND see = CreateWindowExA(WS_EX_TRANSPARENT, "Static", "", WS_CHILD | WS_VISIBLE, 150, 50, 40,
                               20, w.hwnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(see);
    w.Child("Edit", 0, 200, 100, 40, 20);
    HWND hidden = CreateWindowExA(0, "Edit", "", WS_CHILD, 220, 150, 40, 20, w.hwnd, nullptr,
                                  nullptr, nullptr);
    ShowWindow(w.hwnd, SW_SHOWNOACTIVATE);
    // Pumping messages lets the shown window and its children settle before their clipping is
    // examined.
    testing_support::Pump(std::chrono::milliseconds(50));
    ASSERT_TRUE(hidden);

    // The baseline is taken after the windows exist, so only objects made by ClippedWindowDC are
    // counted.
    const long baseline = win::gdi_count::Live();
    {
        // Without a DC argument, the object gets the window's own DC and must give it back at the
        // end of the scope. The check after the block verifies this.
        skin::ClippedWindowDC dc(w.hwnd);
        ASSERT_TRUE(dc);
        // (40, 25) lies in the opaque button, (155, 55) in the see-through static, and (225, 155)
        // in the hidden edit.
        EXPECT_FALSE(PtVisible(dc.get(), 40, 25)) << "the button is left out";
        EXPECT_TRUE(PtVisible(dc.get(), 155, 55)) << "a see-through child is painted over";
        EXPECT_TRUE(PtVisible(dc.get(), 225, 155)) << "a hidden child is painted over";
        EXPECT_TRUE(PtVisible(dc.get(), 5, 5));
    }
    EXPECT_EQ(win::gdi_count::Live(), baseline) << "its own DC is given back";

    win::MemoryBitmapDc memory(nullptr, win::Bitmap(CreateBitmap(300, 200, 1, 32, nullptr)));
    {
        // When a DC is supplied it is used as is, and the clipping applies to it directly.
        skin::ClippedWindowDC dc(w.hwnd, memory.get());
        EXPECT_EQ(dc.get(), memory.get());
        EXPECT_FALSE(PtVisible(memory.get(), 40, 25));
    }
    EXPECT_TRUE(PtVisible(memory.get(), 40, 25)) << "the given DC's clipping is restored";
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 0 when the DC has no clip region. The old state is therefore restored
    // rather than replaced by a full-size region.
    EXPECT_EQ(GetClipRgn(memory.get(), region), 0) << "no clip region left behind";
    DeleteObject(region);
}

}  // namespace

namespace kept_layer_tests {

// One row of the table: the size and key asked for, whether to invalidate before asking, and
// whether a drawing is expected.
struct Step {
    const char* what;
    int width, height;
    std::uint64_t key;
    bool invalidate_first;
    bool draws;
};

// The rows run in order against one layer, so each expectation depends on what the rows before it
// left. Going back to key 1 draws again because the layer holds only its latest content. A zero
// width returns no DC and calls nothing.
TEST(KeptLayer, DrawsOnlyWhenItsSizeOrWhatItShowsChanges) {
    const Step steps[] = {
        {"first use", 40, 20, 1, false, true},
        {"same again", 40, 20, 1, false, false},
        {"same again twice", 40, 20, 1, false, false},
        {"new key", 40, 20, 2, false, true},
        {"wider", 41, 20, 2, false, true},
        {"taller", 41, 21, 2, false, true},
        {"invalidated", 41, 21, 2, true, true},
        {"back to an older key", 41, 21, 1, false, true},
        {"empty size draws nothing", 0, 21, 1, false, false},
    };
    skin::KeptLayer layer;
    for (const Step& s : steps) {
        if (s.invalidate_first) layer.Invalidate();
        // Redraws is a counter shared by every layer, so its difference across one Get gives the
        // drawings made by that call.
        const long before = skin::KeptLayer::Redraws();
        int calls = 0;
        // Starting at true lets rows that do not draw pass this check.
        bool saw_cleared = true;
        HDC dc = layer.Get(s.width, s.height, s.key, [&](HDC target, int w, int h) {
            ++calls;
            // Each drawing starts from transparent pixels, whatever was there.
            for (int i = 0; i < w * h; ++i) saw_cleared = saw_cleared && layer.Pixels()[i] == 0;
            RECT all{0, 0, w, h};
            win::Brush brush(CreateSolidBrush(RGB(10, 20, 30)));
            FillRect(target, &all, brush.get());
        });
        EXPECT_EQ(calls, s.draws ? 1 : 0) << s.what;
        EXPECT_EQ(skin::KeptLayer::Redraws() - before, s.draws ? 1 : 0) << s.what;
        EXPECT_TRUE(saw_cleared) << s.what;
        if (s.width > 0) {
            ASSERT_NE(dc, nullptr) << s.what;
            // RGB(10, 20, 30) stored as 0x00RRGGBB is 0x0A141E. Rows that do not draw still show
            // the colour from the last drawing.
            EXPECT_EQ(layer.Pixels()[0] & 0xFFFFFF, 0x0A141Eu) << s.what;
        } else {
            EXPECT_EQ(dc, nullptr) << s.what;
        }
    }
}

TEST(KeptLayer, KeysTellApartWhatTheyWereMadeOf) {
    using skin::LayerKey;
    // Equal sequences give equal values and a different number changes the value. "ab" + "c"
    // differs from "a" + "bc", so the boundaries between parts count. Adding an empty string still
    // changes the key.
    EXPECT_EQ(LayerKey().Add(L"标题").Add(3).value(), LayerKey().Add(L"标题").Add(3).value());
    EXPECT_NE(LayerKey().Add(L"标题").Add(3).value(), LayerKey().Add(L"标题").Add(4).value());
    EXPECT_NE(LayerKey().Add("ab").Add("c").value(), LayerKey().Add("a").Add("bc").value());
    EXPECT_NE(LayerKey().value(), LayerKey().Add("").value());
}

TEST(KeptLayer, ResizingAndResettingLeaveNoGdiObjectBehind) {
    const long live = win::gdi_count::Live();
    {
        skin::KeptLayer layer;
        for (int i = 1; i <= 300; ++i) {
            // Every call uses a new key and widths cycle through 10 to 16, so each Get draws and
            // often reallocates. Reset runs at i = 25, 75 and every 50 after that.
            ASSERT_NE(layer.Get(10 + i % 7, 10, std::uint64_t(i), [](HDC, int, int) {}), nullptr);
            if (i % 50 == 25) layer.Reset();
        }
        // After the move, the source holds no DC and matches no size or key. The moved-to layer
        // holds the last size and key 300.
        skin::KeptLayer moved = std::move(layer);
        EXPECT_NE(moved.dc(), nullptr);
        EXPECT_EQ(layer.dc(), nullptr);
        EXPECT_FALSE(layer.Holds(moved.width(), moved.height(), 300));
        EXPECT_TRUE(moved.Holds(moved.width(), moved.height(), 300));
    }
    // Every DC and bitmap made along the way, including the moved one, must be freed once the
    // layer leaves scope.
    EXPECT_EQ(win::gdi_count::Live(), live);
}

}  // namespace kept_layer_tests
