// Rendering of skinned frames, read back from the window region and the back
// buffer: rounded corners, the double border, the title, the background
// picture in each layout, and GDI objects that do not outlive a window.
#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "skin/controls/primitives.h"
#include "skin_frame_support.h"
#include "support/test_support.h"
#include "win/gdi_count.h"

namespace {

namespace gp = Gdiplus;
using namespace skin_testing;

// gtest takes ownership of the SkinEnvironment, and holding the returned pointer in a namespace
// constant makes the registration run during static initialisation, before any test starts.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

// A mid grey, so the dark outer border (below 0x50) and the light inner line (above 0xB0) both
// differ clearly from the client colour.
constexpr COLORREF kBase = RGB(0x80, 0x80, 0x80);
// Quadrants of the test picture, so that a shifted, scaled or mirrored copy shows.
constexpr COLORREF kTopLeft = RGB(0xFF, 0, 0), kTopRight = RGB(0, 0xFF, 0),
                   kBottomLeft = RGB(0, 0, 0xFF), kBottomRight = RGB(0xFF, 0xFF, 0);

// A 100 x 50 picture of four solid quadrants that declares 192 dpi: drawn by
// its resolution it would come out half as big.
skin::Bytes QuadrantPicture() {
    gfx::GfxBitmap b;
    // On failure the function returns empty bytes, which the layout test rejects with its
    // `ASSERT_FALSE(picture.empty())`.
    if (!b.Create(100, 50, PixelFormat32bppARGB)) return {};
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            // Rows below 25 form the top half and columns below 50 the left half; for example,
            // pixel (60, 30) falls in the bottom right and is yellow.
            const COLORREF c =
                y < 25 ? (x < 50 ? kTopLeft : kTopRight) : (x < 50 ? kBottomLeft : kBottomRight);
            b.SetPixel(x, y, skin::ToArgb(c, 255));
        }
    // 192 dpi is twice 96. The layout cases still expect a 100 by 50 footprint, so the placement
    // must use pixel size rather than resolution.
    b.SetResolution(192, 192);
    // The picture is handed over as PNG bytes, the same form the frame's background fields hold.
    return b.SaveToBytes(gfx::kFormatPng);
}

// Each of the three channels must lie within the tolerance on its own. For example,
// (0x80,0x80,0x80) and (0x8C,0x80,0x74) match at the default of 12.
bool Close(COLORREF a, COLORREF b, int tolerance = 12) {
    return abs(int(GetRValue(a)) - GetRValue(b)) <= tolerance &&
           abs(int(GetGValue(a)) - GetGValue(b)) <= tolerance &&
           abs(int(GetBValue(a)) - GetBValue(b)) <= tolerance;
}

// The plain mean of R, G and B, ranging from 0 to 255.
int Brightness(COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; }

class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        // std::exchange stores the program's value and installs the test's grey in one step;
        // TearDown puts the stored value back so later tests are unaffected.
        savedBase_ = std::exchange(skin::Globals().BaseColour, kBase);
        // The process-wide picture is cleared, so only tests that set a picture themselves see one
        // under the frame.
        savedImage_ = std::exchange(skin::Globals().BackgroundImage, {});
        // Reset before every test, so no value left by an earlier test carries over.
        skin::Globals().FirstSizePending = 0;
    }
    void TearDown() override {
        // Some tests destroy their own windows, so only handles that still name a window are
        // destroyed here.
        for (HWND h : windows_)
            if (IsWindow(h)) DestroyWindow(h);
        skin::Globals().BaseColour = savedBase_;
        skin::Globals().BackgroundImage = std::move(savedImage_);
    }
    // A skinned window of the client size, rendered into its back buffer.
    HWND Skinned(int w, int h, skin::SkinWindowOptions o, DWORD style = WS_MINIMIZEBOX) {
        // A probe window of the given client size, style and title, tracked in `windows_` for
        // cleanup.
        HWND hwnd = MakeProbeWindow(w, h, style, "Vantorel 1.0.0");
        windows_.push_back(hwnd);
        Engine().SkinWindow(hwnd, o);
        // Rendering straight into the back buffer lets the tests read pixels without showing the
        // window or pumping messages. If no record exists, nothing is rendered.
        if (skin::SkinnedFrame* frame = RecordFor(hwnd)) frame->RenderWindow(false);
        return hwnd;
    }
    std::vector<HWND> windows_;

  private:
    COLORREF savedBase_ = 0;
    skin::Bytes savedImage_;
};

