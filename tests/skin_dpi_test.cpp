// Frames at display scales above 100 %: a WM_DPICHANGED lays the window at
// the rectangle it suggests, with its caption buttons, border, corners and
// region at the new scale; the kept layers look as a drawing afresh at that
// scale; back at 96 DPI nothing differs from a window that never left it.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/kept_layer.h"
#include "skin/frame_pixels.h"
#include "skin_frame_support.h"
#include "support/test_support.h"
#include "win/dpi.h"
#include "win/gdi_count.h"

namespace {

using namespace skin_testing;

// AddGlobalTestEnvironment takes ownership of the SkinEnvironment; the pointer is kept only so
// that registration runs during static initialisation, before any test.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

constexpr int kMainWidth = 495, kMainHeight = 235;
// The largest per-pixel difference the comparisons below allow, passed to Worst and
// ExpectLayersAsDrawnAfresh, so small blending differences between two drawings of the same thing
// still pass.
constexpr int kTolerance = 2;
// Only scales above 100 % are looped over here; 96 appears separately where the unscaled case is
// the point.
constexpr int kDpis[] = {120, 144, 192};

RECT WindowRect(HWND hwnd) {
    // Zero-initialised, so if GetWindowRect fails the caller gets an empty rectangle rather than
    // garbage.
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

class FrameAtDpi : public ProgramLookFrames {
  protected:
    // What the system sends: the new DPI, and the window's rectangle at it.
    static void ChangeDpi(HWND hwnd, int dpi, RECT suggested) {
        // The same DPI goes in both words, as for square pixels; the rectangle is passed by
        // address of the local copy, which stays valid because SendMessageA handles the message
        // before returning.
        SendMessageA(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
    }
    // The window's 96-DPI rectangle scaled about its top-left corner.
    static RECT ScaledFrom(const RECT& at96, int dpi) {
        // Only right and bottom move, so the window grows rightwards and downwards from a fixed
        // top-left corner.
        return {at96.left, at96.top, at96.left + win::Scale(at96.right - at96.left, dpi),
                at96.top + win::Scale(at96.bottom - at96.top, dpi)};
    }
};

struct ButtonPlace {
    POINT centreFromTopRight;  // x measured leftwards from the right edge
    // width and height are the button's drawn size; hitWidth is its hit rectangle's width, which
    // the test checks separately.
    int width, hitWidth, height;
};

std::vector<ButtonPlace> Places(HWND hwnd) {
    const skin::SkinnedFrame& f = *RecordFor(hwnd);
    const int right = ClientRect(hwnd).right;
    std::vector<ButtonPlace> out;
    // Caption buttons are numbered from 1 to ButtonCount inclusive, the same indexing
    // HitTestCaptionButtons returns.
    for (int i = 1; i <= f.ButtonCount(); ++i) {
        const skin::CaptionButton& b = *f.Button(i);
        // The centre is kept as an offset from the client's right edge, so it can be scaled and
        // re-anchored after the window widens; e.g. left 440 and rectWidth 30 in a 495-wide client
        // give x = 495 - 455 = 40.
        out.push_back({{right - int(b.left + b.rectWidth / 2), int(b.top + b.rectHeight / 2)},
                       b.width,
                       int(b.rectWidth),
                       b.height});
    }
    return out;
}

TEST_F(FrameAtDpi,
       TheWindowTakesTheSuggestedRectangleAndItsCaptionButtonsAreHitAtTheirScaledPlaces) {
    for (int dpi : kDpis) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        // A fresh 96-DPI window per scale, so each DPI change starts from the unscaled layout
        // rather than a previous scale.
        HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions(), WS_MINIMIZEBOX);
        const std::vector<ButtonPlace> at96 = Places(hwnd);
        // The loop below indexes at96 by button number, and the click uses the last entry as the
        // close button, so exactly three buttons are required.
        ASSERT_EQ(at96.size(), 3u);
        const RECT suggested = ScaledFrom(WindowRect(hwnd), dpi);
        ChangeDpi(hwnd, dpi, suggested);
        const RECT now = WindowRect(hwnd);
        EXPECT_EQ(now.left, suggested.left);
        EXPECT_EQ(now.top, suggested.top);
        EXPECT_EQ(now.right, suggested.right);
        EXPECT_EQ(now.bottom, suggested.bottom);
        skin::SkinnedFrame& f = *RecordFor(hwnd);
        EXPECT_EQ(f.Dpi, dpi);
        const int right = ClientRect(hwnd).right;
        for (int i = 1; i <= f.ButtonCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "button " << i);
            const ButtonPlace& p = at96[size_t(i - 1)];
            const skin::CaptionButton& b = *f.Button(i);
            // Sizes are allowed one pixel either way, since scaling an odd width can round either
            // direction.
            EXPECT_NEAR(b.width, win::Scale(p.width, dpi), 1);
            EXPECT_NEAR(int(b.rectWidth), win::Scale(p.hitWidth, dpi), 1);
            EXPECT_NEAR(b.height, win::Scale(p.height, dpi), 1);
            // The scaled offset is measured from the new, wider client's right edge, mirroring how
            // Places recorded it.
            const int x = right - win::Scale(p.centreFromTopRight.x, dpi);
            const int y = win::Scale(p.centreFromTopRight.y, dpi);
            // The point must land on button i itself, not merely on some button.
            EXPECT_EQ(f.HitTestCaptionButtons(x, y), i) << "at " << x << ", " << y;
        }
        // A click at the close button's scaled centre closes.
        const ButtonPlace& close = at96.back();
        // MAKELPARAM packs x into the low word and y into the high word, as mouse messages expect.
        const LPARAM at = MAKELPARAM(right - win::Scale(close.centreFromTopRight.x, dpi),
                                     win::Scale(close.centreFromTopRight.y, dpi));
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(hwnd, WM_LBUTTONUP, 0, at);
        // Asserted first so that back() is never called on an empty list.
        ASSERT_FALSE(SeenBy(hwnd).sysCommands.empty());
        EXPECT_EQ(SeenBy(hwnd).sysCommands.back(), WPARAM(SC_CLOSE));
        DestroyWindow(hwnd);
    }
}

