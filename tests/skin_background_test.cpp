// Background pictures: the mean colour, the faded edges, the process-wide and
// per-window backgrounds (including pictures that do not decode), and the
// caption-button pictures.
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "skin/controls/primitives.h"
#include "skin/picture_cache.h"
#include "skin_engine_test_support.h"
#include "support/test_support.h"
#include "win/gdi_count.h"

namespace {

namespace gp = Gdiplus;
using skin_engine_test::MakePng;
using skin_engine_test::Near;
using skin_engine_test::SkinEnvironment;
using skin_engine_test::SolidPng;
using skin_engine_test::TestWindow;
using L = skin::BackgroundLayout;

// Registers SkinEnvironment once for the whole test program. Google Test takes ownership of it,
// and the pointer is kept only so that the call runs during static initialisation, before any
// test.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

// Bytes that do not decode as a picture, used to drive the failure paths. Every test that feeds
// them expects the earlier state, an empty result or a return of 0.
const skin::Bytes kGarbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};

// A picture in which every pixel differs from its neighbours, so a shifted or
// rescaled copy shows.
gp::ARGB Pattern(int x, int y) {
    // Red grows by 2 per column and green by 4 per row, so no two pixels match within the 100 x 50
    // pictures used here. For example, Pattern(10, 5) = 0xFF000000 | 20 << 16 | 20 << 8 | 0x40 =
    // 0xFF141440.
    return 0xFF000000u | gp::ARGB(x * 2) << 16 | gp::ARGB(y * 4) << 8 | 0x40u;
}

// Decodes bytes into a bitmap so single pixels can be read. A failed decode is reported at
// construction, so the pixel checks that follow are not the first sign of it.
struct Decoded {
    gfx::GfxBitmap bitmap;
    explicit Decoded(const skin::Bytes& bytes) { EXPECT_TRUE(bitmap.CreateFromBytes(bytes)); }
    gp::ARGB At(int x, int y) { return bitmap.GetPixel(x, y); }
};

// Leaves a picture in the test-output folder for people to look at.
void SaveForPeople(const skin::Bytes& png, const char* name) {
    const std::string path = testing_support::OutputDir() + "\\" + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // Saving is only for inspection: if the file cannot be created the test goes on, and the count
    // of bytes written is not checked.
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, png.data(), DWORD(png.size()), &written, nullptr);
    CloseHandle(f);
}

// ------------------------------------------------------------------ mean colour

TEST(AverageColour, OfASolidPictureIsThatColourWithAnOpaqueTopByte) {
    // The picture is ARGB 0xFF123456, but the result is a COLORREF. RGB(0x12, 0x34, 0x56) is
    // 0x00563412, so the expected value is 0xFF563412: red in the low byte and the top byte forced
    // to 0xFF.
    const auto colour = skin::AverageColour(SolidPng(40, 30, 0xFF123456));
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, 0xFF000000u | RGB(0x12, 0x34, 0x56));
}

TEST(AverageColour, IgnoresAlpha) {
    // Half-transparent pixels (alpha 0x80) still count with their full colour channels, within 1,
    // and the result's top byte is 0xFF rather than the picture's alpha.
    const auto colour = skin::AverageColour(SolidPng(40, 30, 0x80204060));
    ASSERT_TRUE(colour);
    EXPECT_TRUE(Near(*colour, 0xFF000000u | RGB(0x20, 0x40, 0x60), 1)) << std::hex << *colour;
}

