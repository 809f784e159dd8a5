// The skin's looks, read back from a skinned frame with a label and a skinned
// message box: the light look pixel for pixel after a round trip through the
// dark one, the dark look's text readable (WCAG contrast measured from the
// pixels), high contrast flat in the system's colours with no picture left,
// tooltips in the look's colours, a window skinned later in the look in use,
// and no GDI object left behind by many changes.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "skin/dialog.h"
#include "skin/frame_pixels.h"
#include "skin/look.h"
#include "skin/static_texts.h"
#include "skin/tooltip.h"
#include "tests/skin_frame_support.h"
#include "tests/support/test_support.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using skin::Look;
using skin_testing::Engine;
using skin_testing::Pixels;
using testing_support::PumpUntil;

// Registered during static initialisation, so the skin environment is set up before any test here
// runs; the test framework takes ownership of it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new skin_testing::SkinEnvironment);

// kCaption is also passed as the frame's caption height in Options(), so y = kCaption + 40 in the
// high-contrast check lands below the caption.
constexpr int kFrameWidth = 300, kFrameHeight = 200, kCaption = 30;
// The label, in the frame's client area.
constexpr RECT kLabel{20, 120, 200, 140};
// These must match the size passed to CreateWindowExW in MakeDialog, because the box's back buffer
// is read as a kDialogWidth-wide, row-major array indexed by TextCorner().
constexpr int kDialogWidth = 300, kDialogHeight = 150;
// 180 by 20 pixels, the same size as the boxText rectangle read in Take().
constexpr RECT kDialogText{60, 50, 240, 70};
// The pictures' colours: far from every system colour, so that a pixel of
// them shows a picture drawn.
constexpr Gdiplus::ARGB kLightPicture = 0xFF80C080, kLightStripe = 0xFF70B070;
// The dark pair is kept below the 0.05 luminance the dark-look test demands behind the label.
constexpr Gdiplus::ARGB kDarkPicture = 0xFF182028, kDarkStripe = 0xFF202A34;

// Drops the alpha byte so a picture colour compares equal to the 0x00RRGGBB pixels that Pixels()
// returns.
std::uint32_t Rgb(Gdiplus::ARGB c) { return c & 0xFFFFFF; }
// Brings a system COLORREF into the same masked 0x00RRGGBB form, so look colours can be looked up
// in sets of captured pixels.
std::uint32_t PixelOf(COLORREF c) { return skin::OpaquePixel(c) & 0xFFFFFF; }

// Columns of two colours, so that tiling and fading leave both to be seen.
skin::Bytes Striped(Gdiplus::ARGB colour, Gdiplus::ARGB stripe) {
    // 40 by 40 pixels: every fourth column (x = 0, 4, ..., 36) is the stripe, so 10 columns are
    // stripe and 30 are colour.
    gfx::GfxBitmap b;
    // If the bitmap cannot be made, the empty bytes are returned, and the count checks on the
    // picture's colour then fail instead of crashing.
    if (!b.Create(40, 40, PixelFormat32bppARGB)) return {};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) b.SetPixel(x, y, x % 4 ? colour : stripe);
    return b.SaveToBytes(gfx::kFormatPng);
}

const skin::Bytes& LightPicture() {
    // Built once on first use and shared by every test, so each SetUp hands the engine
    // byte-identical pictures and the light shots before and after a round trip are comparable.
    static const skin::Bytes bytes = Striped(kLightPicture, kLightStripe);
    return bytes;
}
const skin::Bytes& DarkPicture() {
    static const skin::Bytes bytes = Striped(kDarkPicture, kDarkStripe);
    return bytes;
}

