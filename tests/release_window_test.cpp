// The main window with the release on its worker: the window's thread never
// trims, requests join the release under way, closing mid-release ends
// cleanly, and the balloon after a release names every area.
#include <gtest/gtest.h>

#include <chrono>

#include "app/main_window.h"
#include "app/memory.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "tests/support/watchdog.h"

namespace {

using namespace std::chrono_literals;
using namespace app::main_names;
using testing_support::FakeProcesses;
using testing_support::PumpUntil;

// One mebibyte, 1 << 20 bytes, matching the figures the fake hands out.
constexpr unsigned long long kMb = 1ull << 20;

// The text of the window balloon of this thread that is showing, if any.
struct BalloonSearch {
    std::string text;
};
// Compares class names ignoring case against the tooltip class, reads only visible windows, and
// returns TRUE so every window of the thread is visited.
BOOL CALLBACK FindBalloon(HWND hwnd, LPARAM lp) {
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && IsWindowVisible(hwnd))
        reinterpret_cast<BalloonSearch*>(lp)->text = testing_support::TextOf(hwnd);
    return TRUE;
}
// Only this thread's windows are searched, since the main window and its balloon live on the
// test's thread.
std::string ShownBalloon() {
    BalloonSearch s;
    EnumThreadWindows(GetCurrentThreadId(), FindBalloon, reinterpret_cast<LPARAM>(&s));
    return s.text;
}

class ReleaseWindow : public ::testing::Test {
  protected:
    // Thirty processes, pids 4 to 120. The window is created only after the fake is set up, and
    // then its memory display is refreshed against those figures.
    void SetUp() override {
        fake.total = 8192 * kMb;
        fake.avail = 7900 * kMb;  // a load of 4: a short countdown
        for (DWORD pid = 1; pid <= 30; ++pid) fake.processes.push_back({pid * 4, "p.exe"});
        fake.stillThread = GetCurrentThreadId();
        ASSERT_TRUE(window.Create());
        window.RefreshMemoryDisplay();
    }
    void TearDown() override { window.Destroy(); }
    // The release button's text returning to "一键释放." marks a finished release; the wait allows up
    // to 20 s.
    bool WaitReport() {
        return PumpUntil([&] { return window.Bind<tk::Control>(kRelease).Text() == "一键释放."; },
                         20s);
    }
    // Declared before window, so system and fake are built first and destroyed after the window.
    testing_support::FakeSystem system;
    FakeProcesses fake;
    app::MainWindow window;
};

TEST_F(ReleaseWindow, TheWindowsThreadNeverTrimsAndAnswersWhileTheWorkerDoes) {
    // Each trim takes 20 ms, so 30 trims take at least 600 ms and the click returns well before
    // they finish.
    fake.trimTime = 20ms;
    SendMessageA(window.Control(kRelease), BM_CLICK, 0, 0);
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text(), "正在释放内存...");
    EXPECT_TRUE(window.Bind<tk::Control>(kRelease).Disabled());
    EXPECT_TRUE(window.ReleaseRunning());
    EXPECT_EQ(fake.Trims(), 0u) << "the click returned before the first trim ended";
    // The window handles its messages while the worker trims.
    ASSERT_TRUE(PumpUntil([&] { return fake.Trims() >= 5; }, 10s));
    DWORD_PTR answer = 0;
    // The window answers a sent message within 5 s while trims are still under way, proving its
    // thread is not the one trimming.
    EXPECT_TRUE(SendMessageTimeoutA(window.Hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer));
    EXPECT_LT(fake.Trims(), 30u);
    ASSERT_TRUE(WaitReport());
    std::lock_guard g(fake.lock);
    ASSERT_EQ(fake.trimThreads.size(), 30u);
    for (DWORD t : fake.trimThreads) EXPECT_NE(t, GetCurrentThreadId());
    EXPECT_EQ(window.LastReport()->trimmed, 30);
}

