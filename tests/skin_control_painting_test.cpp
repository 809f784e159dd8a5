// What the skinned controls show, read back from the controls on the screen:
// push buttons in each state, check and radio boxes following their state,
// edit frames following focus and hover over the background beneath, combo
// buttons, progress bars filled to the exact pixel, and trackbar thumbs.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "assets/pictures.h"
#include "skin/controls/edits.h"
#include "skin/controls/progress.h"
#include "skin_controls_support.h"

namespace {

using namespace skin_controls;

// Registering the environment when statics are initialised puts it in place before any test runs;
// gtest takes ownership of the pointer, and kEnv exists only to force that call.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

class Painting : public ::testing::Test {
  protected:
    void SetUp() override { UseProgramSettings(); }
};

// Gives the window's rectangle moved to its own top-left corner, so right and bottom are its width
// and height: a window at screen (100, 200)-(220, 232) gives (0, 0)-(120, 32).
RECT WindowBox(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    OffsetRect(&r, -r.left, -r.top);
    return r;
}

// ------------------------------------------------------------- push buttons

TEST_F(Painting, APushButtonIsARoundedGradientOverTheSkin) {
    Showcase w;
    skin::RepaintButton(w.push, 0, false);
    const RECT b = WindowBox(w.push);
    // The corner pixels lie outside the rounded outline, so they must match the skin behind the
    // control within 3, and likewise at the bottom-right corner.
    EXPECT_LE(ChannelDistance(ControlPixel(w.push, 0, 0), BackgroundBehind(w.push, 0, 0)), 3)
        << "the corner outside the rounded outline is the skin beneath";
    EXPECT_LE(ChannelDistance(ControlPixel(w.push, b.right - 1, b.bottom - 1),
                              BackgroundBehind(w.push, b.right - 1, b.bottom - 1)),
              3);
    // Both pixels are at x 8, so only height changes between them: the row at y 10 must be
    // brighter than the row at y 32.
    EXPECT_GT(Brightness(ControlPixel(w.push, 8, 10)), Brightness(ControlPixel(w.push, 8, 32)))
        << "the body darkens downwards under its gloss";
    // The top edge: the white wash, the gloss at its brightest, then the
    // outline of black/120 over both.
    const COLORREF washed =
        Blend(0xFFFFFF, 50, Blend(0xFFFFFF, 120, BackgroundBehind(w.push, 60, 0)));
    // The expected top edge is built in layers: white at 120 over the background, white at 50 over
    // that, and then black at 120 over the whole.
    EXPECT_LE(ChannelDistance(ControlPixel(w.push, 60, 0), Blend(0x000000, 120, washed)), 8)
        << "a dark outline when neither hot nor focused";
    EXPECT_LE(ChannelDistance(ControlPixel(w.push, 60, 1), washed), 12)
        << "inside the outline the wash and the gloss alone";
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_showcase.png");
}

TEST_F(Painting, HotPressedAndFocusedButtonsEachLookTheirOwnWay) {
    Showcase w;
    // Focus goes to the other push button first, so the first shot of w.push is of an unfocused
    // button.
    SetFocus(w.push2);
    w.Settle();
    skin::RepaintButton(w.push, 0, false);
    const auto normal = Shot(w.push);
    skin::RepaintButton(w.push, 0, true);
    const auto hot = Shot(w.push);
    // The third argument of RepaintButton chooses the hot look, so the top edge of the outline is
    // now the plain accent colour.
    EXPECT_LE(ChannelDistance(ControlPixel(w.push, 60, 0), kAccent), 3)
        << "the hot outline is the accent colour itself";
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_push_hot.png");
    SendMessageA(w.push, BM_SETSTATE, TRUE, 0);
    const auto pressed = Shot(w.push);
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_push_pressed.png");
    SendMessageA(w.push, BM_SETSTATE, FALSE, 0);
    // All three looks must differ from one another by more than 2000 under Difference, so no two
    // states can share a look.
    EXPECT_GT(Difference(normal, hot), 2000);
    EXPECT_GT(Difference(normal, pressed), 2000);
    EXPECT_GT(Difference(hot, pressed), 2000);

    SetFocus(w.push);
    w.Settle();
    skin::RepaintButton(w.push, skin::kStateFocus, false);
    const auto focused = Shot(w.push);
    EXPECT_GT(Difference(normal, focused), 500) << "the focus shows";
    skin::RepaintButton(w.push, skin::kStateFocus, true);
    // With both focus and hot set, the shot must match the hot shot exactly: the hot look takes
    // the place of the focus glow.
    EXPECT_EQ(Difference(Shot(w.push), hot), 0) << "hot and focused: the hot look, no glow";
    // WM_MOUSELEAVE alone has to bring back the focused look, pixel for pixel.
    SendMessageA(w.push, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Difference(Shot(w.push), focused), 0) << "off the mouse, the glow is back";
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_push_focused.png");
}

TEST_F(Painting, ADisabledButtonStaysSilverEvenUnderTheMouse) {
    Showcase w;
    EnableWindow(w.push, FALSE);
    constexpr COLORREF kSilver = 0xC0C0C0;
    auto silver = [&] { return ChannelDistance(ControlPixel(w.push, 4, 20), kSilver) <= 3; };
    // ShowsSoon is used here because disabling the button repaints it later, not during
    // EnableWindow.
    EXPECT_TRUE(ShowsSoon(w.push, silver)) << "disabled";
    SendMessageA(w.push, WM_MOUSEMOVE, 0, MAKELPARAM(4, 20));
    skin::RepaintButton(w.push, 0, true);
    EXPECT_TRUE(silver()) << "under the mouse";
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_push_disabled.png");
    SendMessageA(w.push, WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(silver()) << "off the mouse again";
}

TEST_F(Painting, PaintersDrawIntoTheCallersDcAndLeaveItToTheCaller) {
    Showcase w;
    HDC dc = GetDC(w.push);
    ASSERT_TRUE(dc);
    skin::PaintPushButton(w.push, dc, 0, WindowBox(w.push));
    // ReleaseDC returns 1 only while the DC is still held, so 1 here means the painter did not
    // release the caller's DC itself.
    EXPECT_EQ(ReleaseDC(w.push, dc), 1) << "the DC was still the caller's to release";
    // GetWindowDC covers the whole window, frame included, unlike the client DC used for the
    // button.
    dc = GetWindowDC(w.bar);
    skin::PaintProgress(w.bar, dc);
    EXPECT_EQ(ReleaseDC(w.bar, dc), 1);
    // After both painters have run, skin::MemoryDcCount must be back to zero.
    EXPECT_EQ(skin::MemoryDcCount(), 0);
}

// ------------------------------------------------------ check and radio boxes

// The box pixel where the two check-box pictures differ most, both opaque.
struct BoxPixel {
    int x = 0, y = 0;
    COLORREF off = 0, on = 0;
};

// Scans the top-left 13 by 13 pixels of both pictures and keeps the pixel with the largest
// ChannelDistance. If either picture fails to load, it returns the all-zero BoxPixel, and the
// ASSERT in the check-box test then fails.
BoxPixel TellingPixel() {
    gfx::GfxBitmap off, on;
    BoxPixel best;
    if (!off.CreateFromBytes(assets::ImgCheckOff) || !on.CreateFromBytes(assets::ImgCheckOn))
        return best;
    // Starting at -1 means the first opaque pixel is taken even when the pictures match there.
    // Because the comparison is strict, the first pixel found wins a tie.
    int bestDistance = -1;
    // ARGB holds 0xAARRGGBB, while RGB builds the COLORREF order 0x00BBGGRR, so each channel is
    // taken out and put back in.
    auto rgb = [](Gdiplus::ARGB c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); };
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            const Gdiplus::ARGB a = off.GetPixel(x, y), b = on.GetPixel(x, y);
            // A pixel is skipped unless its alpha is 0xFF in both pictures, because a pixel that
            // is partly see-through would mix with whatever lies behind it on screen.
            if ((a >> 24) != 0xFF || (b >> 24) != 0xFF) continue;
            const int d = ChannelDistance(rgb(a), rgb(b));
            if (d > bestDistance) best = {x, y, rgb(a), rgb(b)}, bestDistance = d;
        }
    return best;
}