TEST(AverageColour, SamplesSpreadOverThePictureAndRepeat) {
    // Left half black, right half white: every sample from one corner would give 0 or 255.
    const skin::Bytes halves = MakePng(
        200, 100, [](int x, int) { return x < 100 ? gp::ARGB(0xFF000000) : gp::ARGB(0xFFFFFFFF); });
    // With half the pixels at 0 and half at 255, an even spread of samples gives about 128. A grey
    // input means red equals green in the result.
    const auto colour = skin::AverageColour(halves);
    ASSERT_TRUE(colour);
    EXPECT_NEAR(GetRValue(*colour), 128, 20);
    EXPECT_EQ(GetRValue(*colour), GetGValue(*colour));
    // Two calls on the same bytes must agree, so the sample points are fixed rather than random.
    EXPECT_EQ(skin::AverageColour(halves), colour) << "the samples are the same at every call";
    // Light only in the bottom rows.
    const auto bottom = skin::AverageColour(
        MakePng(50, 100, [](int, int y) { return y >= 90 ? 0xFFFFFFFFu : 0xFF000000u; }));
    ASSERT_TRUE(bottom);
    // White in 10 of 100 rows gives about 10% of 255, i.e. 25, within 12.
    EXPECT_NEAR(GetRValue(*bottom), 25, 12);
}

TEST(AverageColour, OfWhatDoesNotDecodeIsNothing) {
    // Both undecodable and empty input give an empty optional rather than a colour.
    EXPECT_FALSE(skin::AverageColour(kGarbage));
    EXPECT_FALSE(skin::AverageColour({}));
}

// ----------------------------------------------------------------- faded edges

TEST(FadeImageEdges, FadesThirtyPercentOfTheWidthIntoTheColour) {
    // The picture is 100 pixels wide, so the 30% band is 30 columns: x = 70 to 99 on the right and
    // 0 to 29 on the left, with the inner column (70 or 30) still untouched. The base points at y
    // = 49 show the last row also reaching the colour, while row 20 stays as it was.
    const skin::Bytes picture = MakePng(100, 50, Pattern);
    const COLORREF k = RGB(0x10, 0xC0, 0x30);
    // This is the same colour as k in ARGB order: the input is a COLORREF with red in the low
    // byte, while the decoded pixels carry red in the third byte.
    const gp::ARGB opaqueK = 0xFF10C030;
    struct Point {
        int x, y;
    };
    const struct {
        skin::FadeSide side;
        std::vector<Point> untouched, base;
        Point mixed;
    } cases[] = {
        {skin::FadeSide::Right,
         {{0, 0}, {50, 10}, {69, 19}, {70, 5}, {10, 20}, {70, 20}},
         {{99, 5}, {99, 15}, {10, 49}, {50, 49}, {99, 49}},
         {85, 5}},
        {skin::FadeSide::Left,
         {{30, 5}, {99, 0}, {99, 20}, {50, 20}},
         {{0, 5}, {0, 15}, {10, 49}, {99, 49}},
         {15, 5}},
    };
    for (const auto& c : cases) {
        const skin::Bytes faded = skin::FadeImageEdges(picture, k, c.side);
        ASSERT_FALSE(faded.empty());
        // Each side's result is also written out under its own name for inspection.
        SaveForPeople(faded, c.side == skin::FadeSide::Right ? "skin_faded_right.png"
                                                             : "skin_faded_left.png");
        Decoded d(faded);
        EXPECT_EQ(d.bitmap.GetImageWidth(), 100u);
        EXPECT_EQ(d.bitmap.GetImageHeight(), 50u);
        for (const Point& p : c.untouched) {
            // Exact equality is required: outside the band no pixel may shift, scale or change
            // colour.
            EXPECT_EQ(d.At(p.x, p.y), Pattern(p.x, p.y))
                << "outside the bands the picture is untouched at " << p.x << "," << p.y;
        }
        for (const Point& p : c.base) {
            EXPECT_TRUE(Near(d.At(p.x, p.y), opaqueK, 10))
                << "the far edge is the colour at " << p.x << "," << p.y << ": " << std::hex
                << d.At(p.x, p.y);
        }
        // The middle of the band (x = 85 on the right, 15 on the left) must be a blend, more than
        // 20 away from both the plain colour and the original pixel.
        const gp::ARGB mixed = d.At(c.mixed.x, c.mixed.y);
        EXPECT_FALSE(Near(mixed, opaqueK, 20)) << "the middle of the band still shows the picture";
        EXPECT_FALSE(Near(mixed, Pattern(c.mixed.x, c.mixed.y), 20))
            << "the middle of the band is already tinted";
    }
}

