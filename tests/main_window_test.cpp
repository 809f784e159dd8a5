// The main window's handlers on a real window, with the memory figures steered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/main_window.h"
#include "app/memory.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "toolkit/services.h"

namespace {

using namespace std::chrono_literals;
using namespace app::main_names;

class SteeredMemory : public app::ProcessApi {
  public:
    DWORD load = 57;
    unsigned long long total = 8ull << 30;
    // Trimmed on the release's worker, read by the window.
    std::atomic<unsigned long long> avail = 3ull << 30;
    // Available memory reported after each trim, in turn.
    std::vector<unsigned long long> availAfterTrim;
    std::atomic<int> releases = 0;

    BOOL EnumProcesses(DWORD* ids, DWORD, DWORD* returned) override {
        ids[0] = 4;
        *returned = sizeof(DWORD);
        ++releases;
        return TRUE;
    }
    HANDLE OpenProcess(DWORD, BOOL, DWORD) override { return nullptr; }
    BOOL SetProcessWorkingSetSize(HANDLE, SIZE_T, SIZE_T) override {
        if (size_t(releases - 1) < availAfterTrim.size()) avail = availAfterTrim[releases - 1];
        return FALSE;
    }
    BOOL CloseHandle(HANDLE) override { return FALSE; }
    void GlobalMemoryStatus(MEMORYSTATUSEX& s) override {
        s.dwMemoryLoad = load;
        s.ullTotalPhys = total;
        s.ullAvailPhys = avail;
    }
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = app::SetProcesses(&memory);
        app::Figures() = {};
        ASSERT_TRUE(window.Create()) << "window creation failed, error " << GetLastError();
    }
    void TearDown() override {
        window.Destroy();
        app::SetProcesses(previous_);
    }
    // Lets the release worker's figures in, and nothing else of the queue
    // (no timer tick); false when they did not come.
    bool TakeFigures() {
        for (int waited = 0; waited < 10000; waited += 5) {
            MSG msg;
            if (PeekMessageA(&msg, window.Hwnd(), tk::kPostedMessage, tk::kPostedMessage,
                             PM_REMOVE)) {
                DispatchMessageA(&msg);
                return true;
            }
            Sleep(5);
        }
        return false;
    }
    // Runs countdown ticks by hand until the report shows; returns how many.
    int TicksUntilReport() {
        for (int n = 1; n <= 200; ++n) {
            window.CountdownTick();
            if (window.TimerPeriod(kCountdownTimer) == 0) return n;
        }
        return -1;
    }
    testing_support::FakeSystem system;  // keeps shortcuts off the real desktop
    SteeredMemory memory;
    app::MainWindow window;

  private:
    app::ProcessApi* previous_ = nullptr;
};

