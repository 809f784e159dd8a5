// The frame procedure of skinned windows: caption-button geometry and hit
// tests, hover fades and their timer, clicks, dragging, sizes, colours of
// child controls, and messages that must not hurt.
#include <chrono>
#include <utility>
#include <vector>

#include "skin/controls/primitives.h"
#include "skin_frame_support.h"
#include "support/test_support.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using namespace skin_testing;

// gtest owns the environment and sets it up once before the first test of the program.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

// A skinned window shaped like the main window: client 495 x 235, minimize
// box, help button; shown without taking the activation.
class Frame : public ::testing::Test {
  protected:
    // With FirstSizePending at 0, every WM_SIZE in these tests is handled as a later size, which
    // marks the frame dirty.
    void SetUp() override {
        skin::Globals().FirstSizePending = 0;
        // A dark base, so the white title stands out.
        savedBase_ = std::exchange(skin::Globals().BaseColour, RGB(0x40, 0x50, 0x60));
        // With 495 x 235, WS_MINIMIZEBOX and MainLikeOptions, the frame has help, minimize and
        // close buttons.
        hwnd = MakeProbeWindow(495, 235, WS_MINIMIZEBOX, "Vantorel 1.0.0");
        ASSERT_TRUE(hwnd);
        Engine().SkinWindow(hwnd, MainLikeOptions());
        ASSERT_TRUE(skin::FrameOf(hwnd));
        // SW_SHOWNOACTIVATE leaves the activation where it is. UpdateWindow forces the first
        // paint, which is what gives the record its BackgroundDC.
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        ASSERT_TRUE(rec().BackgroundDC.get()) << "shown: rendered";
    }
    void TearDown() override {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        skin::Globals().BaseColour = savedBase_;
    }
    skin::SkinnedFrame& rec() { return *skin::FrameOf(hwnd); }
    // The painted area differs from the hit rectangle: it starts one pixel left of b.left and one
    // row below the strip top, and is b.width by b.height. For help in the main window it starts
    // at (402, 1).
    RECT ButtonRect(int i) {
        const skin::CaptionButton& b = *rec().Button(i);
        const int x = int(b.left) - 1, y = rec().StripY + 1;
        return RECT{x, y, x + b.width, y + b.height};
    }
    // Uses the hit rectangle (rectWidth, rectHeight). For close: 457 + 40 / 2 = 477 and 1 + 18 / 2
    // = 10.
    POINT Centre(int i) {
        const skin::CaptionButton& b = *rec().Button(i);
        return POINT{int(b.left + b.rectWidth / 2), int(b.top + b.rectHeight / 2)};
    }
    // The mouse really goes there too, so that the system's leave tracking
    // agrees with the messages.
    void MoveTo(int x, int y) {
        POINT screen{x, y};
        ClientToScreen(hwnd, &screen);
        SetCursorPos(screen.x, screen.y);
        // The system's own move for it would come late, from a pump.
        MSG stale;
        // Empties queued mouse messages for the window, so the move sent below is the last one the
        // frame sees.
        while (PeekMessageA(&stale, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
        SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        // A hover message is sent as well, though the frame asks the system only for the leaving
        // (see AMoveInsideTracksOnlyTheLeaving).
        SendMessageA(hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(x, y));
        // The system's leave tracking is not under test here.
        TRACKMOUSEEVENT cancel{sizeof cancel, TME_CANCEL | TME_HOVER | TME_LEAVE, hwnd, 0};
        // Cancels the tracking, so no WM_MOUSELEAVE arrives during the ticks that follow.
        TrackMouseEvent(&cancel);
    }
    // One fade step: the timer id is the window handle, sent directly instead of waiting for a
    // real timer.
    void Tick() { SendMessageA(hwnd, WM_TIMER, reinterpret_cast<WPARAM>(hwnd), 0); }
    std::vector<COLORREF> Area(int i) { return Capture(rec().BackgroundDC.get(), ButtonRect(i)); }
    // The button as the frame paints it when nothing highlights it.
    std::vector<COLORREF> Normal(int i) {
        gfx::GfxGraphics g;
        // Painting at alpha 0 overwrites that area of the buffer, so callers take this capture
        // before hovering the button.
        rec().PaintCaptionButton(i, g, false, false, 0);
        return Area(i);
    }
    void Press(POINT p) {
        // Down and up at the same point, since caption buttons act on the release.
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }

    HWND hwnd = nullptr;

  private:
    COLORREF savedBase_ = 0;
};

// ------------------------------------------------------------------ geometry

TEST(CaptionGeometry, ButtonsAndStripFollowTheClientWidth) {
    struct Button {
        skin::CaptionButtonKind kind;
        int left, width;
    };
    // Strip widths are each button's width plus one pixel: 41 = 40 + 1, 68 = 27 + 41, 95 = 27 + 27
    // + 41. StripX is clientWidth - StripWidth + 1, e.g. 495 - 95 + 1 = 401. The first button
    // starts at StripX + 2 (403), and each next one follows after width + 1: 403 + 27 = 430, then
    // 457.
    const struct {
        const char* what;
        int clientWidth;
        DWORD style;
        bool help;
        int stripWidth, stripX;
        std::vector<Button> buttons;
    } cases[] = {
        {"main window",
         495,
         WS_MINIMIZEBOX,
         true,
         95,
         401,
         {{skin::CaptionButtonKind::Help, 403, 26},
          {skin::CaptionButtonKind::Minimize, 430, 26},
          {skin::CaptionButtonKind::Close, 457, 40}}},
        {"settings window", 395, 0, false, 41, 355, {{skin::CaptionButtonKind::Close, 357, 40}}},
        {"help and close",
         300,
         0,
         true,
         68,
         233,
         {{skin::CaptionButtonKind::Help, 235, 26}, {skin::CaptionButtonKind::Close, 262, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND hwnd = MakeProbeWindow(c.clientWidth, 200, c.style);
        ASSERT_TRUE(hwnd);
        Engine().SkinWindow(hwnd, MainLikeOptions(c.help));
        ASSERT_TRUE(RecordFor(hwnd));
        skin::SkinnedFrame& r = *RecordFor(hwnd);
        EXPECT_EQ(r.StripWidth, c.stripWidth);
        EXPECT_EQ(r.StripX, c.stripX);
        EXPECT_EQ(r.StripY, 0);
        // Every shown case expects a 22-pixel strip at the top, and every button expects top 1 and
        // height 18.
        EXPECT_EQ(r.StripHeight, 22);
        ASSERT_EQ(r.ButtonCount(), int(c.buttons.size()));
        for (int i = 1; i <= r.ButtonCount(); ++i) {
            const skin::CaptionButton& b = *r.Button(i);
            EXPECT_EQ(b.kind, c.buttons[i - 1].kind) << i;
            EXPECT_EQ(b.left, float(c.buttons[i - 1].left)) << i;
            EXPECT_EQ(b.top, 1.f) << i;
            EXPECT_EQ(b.rectWidth, float(c.buttons[i - 1].width)) << i;
            EXPECT_EQ(b.rectHeight, 18.f) << i;
        }
        // StripRect must agree with the StripX and StripWidth fields.
        const RECT strip = r.StripRect();
        EXPECT_EQ(strip.left, c.stripX);
        EXPECT_EQ(strip.top, 0);
        EXPECT_EQ(strip.right, c.stripX + c.stripWidth);
        EXPECT_EQ(strip.bottom, 22);
        // Each case's window is destroyed inside the loop, before the next case creates its own.
        DestroyWindow(hwnd);
    }
    // A window that was never skinned has no frame.
    EXPECT_EQ(skin::FrameOf(GetDesktopWindow()), nullptr) << "not skinned";
}

TEST_F(Frame, ResizingMovesTheStripAlongTheRightEdge) {
    SetWindowPos(hwnd, nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // 600 - 95 + 1 = 506. Close then starts at 506 + 2 + 54 = 562, where 54 is the two 26-pixel
    // buttons plus their 1-pixel gaps.
    EXPECT_EQ(rec().StripX, 600 - 95 + 1);
    EXPECT_EQ(rec().Button(3)->left, float(600 - 95 + 1 + 2 + 54));
    // Dirty becomes 1 because FirstSizePending was cleared in SetUp.
    EXPECT_EQ(rec().Dirty, 1) << "a later size change asks for a new render";
}

// Returns the 1-based button number, or 0. Help spans x 403..429 and minimize ends at 456. Each
// button's y span is 1..19 (top 1, height 18). Only strict interiors hit: 403, 429, 430, 456, y 1
// and y 19 give 0. Points off the strip also give 0.
TEST_F(Frame, HitTestingIsStrictAtEveryEdge) {
    const struct {
        int x, y, expected;
    } cases[] = {
        {403, 10, 0},                              // on the help button's left edge
        {404, 10, 1}, {428, 10, 1}, {429, 10, 0},  // its right edge
        {430, 10, 0},                              // the minimize button's left edge
        {431, 10, 2}, {456, 10, 0}, {458, 10, 3}, {494, 10, 3}, {404, 1, 0},  // top edge
        {404, 2, 1},  {404, 18, 1}, {404, 19, 0},                             // bottom edge
        {400, 10, 0},                                                         // left of the strip
        {404, -1, 0}, {404, 23, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rec().HitTestCaptionButtons(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// The timer starts for x from StripX - 2 (399) to StripX + StripWidth (496) and y from 0 to 22,
// both ends included. 398, 497, 23 and -1 fall outside.
TEST_F(Frame, TheAnimationTimerStartsOnlyOverTheStrip) {
    const struct {
        int x, y;
        bool over;
    } cases[] = {
        {399, 0, true},                    // StripX - 2
        {398, 0, false}, {496, 22, true},  // the strip's right end and bottom
        {497, 5, false}, {450, 23, false}, {450, -1, false}, {300, 100, false},
    };
    for (const auto& c : cases) {
        // The flag is reset and the timer killed for each case, so one case's timer cannot satisfy
        // the next.
        rec().AnimationTimerOn = 0;
        MoveTo(c.x, c.y);
        EXPECT_EQ(rec().AnimationTimerOn, c.over ? 1 : 0) << c.x << "," << c.y;
        KillTimer(hwnd, reinterpret_cast<UINT_PTR>(hwnd));
    }
}

// --------------------------------------------------------------------- fades

TEST_F(Frame, HoverFadesInStepByStepThenOutAndStopsItsTimer) {
    // Captured before the hover, since Normal paints over the buffer.
    const std::vector<COLORREF> normal = Normal(3);
    const POINT close = Centre(3);
    MoveTo(close.x, close.y);
    EXPECT_EQ(rec().FadeIn.button, 3);
    EXPECT_EQ(rec().AnimationTimerOn, 1);
    long previous = 0;
    // Each tick advances the fade-in by one step and shows more highlight. Eight steps reach alpha
    // 240.
    for (int step = 1; step <= 8; ++step) {
        Tick();
        EXPECT_EQ(rec().FadeIn.step, step);
        const long d = Distance(Area(3), normal);
        EXPECT_GT(d, previous) << "alpha 30 x " << step << " shows more than the step before";
        previous = d;
    }
    // At alpha 240 the close button is red at the top.
    const COLORREF top = BufferPixel(hwnd, ButtonRect(3).left + 8, ButtonRect(3).top + 1);
    EXPECT_GT(GetRValue(top), 150);
    EXPECT_LT(GetGValue(top), 120);
    testing_support::SaveScreenshot(hwnd, "skin_frame_close_hot.png");

    // Leaving the strip turns AnimationTimerOn off at once, but the fade-out still advances on the
    // ticks sent below.
    MoveTo(300, 100);  // off the strip
    EXPECT_EQ(rec().FadeOut.button, 3);
    EXPECT_EQ(rec().AnimationTimerOn, 0);
    for (int step = 1; step <= 8; ++step) {
        Tick();
        const long d = Distance(Area(3), normal);
        // The eighth tick ends the fade-out and clears FadeOut, so its step is checked only before
        // that tick.
        if (step < 8) {
            EXPECT_EQ(rec().FadeOut.step, step);
            EXPECT_LT(d, previous) << "alpha 240 - 30 x " << step;
        }
        previous = d;
    }
    EXPECT_EQ(previous, 0) << "the fade-out ends on the plain button";
    EXPECT_EQ(rec().FadeOut.button, 0) << "the stop rule cleared the fades";
    EXPECT_EQ(rec().LastHotButton, 0);
    // Its id is the window handle: no such timer is left to kill. (Counting
    // ticks over a pump would also count a timer restarted by a late real
    // mouse move over the strip.)
    EXPECT_FALSE(KillTimer(hwnd, reinterpret_cast<UINT_PTR>(hwnd))) << "the timer was killed";
}

TEST_F(Frame, TheRealTimerDrivesTheFades) {
    const POINT help = Centre(1);
    MoveTo(help.x, help.y);
    // Driven by the system's own WM_TIMER through a pump, up to 5 seconds for the fade-in to reach
    // step 8.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return rec().FadeIn.step == 8; }, 5s));
    MoveTo(300, 100);
    // The system's own move for the first position may come after this one
    // on a busy machine, and hover the button again: the pointer is put back.
    EXPECT_TRUE(testing_support::PumpUntil(
        [&] {
            // A late system move may hover the help button again, so the pointer is moved off once
            // more until the fade-out finishes and the timer stops.
            if (rec().LastHotButton != 0) MoveTo(300, 100);
            return rec().FadeOut.button == 0 && rec().AnimationTimerOn == 0;
        },
        5s));
    EXPECT_EQ(Distance(Area(1), Normal(1)), 0);
}

// The mouse resting on a window must not cost anything: the frame asks the
// system only for the mouse's leaving. A hover request would be polled by
// Wine at its hover time (1 ms asked, 100 times a second in practice).
TEST_F(Frame, AMoveInsideTracksOnlyTheLeaving) {
    const POINT inside{300, 100};
    POINT screen = inside;
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
    // A single move, without any hover message, must mark the mouse as inside.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(rec().MouseInside, 1) << "a move inside is enough to know the mouse is in";
    // TME_QUERY reports the tracking currently asked for. It must be the leave tracking for this
    // window only.
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, hwnd);
    EXPECT_TRUE(query.dwFlags & TME_LEAVE);
    EXPECT_FALSE(query.dwFlags & TME_HOVER);
    // Cancelled so that no leave message reaches later tests.
    TRACKMOUSEEVENT cancel{sizeof cancel, TME_CANCEL | TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&cancel);
}

TEST_F(Frame, LeavingTheWindowMidFadeFinishesTheFade) {
    const std::vector<COLORREF> normal = Normal(2);
    const POINT minimize = Centre(2);
    MoveTo(minimize.x, minimize.y);
    // Three ticks leave the minimize fade-in part way, at step 3 of 8.
    for (int i = 0; i < 3; ++i) Tick();
    ASSERT_EQ(rec().FadeIn.step, 3);
    SendMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(rec().FadeIn.button, 0) << "the fade-in stops";
    EXPECT_EQ(rec().FadeOut.button, 2);
    EXPECT_EQ(rec().LastHotButton, 0);
    // Eight ticks are enough for a complete fade-out, wherever it started.
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Distance(Area(2), normal), 0) << "no highlight is left behind";
    EXPECT_EQ(rec().FadeOut.button, 0);
    EXPECT_EQ(rec().AnimationTimerOn, 0);
}

TEST_F(Frame, ASecondButtonChangeSnapsTheRunningFadeOutToItsEnd) {
    const std::vector<COLORREF> help = Normal(1);
    MoveTo(Centre(1).x, Centre(1).y);
    // Help is fully lit after eight ticks. Moving to minimize then starts help's fade-out.
    for (int i = 0; i < 8; ++i) Tick();
    MoveTo(Centre(2).x, Centre(2).y);
    EXPECT_EQ(rec().FadeOut.button, 1);
    EXPECT_EQ(rec().FadeIn.button, 2);
    Tick();
    Tick();
    EXPECT_NE(Distance(Area(1), help), 0) << "help is still fading out";
    // A third button change while help is still fading out snaps help to plain with no tick, and
    // the fade-out passes to minimize.
    MoveTo(Centre(3).x, Centre(3).y);
    EXPECT_EQ(Distance(Area(1), help), 0) << "help snapped to its plain look";
    EXPECT_EQ(rec().FadeOut.button, 2);
    EXPECT_EQ(rec().FadeIn.button, 3);
}

// -------------------------------------------------------------------- clicks

int g_helpCalls = 0;

TEST_F(Frame, CaptionButtonsActOnRelease) {
    // The help button calls this handler. Minimize and close reach the probe as WM_SYSCOMMAND,
    // recorded with the low four bits masked off.
    Engine().SetHelpHandler(hwnd, [] { ++g_helpCalls; });
    g_helpCalls = 0;
    const struct {
        int button;
        int help;
        std::vector<WPARAM> commands;
    } cases[] = {
        {1, 1, {}},
        {2, 0, {SC_MINIMIZE}},
        {3, 0, {SC_CLOSE}},
    };
    for (const auto& c : cases) {
        SeenBy(hwnd).sysCommands.clear();
        g_helpCalls = 0;
        Press(Centre(c.button));
        EXPECT_EQ(g_helpCalls, c.help) << c.button;
        EXPECT_EQ(SeenBy(hwnd).sysCommands, c.commands) << c.button;
        EXPECT_EQ(SeenBy(hwnd).captionPresses, 0) << "a button press starts no drag";
        // Clearing the frame's Minimized flag lets the next case start from a restored window.
        rec().Minimized = 0;
    }
}

TEST_F(Frame, PressedButtonsShowTheirPressedLook) {
    const std::vector<COLORREF> minimize = Normal(2);
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre(2).x, Centre(2).y));
    const std::vector<COLORREF> pressed = Area(2);
    // The RGB totals of the plain face minus those of the pressed face, summed over the area. A
    // positive sum means the pressed face is darker overall.
    long darker = 0;
    for (size_t i = 0; i < pressed.size(); ++i)
        darker += long(GetRValue(minimize[i]) + GetGValue(minimize[i]) + GetBValue(minimize[i])) -
                  long(GetRValue(pressed[i]) + GetGValue(pressed[i]) + GetBValue(pressed[i]));
    EXPECT_GT(darker, 0) << "a pressed minimize button is darkened";

    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre(3).x, Centre(3).y));
    // The painted area's top-left corner row, three pixels in.
    const COLORREF top = BufferPixel(hwnd, ButtonRect(3).left + 3, ButtonRect(3).top);
    EXPECT_GT(GetRValue(top), 200) << "a pressed close button is red at the top";
    EXPECT_GT(GetRValue(top) - GetGValue(top), 100);
    EXPECT_GT(GetRValue(top) - GetBValue(top), 100);
}

// As the system's caption buttons: the press takes the mouse, the button
// shows pressed only while the mouse is over it, and nothing else lights.
TEST_F(Frame, AHeldButtonShowsPressedOnlyWhileTheMouseIsOverIt) {
    const std::vector<COLORREF> minimize = Normal(2), close = Normal(3);
    auto move = [&](POINT p) {
        SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    };
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre(2).x, Centre(2).y));
    EXPECT_EQ(GetCapture(), hwnd) << "the press captures the mouse";
    const std::vector<COLORREF> pressed = Area(2);
    ASSERT_NE(Distance(pressed, minimize), 0);

    move(Centre(3));
    EXPECT_EQ(Distance(Area(2), minimize), 0) << "slid off: shown unpressed";
    // Ticks while the button is held: close, slid onto, must not fade in.
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Distance(Area(3), close), 0) << "the button slid onto does not light";
    // Client coordinates outside the window are still delivered, because the press captured the
    // mouse.
    move(POINT{-40, 300});
    EXPECT_EQ(Distance(Area(2), minimize), 0) << "outside the window: still unpressed";
    move(Centre(2));
    EXPECT_EQ(Distance(Area(2), pressed), 0) << "back over it: pressed again";
    move(Centre(1));
    // Released over help, which was not the pressed button: no command and no help call.
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(Centre(1).x, Centre(1).y));
    EXPECT_EQ(GetCapture(), nullptr) << "the release lets the mouse go";
    EXPECT_TRUE(SeenBy(hwnd).sysCommands.empty()) << "released elsewhere: nothing acts";
    EXPECT_EQ(Distance(Area(2), minimize), 0);