TEST(FadeImageEdges, OfWhatDoesNotDecodeIsEmpty) {
    // Both undecodable and empty input yield empty bytes, whichever side is asked for.
    EXPECT_TRUE(skin::FadeImageEdges(kGarbage, 0, skin::FadeSide::Right).empty());
    EXPECT_TRUE(skin::FadeImageEdges({}, 0, skin::FadeSide::Left).empty());
}

// ------------------------------------------------------- process-wide background

class Background : public ::testing::Test {
  protected:
    // Saves the three process-wide background settings that a test may change, so TearDown can put
    // them back.
    void SetUp() override {
        saved_ = skin::Globals().BackgroundImage;
        savedMode_ = skin::Globals().BackgroundMode;
        savedBase_ = skin::Globals().BaseColour;
    }
    void TearDown() override {
        // Frees the skin's records of the test's windows first, then restores the saved settings.
        // The accent is reset to the fixed 0x00DDCA22 rather than to a saved value.
        skin::FreeAllRecords();
        skin::Globals().BackgroundImage = saved_;
        skin::Globals().BackgroundMode = savedMode_;
        skin::Globals().BaseColour = savedBase_;
        skin::ControlSettings().AccentColour = 0x00DDCA22;
    }
    skin::SkinEngine& engine = SkinEnvironment::Engine();

  private:
    skin::Bytes saved_;
    skin::BackgroundLayout savedMode_ = skin::BackgroundLayout::Tiled;
    COLORREF savedBase_ = 0;
};

TEST_F(Background, AccentFollowsTheArgument) {
    const skin::Bytes picture = SolidPng(20, 20, 0xFF336699);
    // The picture's mean as the engine reports it: RGB(0x33, 0x66, 0x99) is 0x00996633, so
    // 0xFF996633. In the cases, no base colour takes this mean, accentFromBase copies the base
    // into the accent, an explicit accent wins, and a given base is kept as passed, with top byte
    // 0.
    const COLORREF mean = 0xFF000000u | RGB(0x33, 0x66, 0x99);
    const struct {
        std::optional<COLORREF> base, accent;
        bool fromBase;
        COLORREF expectedBase, expectedAccent;
    } cases[] = {
        {{}, {}, true, mean, mean},
        {{}, {}, false, mean, 0x00DDCA22},
        {{}, 0xF8D976, false, mean, 0xF8D976},
        {0x00405060u, {}, true, 0x00405060u, 0x00405060u},
        {0x00405060u, 0x123456, false, 0x00405060u, 0x123456},
    };
    for (const auto& c : cases) {
        // Set to another value before each call so every expectation shows what SetBackground
        // wrote. In the second case the accent becomes 0x00DDCA22 instead of staying 0x00ABCDEF.
        skin::ControlSettings().AccentColour = 0x00ABCDEF;
        engine.SetBackground({.bytes = picture,
                              .baseColour = c.base,
                              .accent = c.accent,
                              .accentFromBase = c.fromBase,
                              .layout = L::Stretched});
        EXPECT_EQ(skin::Globals().BaseColour, c.expectedBase);
        EXPECT_EQ(skin::ControlSettings().AccentColour, c.expectedAccent);
        // Stretched is stored as mode 3, and in that mode the bytes are kept as given, with no
        // fading.
        EXPECT_EQ(skin::Globals().BackgroundMode, skin::BackgroundLayout(3));
        EXPECT_EQ(skin::Globals().BackgroundImage, picture) << "mode 3 keeps the bytes";
    }
}