TEST_F(Render, TheCornersOutsideTheRoundedRegionAreNotPainted) {
    HWND hwnd = Skinned(495, 235, MainLikeOptions());
    // An empty region to receive a copy of the window's region; GetWindowRgn returns ERROR when
    // the window has none.
    win::Region region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(hwnd, region.get()), ERROR) << "the window has a region";
    // The four extreme corners of the 495 by 235 client lie outside, while (3, 3), (491, 231) and
    // the edge midpoints lie inside, so the rounding cuts less than about three pixels into each
    // corner.
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, false},  {494, 0, false}, {0, 234, false},  {494, 234, false}, {3, 3, true},
        {247, 0, true}, {0, 117, true},  {494, 117, true}, {247, 234, true},  {491, 231, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtInRegion(region.get(), c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
    // The region cuts the window, but the back buffer still holds a pixel at the corner, and it
    // must be the magenta fill.
    EXPECT_EQ(BufferPixel(hwnd, 0, 0), RGB(0xFF, 0, 0xFF)) << "the cut-away corner is magenta";
}

TEST_F(Render, TheBorderIsADarkOuterAndALightInnerLine) {
    HWND hwnd = Skinned(495, 235, MainLikeOptions());
    // For each side there is the outermost pixel and its neighbour one step inward. The client
    // spans x 0..494 and y 0..234.
    const struct {
        const char* where;
        int x, y;
        bool dark;
    } cases[] = {
        {"top, outer", 200, 0, true},      {"top, inner", 200, 1, false},
        {"left, outer", 0, 150, true},     {"left, inner", 1, 150, false},
        {"right, outer", 494, 150, true},  {"right, inner", 493, 150, false},
        {"bottom, outer", 200, 234, true}, {"bottom, inner", 200, 233, false},
    };
    for (const auto& c : cases) {
        // The gap between the 0x50 and 0xB0 thresholds means a pixel of the 0x80 base passes
        // neither check.
        const int b = Brightness(BufferPixel(hwnd, c.x, c.y));
        if (c.dark)
            EXPECT_LT(b, 0x50) << c.where;
        else
            EXPECT_GT(b, 0xB0) << c.where;
    }
    // A point far from the border and below the title band.
    EXPECT_TRUE(Close(BufferPixel(hwnd, 200, 150), kBase)) << "inside: the base colour";
}

TEST_F(Render, TheTitleIsWhiteWithAHaloAtTheTopLeftAndEndsBeforeTheStrip) {
    HWND hwnd = Skinned(495, 235, MainLikeOptions());
    // Pixels of the title band (y 8..25) between two columns that pass `is`.
    auto count = [&](int left, int right, auto is) {
        int n = 0;
        for (int y = 8; y < 26; ++y)
            for (int x = left; x < right; ++x) n += is(BufferPixel(hwnd, x, y));
        return n;
    };
    auto white = [](COLORREF c) { return Brightness(c) > 0xF0; };
    // Walks columns leftward from 380 and returns the first holding a white pixel, which is the
    // right end of the text; it returns 0 when none is found.
    auto lastWhiteColumn = [&] {
        for (int x = 380; x > 0; --x)
            if (count(x, x + 1, white)) return x;
        return 0;
    };
    // Column 29 is the first one to the right of the icon.
    EXPECT_GT(count(29, 160, white), 30) << "title text right of the icon";
    EXPECT_EQ(count(200, 380, white), 0) << "nothing between the title and the strip";
    testing_support::SaveScreenshot(nullptr, "skin_render_title.png");

    // The halo lies around the text in the halo colour (blue here, so that it
    // shows on the grey base).
    auto bluish = [](COLORREF c) {
        return GetBValue(c) > GetRValue(c) + 40 && GetBValue(c) > GetGValue(c) + 40;
    };
    // Grey base and white text have equal channels, so before a halo is set nothing passes
    // `bluish`, which needs blue above both red and green by more than 40.
    EXPECT_EQ(count(27, 162, bluish), 0);
    Engine().SetTitleStyle(hwnd, {.halo = RGB(0, 0, 0xFF)});
    // No render call follows SetTitleStyle, so the count relies on the style change itself
    // updating the back buffer.
    EXPECT_GT(count(27, 162, bluish), 20) << "a blue halo around the text";
    EXPECT_EQ(count(200, 380, bluish), 0) << "only around the text";

    // A new title repaints the band: a longer one reaches further, a shorter
    // one leaves nothing of the old one behind.
    const int oldEnd = lastWhiteColumn();
    // Without text extending past column 29, the length comparisons below would not be meaningful.
    ASSERT_GT(oldEnd, 29);
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Vantorel 1.0.0 设置"));
    EXPECT_GT(lastWhiteColumn(), oldEnd + 10) << "the longer title is painted";
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("V"));
    // The single letter must end before column 41, so any leftover column of the old, longer title
    // would fail here.
    EXPECT_LT(lastWhiteColumn(), 29 + 12) << "the old title is gone";
    EXPECT_GT(count(29, 41, white), 0) << "the short title is painted";
}