// A button, a tray menu command and a timer tick arrive back to back; the first starts the release
// and the other two join it.
TEST_F(ReleaseWindow, ButtonTrayAndTimerDuringAReleaseJoinIt) {
    fake.HoldTrimsFrom(1);
    window.StartRelease(app::ReleaseTrigger::Button);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuReleaseNow, 0);
    window.StartRelease(app::ReleaseTrigger::Interval);
    ASSERT_TRUE(fake.WaitTrimsBegun(1));
    fake.LetTrimsGo();
    ASSERT_TRUE(WaitReport());
    EXPECT_EQ(fake.Trims(), 30u);
    EXPECT_EQ(window.LastReport()->joinedRequests, 2);
    EXPECT_EQ(window.LastReport()->trigger, app::ReleaseTrigger::Button);
    // After the report the countdown timer is off, and the status line starts with the total.
    EXPECT_EQ(window.Bind<tk::Timer>(kCountdownTimer).Period(), 0);
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text().rfind("本次共释放 ", 0), 0u);
    {
        testing_support::Watchdog bound("the main window's close");
        // Destroy waits for the worker, so the listing count below is final.
        window.Destroy();  // waits for the worker: whatever it ran has run
    }
    EXPECT_EQ(fake.Count("enum"), 1) << "one release, not three";
}

TEST_F(ReleaseWindow, TheBarWaitsAtZeroForTheFiguresOfAReleaseAskedDuringTheCountdown) {
    // The first release runs until the countdown timer reaches its 50 ms period.
    window.StartRelease();
    ASSERT_TRUE(
        PumpUntil([&] { return window.Bind<tk::Timer>(kCountdownTimer).Period() == 50; }, 10s));
    window.Bind<tk::Timer>(kCountdownTimer).SetPeriod(0);  // the test ticks by hand from here
    // Holds the next trim after those already done, so the tray request's release blocks.
    fake.HoldTrimsFrom(fake.Trims() + 1);
    window.StartRelease(app::ReleaseTrigger::TrayCommand);
    // Twenty manual ticks leave the bar at zero and the status unchanged while the release has no
    // figures yet.
    for (int i = 0; i < 20; ++i) window.CountdownTick();
    EXPECT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), 0);
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text(), "正在释放内存...")
        << "no report before its figures";
    EXPECT_TRUE(window.Bind<tk::Control>(kRelease).Disabled());
    fake.LetTrimsGo();
    ASSERT_TRUE(PumpUntil([&] { return !window.ReleaseRunning(); }, 20s));
    ASSERT_TRUE(
        PumpUntil([&] { return window.Bind<tk::Control>(kRelease).Text() == "一键释放."; }, 10s));
    EXPECT_EQ(window.LastReport()->trigger, app::ReleaseTrigger::TrayCommand);
    // Two process listings: the first release and the one the tray asked for.
    EXPECT_EQ(fake.Count("enum"), 2);
}