TEST_F(Background, ModeSelectsTheStoredPicture) {
    const skin::Bytes picture = MakePng(100, 50, Pattern);
    // With no layout given, the mode becomes 4 and the picture is stored unchanged.
    engine.SetBackground({.bytes = picture});
    EXPECT_EQ(skin::Globals().BackgroundMode, skin::BackgroundLayout(4)) << "absent mode";
    EXPECT_EQ(skin::Globals().BackgroundImage, picture);

    // Base colour 0 makes the faded edge black, which is opaque 0xFF000000 in ARGB. TopLeftFaded
    // (mode 0) fades the right edge, so the stored bytes differ from the input.
    engine.SetBackground({.bytes = picture, .baseColour = 0, .layout = L::TopLeftFaded});
    ASSERT_NE(skin::Globals().BackgroundImage, picture);
    Decoded right(skin::Globals().BackgroundImage);
    EXPECT_EQ(right.At(10, 5), Pattern(10, 5));
    EXPECT_TRUE(Near(right.At(99, 5), 0xFF000000, 10)) << "mode 0 fades the right edge";

    // TopRightFaded (mode 1) fades the left edge and leaves the right edge untouched.
    engine.SetBackground({.bytes = picture, .baseColour = 0, .layout = L::TopRightFaded});
    Decoded left(skin::Globals().BackgroundImage);
    EXPECT_TRUE(Near(left.At(0, 5), 0xFF000000, 10)) << "mode 1 fades the left edge";
    EXPECT_EQ(left.At(99, 5), Pattern(99, 5));
}

TEST_F(Background, FromAFileIsStoredAsPng) {
    // Writes the bundled background picture to a file with a non-ASCII name and a .jpg extension,
    // then loads it by name.
    const std::string dir = testing_support::MakeTempDir("vantorel_bg");
    const std::string path = dir + "\\背景.jpg";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, assets::ImgBackground.data(), DWORD(assets::ImgBackground.size()), &written,
              nullptr);
    CloseHandle(f);
    engine.SetBackground({.fileName = path, .layout = L::Centred});
    // The file is removed before the checks, so SetBackground must have read it during the call.
    testing_support::RemoveTree(dir);
    const skin::Bytes& stored = skin::Globals().BackgroundImage;
    ASSERT_GT(stored.size(), 8u);
    // Bytes 1 to 3 of a PNG signature are the letters P, N, G. The stored picture is PNG whatever
    // format the file held.
    EXPECT_EQ(stored[1], 'P');
    EXPECT_EQ(stored[2], 'N');
    EXPECT_EQ(stored[3], 'G');
    Decoded d(stored);
    EXPECT_EQ(d.bitmap.GetImageWidth(), 539u);
    // Centred is stored as mode 2.
    EXPECT_EQ(skin::Globals().BackgroundMode, skin::BackgroundLayout(2));
}

TEST_F(Background, OnlyABaseColourClearsThePictureAndKeepsTheMode) {
    engine.SetBackground({.bytes = SolidPng(10, 10, 0xFF102030), .layout = L::Centred});
    // A call with a base colour but no bytes or file empties the picture. The mode stays 2 from
    // the first call, because this call gives none.
    engine.SetBackground({.baseColour = 0x00445566u, .accentFromBase = true});
    EXPECT_TRUE(skin::Globals().BackgroundImage.empty());
    EXPECT_EQ(skin::Globals().BackgroundMode, skin::BackgroundLayout(2));
    EXPECT_EQ(skin::Globals().BaseColour, 0x00445566u);
    EXPECT_EQ(skin::ControlSettings().AccentColour, 0x00445566u);
}

TEST_F(Background, NothingGivenChangesOnlyTheAccent) {
    const skin::Bytes picture = SolidPng(10, 10, 0xFF102030);
    engine.SetBackground({.bytes = picture, .layout = L::Stretched});
    const COLORREF base = skin::Globals().BaseColour;
    // With neither bytes, a file nor a base colour, the picture, base and mode all stay as they
    // were (here mode 3, despite TopRightFaded), and only the accent is written.
    engine.SetBackground({.accent = 0x00010203, .layout = L::TopRightFaded});
    EXPECT_EQ(skin::Globals().BackgroundImage, picture);
    EXPECT_EQ(skin::Globals().BaseColour, base);
    EXPECT_EQ(skin::Globals().BackgroundMode, skin::BackgroundLayout(3));
    EXPECT_EQ(skin::ControlSettings().AccentColour, 0x00010203u);
}

