// The real program's caption buttons under the real mouse: a button acts only
// when pressed and released on it. Pressing minimize and letting go over
// close must neither close the program nor minimize it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/caption_buttons.h"
#include "tests/support/program_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// The main window's strip at the right of its caption: help, minimize, close.
struct Strip {
    POINT minimize, close;
};

Strip StripOf(HWND main) {
    RECT client{};
    GetClientRect(main, &client);
    const int widths = 2 * skin::kCaptionButtonWidth + skin::kCloseButtonWidth;
    const int stripWidth = widths + 2 + skin::kStripMargin;
    const int stripX = client.right - stripWidth + 1;
    const int minimizeLeft = stripX + 2 + skin::kCaptionButtonPitch;
    const int closeLeft = minimizeLeft + skin::kCaptionButtonPitch;
    const int y = skin::kCaptionButtonHeight - 4;
    Strip s;
    s.minimize = {minimizeLeft + skin::kCaptionButtonWidth / 2, y};
    s.close = {closeLeft + skin::kCloseHitWidth / 2, y};
    return s;
}

POINT OnScreen(HWND window, POINT client) {
    ClientToScreen(window, &client);
    return client;
}

// Real input, as the mouse driver gives it: the program sees the moves, the
// capture and the release as a user's.
void Mouse(POINT screen, DWORD buttons) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG(screen.x * 65535LL / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = LONG(screen.y * 65535LL / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &input, sizeof input);
}

HWND CaptureOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

class CaptionButtonEndToEnd : public InstalledProgram {
  protected:
    void SetUp() override {
        InstalledProgram::SetUp();
        ProgramDriver& p = Install();
        ASSERT_TRUE(p.Start(windir_));
        main_ = p.Main();
        thread_ = GetWindowThreadProcessId(main_, nullptr);
        SetForegroundWindow(main_);
        strip_ = StripOf(main_);
        // Away from the strip, so that no button is lit when the test begins.
        Mouse(OnScreen(main_, {40, 150}), 0);
        ASSERT_TRUE(program->Responds());
    }
    // The press has reached the program: it holds the mouse.
    bool Pressed() {
        return WaitFor([&] { return CaptureOf(thread_) == main_; }, 10s);
    }
    // The release has reached the program and whatever it did is done.
    bool Released() {
        return WaitFor([&] { return CaptureOf(thread_) == nullptr; }, 10s) && program->Responds();
    }

    HWND main_ = nullptr;
    DWORD thread_ = 0;
    Strip strip_{};
};

TEST_F(CaptionButtonEndToEnd, PressOnMinimizeReleasedOnCloseDoesNothing) {
    // Whether the held button looks pressed is the frame test's to show:
    // the screen's pixels race the hover fade here. This is the outcome.
    Mouse(OnScreen(main_, strip_.minimize), 0);
    Mouse(OnScreen(main_, strip_.minimize), MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(Pressed()) << "the press on minimize captures the mouse";
    Mouse(OnScreen(main_, strip_.close), 0);
    SaveScreenshot(main_, "e2e_caption_slid_off.png");
    Mouse(OnScreen(main_, strip_.close), MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(Released());

    EXPECT_TRUE(program->Running()) << "released on close: the program goes on";
    EXPECT_TRUE(IsWindow(main_) && IsWindowVisible(main_));
    EXPECT_FALSE(IsIconic(main_)) << "nor is it minimized";
    EXPECT_EQ(program->FindWindowOf("Vantorel 1.0.0"), main_);
}

TEST_F(CaptionButtonEndToEnd, SlidingOffAndBackOntoMinimizeMinimizes) {
    Mouse(OnScreen(main_, strip_.minimize), 0);
    Mouse(OnScreen(main_, strip_.minimize), MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(Pressed());
    Mouse(OnScreen(main_, strip_.close), 0);
    Mouse(OnScreen(main_, strip_.minimize), 0);
    Mouse(OnScreen(main_, strip_.minimize), MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(Released());
    EXPECT_TRUE(WaitFor([&] { return IsIconic(main_) != FALSE; }, 10s))
        << "pressed and released on minimize: minimized";
    EXPECT_TRUE(program->Running());
}

TEST_F(CaptionButtonEndToEnd, PressAndReleaseOnMinimizeMinimizes) {
    Mouse(OnScreen(main_, strip_.minimize), 0);
    Mouse(OnScreen(main_, strip_.minimize), MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(Pressed());
    Mouse(OnScreen(main_, strip_.minimize), MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(Released());
    EXPECT_TRUE(WaitFor([&] { return IsIconic(main_) != FALSE; }, 10s))
        << "pressed and released on minimize: minimized";
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(program->CloseAndWait()) << "and it still closes cleanly";
}

}  // namespace