    // A press whose capture is taken away ends unpressed and without acting.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre(2).x, Centre(2).y));
    // Losing the capture must reset the press at once, before any release arrives.
    ReleaseCapture();
    EXPECT_EQ(Distance(Area(2), minimize), 0) << "capture lost: unpressed";
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(Centre(2).x, Centre(2).y));
    EXPECT_TRUE(SeenBy(hwnd).sysCommands.empty()) << "capture lost: the release does nothing";

    // Sliding off and back before the release still counts as released on the pressed button.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre(2).x, Centre(2).y));
    move(Centre(3));
    move(Centre(2));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(Centre(2).x, Centre(2).y));
    EXPECT_EQ(SeenBy(hwnd).sysCommands, std::vector<WPARAM>{SC_MINIMIZE}) << "released on it";
    rec().Minimized = 0;
}

TEST_F(Frame, PressingOutsideTheButtonsAndControlsDragsTheWindow) {
    const struct {
        int x, y;
        bool drags;
    } cases[] = {
        {300, 150, true},  // the client area
        {5, 5, true},      // a corner: not resizable, so it moves
        {398, 10, true},   // just left of the strip
        {404, 1, true},    // the strip's top rows are still caption
        {429, 10, false},  // between two buttons
        {404, 10, false},  // on a button
        {470, 20, false},
    };
    for (const auto& c : cases) {
        SeenBy(hwnd).captionPresses = 0;
        // Drags show up in the probe as WM_NCLBUTTONDOWN with HTCAPTION handed on by the frame.
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        // Let go away from the buttons: the press ends without acting.
        SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 150));
        EXPECT_EQ(SeenBy(hwnd).captionPresses, c.drags ? 1 : 0) << c.x << "," << c.y;
        EXPECT_TRUE(SeenBy(hwnd).sysCommands.empty()) << c.x << "," << c.y;
    }
    // Set directly on the record: with Maximized, a press in the client area is not handed on as a
    // caption press.
    rec().Maximized = 1;
    SeenBy(hwnd).captionPresses = 0;
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 150));
    EXPECT_EQ(SeenBy(hwnd).captionPresses, 0) << "a maximized window does not move";
    rec().Maximized = 0;
}