TEST_F(Background, APictureThatDoesNotDecodeKeepsThePreviousOne) {
    const skin::Bytes picture = SolidPng(10, 10, 0xFF102030);
    // accentFromBase on this good call sets the accent to the base, which the failing calls below
    // must leave alone.
    engine.SetBackground({.bytes = picture, .accentFromBase = true, .layout = L::Stretched});
    const COLORREF base = skin::Globals().BaseColour;
    // Every layout is tried, faded and plain, and none may store anything when decoding fails.
    for (L mode : {L::TopLeftFaded, L::TopRightFaded, L::Centred, L::Stretched, L::Tiled}) {
        engine.SetBackground({.bytes = kGarbage, .accentFromBase = true, .layout = mode});
        EXPECT_EQ(skin::Globals().BackgroundImage, picture) << int(mode);
        EXPECT_EQ(skin::Globals().BaseColour, base) << int(mode);
        EXPECT_EQ(skin::ControlSettings().AccentColour, base) << int(mode);
        EXPECT_EQ(skin::Globals().BackgroundMode, L::Stretched) << int(mode);
    }
    // A file that cannot be opened behaves the same way: the picture and mode 3 from the first
    // call stay.
    engine.SetBackground(
        {.fileName = "C:\\no such folder\\none.png", .accentFromBase = true, .layout = L::Centred});
    EXPECT_EQ(skin::Globals().BackgroundImage, picture);
    EXPECT_EQ(skin::Globals().BackgroundMode, skin::BackgroundLayout(3));
}

TEST_F(Background, NewBackgroundInvalidatesVisibleSkinnedWindowsAndTheirChildren) {
    TestWindow shown, hidden;
    // A child of the shown window, to check that invalidation reaches children too.
    HWND child = shown.Child("Edit", 0, 10, 40, 80, 20);
    engine.SkinWindow(shown.hwnd, {});
    engine.SkinWindow(hidden.hwnd, {});
    ShowWindow(shown.hwnd, SW_SHOWNOACTIVATE);
    testing_support::Pump(std::chrono::milliseconds(100));
    // Clears the update regions after the window has painted, so any dirty region found below
    // comes from SetBackground.
    ValidateRect(shown.hwnd, nullptr);
    ValidateRect(child, nullptr);
    engine.SetBackground({.bytes = SolidPng(30, 30, 0xFF406080), .layout = L::Stretched});
    EXPECT_TRUE(GetUpdateRect(shown.hwnd, nullptr, FALSE));
    EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
    // The hidden window is skinned too but never shown, so it gets no update region.
    EXPECT_FALSE(GetUpdateRect(hidden.hwnd, nullptr, FALSE));
    testing_support::Pump(std::chrono::milliseconds(100));
    testing_support::SaveScreenshot(shown.hwnd, "skin_background_after_set_background.png");
}

// ---------------------------------------------------------- a window's own picture

