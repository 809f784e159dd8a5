// Starts the real program under Wine and drives it as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <shlobj.h>

#include "tests/support/test_support.h"
#include "toolkit/form.h"

namespace {

using namespace std::chrono_literals;
using testing_support::CornerCutAway;
using testing_support::PumpUntil;
using testing_support::TextOf;

// One descendant window as the tests see it: its handle, its window class and its text, read
// together so controls can be found by class or caption.
struct Child {
    HWND hwnd;
    std::string cls, text;
};

// Callback for EnumChildWindows. The lp value carries the vector to append to, and returning TRUE
// keeps the enumeration going so every descendant is collected. A class name longer than 63
// characters is cut short by GetClassNameA.
BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    reinterpret_cast<std::vector<Child>*>(lp)->push_back({h, cls, TextOf(h)});
    return TRUE;
}

// A snapshot of the descendants of parent, in enumeration order. Windows created after the call
// are not in it, so the polling lambdas call it again on each try.
std::vector<Child> ChildrenOf(HWND parent) {
    std::vector<Child> out;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&out));
    return out;
}

// Gives the first descendant whose text matches exactly, or null when none does; callers turn null
// into an assertion failure.
HWND ChildWithText(HWND parent, const std::string& text) {
    for (const Child& c : ChildrenOf(parent))
        if (c.text == text) return c.hwnd;
    return nullptr;
}

// The program has answered and painted everything invalidated in `hwnd` and
// its controls: what the screen shows is what it drew.
bool Painted(HWND hwnd) {
    DWORD_PTR answer = 0;
    // Sending WM_NULL with a 5 second limit returns only after the window's thread has handled
    // every message queued ahead of it. SMTO_ABORTIFHUNG makes a hung program count as not painted
    // instead of holding the test.
    if (!SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return false;
    // With a null rectangle, GetUpdateRect only reports whether an update region is still pending.
    // A pending region means WM_PAINT has not yet run for this window, so the screen may not
    // match.
    if (GetUpdateRect(hwnd, nullptr, FALSE)) return false;
    for (const Child& c : ChildrenOf(hwnd))
        if (GetUpdateRect(c.hwnd, nullptr, FALSE)) return false;
    return true;
}

// State shared with FindPopupMenuOf: the process whose menu is wanted, and the first menu found.
struct PopupSearch {
    DWORD pid;
    HWND found = nullptr;
};

// Callback for EnumWindows. "#32768" is the system class of popup menus. Windows of another
// process, of another class or hidden are passed over, and returning FALSE stops the enumeration
// at the first match.
BOOL CALLBACK FindPopupMenuOf(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<PopupSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (pid != s->pid || std::string(cls) != "#32768" || !IsWindowVisible(h)) return TRUE;
    s->found = h;
    return FALSE;
}

// A right click on the program's notification-area icon; the popup menu it
// shows, or null when none appeared.
HWND RightClickTrayIcon(HWND main, DWORD pid) {
    // Posts the message in the form a notification icon callback takes: the icon identifier in
    // wParam and the mouse message in lParam.
    PostMessageA(main, tk::kTrayMessage, 1, WM_RBUTTONUP);
    PopupSearch search{pid};
    // Top-level windows are enumerated again on each poll until the menu appears or 10 seconds
    // pass; on timeout found stays null.
    PumpUntil(
        [&] {
            EnumWindows(FindPopupMenuOf, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        10s);
    return search.found;
}

// Checking the sizes first keeps compare from being given a start position before the beginning of
// s.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string DesktopShortcut() {
    char desktop[MAX_PATH] = {};
    // The current user's desktop folder. If the call fails, desktop stays empty and the result is
    // a relative path.
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    return std::string(desktop) + "\\Vantorel.lnk";
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        // A shortcut left from an earlier run is deleted so the activation check sees the program
        // make it anew.
        DeleteFileA(DesktopShortcut().c_str());
        // StartProgram fills pi_ and returns the main window, or null when the captioned window
        // never appeared.
        main_ = testing_support::StartProgram(testing_support::WindowsPath(VANTOREL_EXE), pi_);
        ASSERT_TRUE(main_) << "the main window appears with its caption";
    }
    void TearDown() override {
        DeleteFileA(DesktopShortcut().c_str());
        // When the test left the program running, it is ended with code 99 and given up to 5
        // seconds before the handle is closed. A test that ended it already skips the kill.
        if (pi_.hProcess) {
            if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(pi_.hProcess, 99);
                WaitForSingleObject(pi_.hProcess, 5000);
            }
            CloseHandle(pi_.hProcess);
        }
    }
    // Zero-initialised so TearDown skips the process when none was recorded.
    PROCESS_INFORMATION pi_{};
    HWND main_ = nullptr;
};

// The caption buttons' hover is driven through the frame's own tests: mouse
// input injected from here does not reach Wine's virtual desktop reliably.
TEST_F(Program, BothWindowsAreSkinned) {
    // Polled because the window can become visible after StartProgram has returned.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(main_) != FALSE; }, 10s));
    EXPECT_TRUE(CornerCutAway(main_)) << "the main window's rounded corner";
    EXPECT_TRUE(PumpUntil([&] { return Painted(main_); }, 10s));
    testing_support::SaveScreenshot(main_, "e2e_main_skinned.png");

    // The settings window from the gear button.
    HWND gear = ChildWithText(main_, "释放设置");
    ASSERT_TRUE(gear);
    // A posted button-down and button-up pair at client point (8, 8) acts as a click without
    // injected mouse input.
    PostMessageA(gear, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    PostMessageA(gear, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
    HWND settings = nullptr;
    // The settings window is found by a caption equal to the gear button's text. The assignment
    // inside the lambda keeps the handle for the steps after it.
    ASSERT_TRUE(PumpUntil([&] { return (settings = FindWindowA(nullptr, "释放设置")); }, 10s));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(settings) && Painted(settings); }, 10s));
    EXPECT_TRUE(CornerCutAway(settings)) << "the settings window's rounded corner";
    testing_support::SaveScreenshot(settings, "e2e_settings_skinned.png");
    PostMessageA(settings, WM_CLOSE, 0, 0);
    // IsWindow turning false shows the window was destroyed, not just hidden.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(settings); }, 10s));
}

