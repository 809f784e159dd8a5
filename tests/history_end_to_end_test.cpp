// The real program: two releases, then "释放记录" from the tray menu shows
// them in its list and as two bars on its chart, and History.csv beside the
// program holds them.
#include <gtest/gtest.h>

#include <windows.h>
// commctrl.h needs windows.h first
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The chart as the screen shows it: the bars standing in its lower half, a
// bar being a group of neighbouring columns that show the bars' orange, at
// most 7 wide (the legend's swatch and the scale's text are in the upper
// half). Columns, not rows: a low load's lines run along the bottom and may
// cover part of a short bar.
int BarsOnTheChart(HWND chart) {
    RECT r{};
    if (!GetWindowRect(chart, &r)) return -1;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    int bars = 0, run = 0;
    for (int x = 0; x <= w; ++x) {
        bool orange = false;
        for (int y = h / 2; x < w && y < h && !orange; ++y) {
            const COLORREF c = GetPixel(dc, x, y);
            // The bars' orange, 0xF08C1E.
            orange = std::abs(GetRValue(c) - 0xF0) + std::abs(GetGValue(c) - 0x8C) +
                         std::abs(GetBValue(c) - 0x1E) <
                     60;
        }
        if (orange) {
            ++run;
            continue;
        }
        bars += run >= 1 && run <= 7;
        run = 0;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bars;
}

// "2026-03-01 08:05:09" moved `minutes` back.
std::string MinutesEarlier(const std::string& time, int minutes) {
    SYSTEMTIME t{};
    if (std::sscanf(time.c_str(), "%hu-%hu-%hu %hu:%hu:%hu", &t.wYear, &t.wMonth, &t.wDay, &t.wHour,
                    &t.wMinute, &t.wSecond) != 6)
        return {};
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    ULARGE_INTEGER u{{f.dwLowDateTime, f.dwHighDateTime}};
    u.QuadPart -= ULONGLONG(minutes) * 60 * 10000000;
    f = {u.LowPart, u.HighPart};
    FileTimeToSystemTime(&f, &t);
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

class HistoryEndToEnd : public InstalledProgram {
  protected:
    // Clicks the release button and waits for the release to end.
    void Release(ProgramDriver& p) {
        HWND release = OnlyChild(p.Main(), "Button", nullptr);
        ASSERT_TRUE(release);
        PostMessageA(release, BM_CLICK, 0, 0);
        // The button says "释放中..." until the countdown after the release
        // ends; the history is written before that.
        ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(release); }, 10s));
        ASSERT_TRUE(WaitFor(
            [&] {
                HWND done = OnlyChild(p.Main(), "Button", "一键释放.");
                return done && IsWindowEnabled(done);
            },
            30s));
    }
};

// The first release is moved half an hour back in the file between two runs of
// the program, so that the chart's hour shows the two bars apart.
TEST_F(HistoryEndToEnd, TwoReleasesAreListedChartedAndKeptBesideTheProgram) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(p.Start(windir_));
    const std::string csv = p.Folder() + "\\History.csv";
    Release(p);
    EXPECT_EQ(LineCount(FileBytes(csv)), 2) << "the first release written";
    ASSERT_TRUE(p.CloseAndWait());

    std::string text = FileBytes(csv);
    const size_t line = text.find('\n') + 1;
    ASSERT_GT(line, 0u);
    const std::string earlier = MinutesEarlier(text.substr(line, 19), 30);
    ASSERT_EQ(earlier.size(), 19u) << text;
    text.replace(line, 19, earlier);
    ASSERT_TRUE(WriteBytes(csv, text));

    ASSERT_TRUE(p.Start(windir_));
    Release(p);
    EXPECT_EQ(LineCount(FileBytes(csv)), 3) << "the second release written after the first";
    PostMessageA(p.Main(), WM_COMMAND, kMenuHistory, 0);
    HWND history = p.WaitWindow("释放记录");
    ASSERT_TRUE(history) << "the tray command opened the window";
    SetForegroundWindow(history);
    HWND list = OnlyChild(history, WC_LISTVIEWA);
    ASSERT_TRUE(list);
    EXPECT_EQ(ItemCount(list), 2);
    HWND chart = OnlyChild(history, "VantorelReleaseChart");
    ASSERT_TRUE(chart);
    EXPECT_TRUE(WaitFor([&] { return BarsOnTheChart(chart) >= 2; }, 15s))
        << "the chart shows both releases; bars seen side by side: " << BarsOnTheChart(chart);
    EXPECT_TRUE(p.Responds());
    EXPECT_TRUE(SaveScreenshot(history, "history_window_end_to_end.png"));

    text = FileBytes(csv);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8, marked as such";
    EXPECT_EQ(LineCount(text), 3) << text;
    EXPECT_NE(text.find(earlier), std::string::npos) << "the first release kept as it was read";
    EXPECT_NE(text.find(reinterpret_cast<const char*>(u8",按钮,")), std::string::npos) << text;
    EXPECT_TRUE(p.CloseAndWait());
}

}  // namespace