TEST_F(MainWindowTest, CreationSetsCaptionConfigPathAndTimers) {
    EXPECT_EQ(window.Caption(), "Vantorel 1.0.0");
    EXPECT_EQ(window.ConfigPath(), tk::RunDirectory() + "\\Config.ini");
    EXPECT_EQ(window.TimerPeriod(kRefreshTimer), 1000);
    EXPECT_EQ(window.TimerPeriod(kAdviceTimer), 1010);
    EXPECT_EQ(window.TimerPeriod(kCountdownTimer), 0);
    EXPECT_EQ(window.TimerPeriod(kAutoTimer), 0);
    EXPECT_EQ(window.Text(kStatus), "正在读入内存信息...");
    EXPECT_EQ(window.Text(kRelease), "一键释放");
    RECT r;
    GetWindowRect(window.Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 495);
    EXPECT_EQ(r.bottom - r.top, 235);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    const LONG_PTR style = GetWindowLongPtrA(window.Hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
}

TEST_F(MainWindowTest, ControlsSitWhereTheFormPutsThem) {
    const struct {
        const std::string* name;
        RECT r;
    } cases[] = {
        {&kStatus, {51, 32, 443, 64}},      {&kBar, {120, 72, 456, 96}},
        {&kPercent, {243, 72, 299, 96}},    {&kAvail, {112, 112, 248, 144}},
        {&kTotal, {320, 112, 480, 144}},    {&kRelease, {175, 168, 319, 216}},
        {&kSettings, {328, 198, 344, 214}},
    };
    for (const auto& c : cases) {
        HWND h = window.Control(*c.name);
        ASSERT_TRUE(h) << *c.name;
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, window.Hwnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(EqualRect(&r, &c.r)) << *c.name << " at " << r.left << "," << r.top;
    }
}

TEST_F(MainWindowTest, RefreshShowsLoadAndKilobytesWithGrouping) {
    memory.load = 57;
    memory.total = 17179869184ull;  // 16 GB: beyond what a 32-bit figure holds
    memory.avail = 6442450944ull;
    window.RefreshMemoryDisplay();
    EXPECT_EQ(window.Position(kBar), 57);
    EXPECT_EQ(app::Figures().lastMemoryLoad, 57);
    EXPECT_EQ(window.Text(kPercent), "57 %");
    EXPECT_EQ(window.Text(kTotal), "16,777,216 KB");
    EXPECT_EQ(window.Text(kAvail), "6,291,456 KB");
}

TEST_F(MainWindowTest, AdviceAtEachThresholdBoundary) {
    const struct {
        int position;
        COLORREF colour;
        const char* text;
    } cases[] = {
        {0, 0xFFFFFF, "正在读入内存信息..."},
        {20, 0xFFFFFF, "正在读入内存信息..."},
        {21, 0xFFFFFF, "内存占用率正常,请继续保持!"},
        {40, 0xFFFFFF, "内存占用率正常,请继续保持!"},
        {41, 0xFFFFFF, "内存占用率一般,请及时优化内存!"},
        {60, 0xFFFFFF, "内存占用率一般,请及时优化内存!"},
        {61, 0xFF0090, "内存占用率偏高,请酌情结束正在运行的程序并释放内存!"},
        {85, 0xFF0090, "内存占用率偏高,请酌情结束正在运行的程序并释放内存!"},
        {86, 0x0000FF, "内存占用率高,请及时清理内存!"},
        {98, 0x0000FF, "内存占用率高,请及时清理内存!"},
        {99, 0x0000FF, "内存占用率极高,系统运行缓慢,请及时清理内存!"},
    };
    for (const auto& c : cases) {
        app::MainWindow fresh;
        ASSERT_TRUE(fresh.Create(nullptr, false));
        fresh.SetPosition(kBar, c.position);
        fresh.ShowStatusAdvice();
        EXPECT_EQ(fresh.Text(kStatus), c.text) << c.position;
        EXPECT_EQ(fresh.TextColour(kStatus), c.colour) << c.position;
        EXPECT_EQ(fresh.TimerPeriod(kAdviceTimer), 0) << "advice is shown once";
    }
}

TEST_F(MainWindowTest, ReleaseCountsDownFromTheLoadAndReports) {
    memory.load = 60;
    memory.avail = 3ull << 30;
    memory.availAfterTrim = {(3ull << 30) + (123ull << 20)};
    window.RefreshMemoryDisplay();
    window.StartRelease();
    EXPECT_EQ(window.Text(kStatus), "正在释放内存...");
    EXPECT_EQ(window.TextColour(kStatus), 0xFFFFFFu);
    EXPECT_EQ(window.Text(kRelease), "正在释放...");
    EXPECT_TRUE(window.Disabled(kRelease));
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(window.TimerPeriod(kCountdownTimer), 50);

    window.CountdownTick();
    EXPECT_EQ(window.TimerPeriod(kRefreshTimer), 0) << "the refresh pauses";
    EXPECT_EQ(window.Position(kBar), 59);
    EXPECT_EQ(TicksUntilReport(), 59);  // 60 ticks in all

    EXPECT_EQ(window.Position(kBar), 60) << "the bar returns to the last load";
    EXPECT_EQ(window.Text(kStatus),
              "本次共释放 " + app::FreedText(app::FreedMegabytes()) + " MB 内存!");
    EXPECT_EQ(window.Text(kStatus), "本次共释放 123 MB 内存!");
    EXPECT_EQ(window.Text(kRelease), "一键释放.");
    EXPECT_FALSE(window.Disabled(kRelease));
    EXPECT_EQ(window.TimerPeriod(kRefreshTimer), 1000) << "the refresh resumes";
}

TEST_F(MainWindowTest, ZeroLoadFinishesOnTheFirstTick) {
    memory.load = 0;
    window.RefreshMemoryDisplay();
    window.StartRelease();
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(TicksUntilReport(), 1);
    EXPECT_EQ(window.Text(kStatus).rfind("本次共释放 ", 0), 0u);
}

TEST_F(MainWindowTest, ReleaseDuringCountdownGoesOnAndReportsTheNewerFigures) {
    memory.load = 30;
    memory.avail = 1ull << 30;
    memory.availAfterTrim = {(1ull << 30) + (100ull << 20), (1ull << 30) + (250ull << 20)};
    window.RefreshMemoryDisplay();
    window.StartRelease();
    ASSERT_TRUE(TakeFigures());
    for (int i = 0; i < 10; ++i) window.CountdownTick();
    ASSERT_EQ(window.Position(kBar), 20);
    window.StartRelease();  // from the tray menu or the automatic timer
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(window.Position(kBar), 20) << "the countdown goes on from the bar";
    EXPECT_EQ(TicksUntilReport(), 20);
    EXPECT_EQ(window.Text(kStatus), "本次共释放 150 MB 内存!");
}

TEST_F(MainWindowTest, TimersDriveTheWindow) {
    memory.load = 45;
    window.SetTimerPeriod(kRefreshTimer, 20);  // faster than a second, same path
    ASSERT_TRUE(testing_support::PumpUntil([&] { return window.Text(kPercent) == "45 %"; }, 5s));
    window.SetTimerPeriod(kAdviceTimer, 10);
    ASSERT_TRUE(
        testing_support::PumpUntil([&] { return window.TimerPeriod(kAdviceTimer) == 0; }, 5s));
    EXPECT_EQ(window.Text(kStatus), "内存占用率一般,请及时优化内存!");
    SendMessageA(window.Control(kRelease), BM_CLICK, 0, 0);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return memory.releases == 1; }, 10s));
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !window.Disabled(kRelease); }, 10s));
    EXPECT_EQ(window.Text(kRelease), "一键释放.");
    testing_support::SaveScreenshot(window.Hwnd(), "main_window_after_release.png");
}

