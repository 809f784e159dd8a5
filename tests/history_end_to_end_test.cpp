// The real program: two releases, then "释放记录" from the tray menu shows
// them in its list and on its chart, and History.csv beside the program holds
// them.
#include <gtest/gtest.h>

#include <windows.h>
// commctrl.h needs windows.h first
#include <commctrl.h>

#include <sstream>
#include <string>

#include "tests/support/program_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// The tray menu's "释放记录" command.
constexpr WPARAM kMenuHistory = 0x6005;

int ItemCount(HWND list) {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
    return int(r);
}

int LineCount(const std::string& text) {
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines += !line.empty();
    return lines;
}

class HistoryEndToEnd : public InstalledProgram {};

TEST_F(HistoryEndToEnd, TwoReleasesAreListedChartedAndKeptBesideTheProgram) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(p.Start(windir_));
    const std::string csv = p.Folder() + "\\History.csv";
    // A few seconds of samples for the chart's lines.
    WaitFor([] { return false; }, 3s);
    for (int round = 1; round <= 2; ++round) {
        HWND release = OnlyChild(p.Main(), "Button", nullptr);
        ASSERT_TRUE(release);
        PostMessageA(release, BM_CLICK, 0, 0);
        // The release is recorded before its countdown ends; the file is read
        // only then, as a reader holding it open would keep it from being
        // replaced.
        WaitFor([] { return false; }, 1500ms);
        ASSERT_TRUE(WaitFor(
            [&] {
                HWND done = OnlyChild(p.Main(), "Button", "一键释放.");
                return done && IsWindowEnabled(done);
            },
            30s));
        EXPECT_EQ(LineCount(FileBytes(csv)), round + 1) << "release " << round << " written";
    }
    PostMessageA(p.Main(), WM_COMMAND, kMenuHistory, 0);
    HWND history = p.WaitWindow("释放记录");
    ASSERT_TRUE(history) << "the tray command opened the window";
    HWND list = OnlyChild(history, WC_LISTVIEWA);
    ASSERT_TRUE(list);
    EXPECT_EQ(ItemCount(list), 2);
    HWND chart = OnlyChild(history, "VantorelReleaseChart");
    ASSERT_TRUE(chart);
    // Two redraws of the chart: the window keeps up with the seconds.
    WaitFor([] { return false; }, 2500ms);
    EXPECT_TRUE(p.Responds());
    EXPECT_TRUE(SaveScreenshot(history, "history_window_end_to_end.png"));

    const std::string text = FileBytes(csv);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8, marked as such";
    EXPECT_EQ(LineCount(text), 3) << text;
    EXPECT_NE(text.find(reinterpret_cast<const char*>(u8",按钮,")), std::string::npos) << text;
    EXPECT_TRUE(p.CloseAndWait());
}

}  // namespace