// WCAG 2's relative luminance of a 0x00RRGGBB pixel, and the contrast ratio.
double Luminance(std::uint32_t p) {
    // Linearises one sRGB channel, taken from the low byte of c.
    auto channel = [](std::uint32_t c) {
        const double s = double(c & 0xFF) / 255.0;
        // For example, a channel of 255 gives s = 1 and 1.0; a channel of 0 gives 0, so white has
        // luminance 1 and black 0.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // Red, green and blue come from bits 16, 8 and 0 of the pixel.
    return 0.2126 * channel(p >> 16) + 0.7152 * channel(p >> 8) + 0.0722 * channel(p);
}
// Symmetric in a and b and never below 1: white against black gives (1 + 0.05) / (0 + 0.05) = 21,
// and any colour against itself gives 1.
double Contrast(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of `text` that stands out most from `background`: the ink where
// it is drawn whole.
std::uint32_t InkOf(const std::vector<std::uint32_t>& text, std::uint32_t background) {
    // Starting from the background means an empty or wholly flat `text` returns the background
    // itself (contrast 1), which every threshold below rejects.
    std::uint32_t ink = background;
    // A strictly greater test keeps the first of several equally contrasting pixels.
    for (std::uint32_t p : text)
        if (Contrast(p, background) > Contrast(ink, background)) ink = p;
    return ink;
}

// Coordinates in `r` are relative to the window's top-left corner, caption and border included,
// because the device context comes from GetWindowDC.
std::vector<std::uint32_t> WindowPixels(HWND hwnd, const RECT& r) {
    win::WindowDc dc(hwnd, GetWindowDC(hwnd));
    // If no device context is had, the empty vector lets the first test's
    // ASSERT_FALSE(before.client.empty()) stop the run.
    return dc ? Pixels(dc.get(), r) : std::vector<std::uint32_t>{};
}

// How many pixels are `colour`s.
int CountOf(const std::vector<std::uint32_t>& pixels, std::set<std::uint32_t> colours) {
    return int(std::count_if(pixels.begin(), pixels.end(),
                             [&](std::uint32_t p) { return colours.count(p) != 0; }));
}

// RDW_UPDATENOW paints before the call returns and RDW_FRAME includes the non-client area, so
// pixels read right after a Switch already show the new look.
void PaintNow(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A frame on the common background with a label, and a message box made of
// the dialog class, each skinned and shown.
class Looks : public ::testing::Test {
  protected:
    // The background goes to the engine before the frame is skinned, so the frame starts with the
    // tiled light picture and knows its dark twin.
    void SetUp() override {
        skin::BackgroundOptions background;
        background.bytes = LightPicture();
        background.layout = skin::BackgroundLayout::Tiled;
        background.dark = skin::DarkPicture{.bytes = DarkPicture()};
        Engine().SetBackground(background);
        frame = MakeFrame();
        MakeDialog();
    }
    // The look and the high-contrast seam are put back first, so windows destroyed here and later
    // tests start from the light look with the system's own high-contrast state.
    void TearDown() override {
        Engine().SetLook(Look::Light);
        skin::SetHighContrastSeam(skin::HighContrastSeam::System);
        if (IsWindow(dialog)) DestroyWindow(dialog);
        // `later` may be null or already destroyed; IsWindow is false for both, so the loop skips
        // it.
        for (HWND w : {frame, later})
            if (IsWindow(w)) DestroyWindow(w);
        // A flat BTNFACE background with no picture, left for whatever runs next in the binary.
        Engine().SetBackground({.baseColour = GetSysColor(COLOR_BTNFACE)});
    }

    // The frame at (x, 100) with its label; `options` may name its own pictures.
    HWND MakeFrame(int x = 100, skin::SkinWindowOptions o = Options()) {
        // Returns nullptr when the probe window cannot be made, before anything is skinned or
        // shown.
        HWND hwnd =
            skin_testing::MakeProbeWindow(kFrameWidth, kFrameHeight, WS_MINIMIZEBOX, "Look");
        if (!hwnd) return nullptr;
        // Only the position changes; SWP_NOACTIVATE keeps the frame from taking focus, so each
        // test's looks do not depend on activation.
        SetWindowPos(hwnd, nullptr, x, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The label is created before SkinWindow and SkinStaticTexts, so the static-text pass
        // finds it as a child and takes it.
        CreateWindowExA(0, "Static", "Memory freed: 120 MB", WS_CHILD | WS_VISIBLE | SS_LEFT,
                        kLabel.left, kLabel.top, kLabel.right - kLabel.left,
                        kLabel.bottom - kLabel.top, hwnd, nullptr, GetModuleHandleA(nullptr),
                        nullptr);
        // The default `o` is a fresh Options() on every call, so one test's changes never leak
        // into another frame's options.
        Engine().SkinWindow(hwnd, o);
        // Without a skin record the label stays unskinned; the tests then see system drawing and
        // fail their colour checks.
        if (skin::WindowSkinRecord* r = skin::RecordOfWindow(hwnd)) skin::SkinStaticTexts(*r, hwnd);
        // SW_SHOWNOACTIVATE shows the frame without moving the focus.
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        PaintNow(hwnd);
        return hwnd;
    }
    static skin::SkinWindowOptions Options() {
        // The main-window-like options, with only the caption height changed so the tests know
        // where the caption ends.
        skin::SkinWindowOptions o = skin_testing::MainLikeOptions(false);
        o.captionHeight = kCaption;
        return o;
    }
    void MakeDialog() {
        // Placed at x = 450 so it does not overlap the frame at x = 100, which is 300 pixels wide.
        dialog = CreateWindowExW(0, L"#32770", L"Notice", WS_POPUP | WS_CAPTION | WS_SYSMENU, 450,
                                 100, kDialogWidth, kDialogHeight, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        // ASSERT inside a void helper returns only from MakeDialog; the test framework then
        // reports the failure for the test.
        ASSERT_TRUE(dialog);
        CreateWindowExW(0, L"Static", L"Saved to the list", WS_CHILD | WS_VISIBLE | SS_LEFT,
                        kDialogText.left, kDialogText.top, kDialogText.right - kDialogText.left,
                        kDialogText.bottom - kDialogText.top, dialog, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
        // The message text child exists before SkinMessageBox is called, so the box is skinned
        // with its text already in place.
        skin::SkinMessageBox(dialog);
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
        UpdateWindow(dialog);
        // Waits up to 30 seconds until AlphaOf reports 250, so no shot is taken of the box before
        // it reaches that state.
        ASSERT_TRUE(PumpUntil([&] { return testing_support::AlphaOf(dialog) == 250; }, 30s));
    }
    // Into `look` (high contrast through the seam), everything painted.
    void Switch(Look look) {
        // The seam is set before SetLook, so the engine already sees high contrast on or off when
        // it changes the look.
        skin::SetHighContrastSeam(look == Look::HighContrast ? skin::HighContrastSeam::On
                                                             : skin::HighContrastSeam::Off);
        Engine().SetLook(look);
        // IsWindow skips `later` while it is null and after a test destroys it.
        for (HWND w : {frame, dialog, later})
            if (IsWindow(w)) PaintNow(w);
    }
    skin::SkinnedFrame& Frame() const { return *skin::FrameOf(frame); }
    // Dereferences the dynamic_cast, so it holds only while the record of `dialog` is a
    // SkinnedDialog.
    skin::SkinnedDialog& Dialog() const {
        return *dynamic_cast<skin::SkinnedDialog*>(skin::RecordOfWindow(dialog));
    }
    // The message text's top-left corner in the box's window rectangle.
    POINT TextCorner() const {
        RECT text{}, box{};
        GetWindowRect(GetWindow(dialog, GW_CHILD), &text);
        GetWindowRect(dialog, &box);
        return {text.left - box.left, text.top - box.top};
    }
    // The frame's client area as the screen shows it, the label included;
    // the message box's back buffer and its text as shown.
    struct Shot {
        std::vector<std::uint32_t> client, box, boxText;
        // The defaulted comparison compares the three vectors element by element, so equality
        // means pixel-for-pixel identical captures.
        bool operator==(const Shot&) const = default;
    };
    Shot Take() const {
        // The order of the three captures matches the order of the members of Shot.
        return {WindowPixels(frame, skin_testing::ClientRect(frame)),
                Pixels(Dialog().BackgroundDC.get(), RECT{0, 0, kDialogWidth, kDialogHeight}),
                WindowPixels(GetWindow(dialog, GW_CHILD), RECT{0, 0, 180, 20})};
    }

    // `later` is set only by the test that skins a window after a change; the other tests leave it
    // null.
    HWND frame = nullptr, dialog = nullptr, later = nullptr;
};

TEST_F(Looks, EachLookDrawsTheFrameItsLabelAndTheMessageBoxAsItMust) {
    // Taken in the light look set by SetUp, before any Switch, as the reference for the
    // light_again case.
    const Shot before = Take();
    ASSERT_FALSE(before.client.empty());
    // More than 1000 pixels of the picture colour: this proves the tiled light picture reached the
    // client area before a round trip is judged against it.
    ASSERT_GT(CountOf(before.client, {Rgb(kLightPicture)}), 1000) << "the light picture shows";
    testing_support::SaveScreenshot(frame, "skin_look_light.png");

    struct Case {
        const char* name;
        Look look;
    };
    // Dark, then high contrast, then light again, so the last case compares the light look after
    // passing through both others.
    for (const Case& c : {Case{"dark", Look::Dark}, Case{"high_contrast", Look::HighContrast},
                          Case{"light_again", Look::Light}}) {
        SCOPED_TRACE(c.name);
        Switch(c.look);
        EXPECT_EQ(Engine().GetLook(), c.look);
        const Shot shot = Take();
        testing_support::SaveScreenshot(frame, std::string("skin_look_") + c.name + ".png");
        testing_support::SaveScreenshot(dialog, std::string("skin_look_box_") + c.name + ".png");
        const skin::LookColours& look = skin::CurrentLook();
        if (c.look == Look::Light) {
            // The light look is compared pixel for pixel with the first shot, so anything a switch
            // leaves behind shows up as a difference.
            EXPECT_TRUE(shot.client == before.client) << "the frame and its label as before";
            EXPECT_TRUE(shot.box == before.box) << "the message box as before";
            EXPECT_TRUE(shot.boxText == before.boxText) << "the message text as before";
            continue;
        }
        EXPECT_EQ(CountOf(shot.client, {Rgb(kLightPicture), Rgb(kLightStripe)}), 0)
            << "no light picture left in the frame";
        if (c.look == Look::Dark) {
            // The back-buffer pixel at the label's top-left corner, read from the frame's back
            // buffer, stands for the background behind the text.
            const std::uint32_t behind = Pixels(Frame().BackgroundDC.get(), kLabel)[0];
            // Relative luminance below 0.05 means the dark picture lies behind the label and the
            // light picture does not.
            EXPECT_LT(Luminance(behind), 0.05) << std::hex << behind;
            const std::uint32_t ink = InkOf(WindowPixels(frame, kLabel), behind);
            // Luminance above 0.6 means light ink; 4.5 is WCAG 2's AA minimum contrast for normal
            // text.
            EXPECT_GT(Luminance(ink), 0.6) << std::hex << ink;
            EXPECT_GE(Contrast(ink, behind), 4.5) << "the label";
            const POINT text = TextCorner();
            // The back buffer is row-major with kDialogWidth pixels per row, so the pixel at the
            // text's corner is at index y * 300 + x.
            const std::uint32_t boxBehind = shot.box[size_t(text.y) * kDialogWidth + text.x];
            EXPECT_GE(Contrast(InkOf(shot.boxText, boxBehind), boxBehind), 4.5) << "the box's text";
            EXPECT_GT(CountOf(shot.client, {Rgb(kDarkPicture)}), 1000) << "the dark picture shows";
        } else {
            // Below the caption, inside the border and beside the label: flat.
            std::vector<std::uint32_t> body =
                Pixels(Frame().BackgroundDC.get(), RECT{4, kCaption + 40, kFrameWidth - 4, 110});
            // Every pixel must be the window colour: a single pixel of picture or gradient fails
            // the test.
            EXPECT_EQ(CountOf(body, {PixelOf(look.window)}), int(body.size()))
                << "the frame's body is the system's window colour";
            EXPECT_EQ(CountOf(shot.client, {Rgb(kDarkPicture), Rgb(kDarkStripe)}), 0);
            // y = 80 to 146 is below the message text, which ends at y = 70, and inside the box's
            // border.
            std::vector<std::uint32_t> boxBody = Pixels(
                Dialog().BackgroundDC.get(), RECT{4, 80, kDialogWidth - 4, kDialogHeight - 4});
            EXPECT_EQ(CountOf(boxBody, {PixelOf(look.window)}), int(boxBody.size()))
                << "the box's body is flat too";
            // The text's ink where it is drawn whole: the system's.
            const std::uint32_t window = PixelOf(look.window), ink = PixelOf(look.ink);
            EXPECT_EQ(InkOf(WindowPixels(frame, kLabel), window), ink) << "the label";
            EXPECT_EQ(InkOf(shot.boxText, window), ink) << "the box's text";
        }
    }
}

// Only the title is checked in the dark look; the glyph colours and the hot state are checked only
// in high contrast.
TEST_F(Looks, TheCaptionTitleAndButtonsFollowTheLook) {
    // The minimize button's glyph and the title, against the caption beside them.
    const skin::CaptionButton& minimize = *Frame().Button(1);
    // Painted a pixel left of where its hit rectangle starts.
    const int left = int(minimize.left) - 1;
    // The same rectangle as the button's, moved one pixel left to match where it is painted.
    const RECT glyph{left, int(minimize.top), left + minimize.width,
                     int(minimize.top) + minimize.height};
    const RECT title{30, 6, 90, 24};
    for (Look look : {Look::Dark, Look::HighContrast}) {
        SCOPED_TRACE(int(look));
        Switch(look);
        const skin::LookColours& colours = skin::CurrentLook();
        HDC buffer = Frame().BackgroundDC.get();
        // A single pixel at (200, 8), right of the title and left of the buttons, is taken as the
        // caption's colour.
        const std::uint32_t caption = Pixels(buffer, RECT{200, 8, 201, 9})[0];
        // 3.0 is WCAG 2's minimum contrast for large text.
        EXPECT_GE(Contrast(InkOf(Pixels(buffer, title), caption), caption), 3.0) << "the title";
        if (look == Look::HighContrast) {
            EXPECT_EQ(caption, PixelOf(colours.window)) << "a flat caption";
            const std::vector<std::uint32_t> plain = Pixels(buffer, glyph);
            // Every glyph pixel must be either the window colour or the ink, so anti-aliased or
            // pictured pixels fail the test.
            EXPECT_EQ(CountOf(plain, {PixelOf(colours.window), PixelOf(colours.ink)}),
                      int(plain.size()))
                << "a plain glyph in the system's ink";
            EXPECT_GT(CountOf(plain, {PixelOf(colours.ink)}), 5);
            // Hot: on the highlight, in its ink.
            SendMessageA(frame, WM_MOUSEMOVE, 0,
                         MAKELPARAM(glyph.left + minimize.width / 2, glyph.top + 5));
            // The hot state may be drawn after the message returns, so the test pumps for up to 5
            // seconds until more than 100 highlight pixels appear.
            ASSERT_TRUE(PumpUntil(
                [&] { return CountOf(Pixels(buffer, glyph), {PixelOf(colours.highlight)}) > 100; },
                5s));
            EXPECT_GT(CountOf(Pixels(buffer, glyph), {PixelOf(colours.highlightInk)}), 5);
            // The button is cooled again so a later iteration or test does not start with it hot.
            SendMessageA(frame, WM_MOUSELEAVE, 0, 0);
        }
    }
}

TEST_F(Looks, ALabelKeepsTheProgramsColourButHighContrastShowsTheSystemsInk) {
    constexpr COLORREF kAmber = RGB(0xFF, 0xD0, 0x60);
    HWND label = GetWindow(frame, GW_CHILD);
    // Set before any switch, so the same control colour is carried into both looks.
    Engine().SetControlTextColour(label, kAmber);
    for (Look look : {Look::Dark, Look::HighContrast}) {
        SCOPED_TRACE(int(look));
        Switch(look);
        const std::uint32_t behind = Pixels(Frame().BackgroundDC.get(), kLabel)[0];
        // The dark look keeps the program's amber; high contrast replaces it with the system's
        // ink.
        const COLORREF want = look == Look::Dark ? kAmber : skin::CurrentLook().ink;
        // Exact equality: the most contrasting pixel in the label must be exactly the wanted
        // colour.
        EXPECT_EQ(InkOf(WindowPixels(frame, kLabel), behind), PixelOf(want));
    }
}

TEST_F(Looks, TheMessageBoxTitleAndCloseButtonFollowTheLook) {
    const RECT title{25, 2, 80, 26};
    // The close button is looked for in the 36 pixels at the box's right edge, 32 of them after
    // the 4-pixel border.
    const int closeLeft = kDialogWidth - 36;
    for (Look look : {Look::Dark, Look::HighContrast}) {
        SCOPED_TRACE(int(look));
        Switch(look);
        const skin::LookColours& colours = skin::CurrentLook();
        HDC buffer = Dialog().BackgroundDC.get();
        const std::uint32_t band = Pixels(buffer, RECT{200, 13, 201, 14})[0];
        // The band pixel at (200, 13) is taken right of the title; 4.5 is WCAG 2's AA contrast for
        // normal text.
        EXPECT_GE(Contrast(InkOf(Pixels(buffer, title), band), band), 4.5) << "the title";
        RECT box{};
        GetWindowRect(dialog, &box);
        // Non-client mouse messages take screen coordinates, hence the window rectangle; HTCLOSE
        // names the close button as the hit.
        SendMessageA(dialog, WM_NCMOUSEMOVE, HTCLOSE, MAKELPARAM(box.right - 20, box.top + 10));
        // Read straight after SendMessageA with no pump, so the lit state must be painted while
        // the message is handled.
        const std::vector<std::uint32_t> lit =
            Pixels(buffer, RECT{closeLeft, 0, kDialogWidth - 4, 22});
        if (look == Look::HighContrast) {
            EXPECT_GT(CountOf(lit, {PixelOf(colours.highlight)}), 100) << "lit in the highlight";
            EXPECT_GT(CountOf(lit, {PixelOf(colours.highlightInk)}), 5) << "its glyph";
        } else {
            EXPECT_GT(
                std::count_if(lit.begin(), lit.end(),
                              [](std::uint32_t p) { return (p >> 16 & 0xFF) > (p & 0xFF) + 60; }),
                20)
                << "the accent's red kept";
        }
        // Clears the lit state before the next look.
        SendMessageA(dialog, WM_NCMOUSELEAVE, 0, 0);
    }
}

TEST_F(Looks, ABackgroundSetInTheDarkLookShowsItsTwinAndItsLightPictureBackInTheLightOne) {
    Switch(Look::Dark);
    const skin::Bytes light = Striped(0xFFC0A060, 0xFFB09050);
    const skin::Bytes dark = Striped(0xFF302010, 0xFF382818);
    // Set while the dark look is in use; the layout is left at its default.
    Engine().SetBackground({.bytes = light, .dark = skin::DarkPicture{.bytes = dark}});
    PaintNow(frame);
    const RECT client = skin_testing::ClientRect(frame);
    // The twin's colour, 0x302010, must fill more than 1000 pixels of the back buffer while the
    // dark look is in use.
    EXPECT_GT(CountOf(Pixels(Frame().BackgroundDC.get(), client), {0x302010}), 1000);
    Switch(Look::Light);
    const auto shown = Pixels(Frame().BackgroundDC.get(), client);
    EXPECT_GT(CountOf(shown, {0xC0A060}), 1000) << "the new light picture";
    // After switching back, neither the dark twin nor the light picture SetUp gave may remain.
    EXPECT_EQ(CountOf(shown, {0x302010, Rgb(kLightPicture)}), 0) << "neither the twin nor the old";
}

TEST_F(Looks, AWindowSkinnedAfterAChangeComesUpInTheNewLook) {
    // The settings window's kind: a picture of its own, with a dark twin.
    skin::SkinWindowOptions own = Options();
    own.ownBackground = LightPicture();
    own.ownBackgroundMode = skin::BackgroundLayout::TopRightFaded;
    own.ownBackgroundDark = skin::DarkPicture{.bytes = DarkPicture()};
    // The fixture's frame is replaced, so the switched window and the later one both carry the
    // same own picture and options.
    DestroyWindow(frame);
    frame = MakeFrame(100, own);
    for (Look look : {Look::Dark, Look::HighContrast}) {
        SCOPED_TRACE(int(look));
        Switch(look);
        // Skinned after the look has changed, at x = 450, so both frames are compared in the same
        // look.
        later = MakeFrame(450, own);
        PaintNow(later);
        // The frame's client rectangle is used for both back buffers; both frames are made by
        // MakeFrame at the same size.
        const RECT client = skin_testing::ClientRect(frame);
        const auto switched = Pixels(Frame().BackgroundDC.get(), client);
        const auto skinnedLater = Pixels(skin::FrameOf(later)->BackgroundDC.get(), client);
        // Worst is expected to be 0, so the two back buffers must agree pixel for pixel; WorstAt
        // is printed only when they do not.
        EXPECT_EQ(skin_testing::Worst(switched, skinnedLater), 0)
            << skin_testing::WorstAt(switched, skinnedLater, client.right);
        EXPECT_EQ(CountOf(skinnedLater, {Rgb(kLightPicture), Rgb(kLightStripe)}), 0);
        if (look == Look::Dark) {
            EXPECT_GT(CountOf(skinnedLater, {Rgb(kDarkPicture)}), 200);
        }
        // The handle stays in `later` after this; IsWindow then makes Switch and TearDown skip it.
        DestroyWindow(later);
    }
}

TEST_F(Looks, TooltipsTakeTheLooksColoursAndTheSystemsInTheLightOne) {
    // The frame's own tooltip, which exists before any switch.
    HWND tip = Frame().Tooltip.TooltipWindow();
    ASSERT_TRUE(tip);
    struct Case {
        Look look;
        COLORREF back, text;
    };
    const skin::LookColours dark = skin::ColoursOf(Look::Dark);
    // Dark comes first and light second, so the light case checks that the system's info colours
    // return after leaving the dark look.
    for (const Case& c :
         {Case{Look::Dark, dark.face, dark.faceInk},
          Case{Look::Light, GetSysColor(COLOR_INFOBK), GetSysColor(COLOR_INFOTEXT)}}) {
        SCOPED_TRACE(int(c.look));
        Switch(c.look);
        // The tooltip reports its colours through TTM_GETTIPBKCOLOR and TTM_GETTIPTEXTCOLOR, which
        // return COLORREFs.
        EXPECT_EQ(COLORREF(SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0)), c.back);
        EXPECT_EQ(COLORREF(SendMessageW(tip, TTM_GETTIPTEXTCOLOR, 0, 0)), c.text);
    }
    // A tooltip made in the dark look starts in its colours.
    Switch(Look::Dark);
    // A tooltip object local to this test, made after the switch and gone when the test ends.
    skin::TooltipObject balloon;
    HWND made = balloon.TooltipCreate(frame, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(COLORREF(SendMessageW(made, TTM_GETTIPBKCOLOR, 0, 0)), dark.face);
}

TEST_F(Looks, TheLookInUseAgainChangesNothingAndFiftyChangesLeaveNoGdiObject) {
    Switch(Look::Dark);
    // The generation read after the switch to dark: setting the same look again must leave it as
    // it is.
    const std::uint32_t generation = skin::LookGeneration();
    Engine().SetLook(Look::Dark);
    EXPECT_EQ(skin::LookGeneration(), generation) << "nothing redrawn";

    // Counted in the dark look, after the first Switch, so looks that keep objects alive are
    // already counted.
    const long live = win::gdi_count::Live();
    const Look cycle[] = {Look::HighContrast, Look::Light, Look::Dark};
    // i = 0 to 49 over a cycle of three: 49 % 3 = 1, so the loop ends in the light look.
    for (int i = 0; i < 50; ++i) Switch(cycle[i % 3]);
    // Brings the look back to dark, where `live` was counted, before comparing the GDI object
    // count.
    Switch(Look::Dark);
    EXPECT_EQ(win::gdi_count::Live(), live);
}

}  // namespace