TEST_F(MainWindowTest, MinimizeHidesToOneTrayIconThatExitRemoves) {
    SetForegroundWindow(window.Hwnd());
    for (int round = 0; round < 2; ++round) {
        ShowWindow(window.Hwnd(), SW_MINIMIZE);
        EXPECT_FALSE(IsWindowVisible(window.Hwnd())) << "round " << round;
        EXPECT_EQ(system.icons.size(), 1u) << "round " << round;
        EXPECT_EQ(system.lastTip, "Vantorel");
        // Left button released over the icon brings the window back.
        SendMessageA(window.Hwnd(), tk::kTrayMessage, 1, WM_LBUTTONUP);
        EXPECT_TRUE(IsWindowVisible(window.Hwnd()));
        EXPECT_EQ(window.PositionState(), 0);
        EXPECT_EQ(system.icons.size(), 1u) << "the icon stays while the window is shown";
    }
    EXPECT_EQ(system.iconCalls, (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    // A double click does nothing more than the release before it.
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    SendMessageA(window.Hwnd(), tk::kTrayMessage, 1, WM_LBUTTONDBLCLK);
    EXPECT_FALSE(IsWindowVisible(window.Hwnd()));
    // Exit from the menu while hidden removes the icon before the window goes.
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuExit, 0);
    EXPECT_EQ(window.Hwnd(), nullptr);
    EXPECT_TRUE(system.icons.empty());
    EXPECT_EQ(system.iconCalls.back(), DWORD(NIM_DELETE));
}

TEST_F(MainWindowTest, MenuItemsReleaseAndOpenTheUpdatePage) {
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuReleaseNow, 0);
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(memory.releases, 1) << "a full release runs while hidden";
    EXPECT_EQ(window.TimerPeriod(kCountdownTimer), 50);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuUpdatePage, 0);
    ASSERT_EQ(system.opened.size(), 1u);
    EXPECT_EQ(system.opened[0].rfind("https://", 0), 0u);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuShow, 0);
    EXPECT_TRUE(IsWindowVisible(window.Hwnd()));
    EXPECT_EQ(window.PositionState(), 0);
}

TEST_F(MainWindowTest, MenuHasSevenEntriesWithAccessKeys) {
    // The menu is built with the window; read it back from a popup of the form.
    const auto def = app::MainWindowForm();
    const std::vector<std::string> texts = {"显示主界面 (&O)", "", "立即优化 (&G)", "",
                                            "访问更新 (&L)",   "", "退出 (&X)"};
    ASSERT_EQ(def.menu.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(def.menu[i].text, texts[i]) << i;
        EXPECT_EQ(def.menu[i].id == 0, texts[i].empty()) << i;
    }
}

TEST_F(MainWindowTest, ShortcutIsMadeAtFirstActivationOnlyWhenMissing) {
    // The fixture's window was activated when shown: the shortcut was made once.
    const std::string self = tk::RunDirectory() + "\\" + tk::ExecutableFileName();
    ASSERT_EQ(system.created.size(), 1u);
    EXPECT_EQ(system.created[0], std::make_pair(std::string("Vantorel"), self));
    window.EnsureShortcut();
    EXPECT_EQ(system.created.size(), 1u) << "an existing shortcut is left alone";
}

TEST_F(MainWindowTest, HelpShowsABalloonThatStays) {
    window.ShowReleaseHelp();
    EXPECT_TRUE(window.BalloonVisible());
    testing_support::Pump(300ms);
    EXPECT_TRUE(window.BalloonVisible());
}

}  // namespace