// Trailing fields left out of an entry take FrameCase's defaults; the odd 401 x 203 size exercises
// halving and rounding at every scale.
const FrameCase kFrames[] = {
    {"main window", kMainWidth, kMainHeight, true, WS_MINIMIZEBOX},
    {"resizable, maximize box", 320, 200, false, WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
    {"caption gloss, odd size", 401, 203, true, WS_MINIMIZEBOX, true, true},
    {"no frame", 300, 180, false, 0, false},
};

TEST_F(FrameAtDpi, TheLayersLookAsDrawnAfreshAtEveryScale) {
    for (const FrameCase& c : kFrames) {
        for (int dpi : kDpis) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << dpi << " DPI");
            skin::SkinWindowOptions o = MainLikeOptions(c.help);
            // Only the case with a maximize box is made resizable.
            o.resizable = c.style & WS_MAXIMIZEBOX ? 1 : 0;
            o.frameEnabled = c.frame;
            o.captionGloss = c.gloss;
            HWND hwnd = Skinned(c.width, c.height, o, c.style);
            // The DPI is changed before any comparison, so the layers compared are those rebuilt
            // at the new scale.
            ChangeDpi(hwnd, dpi, ScaledFrom(WindowRect(hwnd), dpi));
            ExpectLayersAsDrawnAfresh(hwnd, kTolerance);
            skin::SkinnedFrame& f = *RecordFor(hwnd);
            // Every face of each caption button, lit and unlit.
            for (int i = 1; i <= f.ButtonCount(); ++i)
                for (int alpha : {0, 240}) {
                    const RECT face = f.FaceRect(i);
                    // Rendered afresh before each path so that the composed face and the directly
                    // painted one start from the same base.
                    f.RenderWindow(false);
                    ASSERT_TRUE(f.ComposeCaptionButton(i, alpha, false));
                    // The face as composed from the kept layers, read before the next render
                    // overwrites it.
                    const auto kept = Buffer(hwnd, face);
                    f.RenderWindow(false);
                    gfx::GfxGraphics g;
                    // The same button and alpha painted directly; the two must agree within
                    // kTolerance over the face rectangle.
                    f.PaintCaptionButton(i, g, false, false, alpha);
                    EXPECT_LE(Worst(kept, Buffer(hwnd, face)), kTolerance)
                        << "button " << i << ", alpha " << alpha;
                }
            DestroyWindow(hwnd);
        }
    }
}