TEST_F(Program, ShowsFiguresReleasesAndEndsOnClose) {
    EXPECT_TRUE(IsWindowVisible(main_));
    // Polled because the shortcut is made on the first activation, which can come after SetUp
    // returns.
    EXPECT_TRUE(PumpUntil(
        [] { return GetFileAttributesA(DesktopShortcut().c_str()) != INVALID_FILE_ATTRIBUTES; },
        10s))
        << "the first activation makes the missing shortcut";
    // The controls, found as a user sees them.
    HWND release = ChildWithText(main_, "一键释放");
    ASSERT_TRUE(release);
    char cls[64] = {};
    GetClassNameA(release, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "Button");
    int bars = 0;
    // A bool adds as 0 or 1, so bars counts the progress controls; exactly one is expected.
    for (const Child& c : ChildrenOf(main_)) bars += c.cls == "msctls_progress32";
    EXPECT_EQ(bars, 1);
    for (const char* caption : {"内存使用率:", "可用内存:", "总内存:"})
        EXPECT_TRUE(ChildWithText(main_, caption)) << caption;

    // After the first second the figures are there.
    auto figures = [&] {
        int kb = 0;
        // Two labels ending in " KB", total and available memory, show the first update has run.
        for (const Child& c : ChildrenOf(main_)) kb += EndsWith(c.text, " KB");
        return kb == 2;
    };
    ASSERT_TRUE(PumpUntil(figures, 10s)) << "total and available memory shown in KB";
    bool percent = false;
    // The usage label must end in " %" and differ from "0 %", so it has been filled with a real
    // figure.
    for (const Child& c : ChildrenOf(main_)) percent |= EndsWith(c.text, " %") && c.text != "0 %";
    EXPECT_TRUE(percent);
    testing_support::SaveScreenshot(main_, "e2e_main_window.png");

    // Posted, not sent, so the test keeps pumping messages while the program works instead of
    // waiting inside SendMessage.
    PostMessageA(release, BM_CLICK, 0, 0);
    auto reported = [&] {
        for (const Child& c : ChildrenOf(main_))
            if (c.text.rfind("本次共释放 ", 0) == 0 && EndsWith(c.text, " MB 内存!")) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(reported, 20s)) << "the release reports the freed megabytes";
    // The program sets the text, then enables the button: wait for both.
    EXPECT_TRUE(
        PumpUntil([&] { return TextOf(release) == "一键释放." && IsWindowEnabled(release); }, 5s));
    testing_support::SaveScreenshot(main_, "e2e_after_release.png");

    PostMessageA(main_, WM_CLOSE, 0, 0);
    // The program must end on its own within 10 seconds of WM_CLOSE. code starts at 1, so if
    // GetExitCodeProcess fails the check for 0 fails too.
    ASSERT_EQ(WaitForSingleObject(pi_.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi_.hProcess, &code);
    EXPECT_EQ(code, 0u);
}

// The real program hidden to the notification area and worked from its icon's
// menu: each item chosen by its access key, as a user types it.
TEST_F(Program, TheTrayMenuReleasesRestoresAndExits) {
    // Minimizing is what sends the program to the notification area; the test waits until the
    // window is no longer visible.
    ShowWindow(main_, SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(main_); }, 10s)) << "hidden when minimized";

    HWND menu = RightClickTrayIcon(main_, pi_.dwProcessId);
    ASSERT_TRUE(menu) << "the right click shows the menu";
    testing_support::SaveScreenshot(nullptr, "e2e_tray_menu.png");
    // A WM_CHAR posted to the menu window selects the item whose access key matches, as typing the
    // letter would.
    PostMessageA(menu, WM_CHAR, 'G', 0);  // 立即优化 (&G)
    auto reported = [&] {
        for (const Child& c : ChildrenOf(main_))
            if (c.text.rfind("本次共释放 ", 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(reported, 20s)) << "the release ran while hidden";
    // A release started from the menu must leave the window hidden.
    EXPECT_FALSE(IsWindowVisible(main_));

    // Each choice closes the menu, so every step right-clicks the icon again.
    menu = RightClickTrayIcon(main_, pi_.dwProcessId);
    ASSERT_TRUE(menu);
    PostMessageA(menu, WM_CHAR, 'O', 0);  // 显示主界面 (&O)
    // IsIconic being false as well shows the window was restored, not just shown minimized.
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(main_) && !IsIconic(main_); }, 10s))
        << "the window is shown again";

    menu = RightClickTrayIcon(main_, pi_.dwProcessId);
    ASSERT_TRUE(menu);
    PostMessageA(menu, WM_CHAR, 'X', 0);  // 退出 (&X)
    ASSERT_EQ(WaitForSingleObject(pi_.hProcess, 10000), WAIT_OBJECT_0) << "the program ends";
    DWORD code = 1;
    GetExitCodeProcess(pi_.hProcess, &code);
    EXPECT_EQ(code, 0u);
}

}  // namespace