TEST_F(Background, WindowBackground) {
    // w is skinned and plain is not. SetWindowBackground answers 0 for an unskinned window and for
    // empty bytes.
    TestWindow w, plain;
    engine.SkinWindow(w.hwnd, {});
    skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    const skin::Bytes picture = MakePng(100, 50, Pattern);

    EXPECT_EQ(engine.SetWindowBackground(plain.hwnd, picture, L::TopRightFaded), 0);
    EXPECT_EQ(engine.SetWindowBackground(w.hwnd, {}, L::TopRightFaded), 0);

    // Dirty is cleared so the check below shows that the successful call marks the frame.
    r.Dirty = 0;
    ASSERT_EQ(engine.SetWindowBackground(w.hwnd, picture, L::TopRightFaded), 1);
    EXPECT_EQ(r.Dirty, 1);
    EXPECT_EQ(r.OwnBackgroundMode, skin::BackgroundLayout(1));
    // The window's own base colour is the picture's mean, and TopRightFaded fades the left edge
    // towards it, compared here as opaque ARGB.
    const COLORREF mean = *skin::AverageColour(picture);
    EXPECT_EQ(r.OwnBaseColour, mean);
    Decoded faded(r.OwnBackgroundImage);
    EXPECT_TRUE(Near(faded.At(0, 5), skin::ToArgb(mean, 255), 10));

    // Unusable pictures leave everything as it was and report failure.
    const skin::Bytes before = r.OwnBackgroundImage;
    r.Dirty = 0;
    // Each layout with undecodable bytes returns 0 and leaves the image, base colour, mode and
    // Dirty as they were.
    for (L mode : {L::TopLeftFaded, L::TopRightFaded, L::Stretched}) {
        EXPECT_EQ(engine.SetWindowBackground(w.hwnd, kGarbage, mode), 0) << int(mode);
        EXPECT_EQ(r.OwnBackgroundImage, before);
        EXPECT_EQ(r.OwnBaseColour, mean);
        EXPECT_EQ(r.OwnBackgroundMode, skin::BackgroundLayout(1));
        EXPECT_EQ(r.Dirty, 0);
    }

    // Mode absent: the window's mode stays.
    ASSERT_EQ(engine.SetWindowBackground(w.hwnd, SolidPng(8, 8, 0xFF0000FF)), 1);
    EXPECT_EQ(r.OwnBackgroundMode, skin::BackgroundLayout(1));
    EXPECT_EQ(r.OwnBaseColour, 0xFF000000u | RGB(0, 0, 0xFF));
}

TEST_F(Background, SkinningWithAnOwnPicture) {
    // Global mode 2 is set first so the window skinned without its own picture can be seen taking
    // it.
    skin::Globals().BackgroundMode = skin::BackgroundLayout(2);
    TestWindow good, bad, inherits;
    skin::SkinWindowOptions o;
    o.ownBackground = MakePng(100, 50, Pattern);
    o.ownBackgroundMode = L::TopLeftFaded;
    engine.SkinWindow(good.hwnd, o);
    o.ownBackground = kGarbage;
    engine.SkinWindow(bad.hwnd, o);
    engine.SkinWindow(inherits.hwnd, {});

    const skin::SkinnedFrame& g = *skin::FrameOf(good.hwnd);
    // TopLeftFaded is stored as mode 0 and fades the right edge.
    EXPECT_EQ(g.OwnBackgroundMode, skin::BackgroundLayout(0));
    EXPECT_EQ(g.OwnBaseColour, *skin::AverageColour(MakePng(100, 50, Pattern)));
    Decoded d(g.OwnBackgroundImage);
    EXPECT_EQ(d.At(10, 5), Pattern(10, 5));
    EXPECT_FALSE(Near(d.At(99, 5), Pattern(99, 5), 10)) << "mode 0 fades the right edge";

    const skin::SkinnedFrame& b = *skin::FrameOf(bad.hwnd);
    // A picture that does not decode leaves the window with no own picture, yet the window is
    // still skinned.
    EXPECT_TRUE(b.OwnBackgroundImage.empty()) << "falls back to the common background";
    EXPECT_EQ(b.Skinned, 1);
    EXPECT_EQ(skin::FrameOf(inherits.hwnd)->OwnBackgroundMode, skin::BackgroundLayout(2));
}