TEST_F(Render, PicturesAreLaidOutByModeAtTheirPixelSize) {
    const skin::Bytes picture = QuadrantPicture();
    ASSERT_FALSE(picture.empty());
    // Against the 100 by 50 picture: centred, it covers x 75..174 and y 50..99; at top right, it
    // covers x 150..249.
    const int W = 250, H = 150;
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    const struct {
        int mode;
        const char* what;
        std::vector<Probe> probes;
    } cases[] = {
        {0,
         "top left",
         {{10, 10, kTopLeft}, {90, 40, kBottomRight}, {110, 10, kBase}, {10, 60, kBase}}},
        {1,
         "top right",
         {{W - 3, 10, kTopRight},
          {W - 98, 40, kBottomLeft},
          {W - 102, 10, kBase},
          {W - 3, 60, kBase}}},
        {2,
         "centred",
         {{76, 51, kTopLeft},
          {173, 98, kBottomRight},
          {73, 60, kBase},
          {177, 60, kBase},
          {100, 48, kBase}}},
        {3,
         "stretched",
         {{10, 10, kTopLeft},
          {W - 10, 10, kTopRight},
          {10, H - 10, kBottomLeft},
          {W - 10, H - 10, kBottomRight}}},
        {4,
         "repeated, every second copy mirrored",
         {{10, 10, kTopLeft},
          {90, 10, kTopRight},
          {110, 10, kTopRight},
          {190, 10, kTopLeft},
          {210, 10, kTopLeft},
          {240, 40, kBottomLeft},
          {120, 60, kBase}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        skin::SkinWindowOptions o;
        // With no frame, no border or title covers the picture, and buffer coordinates are picture
        // coordinates.
        o.frameEnabled = 0;
        HWND hwnd = Skinned(W, H, o);
        skin::SkinnedFrame& r = *RecordFor(hwnd);
        // Laid straight into the record: the placement alone is under test.
        r.OwnBackgroundImage = picture;
        r.OwnBackgroundMode = skin::BackgroundLayout(c.mode);
        r.OwnBaseColour = kBase;
        // Skinned rendered before the picture was laid in, so the frame is rendered again to show
        // it.
        r.RenderWindow(false);
        // The wider tolerance of 40 allows for blending where scaling or edges soften colours.
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Close(BufferPixel(hwnd, p.x, p.y), p.expected, 40))
                << p.x << "," << p.y << " is " << std::hex << BufferPixel(hwnd, p.x, p.y);
        // Destroyed each round, so every mode starts from a fresh window; TearDown skips the dead
        // handle.
        DestroyWindow(hwnd);
    }
}

TEST_F(Render, TheProcessPictureServesWindowsWithoutTheirOwn) {
    // No own picture is set on the frame, so the stretched global picture must fill the 200 by 100
    // client: (190, 90) is bottom right, (10, 10) top left.
    skin::Globals().BackgroundImage = QuadrantPicture();
    skin::Globals().BackgroundMode = skin::BackgroundLayout::Stretched;
    skin::SkinWindowOptions o;
    o.frameEnabled = 0;
    HWND hwnd = Skinned(200, 100, o);
    EXPECT_TRUE(Close(BufferPixel(hwnd, 190, 90), kBottomRight, 40));
    EXPECT_TRUE(Close(BufferPixel(hwnd, 10, 10), kTopLeft, 40));
}

TEST_F(Render, ShowingPaintsTheWindowFromTheBackBuffer) {
    HWND hwnd = Skinned(300, 200, MainLikeOptions(false));
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    skin::SkinnedFrame& r = *RecordFor(hwnd);
    // Painting the shown window must leave no pending re-render.
    EXPECT_EQ(r.Dirty, 0);
    win::WindowDc screen(hwnd);
    // Checks the centre, a pixel on the top border line, and one in the title band; each must
    // match the back buffer exactly.
    for (POINT p : {POINT{150, 100}, POINT{200, 1}, POINT{30, 15}})
        EXPECT_EQ(GetPixel(screen.get(), p.x, p.y), BufferPixel(hwnd, p.x, p.y))
            << p.x << "," << p.y;
    testing_support::SaveScreenshot(hwnd, "skin_render_shown.png");
}

TEST_F(Render, RenderingAgainAndDestroyingLeaveNoGdiObjectBehind) {
    // `baseline` is taken before the window exists and `afterFirst` after its first render;
    // repeated renders must not move past `afterFirst`.
    const long baseline = win::gdi_count::Live();
    HWND hwnd = Skinned(495, 235, MainLikeOptions());
    skin::SkinnedFrame& frame = *RecordFor(hwnd);
    const long afterFirst = win::gdi_count::Live();
    for (int i = 0; i < 10; ++i) {
        // Each round also paints a caption button and the title into default-constructed graphics
        // objects, so their temporary GDI objects must be freed too.
        frame.RenderWindow(true);
        gfx::GfxGraphics g;
        frame.PaintCaptionButton(1, g, false, false, 120);
        gfx::GfxGraphics title;
        frame.PaintTitle(title, false, "Vantorel");
    }
    EXPECT_EQ(win::gdi_count::Live(), afterFirst) << "each render frees the one before";
    // No memory device context may remain open between renders.
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    DestroyWindow(hwnd);
    // Destroying the window must release its back buffer and every other object it created.
    EXPECT_EQ(win::gdi_count::Live(), baseline);
}

}  // namespace