TEST_F(Painting, TheCheckBoxShowsItsStateAfterEveryClickKeyAndMessage) {
    Showcase w;
    const BoxPixel p = TellingPixel();
    ASSERT_GT(ChannelDistance(p.on, p.off), 60) << "the two pictures differ somewhere";
    RECT client{};
    GetClientRect(w.check, &client);
    // The 13-pixel box is centred top to bottom, and integer division rounds the offset down: a
    // client area 18 high gives a top of 2.
    const int top = (client.bottom - 13) / 2;
    auto shows = [&](bool checked) {
        return ShowsSoon(w.check, [&] {
            const COLORREF c = ControlPixel(w.check, p.x, top + p.y);
            const COLORREF expected = checked ? p.on : p.off;
            const COLORREF other = checked ? p.off : p.on;
            // The pixel must be close to the expected picture and also far from the other one, so
            // a half-drawn or blended box cannot pass.
            return ChannelDistance(c, expected) <= 6 && ChannelDistance(c, other) > 40;
        });
    };
    EXPECT_TRUE(shows(false)) << "unchecked at first";
    // A click is sent as button-down then button-up, and together they toggle the box to checked.
    SendMessageA(w.check, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(w.check, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(SendMessageA(w.check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(shows(true)) << "after a click";
    SaveShot(w.hwnd, "skin_controls_check_clicked.png");
    // Space down then space up toggles it back to unchecked.
    SendMessageA(w.check, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(w.check, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(SendMessageA(w.check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(shows(false)) << "after the space key";
    SendMessageA(w.check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(shows(true)) << "after BM_SETCHECK";
    InvalidateRect(w.check, nullptr, TRUE);
    EXPECT_TRUE(shows(true)) << "after a repaint";
    SetFocus(w.check);
    EXPECT_TRUE(shows(true)) << "after taking the focus";
}

TEST_F(Painting, HotAndDisabledCheckBoxes) {
    Showcase w;
    skin::RepaintButton(w.check, 0, false);
    const auto normal = Shot(w.check);
    skin::RepaintButton(w.check, 0, true);
    EXPECT_GT(Difference(normal, Shot(w.check)), 100) << "the hot box is tinted";
    EnableWindow(w.check, FALSE);
    EXPECT_TRUE(ShowsSoon(w.check, [&] {
        return ChannelDistance(ControlPixel(w.check, 6, 12), 0xC0C0C0) <= 3;
    })) << "a disabled box is a silver panel without the box picture";
    SaveShot(w.hwnd, "skin_controls_check_disabled.png");
}

TEST_F(Painting, TheRadioDotFollowsTheCheck) {
    Showcase w;
    RECT client{};
    GetClientRect(w.radio, &client);
    // The radio picture is 12 pixels tall and centred like the check box, so y0 + 6 is its middle
    // row.
    const int y0 = (client.bottom - 12) / 2;
    // The dot (x 5-11) is white at its centre and teal towards its rim: one
    // pixel inside its left edge is mostly rim colour.
    auto nearRim = [&] {
        w.Settle();  // whatever the system paints later comes first
        return ControlPixel(w.radio, 6, y0 + 6);
    };
    SendMessageA(w.radio, BM_SETCHECK, BST_UNCHECKED, 0);
    const COLORREF empty = nearRim();
    // A grey face has red and blue within 6 of each other.
    EXPECT_LE(std::abs(int(GetRValue(empty)) - GetBValue(empty)), 6) << "the empty face is grey";
    SendMessageA(w.radio, BM_SETCHECK, BST_CHECKED, 0);
    const COLORREF dot = nearRim();
    EXPECT_GT(ChannelDistance(empty, dot), 60);
    // A teal rim has little red and nearly equal green and blue, so green must be more than 60
    // above red and within 12 of blue.
    EXPECT_LT(GetRValue(dot) + 60, GetGValue(dot)) << "the dot's rim is teal (0x808000)";
    EXPECT_LE(std::abs(int(GetGValue(dot)) - GetBValue(dot)), 12);
    SendMessageA(w.radio, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_LE(ChannelDistance(nearRim(), empty), 3) << "unchecked again: the dot is gone";
    SendMessageA(w.radio, BM_SETCHECK, BST_CHECKED, 0);
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_radio_checked.png");
}

// ------------------------------------------------------------------ edit box

TEST_F(Painting, TheEditFrameFollowsFocusAndHoverOverTheSkinBeneath) {
    Showcase w;
    // Focus goes to the push button so that the edit starts unfocused. RDW_FRAME repaints the
    // non-client frame as well, and RDW_UPDATENOW does it before returning.
    SetFocus(w.push);
    RedrawWindow(w.edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    // The background at the top edge is sampled once; every frame colour below is that background
    // with a colour blended over it.
    const COLORREF beneath = BackgroundBehind(w.edit, 60, 0);
    auto ring = [&] { return ControlPixel(w.edit, 60, 0); };
    auto ringIs = [&](COLORREF colour, int alpha) {
        return ShowsSoon(
            w.edit, [&] { return ChannelDistance(ring(), Blend(colour, alpha, beneath)) <= 6; });
    };
    EXPECT_TRUE(ringIs(0x000000, 80)) << "plain: black/80";
    SetFocus(w.edit);
    EXPECT_TRUE(ringIs(kAccent, 180)) << "focused: accent/180";
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_edit_focused.png");
    SetFocus(w.push);
    EXPECT_TRUE(ringIs(0x000000, 80)) << "focus gone";
    SendMessageA(w.edit, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // No ShowsSoon here: the test expects the hot frame to be on screen as soon as WM_MOUSEMOVE
    // returns.
    EXPECT_LE(ChannelDistance(ring(), Blend(kAccent, 180, beneath)), 6) << "hot: accent/180";
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_edit_hot.png");
    SendMessageA(w.edit, WM_MOUSELEAVE, 0, 0);
    EXPECT_LE(ChannelDistance(ring(), Blend(0x000000, 80, beneath)), 6) << "left again";

    // The client area shows the background beneath (a clear wash), not the
    // system's white.
    for (POINT p : {POINT{4, 6}, POINT{30, 12}, POINT{50, 18}})
        EXPECT_LE(
            ChannelDistance(ControlPixel(w.edit, p.x, p.y), BackgroundBehind(w.edit, p.x, p.y)), 6)
            << p.x << ", " << p.y;
}

TEST_F(Painting, TypedTextStandsOnTheBackgroundBeneath) {
    Showcase w;
    SetFocus(w.edit);
    // Each key sends WM_KEYDOWN and then WM_CHAR, in that order through the comma operator; it is
    // WM_CHAR that puts the character into the edit.
    for (char ch : std::string("123"))
        SendMessageA(w.edit, WM_KEYDOWN, WPARAM(ch), 0),
            SendMessageA(w.edit, WM_CHAR, WPARAM(ch), 0);
    EXPECT_EQ(testing_support::TextOf(w.edit), "123");
    // Right-aligned text: the left part of the client area is still the skin.
    EXPECT_TRUE(ShowsSoon(w.edit, [&] {
        return ChannelDistance(ControlPixel(w.edit, 6, 12), BackgroundBehind(w.edit, 6, 12)) <= 6;
    }));
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_edit_typed.png");
}

// -------------------------------------------------------------------- combos

// The dark pixels (brightness 60 or less) in a part of a control's window.
struct Arrow {
    int rows = 0;         // rows holding dark pixels
    int topWidth = 0;     // dark pixels in the first such row
    int bottomWidth = 0;  // and in the last
    int centreY = 0;      // between the first and the last such row
};

// Covers the columns from left to right and the rows from top to bottom, both with the end
// excluded. A row counts when it has at least one pixel of brightness 60 or less. With no such
// row, rows and centreY stay 0. Dark rows from 10 to 14 give a centreY of 12.
Arrow DarkShapeIn(HWND control, int left, int right, int top, int bottom) {
    Arrow a;
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y) {
        int dark = 0;
        for (int x = left; x < right; ++x) dark += Brightness(ControlPixel(control, x, y)) <= 60;
        if (!dark) continue;
        if (first < 0) first = y, a.topWidth = dark;
        last = y;
        a.bottomWidth = dark;
        ++a.rows;
    }
    a.centreY = first < 0 ? 0 : (first + last) / 2;
    return a;
}

TEST_F(Painting, ComboBoxesShowTheirArrowButtonAndAnAccentFrameWhenHot) {
    Showcase w;
    for (HWND combo : {w.dropDown, w.dropDownList}) {
        SCOPED_TRACE(combo == w.dropDown ? "drop-down" : "drop-down list");
        InvalidateRect(combo, nullptr, TRUE);
        UpdateWindow(combo);
        const RECT box = WindowBox(combo);
        // The dark pixels of the down arrow, in the button at the right end.
        const Arrow arrow = DarkShapeIn(combo, box.right - 20, box.right - 2, 2, box.bottom - 2);
        EXPECT_GE(arrow.rows, 3) << "an arrow is drawn in the button";
        EXPECT_GT(arrow.topWidth, arrow.bottomWidth) << "and it points down";
        // The test compares twice the centre with the height to avoid halving: a box 24 high wants
        // a centreY of 12, and 11 to 13 pass.
        EXPECT_LE(std::abs(2 * arrow.centreY - box.bottom), 3) << "centred top to bottom";
        // This area stops 2 pixels before the button area, so the arrow itself cannot be counted
        // here.
        EXPECT_EQ(DarkShapeIn(combo, box.right - 60, box.right - 22, 4, box.bottom - 4).rows, 0)
            << "nothing dark between the text and the button";
        const COLORREF plainFrame = ControlPixel(combo, 40, 0);
        SendMessageA(combo, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        const COLORREF hotFrame = ControlPixel(combo, 40, 0);
        EXPECT_LE(ChannelDistance(hotFrame, Blend(kAccent, 200, BackgroundBehind(combo, 40, 0))),
                  8);
        EXPECT_GT(ChannelDistance(hotFrame, plainFrame), 60);
        // Leaving clears the hot frame, so no combo is left hot when the loop moves on.
        SendMessageA(combo, WM_MOUSELEAVE, 0, 0);
    }
    // The drop-down list is made hot again only for the screenshot.
    SendMessageA(w.dropDownList, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_combo_hot.png");
}

// ------------------------------------------------------------- progress bars

struct Fill {
    const char* what;
    int low, high, pos;
    // The expected lengths fit (pos - low) * width / (high - low), truncated: 75 in 50-150 gives
    // 25 * 336 / 100 = 84, and an empty range gives 0.
    int length;  // filled pixels along 336
};

TEST_F(Painting, TheProgressBarIsFilledToTruncatedPositionTimesWidthOverSpan) {
    const Fill cases[] = {
        {"0 %", 0, 100, 0, 0},
        {"50 %", 0, 100, 50, 168},
        {"100 %", 0, 100, 100, 336},
        {"a third", 0, 3, 1, 112},
        {"50-150 at its low end", 50, 150, 50, 0},
        {"50-150 at 75", 50, 150, 75, 84},
        {"an empty range", 40, 40, 40, 0},
    };
    Showcase w;
    const int width = 336, y = 12;
    SendMessageA(w.bar, PBM_SETRANGE32, 0, 100);
    SendMessageA(w.bar, PBM_SETPOS, 0, 0);
    UpdateWindow(w.bar);
    // The row at position 0 is the empty trough, and each later row is compared with it pixel by
    // pixel.
    const std::vector<COLORREF> trough = Row(w.bar, y);
    ASSERT_EQ(int(trough.size()), width);
    for (const Fill& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageA(w.bar, PBM_SETRANGE32, WPARAM(c.low), LPARAM(c.high));
        SendMessageA(w.bar, PBM_SETPOS, WPARAM(c.pos), 0);
        PBRANGE held{};
        // PBM_GETRANGE fills the PBRANGE, showing the bar kept each range unchanged, the empty
        // 40-40 range included.
        SendMessageA(w.bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&held));
        ASSERT_EQ(held.iLow, c.low);
        ASSERT_EQ(held.iHigh, c.high);
        EXPECT_EQ(skin::FilledLength(c.pos, c.low, c.high, width), c.length);
        RedrawWindow(w.bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const std::vector<COLORREF> row = Row(w.bar, y);
        // The filled rounded rectangle runs from x = 1 to x = length - 2.
        int firstFilled = -1, lastFilled = -1;
        for (int x = 0; x < width; ++x)
            if (ChannelDistance(row[size_t(x)], trough[size_t(x)]) > 20) {
                if (firstFilled < 0) firstFilled = x;
                lastFilled = x;
            }
        if (c.length == 0) {
            EXPECT_EQ(firstFilled, -1) << "nothing filled";
        } else {
            EXPECT_EQ(firstFilled, 1);
            EXPECT_EQ(lastFilled, c.length - 2) << "the bar ends where the formula says";
        }
    }
    SendMessageA(w.bar, PBM_SETRANGE32, 0, 100);
    SendMessageA(w.bar, PBM_SETPOS, 50, 0);
    UpdateWindow(w.bar);
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_progress_half.png");
}

TEST_F(Painting, AVerticalBarFillsFromTheBottomUp) {
    Showcase w;
    const int height = 100, x = 12;
    SendMessageA(w.vbar, PBM_SETPOS, 0, 0);
    UpdateWindow(w.vbar);
    const auto trough = Column(w.vbar, x);
    SendMessageA(w.vbar, PBM_SETPOS, 25, 0);
    UpdateWindow(w.vbar);
    const auto column = Column(w.vbar, x);
    ASSERT_EQ(int(column.size()), height);
    int firstFilled = -1, lastFilled = -1;
    for (int y = 0; y < height; ++y)
        if (ChannelDistance(column[size_t(y)], trough[size_t(y)]) > 20) {
            if (firstFilled < 0) firstFilled = y;
            lastFilled = y;
        }
    // With the default range of 0 to 100 and a height of 100, position 25 must fill rows 76 to 98.
    // That matches the horizontal bar turned on its side: a one-pixel inset at each end, filling
    // from the bottom.
    EXPECT_EQ(firstFilled, height - 25 + 1);
    EXPECT_EQ(lastFilled, height - 2);
}

TEST_F(Painting, ALabelOverTheBarIsDrawnAgainAfterEveryBarPaint) {
    Showcase w;
    HWND label = CreateWindowExA(WS_EX_TRANSPARENT, "Static", "50 %", WS_CHILD | WS_VISIBLE, 140,
                                 180, 56, 24, w.hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND away = CreateWindowExA(WS_EX_TRANSPARENT, "Static", "", WS_CHILD | WS_VISIBLE, 20, 10, 40,
                                20, w.hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    w.Settle();
    // Both labels are first marked as valid, so an update region found on either one afterwards
    // can only have come from the bar's own paint.
    ValidateRect(label, nullptr);
    ValidateRect(away, nullptr);
    SendMessageA(w.bar, PBM_SETPOS, 60, 0);
    UpdateWindow(w.bar);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(label, &dirty, FALSE)) << "the label waits to be drawn again";
    EXPECT_FALSE(GetUpdateRect(away, &dirty, FALSE)) << "a label elsewhere is left alone";
}

// ------------------------------------------------------------------ trackbar

TEST_F(Painting, TheTrackbarThumbLightsUpUnderTheMouse) {
    Showcase w;
    // Leaving first makes sure the normal shot is not hot.
    SendMessageA(w.track, WM_MOUSELEAVE, 0, 0);
    const auto normal = Shot(w.track);
    SendMessageA(w.track, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    const auto hot = Shot(w.track);
    EXPECT_GT(Difference(normal, hot), 100);
    testing_support::SaveScreenshot(w.hwnd, "skin_controls_trackbar_hot.png");
    // Only the thumb changes.
    RECT thumb{};
    SendMessageA(w.track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const RECT box = WindowBox(w.track);
    // Shot holds pixels row by row, each row box.right wide, so pixel (x, y) is at y * row + x.
    const int row = box.right;
    long outside = 0;
    for (int y = 0; y < box.bottom; ++y)
        for (int x = 0; x < row; ++x) {
            // The skipped area is one pixel wider than the thumb rectangle on each side, because
            // right and bottom are included here.
            if (x >= thumb.left - 1 && x <= thumb.right && y >= thumb.top - 1 && y <= thumb.bottom)
                continue;
            outside += ChannelDistance(normal[size_t(y * row + x)], hot[size_t(y * row + x)]);
        }
    EXPECT_EQ(outside, 0);
    SendMessageA(w.track, WM_MOUSELEAVE, 0, 0);
    // Once the mouse leaves, the trackbar must be back to its normal look, pixel for pixel.
    EXPECT_EQ(Difference(Shot(w.track), normal), 0);
}

}  // namespace