// A window skinned again with the same picture (the settings window at each
// opening) takes the kept preparation: the same colour and bytes as a fresh
// one, made once per picture and layout; few are kept and none outlive the
// skin.
TEST_F(Background, PreparationsAreKeptPerPictureAndLayoutBoundedAndFreedWithTheSkin) {
    // Starts from an empty cache and records the live GDI object count, to show that clearing
    // returns to it.
    skin::ClearPictureCache();
    const long gdiBefore = win::gdi_count::Live();
    const skin::Bytes picture = MakePng(100, 50, Pattern);
    const COLORREF mean = *skin::AverageColour(picture);
    // The expected result, built directly: TopRightFaded fades the left side, as in
    // ModeSelectsTheStoredPicture.
    const skin::Bytes fresh = skin::FadeImageEdges(picture, mean, skin::FadeSide::Left);
    ASSERT_FALSE(fresh.empty());

    // A window skinned with `o` and gone again: the colour and picture it had.
    struct Seen {
        COLORREF colour;
        skin::Bytes picture;
    };
    // Each call makes a window, skins it and lets it go at scope end, so only the picture cache
    // can carry work from one call to the next. A window without a frame gives an empty Seen.
    auto skinOnce = [&](const skin::SkinWindowOptions& o) {
        TestWindow w;
        engine.SkinWindow(w.hwnd, o);
        const skin::SkinnedFrame* f = skin::FrameOf(w.hwnd);
        return f ? Seen{f->OwnBaseColour, f->OwnBackgroundImage} : Seen{};
    };
    // Differences from this count give the number of preparations made by the steps below.
    const long makes = skin::PreparedPictureMakes();
    skin::SkinWindowOptions o;
    o.ownBackground = picture;
    o.ownBackgroundMode = L::TopRightFaded;
    for (int i = 0; i < 6; ++i) {
        const Seen seen = skinOnce(o);
        EXPECT_EQ(seen.colour, mean) << i;
        EXPECT_EQ(seen.picture, fresh) << i;
    }
    // Six skinnings with the same picture and layout give equal results from a single preparation.
    EXPECT_EQ(skin::PreparedPictureMakes() - makes, 1) << "prepared once for six skinnings";

    // The layout is part of what is kept: the other fade is not the first's.
    o.ownBackgroundMode = L::TopLeftFaded;
    // TopLeftFaded matches FadeSide::Right, and it costs a second preparation.
    EXPECT_EQ(skinOnce(o).picture, skin::FadeImageEdges(picture, mean, skin::FadeSide::Right));
    EXPECT_EQ(skin::PreparedPictureMakes() - makes, 2);

    // So is an unusable picture, which still leaves the common background.
    o.ownBackground = kGarbage;
    // Two skinnings with undecodable bytes cost one preparation, so the failure is kept as well.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(skinOnce(o).picture.empty());
    EXPECT_EQ(skin::PreparedPictureMakes() - makes, 3);

    // Many pictures: only the last few stay.
    for (int n = 0; n < 10; ++n) {
        // Both the width (8 + n) and the colour change with n, so each iteration brings a new
        // picture.
        o.ownBackground = SolidPng(8 + n, 8, 0xFF000000u | gp::ARGB(n * 20));
        skinOnce(o);
        EXPECT_LE(skin::PreparedPictureCount(), skin::kPreparedPicturesKept);
    }
    // Ten new pictures on top of the earlier three fill the cache to its limit and no further.
    EXPECT_EQ(skin::PreparedPictureCount(), skin::kPreparedPicturesKept);
    EXPECT_GT(skin::PreparedPictureBytes(), 0u);

    // What the skin's end runs: nothing kept, and the next skinning prepares anew.
    skin::ClearPictureCache();
    EXPECT_EQ(skin::PreparedPictureCount(), 0u);
    EXPECT_EQ(skin::PreparedPictureBytes(), 0u);
    // Clearing releases the GDI objects that the kept preparations held.
    EXPECT_EQ(win::gdi_count::Live(), gdiBefore);
    const long before = skin::PreparedPictureMakes();
    o.ownBackground = picture;
    o.ownBackgroundMode = L::TopRightFaded;
    EXPECT_EQ(skinOnce(o).picture, fresh);
    // After clearing, the same picture needs a new preparation, made once.
    EXPECT_EQ(skin::PreparedPictureMakes() - before, 1);
}