TEST_F(FrameAtDpi, TheRegionBorderAndCornersAreScaled) {
    // On the plain base colour, so that a line's pixels are the same wherever
    // it lies.
    skin::Globals().BackgroundImage.clear();
    // 96 is included as the baseline: there the scaled corner and line widths equal their unscaled
    // values.
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        ChangeDpi(hwnd, dpi, ScaledFrom(WindowRect(hwnd), dpi));
        skin::SkinnedFrame& f = *RecordFor(hwnd);
        f.RenderWindow(true);
        const RECT client = ClientRect(hwnd);
        // An empty region to receive a copy of the window's region.
        win::Region shown(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(hwnd, shown.get()), ERROR);
        const int corner = win::Scale(5, dpi);
        win::Region expected(
            CreateRoundRectRgn(0, 0, client.right + 1, client.bottom + 1, corner, corner));
        win::Region window(CreateRectRgn(0, 0, client.right, client.bottom));
        CombineRgn(expected.get(), expected.get(), window.get(), RGN_AND);
        // Regions are compared by their data bytes, so any differing corner pixel fails.
        EXPECT_EQ(RegionBytes(shown.get()), RegionBytes(expected.get()));

        // Half way down the left edge: the dark line, then the light one, each
        // as wide as the scale makes a pixel, then the base colour.
        const int line = win::Scale(1, dpi), y = client.bottom / 2;
        // One row three lines plus a pixel wide; e.g. with a 2-pixel line, columns 0-1 are dark,
        // 2-3 light, and column 4 must differ from column 2.
        const auto row = Buffer(hwnd, RECT{0, y, 3 * line + 1, y + 1});
        for (int x = 0; x < line; ++x) {
            EXPECT_EQ(row[size_t(x)], row[0]) << "dark line, column " << x;
            EXPECT_EQ(row[size_t(line + x)], row[size_t(line)]) << "light line, column " << x;
        }
        // Compares only the lowest byte of each pixel as the brightness test.
        EXPECT_LT(row[0] & 0xFF, row[size_t(line)] & 0xFF) << "the outer line is the darker";
        EXPECT_NE(row[size_t(2 * line)], row[size_t(line)]) << "the border ends after two lines";
        DestroyWindow(hwnd);
    }
}

TEST_F(FrameAtDpi, BackAt96DpiAWindowIsPixelForPixelOneThatNeverLeftIt) {
    // stayed never leaves 96 DPI; travelled goes to 192, then 144, then back, rendering at each so
    // layers built at larger scales exist before the return.
    HWND stayed = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    HWND travelled = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    const RECT at96 = WindowRect(travelled);
    ChangeDpi(travelled, 192, ScaledFrom(at96, 192));
    RecordFor(travelled)->RenderWindow(false);
    ChangeDpi(travelled, 144, ScaledFrom(at96, 144));
    RecordFor(travelled)->RenderWindow(false);
    // The exact original rectangle, not a scaled one, so any size difference must come from the
    // frame itself.
    ChangeDpi(travelled, 96, at96);
    RecordFor(stayed)->RenderWindow(false);
    RecordFor(travelled)->RenderWindow(false);
    const RECT client = ClientRect(stayed);
    // Asserted before comparing because both buffers are read over stayed's client rectangle.
    ASSERT_EQ(ClientRect(travelled).right, client.right);
    ASSERT_EQ(ClientRect(travelled).bottom, client.bottom);
    const auto a = Buffer(stayed, client), b = Buffer(travelled, client);
    // Zero tolerance: any leftover of a larger scale fails, and WorstAt reports where, given the
    // row width.
    EXPECT_EQ(Worst(a, b), 0) << WorstAt(a, b, client.right);
    EXPECT_EQ(RecordFor(travelled)->StripWidth, RecordFor(stayed)->StripWidth);
}

TEST_F(FrameAtDpi, ScaleChangesLeaveTheGdiCountWhereItWasOnceTheWindowGoes) {
    // Taken before the window exists, so the final check covers everything the window and its
    // rescaling created.
    const long baseline = win::gdi_count::Live();
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    const RECT at96 = WindowRect(hwnd);
    std::size_t bytes96 = 0, bytes192 = 0;
    // Each round ends at 96, so the window has returned to its start five times before it is
    // destroyed.
    for (int round = 0; round < 5; ++round)
        for (int dpi : {192, 120, 144, 96}) {
            ChangeDpi(hwnd, dpi, ScaledFrom(at96, dpi));
            skin::SkinnedFrame& f = *RecordFor(hwnd);
            f.RenderWindow(true);
            // A lit button's faces are kept too.
            f.ComposeCaptionButton(1, 240, true);
            if (dpi == 96) bytes96 = f.LayerBytes();
            if (dpi == 192) bytes192 = f.LayerBytes();
        }
    // Twice the scale in each direction gives about four times the pixels; 3x leaves room for
    // parts that do not scale.
    EXPECT_GT(bytes192, 3 * bytes96) << "layers drawn at 192 DPI hold four times the pixels";
    RecordProperty("layer_bytes_96", std::to_string(bytes96));
    RecordProperty("layer_bytes_192", std::to_string(bytes192));
    std::printf("kept layers of the main window: %zu bytes at 96 DPI, %zu at 192 (x%.2f)\n",
                bytes96, bytes192, double(bytes192) / double(bytes96 ? bytes96 : 1));
    DestroyWindow(hwnd);
    // Checked only after DestroyWindow, since the window legitimately holds its layers until then.
    EXPECT_EQ(win::gdi_count::Live(), baseline);
}

}  // namespace