TEST_F(Frame, DoubleClickInTheCaptionOfAFixedWindowDoesNothing) {
    // (100, 50) lies inside the 110-pixel caption. The window is not resizable, so neither a
    // command nor maximizing follows.
    SendMessageA(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 50));
    EXPECT_TRUE(SeenBy(hwnd).sysCommands.empty());
    EXPECT_EQ(rec().Maximized, 0);
}

// --------------------------------------------------------------------- sizes

TEST_F(Frame, TrackSizesComeFromTheWindowsMonitor) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi));
    const struct {
        int maximized;
        RECT area;
    } cases[] = {{0, mi.rcMonitor}, {1, mi.rcWork}};
    for (const auto& c : cases) {
        rec().Maximized = c.maximized;
        MINMAXINFO info{};
        // Values that the frame must leave as they are, so the test can see it writes only the
        // track sizes.
        info.ptMaxPosition = {-77, -88};
        info.ptMaxSize = {11, 22};
        EXPECT_EQ(SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
        // 200 x 150 is the smallest frame, the same size as the smallest case in the layers tests.
        EXPECT_EQ(info.ptMinTrackSize.x, 200);
        EXPECT_EQ(info.ptMinTrackSize.y, 150);
        EXPECT_EQ(info.ptMaxTrackSize.x, c.area.right - c.area.left) << c.maximized;
        EXPECT_EQ(info.ptMaxTrackSize.y, c.area.bottom - c.area.top) << c.maximized;
        EXPECT_EQ(info.ptMaxPosition.x, -77) << "other members stay";
        EXPECT_EQ(info.ptMaxSize.y, 22);
    }
    rec().Maximized = 0;
    EXPECT_EQ(SendMessageA(hwnd, WM_GETMINMAXINFO, 0, 0), 0) << "no structure: nothing read";
}