// ------------------------------------------------------------ caption pictures

TEST_F(Background, CaptionPicturesGoToTheButtonsOfTheirKind) {
    // Skinned with help and minimize only; the style gains a maximize box later,
    // and a custom button is added in front.
    TestWindow w(WS_POPUP | WS_MINIMIZEBOX);
    // With a minimize box only and a help button, the skin makes help, minimize and close buttons.
    skin::SkinWindowOptions o;
    o.helpButton = 1;
    engine.SkinWindow(w.hwnd, o);
    // The custom button goes in front of the others.
    engine.AddCaptionButton(w.hwnd, assets::ImgCaptionMenu, "自定义", nullptr);
    // Adding the maximize box after skinning adds no button, as the count of 4 shows.
    SetWindowLongPtrA(w.hwnd, GWL_STYLE, GetWindowLongPtrA(w.hwnd, GWL_STYLE) | WS_MAXIMIZEBOX);
    skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    ASSERT_EQ(r.ButtonCount(), 4);  // custom, help, minimize, close
    // Snapshot of each button's picture in CaptionButtons order, which the checks match to
    // Button(1) through Button(4).
    const std::vector<skin::Bytes> before = [&] {
        std::vector<skin::Bytes> images;
        for (const auto& b : r.CaptionButtons) images.push_back(b.image);
        return images;
    }();
    const skin::Bytes minimize = SolidPng(26, 18, 0xFF0000FF),
                      maximize = SolidPng(26, 18, 0xFF00FF00),
                      restore = SolidPng(26, 18, 0xFFFF0000), close = SolidPng(38, 18, 0xFFFFFF00);

    // Only the minimize button takes a picture. With no maximize button, the maximize and restore
    // pictures land on no button, and close, which is not given, keeps its own.
    EXPECT_EQ(engine.SetCaptionButtonImages(
                  w.hwnd, {.minimize = minimize, .maximize = maximize, .restore = restore}),
              1);
    EXPECT_EQ(r.Button(1)->image, before[0]) << "custom button untouched";
    EXPECT_EQ(r.Button(2)->image, before[1]) << "help button untouched";
    EXPECT_EQ(r.Button(3)->image, minimize);
    EXPECT_EQ(r.Button(4)->image, before[3]) << "close absent: unchanged";
    for (const auto& b : r.CaptionButtons) {
        EXPECT_NE(b.image, maximize);
        EXPECT_NE(b.alternateImage, restore);
    }

    // A later call with only close changes close and keeps the minimize picture set before.
    EXPECT_EQ(engine.SetCaptionButtonImages(w.hwnd, {.close = close}), 1);
    EXPECT_EQ(r.Button(3)->image, minimize);
    EXPECT_EQ(r.Button(4)->image, close);
}

TEST_F(Background, MaximizeButtonGetsBothPictures) {
    TestWindow w(WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    engine.SkinWindow(w.hwnd, {});
    skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    const skin::Bytes maximize = SolidPng(26, 18, 0xFF00FF00),
                      restore = SolidPng(26, 18, 0xFFFF0000);
    EXPECT_EQ(engine.SetCaptionButtonImages(w.hwnd, {.maximize = maximize, .restore = restore}), 1);
    // With minimize and maximize boxes, the maximize button is Button(2). It takes the maximize
    // picture and keeps the restore picture as its alternate.
    ASSERT_EQ(r.Button(2)->kind, skin::CaptionButtonKind::Maximize);
    EXPECT_EQ(r.Button(2)->image, maximize);
    EXPECT_EQ(r.Button(2)->alternateImage, restore);
    // The minimize button, not named in the call, still holds the built-in minimize picture.
    EXPECT_EQ(r.Button(1)->image,
              skin::Bytes(assets::ImgCaptionMinimize.begin(), assets::ImgCaptionMinimize.end()));
}

}  // namespace