namespace {

TEST_F(FrameAtDpi, At192DpiTheCaptionButtonsShowTheirPicturesDrawnFor200PercentNotAStretch) {
    using assets::Picture;
    // The same frame three times at 192 DPI: as the skin draws it, given the
    // 200 % pictures outright, and given the 100 % ones to stretch.
    auto rendered = [&](std::optional<int> picturesDpi) {
        HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions(false));
        ChangeDpi(hwnd, 192, ScaledFrom(WindowRect(hwnd), 192));
        if (picturesDpi) {
            skin::CaptionPictures p;
            const auto minimize = assets::PictureFor(Picture::CaptionMinimize, *picturesDpi);
            const auto close = assets::PictureFor(Picture::CaptionClose, *picturesDpi);
            // The picture data is copied into skin::Bytes before being handed to the engine.
            p.minimize = skin::Bytes(minimize.begin(), minimize.end());
            p.close = skin::Bytes(close.begin(), close.end());
            Engine().SetCaptionButtonImages(hwnd, p);
        }
        skin::SkinnedFrame& f = *RecordFor(hwnd);
        f.RenderWindow(false);
        const RECT strip = f.StripRect();
        auto pixels = Buffer(hwnd, strip);
        // The window is destroyed before returning; the pixels were already read into the returned
        // buffer.
        DestroyWindow(hwnd);
        return pixels;
    };
    const auto own = rendered(std::nullopt);
    const auto at200 = rendered(192);
    const auto stretched = rendered(96);
    // Without pixels the comparisons below would pass trivially.
    ASSERT_FALSE(own.empty());
    EXPECT_LE(Worst(own, at200), kTolerance);
    // The stretch must differ by more than 40, well beyond kTolerance, to show it really is a
    // different drawing.
    EXPECT_GT(Worst(own, stretched), 40) << "a stretch of the 100 % pictures looks otherwise";
}

}  // namespace

namespace {

TEST_F(FrameAtDpi, At192DpiAWindowsOwnBackgroundIsItsDrawingFor200Percent) {
    using assets::Picture;
    // Larger drawings for 144 and 192 DPI, offered only to the sharp window.
    const skin::LargerPicture larger[] = {{144, assets::PictureFor(Picture::Background, 144)},
                                          {192, assets::PictureFor(Picture::Background, 192)}};
    auto settingsLike = [&](bool withLarger) {
        skin::SkinWindowOptions o = MainLikeOptions(false);
        o.ownBackground = skin::Bytes(assets::ImgBackground.begin(), assets::ImgBackground.end());
        o.ownBackgroundMode = skin::BackgroundLayout::TopRightFaded;
        // Without this, the 192-DPI background can only come from the 100 % picture.
        if (withLarger) o.ownBackgroundLarger.assign(std::begin(larger), std::end(larger));
        HWND hwnd = Skinned(600, 330, o, 0);
        ChangeDpi(hwnd, 192, ScaledFrom(WindowRect(hwnd), 192));
        RecordFor(hwnd)->RenderWindow(false);
        return hwnd;
    };
    HWND sharp = settingsLike(true);
    HWND stretched = settingsLike(false);
    const skin::SkinnedFrame& f = *RecordFor(sharp);
    // The 192-DPI entry prepared with the same layout and the frame's own base colour, so its
    // pixels are what the sharp window should show.
    const auto prepared =
        skin::PreparedLarger(larger[1], skin::BackgroundLayout::TopRightFaded, f.OwnBaseColour);
    ASSERT_TRUE(prepared && prepared->bytes);
    gfx::GfxImage picture;
    ASSERT_TRUE(picture.LoadFromBytes(*prepared->bytes));
    const int pw = int(picture.GetImageWidth());
    ASSERT_EQ(pw, win::Scale(539, 192));
    // The part clear of the faded edges, the title and the buttons: the
    // picture's own pixels where the top-right layout puts them.
    const int left = ClientRect(sharp).right - pw;
    std::uint32_t* bits = nullptr;
    win::MemoryBitmapDc drawn(nullptr, win::MakeDib32(pw, int(picture.GetImageHeight()), bits));
    {
        gfx::GfxGraphics g;
        ASSERT_TRUE(g.CreateFromHDC(drawn.get()));
        g.DrawImageRect(picture, 0, 0, float(pw), float(picture.GetImageHeight()));
    }
    const RECT inPicture{400, 60, pw - 8, 360};
    const auto expected = Pixels(drawn.get(), inPicture);
    // Offset horizontally only, since the layout places the picture at the top of the client.
    const RECT patch{left + inPicture.left, inPicture.top, left + inPicture.right,
                     inPicture.bottom};
    const auto shown = Buffer(sharp, patch);
    EXPECT_LE(Worst(shown, expected), kTolerance)
        << WorstAt(shown, expected, inPicture.right - inPicture.left);
    // The background is soft: a stretch of its 100 % drawing comes close, but
    // not within the bound.
    EXPECT_GT(Worst(Buffer(stretched, patch), expected), kTolerance);
}

}  // namespace