TEST_F(Frame, TheFirstSizeLeavesTheWindowCleanLaterOnesDirty) {
    // With the flag set, the first WM_SIZE clears Dirty and the flag. An identical second WM_SIZE
    // then marks the frame dirty.
    skin::Globals().FirstSizePending = 1;
    rec().Dirty = 1;
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(495, 235));
    EXPECT_EQ(rec().Dirty, 0);
    EXPECT_EQ(skin::Globals().FirstSizePending, 0);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(495, 235));
    EXPECT_EQ(rec().Dirty, 1);
}

// ------------------------------------------------------------ control colours

TEST_F(Frame, SeeThroughControlsGetTheBackgroundBehindThemWashedWhite) {
    HWND edit = CreateWindowExA(0, "Edit", "60", WS_CHILD | WS_VISIBLE | WS_BORDER, 128, 64, 48, 24,
                                hwnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    skin::ControlSkinSettings& cs = skin::ControlSettings();
    // The whole settings structure is copied and restored at the end of the test.
    const skin::ControlSkinSettings saved = cs;
    cs.ControlsSkinEnabled = 1;
    cs.TransparentEdits = 1;
    // Where the edit's client area lies in the window.
    POINT origin{0, 0};
    // Maps the edit's client origin, which lies inside its border, into the parent's client
    // coordinates.
    MapWindowPoints(edit, hwnd, &origin, 1);
    // The buffer pixel three pixels into the edit's client area. The brush bitmap is read at (3,
    // 3) below to compare with it.
    const COLORREF behind = BufferPixel(hwnd, origin.x + 3, origin.y + 3);
    const struct {
        int alpha;
        COLORREF expected;
    } cases[] = {{0, behind}, {255, 0xFFFFFF}};
    const long baseline = win::gdi_count::Live();
    for (const auto& c : cases) {
        cs.EditAlpha = c.alpha;
        win::WindowDc dc(edit);
        HBRUSH brush = nullptr;
        // Repeated requests must leave one brush and bitmap pair per control, which the GDI count
        // checks.
        for (int i = 0; i < 5; ++i)  // each request replaces the pair before
            brush = reinterpret_cast<HBRUSH>(SendMessageA(hwnd, WM_CTLCOLOREDIT,
                                                          reinterpret_cast<WPARAM>(dc.get()),
                                                          reinterpret_cast<LPARAM>(edit)));
        ASSERT_TRUE(brush) << c.alpha;
        // The brush and its bitmap are also hung on the control as window properties.
        EXPECT_EQ(GetPropA(edit, skin::kPropSeeThroughBrush), brush);
        ASSERT_EQ(rec().ControlBrushes.count(edit), 1u);
        EXPECT_EQ(rec().ControlBrushes[edit].brush.get(), brush);
        HBITMAP bitmap = rec().ControlBrushes[edit].bitmap.get();
        EXPECT_EQ(GetPropA(edit, skin::kPropSeeThroughBitmap), bitmap);
        win::Dc probe(CreateCompatibleDC(nullptr));
        // The bitmap is selected into a probe DC so that GetPixel can read it.
        win::SelectedObject sel(probe.get(), bitmap);
        const COLORREF got = GetPixel(probe.get(), 3, 3);
        EXPECT_NEAR(GetRValue(got), GetRValue(c.expected), 2) << c.alpha;
        EXPECT_NEAR(GetGValue(got), GetGValue(c.expected), 2) << c.alpha;
        EXPECT_NEAR(GetBValue(got), GetBValue(c.expected), 2) << c.alpha;
        EXPECT_EQ(win::gdi_count::Live(), baseline + 2 + 1 + 1)
            << "one bitmap and brush held, plus this probe's DC and window DC";
    }
    // No memory DCs remain after the requests.
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    {
        win::WindowDc dc(edit);
        // A WM_CTLCOLORBTN for the same control returns the stock null brush and frees its
        // see-through pair.
        const LRESULT none = SendMessageA(hwnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.get()),
                                          reinterpret_cast<LPARAM>(edit));
        EXPECT_EQ(none, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
        const auto kept = rec().ControlBrushes.find(edit);
        EXPECT_TRUE(kept == rec().ControlBrushes.end() ||
                    (!kept->second.brush && !kept->second.bitmap))
            << "the see-through pair is freed";
    }
    // Back to the baseline once both window DCs have been released at the ends of their scopes.
    EXPECT_EQ(win::gdi_count::Live(), baseline);
    cs = saved;
}

// --------------------------------------------------------- messages that hurt

TEST_F(Frame, ANullTitleIsAnEmptyTitle) {
    // Counts near-white buffer pixels in x 29..199, y 8..29, where the title is drawn over the
    // dark base colour set in SetUp.
    auto whiteInTitle = [&] {
        int n = 0;
        for (int y = 8; y < 30; ++y)
            for (int x = 29; x < 200; ++x) {
                const COLORREF c = BufferPixel(hwnd, x, y);
                n += GetRValue(c) > 0xF0 && GetGValue(c) > 0xF0 && GetBValue(c) > 0xF0;
            }
        return n;
    };
    EXPECT_GT(whiteInTitle(), 20) << "the title is drawn in white";
    // A WM_SETTEXT with a null lParam.
    SendMessageA(hwnd, WM_SETTEXT, 0, 0);
    EXPECT_EQ(whiteInTitle(), 0) << "an empty title is painted";
    EXPECT_EQ(GetWindowTextLengthA(hwnd), 0);
}

// A caption button's action may destroy the window while the frame is still
// handling the click: the frame is freed once the click returns, with every
// GDI object it held.
TEST_F(Frame, AButtonThatDestroysItsWindowMidFadeFreesTheFrameOnce) {
    const int windows = skin::WindowCount();
    const long live = win::gdi_count::Live();
    HWND other = MakeProbeWindow(495, 235, WS_MINIMIZEBOX);
    ASSERT_TRUE(other);
    Engine().SkinWindow(other, MainLikeOptions());
    ShowWindow(other, SW_SHOWNOACTIVATE);
    UpdateWindow(other);
    // The handler destroys the window from inside the frame's click handling.
    Engine().SetHelpHandler(other, [other] { DestroyWindow(other); });
    skin::SkinnedFrame& frame = *RecordFor(other);
    const skin::CaptionButton& help = *frame.Button(1);
    // y is top + 9, the middle of the 18-pixel hit rectangle.
    const LPARAM at = MAKELPARAM(int(help.left + help.rectWidth / 2), int(help.top + 9));
    SendMessageA(other, WM_MOUSEMOVE, 0, at);
    // Two ticks put the fade-in at step 2, so the destruction happens with the timer running.
    SendMessageA(other, WM_TIMER, reinterpret_cast<WPARAM>(other), 0);
    SendMessageA(other, WM_TIMER, reinterpret_cast<WPARAM>(other), 0);
    ASSERT_EQ(frame.FadeIn.step, 2) << "mid fade";
    SendMessageA(other, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The release runs the help handler, which destroys the window while the click is being
    // handled.
    SendMessageA(other, WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(IsWindow(other));
    // The window count, the record lookup and the GDI count all return to what they were before
    // the second window.
    EXPECT_EQ(skin::WindowCount(), windows);
    EXPECT_EQ(skin::RecordOfWindow(other), nullptr);
    EXPECT_EQ(win::gdi_count::Live(), live) << "the back buffer and caches are freed";
}

// A caption button acts only when the mouse is released over the button it
// was pressed on, in the same window: sliding from one button to another (or
// to another window's) and letting go does nothing, as everywhere in Windows.
TEST_F(Frame, AButtonActsOnlyWhenReleasedOverTheButtonPressed) {
    using Kind = skin::CaptionButtonKind;
    struct Case {
        const char* what;
        Kind pressed;
        // The last entry is where the release happens.
        std::vector<Kind> slidOver;  // the buttons the mouse moves over, the last one released on
        bool otherWindow;            // released over the other window's button instead
        // Kind::Menu is never pressed here, so it serves as the value for "nothing acted".
        Kind acted;                  // Kind::Menu: nothing acts
    };
    const Case cases[] = {
        {"minimize, released on close", Kind::Minimize, {Kind::Close}, false, Kind::Menu},
        {"help, released on minimize", Kind::Help, {Kind::Minimize}, false, Kind::Menu},
        {"close, released on help", Kind::Close, {Kind::Help}, false, Kind::Menu},
        {"minimize, released on the other window's close",
         Kind::Minimize,
         {Kind::Close},
         true,
         Kind::Menu},
        {"help, out and back", Kind::Help, {Kind::Close, Kind::Help}, false, Kind::Help},
        {"minimize, out and back",
         Kind::Minimize,
         {Kind::Help, Kind::Minimize},
         false,
         Kind::Minimize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = MakeProbeWindow(495, 235, WS_MINIMIZEBOX);
        HWND other = MakeProbeWindow(495, 235, WS_MINIMIZEBOX);
        ASSERT_TRUE(window && other);
        int helped = 0, otherHelped = 0;
        // Each case makes two fresh skinned windows and destroys them at its end.
        for (HWND w : {window, other}) {
            Engine().SkinWindow(w, MainLikeOptions());
            ShowWindow(w, SW_SHOWNOACTIVATE);
            UpdateWindow(w);
        }
        Engine().SetHelpHandler(window, [&helped] { ++helped; });
        Engine().SetHelpHandler(other, [&otherHelped] { ++otherHelped; });
        // Finds the button of that kind and returns its centre as an lParam, or reports a failure
        // and returns 0.
        auto centre = [](HWND w, Kind kind) {
            const skin::SkinnedFrame& frame = *RecordFor(w);
            for (int i = 1; i <= frame.ButtonCount(); ++i)
                if (frame.Button(i)->kind == kind)
                    return MAKELPARAM(int(frame.Button(i)->left + frame.Button(i)->rectWidth / 2),
                                      int(frame.Button(i)->top + 9));
            ADD_FAILURE() << "no such button";
            return LPARAM(0);
        };
        const LPARAM down = centre(window, c.pressed);
        // The move before the press makes the button hot, as a real mouse would.
        SendMessageA(window, WM_MOUSEMOVE, 0, down);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, down);
        for (Kind over : c.slidOver)
            SendMessageA(c.otherWindow ? other : window, WM_MOUSEMOVE, MK_LBUTTON,
                         centre(c.otherWindow ? other : window, over));
        // The release goes to whichever window the mouse slid into, over the last button slid
        // onto.
        SendMessageA(c.otherWindow ? other : window, WM_LBUTTONUP, 0,
                     centre(c.otherWindow ? other : window, c.slidOver.back()));
        EXPECT_EQ(IsWindow(window) && IsWindow(other), TRUE) << "no window closed";
        // What the frame's minimize did (a probe window may stay as it is).
        EXPECT_EQ(RecordFor(window)->Minimized, c.acted == Kind::Minimize);
        EXPECT_FALSE(RecordFor(other)->Minimized);
        EXPECT_EQ(helped, c.acted == Kind::Help ? 1 : 0);
        EXPECT_EQ(otherHelped, 0);
        DestroyWindow(window);
        DestroyWindow(other);
    }
}

TEST_F(Frame, ATimerOfAWindowWithoutRecordIsJustPassedOn) {
    // Once the record is gone, the frame procedure hands the window-id timer on unhandled.
    skin::ForgetWindow(hwnd);
    const int before = SeenBy(hwnd).fadeTimers;
    Tick();
    // The probe counts WM_TIMER messages whose id is the window handle, so exactly one more means
    // the tick passed through.
    EXPECT_EQ(SeenBy(hwnd).fadeTimers, before + 1);
}

// The handler runs on the window's thread: it starts whatever must not hold
// the window up on a thread of its own.
TEST_F(Frame, EveryDeactivationCallsTheHandlerOnce) {
    std::vector<DWORD> calls;
    // Records the thread each call runs on.
    Engine().SetDeactivationHandler([&calls] { calls.push_back(GetCurrentThreadId()); });
    SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(calls.empty()) << "activation calls nothing";
    SendMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
    // An empty handler stops the calls, so the third deactivation adds nothing.
    Engine().SetDeactivationHandler({});
    SendMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
    // Two deactivations give two calls, both on the test's own thread.
    EXPECT_EQ(calls, std::vector<DWORD>(2, GetCurrentThreadId()));
}

TEST_F(Frame, DestroyingASkinnedWindowFreesItsGdiObjects) {
    const long baseline = win::gdi_count::Live();
    HWND other = MakeProbeWindow(300, 200, 0);
    Engine().SkinWindow(other, MainLikeOptions(false));
    ShowWindow(other, SW_SHOWNOACTIVATE);
    UpdateWindow(other);
    // Skinning and showing allocate GDI objects, so the check after destruction is not trivially
    // met.
    EXPECT_GT(win::gdi_count::Live(), baseline);
    DestroyWindow(other);
    EXPECT_EQ(win::gdi_count::Live(), baseline) << "the back buffer and caches are freed";
}

}  // namespace