// The third trim is under way when the window closes: the close waits for
// that trim only, and the release is cut short there, unreported.
TEST_F(ReleaseWindow, ClosingMidReleaseWaitsForTheCurrentStepOnly) {
    fake.processes.clear();
    // 1000 processes keep the release far from its end, and the hold blocks the third trim.
    for (DWORD pid = 1; pid <= 1000; ++pid) fake.processes.push_back({pid * 4, "p.exe"});
    fake.HoldTrimsFrom(3);
    window.StartRelease();
    ASSERT_TRUE(fake.WaitTrimsBegun(3)) << "the release never reached its third trim";
    ASSERT_TRUE(window.ReleaseRunning()) << "a release is under way";
    {
        testing_support::Watchdog bound("the main window's close during a release");
        // WM_CLOSE destroys the window, which stops the worker and returns once the held trim
        // ends.
        SendMessageA(window.Hwnd(), WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(window.Hwnd(), nullptr);
    EXPECT_TRUE(fake.StopAsked());
    EXPECT_EQ(fake.Trims(), 3u) << "cut short after the trim under way, of 1000";
    EXPECT_EQ(fake.Count("enum"), 1);
    EXPECT_FALSE(window.LastReport()) << "a release cut short is not reported";
}

// The worker meets an error it cannot handle: the window lives, the button
// comes back, and the report says the release did not finish.
TEST_F(ReleaseWindow, AReleaseEndedByAnErrorGivesTheButtonBackAndSaysSo) {
    // The process listing throws, so the release fails on the worker while the window stays alive.
    fake.enumThrows = true;
    SendMessageA(window.Control(kRelease), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitReport());
    EXPECT_TRUE(IsWindow(window.Hwnd()));
    EXPECT_FALSE(window.Bind<tk::Control>(kRelease).Disabled());
    EXPECT_FALSE(window.ReleaseRunning());
    ASSERT_TRUE(window.LastReport());
    EXPECT_TRUE(window.LastReport()->failed);
    // The balloon appears after the report and carries the failure line.
    ASSERT_TRUE(PumpUntil([&] { return !ShownBalloon().empty(); }, 5s));
    EXPECT_NE(ShownBalloon().find("\r\n释放因错误中止，其余步骤未完成"), std::string::npos)
        << ShownBalloon();
}

TEST_F(ReleaseWindow, TheBalloonNamesEachAreaWithItsMegabytesOrWhyItWasSkipped) {
    app::ReleaseChoices every;
    every.areas.fill(true);
    window.SetReleaseChoices(every);
    // Only the working sets run, freeing one 3 MB step. The cache is unimplemented, the profile
    // privilege is never assigned, and no fixed volume is set, so every other area is skipped.
    fake.availStep = 3 * kMb;
    fake.cacheResult = FALSE;
    fake.cacheError = ERROR_CALL_NOT_IMPLEMENTED;
    fake.privileges["SeProfileSingleProcessPrivilege"] = FakeProcesses::Token::NotAllAssigned;
    window.StartRelease();
    ASSERT_TRUE(WaitReport());
    const std::string status = window.Bind<tk::Control>(kStatus).Text();
    // The status line uses the same total and formatting as the report, here 3 MB.
    EXPECT_EQ(status, "本次共释放 " + app::FreedText(app::FreedMegabytes(*window.LastReport())) +
                          " MB 内存!");
    EXPECT_EQ(status, "本次共释放 3 MB 内存!") << "only the step that ran moved the figures";
    const std::string expected =
        "本次共释放 3 MB 内存!\r\n进程工作集: 3 MB\r\n系统文件缓存: 此系统不支持\r\n"
        "已修改页面列表: 需要管理员权限\r\n备用列表: 需要管理员权限\r\n"
        "低优先级备用列表: 需要管理员权限\r\n组合页面列表: 需要管理员权限\r\n"
        "注册表缓存: 需要管理员权限\r\n已修改文件缓存: 此系统不支持";
    ASSERT_TRUE(PumpUntil([&] { return !ShownBalloon().empty(); }, 5s));
    EXPECT_EQ(ShownBalloon(), expected);
    testing_support::SaveScreenshot(nullptr, "release_balloon.png");

    // Living in the notification area, the icon's balloon says it.
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    ASSERT_EQ(system.icons.size(), 1u);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuReleaseNow, 0);
    ASSERT_TRUE(PumpUntil([&] { return !system.lastBalloon.empty(); }, 20s));
    EXPECT_NE(system.lastBalloon.find("系统文件缓存: 此系统不支持"), std::string::npos)
        << system.lastBalloon;
    EXPECT_NE(system.lastBalloon.find("低优先级备用列表: 需要管理员权限"), std::string::npos)
        << system.lastBalloon;
    EXPECT_EQ(system.lastBalloon.rfind("本次共释放 ", 0), 0u) << system.lastBalloon;
}

}  // namespace
