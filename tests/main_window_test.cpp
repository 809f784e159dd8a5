// The main window's handlers on a real window, with the memory figures steered.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/memory.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "toolkit/services.h"
#include "win/dib.h"
#include "win/handles.h"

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
                // The shortcut's check, left for after the first paint, may
                // still be queued ahead of the figures.
                if (msg.wParam == app::kPostedEnsureShortcut) continue;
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
            if (window.Bind<tk::Timer>(kCountdownTimer).Period() == 0) return n;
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
    EXPECT_EQ(window.Bind<tk::Timer>(kRefreshTimer).Period(), 1000);
    EXPECT_EQ(window.Bind<tk::Timer>(kAdviceTimer).Period(), 1010);
    EXPECT_EQ(window.Bind<tk::Timer>(kCountdownTimer).Period(), 0);
    EXPECT_EQ(window.Bind<tk::Timer>(kAutoTimer).Period(), 0);
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text(), "正在读入内存信息...");
    EXPECT_EQ(window.Bind<tk::Control>(kRelease).Text(), "一键释放");
    RECT r;
    GetWindowRect(window.Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 495);
    EXPECT_EQ(r.bottom - r.top, 235);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    const LONG_PTR style = GetWindowLongPtrA(window.Hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
}

// A child window as a user sees it: class, text and place in the window.
struct Shown {
    HWND hwnd;
    std::string cls, text;
    RECT r;
};

BOOL CALLBACK CollectShown(HWND h, LPARAM lp) {
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    if (IsWindowVisible(h))
        reinterpret_cast<std::vector<Shown>*>(lp)->push_back(
            {h, cls, testing_support::TextOf(h), r});
    return TRUE;
}

std::vector<Shown> ShownIn(HWND window) {
    std::vector<Shown> shown;
    EnumChildWindows(window, CollectShown, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

// The one visible child of this class (case-insensitive) and, when given, text.
std::optional<Shown> Find(const std::vector<Shown>& shown, const char* cls,
                          const char* text = nullptr) {
    std::optional<Shown> found;
    for (const Shown& s : shown)
        if (lstrcmpiA(s.cls.c_str(), cls) == 0 && (!text || s.text == text)) {
            if (found) return std::nullopt;  // not one
            found = s;
        }
    return found;
}

bool SameRow(const RECT& a, const RECT& b) { return a.top < b.bottom && b.top < a.bottom; }

// The window read back from its visible children: what each shows and where
// it stands against the others, as a user reads it.
TEST_F(MainWindowTest, TheWindowShowsEachFigureBesideItsCaption) {
    memory.load = 57;
    memory.total = 8ull << 30;
    memory.avail = 3ull << 30;
    window.RefreshMemoryDisplay();
    const std::vector<Shown> shown = ShownIn(window.Hwnd());
    const auto status = Find(shown, "VantorelLabel", "正在读入内存信息...");
    const auto loadCaption = Find(shown, "VantorelLabel", "内存使用率:");
    const auto bar = Find(shown, "msctls_progress32");
    const auto percent = Find(shown, "VantorelLabel", "57 %");
    const auto availCaption = Find(shown, "VantorelLabel", "可用内存:");
    const auto avail = Find(shown, "VantorelLabel", "3,145,728 KB");
    const auto totalCaption = Find(shown, "VantorelLabel", "总内存:");
    const auto total = Find(shown, "VantorelLabel", "8,388,608 KB");
    const auto release = Find(shown, "Button", "一键释放");
    const auto gear = Find(shown, "VantorelPictureButton", "释放设置");
    const std::pair<const char*, const std::optional<Shown>*> all[] = {
        {"status line", &status},
        {"load caption", &loadCaption},
        {"bar", &bar},
        {"percentage", &percent},
        {"available caption", &availCaption},
        {"available", &avail},
        {"total caption", &totalCaption},
        {"total", &total},
        {"release button", &release},
        {"gear", &gear}};
    for (const auto& [what, child] : all) ASSERT_TRUE(child->has_value()) << what;
    EXPECT_EQ(SendMessageA(bar->hwnd, PBM_GETPOS, 0, 0), 57);

    RECT client;
    GetClientRect(window.Hwnd(), &client);
    for (const Shown& s : shown) {
        RECT inside;
        EXPECT_TRUE(IntersectRect(&inside, &s.r, &client) && EqualRect(&inside, &s.r))
            << s.text << " lies inside the window";
    }
    EXPECT_LE(status->r.bottom, bar->r.top) << "the status line is above the figures";

    // The load: the bar right of its caption, the percentage over the bar.
    EXPECT_TRUE(SameRow(loadCaption->r, bar->r));
    EXPECT_GT(bar->r.left, loadCaption->r.left);
    RECT over;
    EXPECT_TRUE(IntersectRect(&over, &percent->r, &bar->r) && EqualRect(&over, &percent->r))
        << "the percentage stands on the bar";

    // Available, then total, each right after its caption on one row.
    for (const auto& [caption, figure] :
         {std::pair{&availCaption, &avail}, {&totalCaption, &total}}) {
        SCOPED_TRACE((*caption)->text);
        EXPECT_TRUE(SameRow((*caption)->r, (*figure)->r));
        EXPECT_GE((*figure)->r.left, (*caption)->r.right);
    }
    EXPECT_LE(avail->r.right, totalCaption->r.left) << "the figures do not run into each other";
    EXPECT_GE(availCaption->r.top, bar->r.bottom);

    // The release button below the figures, centred; the gear beside it.
    EXPECT_GE(release->r.top, std::max(avail->r.bottom, total->r.bottom));
    EXPECT_NEAR((release->r.left + release->r.right) / 2.0, client.right / 2.0, 2);
    EXPECT_GE(gear->r.left, release->r.right);
    EXPECT_TRUE(gear->r.top >= release->r.top && gear->r.bottom <= release->r.bottom)
        << "the gear stands beside the button, within its height";
}

TEST_F(MainWindowTest, RefreshShowsLoadAndKilobytesWithGrouping) {
    memory.load = 57;
    memory.total = 17179869184ull;  // 16 GB: beyond what a 32-bit figure holds
    memory.avail = 6442450944ull;
    window.RefreshMemoryDisplay();
    EXPECT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), 57);
    EXPECT_EQ(window.LastLoad(), 57);
    EXPECT_EQ(window.Bind<tk::Control>(kPercent).Text(), "57 %");
    EXPECT_EQ(window.Bind<tk::Control>(kTotal).Text(), "16,777,216 KB");
    EXPECT_EQ(window.Bind<tk::Control>(kAvail).Text(), "6,291,456 KB");
}

// A second that brought nothing new sets no text, moves no bar and repaints
// nothing; a figure that moved sets its own label alone.
TEST_F(MainWindowTest, ARefreshSetsOnlyWhatChanged) {
    constexpr unsigned long long kGiB = 1ull << 30;
    memory.load = 57;
    memory.total = 8 * kGiB;
    memory.avail = 3 * kGiB;
    window.RefreshMemoryDisplay();
    const struct {
        const char* what;
        DWORD load;
        unsigned long long avail;
        long texts, positions;
    } steps[] = {
        {"nothing new", 57, 3 * kGiB, 0, 0},
        {"the available memory moved", 57, 2 * kGiB, 1, 0},
        {"the load moved", 58, 2 * kGiB, 1, 1},
        {"both moved", 59, 1 * kGiB, 2, 1},
        {"nothing new again", 59, 1 * kGiB, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        memory.load = step.load;
        memory.avail = step.avail;
        const tk::ControlWrites before = tk::CountedControlWrites();
        window.RefreshMemoryDisplay();
        const tk::ControlWrites after = tk::CountedControlWrites();
        EXPECT_EQ(after.texts - before.texts, step.texts);
        EXPECT_EQ(after.positions - before.positions, step.positions);
        EXPECT_EQ(after.repaints - before.repaints, step.texts) << "one repaint per label set";
        EXPECT_EQ(after.states, before.states);
        EXPECT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), int(step.load));
        EXPECT_EQ(window.Bind<tk::Control>(kPercent).Text(), std::to_string(step.load) + " %");
        EXPECT_EQ(window.Bind<tk::Control>(kAvail).Text(), app::KilobytesText(step.avail));
        EXPECT_EQ(window.Bind<tk::Control>(kTotal).Text(), "8,388,608 KB");
    }
}

// What the form shows in `box` (client coordinates), row by row.
std::vector<uint32_t> ShownIn(HWND form, const RECT& box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    std::uint32_t* bits = nullptr;
    win::Bitmap dib = win::MakeDib32(w, h, bits);
    win::WindowDc screen(form);
    win::Dc mem(CreateCompatibleDC(screen.get()));
    if (!dib || !mem) return {};
    win::SelectedObject selected(mem.get(), dib.get());
    BitBlt(mem.get(), 0, 0, w, h, screen.get(), box.left, box.top, SRCCOPY);
    GdiFlush();
    return std::vector<uint32_t>(bits, bits + size_t(w) * size_t(h));
}

// A figure that moved is drawn by its label alone, over the skin it kept
// from beneath: nothing of the form is left to paint, and the pixels are
// those a repaint of the whole window gives. The percentage lies over the
// bar, a sibling: it keeps nothing and has the form repaint beneath it.
TEST_F(MainWindowTest, AMovedFigureIsDrawnByItsLabelAloneAsAFullRepaintWouldDrawIt) {
    constexpr unsigned long long kGiB = 1ull << 30;
    memory.load = 57;
    memory.avail = 3 * kGiB;
    window.RefreshMemoryDisplay();
    HWND form = window.Hwnd();
    const auto repaintAll = [form] {
        RedrawWindow(form, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    };
    repaintAll();
    const auto boxOf = [&](const std::string& name) {
        RECT box;
        GetWindowRect(window.Bind<tk::Control>(name).Window(), &box);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&box), 2);
        return box;
    };
    const RECT avail = boxOf(kAvail), percent = boxOf(kPercent);
    const std::vector<uint32_t> before = ShownIn(form, avail);

    memory.avail = 2 * kGiB;
    window.RefreshMemoryDisplay();
    EXPECT_FALSE(GetUpdateRect(form, nullptr, FALSE)) << "the form is not painted again";
    EXPECT_FALSE(GetUpdateRect(window.Bind<tk::Control>(kAvail).Window(), nullptr, FALSE));
    const std::vector<uint32_t> drawn = ShownIn(form, avail);
    EXPECT_NE(drawn, before) << "the new text is on show";
    repaintAll();
    EXPECT_EQ(drawn, ShownIn(form, avail));

    memory.load = 58;
    window.RefreshMemoryDisplay();
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(form, &dirty, FALSE))
        << "the bar and the form beneath the percentage";
    RECT both{};
    EXPECT_TRUE(IntersectRect(&both, &dirty, &percent));
}

// In the tray the window is neither set nor drawn; the tray follows the load
// and the window comes back with the figures of the latest second.
TEST_F(MainWindowTest, InTheTrayARefreshTouchesOnlyTheTrayAndTheWindowComesBackCurrent) {
    constexpr unsigned long long kGiB = 1ull << 30;
    memory.load = 57;
    memory.avail = 3 * kGiB;
    window.RefreshMemoryDisplay();
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    ASSERT_FALSE(window.Visible());
    ASSERT_EQ(system.icons.size(), 1u);

    memory.load = 63;
    memory.avail = 1 * kGiB;
    const tk::ControlWrites before = tk::CountedControlWrites();
    window.RefreshMemoryDisplay();
    const tk::ControlWrites after = tk::CountedControlWrites();
    EXPECT_EQ(after.texts, before.texts);
    EXPECT_EQ(after.positions, before.positions);
    EXPECT_EQ(after.repaints, before.repaints);
    EXPECT_EQ(window.Bind<tk::Control>(kPercent).Text(), "57 %")
        << "the hidden window keeps what it showed";
    EXPECT_EQ(window.LastLoad(), 63);
    EXPECT_EQ(system.lastTip, "Vantorel\n内存占用率 63 %");

    const size_t iconCalls = system.iconCalls.size();
    window.RefreshMemoryDisplay();
    EXPECT_EQ(system.iconCalls.size(), iconCalls) << "the same tip is not handed over again";

    SendMessageA(window.Hwnd(), tk::kTrayMessage, 1, WM_LBUTTONUP);
    ASSERT_TRUE(window.Visible());
    EXPECT_EQ(window.Bind<tk::Control>(kPercent).Text(), "63 %");
    EXPECT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), 63);
    EXPECT_EQ(window.Bind<tk::Control>(kAvail).Text(), "1,048,576 KB");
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
        {61, RGB(0xC8, 0xA0, 0xFF), "内存占用率偏高,请酌情结束正在运行的程序并释放内存!"},
        {85, RGB(0xC8, 0xA0, 0xFF), "内存占用率偏高,请酌情结束正在运行的程序并释放内存!"},
        {86, RGB(0xFF, 0x90, 0x90), "内存占用率高,请及时清理内存!"},
        {98, RGB(0xFF, 0x90, 0x90), "内存占用率高,请及时清理内存!"},
        {99, RGB(0xFF, 0x90, 0x90), "内存占用率极高,系统运行缓慢,请及时清理内存!"},
    };
    for (const auto& c : cases) {
        app::MainWindow fresh;
        ASSERT_TRUE(fresh.Create(nullptr, false));
        fresh.Bind<tk::ProgressBar>(kBar).SetPosition(c.position);
        fresh.ShowStatusAdvice();
        EXPECT_EQ(fresh.Bind<tk::Control>(kStatus).Text(), c.text) << c.position;
        EXPECT_EQ(fresh.Bind<tk::Control>(kStatus).TextColour(), c.colour) << c.position;
        EXPECT_EQ(fresh.Bind<tk::Timer>(kAdviceTimer).Period(), 0) << "advice is shown once";
    }
}

TEST_F(MainWindowTest, ReleaseCountsDownFromTheLoadAndReports) {
    memory.load = 60;
    memory.avail = 3ull << 30;
    memory.availAfterTrim = {(3ull << 30) + (123ull << 20)};
    window.RefreshMemoryDisplay();
    window.StartRelease();
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text(), "正在释放内存...");
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).TextColour(), 0xFFFFFFu);
    EXPECT_EQ(window.Bind<tk::Control>(kRelease).Text(), "正在释放...");
    EXPECT_TRUE(window.Bind<tk::Control>(kRelease).Disabled());
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(window.Bind<tk::Timer>(kCountdownTimer).Period(), 50);

    window.CountdownTick();
    EXPECT_EQ(window.Bind<tk::Timer>(kRefreshTimer).Period(), 0) << "the refresh pauses";
    EXPECT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), 59);
    EXPECT_EQ(TicksUntilReport(), 59);  // 60 ticks in all

    EXPECT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), 60)
        << "the bar returns to the last load";
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text(), "本次共释放 123 MB 内存!");
    EXPECT_EQ(window.Bind<tk::Control>(kRelease).Text(), "一键释放.");
    EXPECT_FALSE(window.Bind<tk::Control>(kRelease).Disabled());
    EXPECT_EQ(window.Bind<tk::Timer>(kRefreshTimer).Period(), 1000) << "the refresh resumes";
}

TEST_F(MainWindowTest, ZeroLoadFinishesOnTheFirstTick) {
    memory.load = 0;
    window.RefreshMemoryDisplay();
    window.StartRelease();
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(TicksUntilReport(), 1);
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text().rfind("本次共释放 ", 0), 0u);
}

TEST_F(MainWindowTest, ReleaseDuringCountdownGoesOnAndReportsTheNewerFigures) {
    memory.load = 30;
    memory.avail = 1ull << 30;
    memory.availAfterTrim = {(1ull << 30) + (100ull << 20), (1ull << 30) + (250ull << 20)};
    window.RefreshMemoryDisplay();
    window.StartRelease();
    ASSERT_TRUE(TakeFigures());
    for (int i = 0; i < 10; ++i) window.CountdownTick();
    ASSERT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), 20);
    window.StartRelease();  // from the tray menu or the automatic timer
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(window.Bind<tk::ProgressBar>(kBar).Position(), 20)
        << "the countdown goes on from the bar";
    EXPECT_EQ(TicksUntilReport(), 20);
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text(), "本次共释放 150 MB 内存!");
}

TEST_F(MainWindowTest, TimersDriveTheWindow) {
    memory.load = 45;
    window.Bind<tk::Timer>(kRefreshTimer).SetPeriod(20);  // faster than a second, same path
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return window.Bind<tk::Control>(kPercent).Text() == "45 %"; }, 5s));
    window.Bind<tk::Timer>(kAdviceTimer).SetPeriod(10);
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return window.Bind<tk::Timer>(kAdviceTimer).Period() == 0; }, 5s));
    EXPECT_EQ(window.Bind<tk::Control>(kStatus).Text(), "内存占用率一般,请及时优化内存!");
    SendMessageA(window.Control(kRelease), BM_CLICK, 0, 0);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return memory.releases == 1; }, 10s));
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return !window.Bind<tk::Control>(kRelease).Disabled(); }, 10s));
    EXPECT_EQ(window.Bind<tk::Control>(kRelease).Text(), "一键释放.");
    testing_support::SaveScreenshot(window.Hwnd(), "main_window_after_release.png");
}

// The settings as Config.ini holds them, without a file.
class StoredSettings : public testing_support::FakeSystem {
  public:
    StoredSettings(std::string autoOn, std::string interval)
        : autoOn_(std::move(autoOn)), interval_(std::move(interval)) {}
    std::string IniRead(const std::string& file, const std::string& section,
                        const std::string& key) override {
        if (section == "Kavro" && key == "自动优化") return autoOn_;
        if (section == "Kavro" && key == "优化时间") return interval_;
        return FakeSystem::IniRead(file, section, key);
    }

  private:
    std::string autoOn_, interval_;
};

// A program started with the system acts on what was saved, without its
// settings window being opened.
TEST_F(MainWindowTest, StoredAutomaticReleaseRunsFromTheStart) {
    struct Case {
        const char* autoOn;
        const char* interval;
        int period;
    };
    const Case cases[] = {
        {"开启", "2", 2000}, {"开启", "30", 30000}, {"关闭", "2", 0},
        {"", "", 0},         {"开启", "abc", 0},    {"开启", "-5", 0},
    };
    for (const Case& c : cases) {
        StoredSettings stored(c.autoOn, c.interval);
        app::MainWindow started;
        ASSERT_TRUE(started.Create());
        EXPECT_EQ(started.Bind<tk::Timer>(kAutoTimer).Period(), c.period)
            << "自动优化=" << c.autoOn << " 优化时间=" << c.interval;
    }

    // Releases follow on their own, and none when it is off.
    {
        StoredSettings stored("开启", "2");
        app::MainWindow started;
        ASSERT_TRUE(started.Create());
        EXPECT_TRUE(testing_support::PumpUntil([&] { return memory.releases >= 2; }, 30s))
            << "releases: " << memory.releases;
        EXPECT_EQ(started.Bind<tk::Timer>(kAutoTimer).Period(), 2000) << "the interval goes on";
    }
    memory.releases = 0;
    {
        StoredSettings stored("关闭", "2");
        app::MainWindow started;
        ASSERT_TRUE(started.Create());
        EXPECT_EQ(started.Bind<tk::Timer>(kAutoTimer).Period(), 0);
        // Two of the stored intervals: a timer of that period would have fired.
        ASSERT_TRUE(testing_support::PumpPast(4s));
        EXPECT_EQ(memory.releases, 0);
    }
}

TEST_F(MainWindowTest, MinimizeHidesToOneTrayIconThatExitRemoves) {
    SetForegroundWindow(window.Hwnd());
    for (int round = 0; round < 2; ++round) {
        ShowWindow(window.Hwnd(), SW_MINIMIZE);
        EXPECT_FALSE(IsWindowVisible(window.Hwnd())) << "round " << round;
        EXPECT_EQ(system.icons.size(), 1u) << "round " << round;
        EXPECT_EQ(system.lastTip.rfind("Vantorel\n内存占用率 ", 0), 0u) << system.lastTip;
        // Left button released over the icon brings the window back.
        SendMessageA(window.Hwnd(), tk::kTrayMessage, 1, WM_LBUTTONUP);
        EXPECT_TRUE(IsWindowVisible(window.Hwnd()));
        EXPECT_EQ(window.PositionState(), tk::WindowState::Normal);
        EXPECT_EQ(system.icons.size(), 1u) << "the icon stays while the window is shown";
    }
    EXPECT_EQ(std::count(system.iconCalls.begin(), system.iconCalls.end(), DWORD(NIM_DELETE)), 0)
        << "the icon keeps its place in the notification area";
    // A double click does nothing more than the release before it.
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    SendMessageA(window.Hwnd(), tk::kTrayMessage, 1, WM_LBUTTONDBLCLK);
    EXPECT_FALSE(IsWindowVisible(window.Hwnd()));
    // Exit from the menu while hidden removes the icon before the window goes.
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuExit, 0);
    EXPECT_EQ(window.Hwnd(), nullptr);
    EXPECT_TRUE(system.icons.empty());
}

TEST_F(MainWindowTest, MenuItemsReleaseAndOpenTheUpdatePage) {
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuReleaseNow, 0);
    ASSERT_TRUE(TakeFigures());
    EXPECT_EQ(memory.releases, 1) << "a full release runs while hidden";
    EXPECT_EQ(window.Bind<tk::Timer>(kCountdownTimer).Period(), 50);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuUpdatePage, 0);
    ASSERT_EQ(system.opened.size(), 1u);
    EXPECT_EQ(system.opened[0].rfind("https://", 0), 0u);
    SendMessageA(window.Hwnd(), WM_COMMAND, app::kMenuShow, 0);
    EXPECT_TRUE(IsWindowVisible(window.Hwnd()));
    EXPECT_EQ(window.PositionState(), tk::WindowState::Normal);
}

// --- The tray icon's menu, as the user meets it. ---

struct MenuEntry {
    std::string text;
    bool separator;
    bool operator==(const MenuEntry&) const = default;
};

// One popup of the tray menu, read and worked from inside its modal loop by a
// thread timer.
struct MenuRun {
    std::function<void(HWND menu)> choose;  // posts what the user does
    POINT mouse{};                          // where the mouse was
    HWND menu = nullptr;
    RECT rect{};
    std::vector<MenuEntry> entries;
    bool chosen = false, gaveUp = false;
    // A menu that never shows or never closes fails the test instead of
    // holding it in the menu's loop.
    std::chrono::steady_clock::time_point giveUp = std::chrono::steady_clock::now() + 15s;
};
MenuRun* g_menu = nullptr;

BOOL CALLBACK FindPopupMenu(HWND h, LPARAM lp) {
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (std::string(cls) != "#32768" || !IsWindowVisible(h)) return TRUE;
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}

std::vector<MenuEntry> EntriesOf(HMENU menu) {
    std::vector<MenuEntry> entries;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        MENUITEMINFOA mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STRING;
        mii.dwTypeData = text;
        mii.cch = sizeof text;
        GetMenuItemInfoA(menu, UINT(i), TRUE, &mii);
        entries.push_back({text, (mii.fType & MFT_SEPARATOR) != 0});
    }
    return entries;
}

void CALLBACK WorkMenu(HWND, UINT, UINT_PTR, DWORD) {
    MenuRun* run = g_menu;
    if (!run || run->gaveUp) return;
    if (std::chrono::steady_clock::now() > run->giveUp) {
        ADD_FAILURE() << (run->chosen ? "the menu stayed open" : "no menu appeared");
        run->gaveUp = true;
        EndMenu();
        return;
    }
    if (run->chosen) return;
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPopupMenu, reinterpret_cast<LPARAM>(&menu));
    if (!menu) return;
    run->menu = menu;
    GetWindowRect(menu, &run->rect);
    run->entries = EntriesOf(reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0)));
    run->chosen = true;
    run->choose(menu);
}

// Sends the notification-area icon's `mouseMessage` to `window`; the menu it
// pops up is read and `choose` acts on it. Returns once the menu has closed.
MenuRun PopUpTrayMenu(HWND window, UINT mouseMessage, std::function<void(HWND)> choose) {
    MenuRun run;
    run.choose = std::move(choose);
    GetCursorPos(&run.mouse);
    g_menu = &run;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WorkMenu);
    SendMessageA(window, tk::kTrayMessage, 1, mouseMessage);
    KillTimer(nullptr, timer);
    g_menu = nullptr;
    return run;
}

// Dispatches what the thread's queue holds now.
void DrainMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The access key the user types in the open menu.
std::function<void(HWND)> Key(char key) {
    return [key](HWND menu) { PostMessageA(menu, WM_CHAR, WPARAM(key), 0); };
}

TEST_F(MainWindowTest, TheTrayMenuShowsItsItemsAtTheMouseAndEscClosesIt) {
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    // Where the whole menu fits below and right of the mouse; at a screen
    // edge the system moves it.
    SetCursorPos(400, 300);
    ASSERT_EQ(system.icons.size(), 1u);
    for (UINT mouse : {UINT(WM_RBUTTONUP), UINT(WM_CONTEXTMENU)}) {
        SCOPED_TRACE(mouse);
        const MenuRun run = PopUpTrayMenu(window.Hwnd(), mouse, [](HWND menu) {
            testing_support::SaveScreenshot(menu, "main_window_tray_menu.png");
            PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        ASSERT_TRUE(run.menu) << "a right click on the icon pops the menu up";
        std::vector<MenuEntry> expected = {
            {"显示主界面 (&O)", false}, {"", true}, {"立即优化 (&G)", false}, {"", true},
            {"访问更新 (&L)", false},   {"", true}, {"退出 (&X)", false}};
        expected.insert(expected.begin() + 3, {"释放记录", false});
        EXPECT_EQ(run.entries, expected);
        EXPECT_EQ(run.rect.left, run.mouse.x + 3);
        EXPECT_EQ(run.rect.top, run.mouse.y + 3);
        EXPECT_FALSE(IsWindowVisible(run.menu)) << "Esc closed it";
    }
    DrainMessages();  // whatever closing the menu posted is handled
    EXPECT_EQ(memory.releases, 0) << "closing the menu chooses nothing";
    EXPECT_TRUE(system.opened.empty());
    EXPECT_FALSE(IsWindowVisible(window.Hwnd()));
}

TEST_F(MainWindowTest, EachTrayMenuItemDoesItsCommand) {
    ShowWindow(window.Hwnd(), SW_MINIMIZE);
    const struct {
        const char* item;
        char key;
        std::function<bool()> done;
    } steps[] = {
        {"立即优化 runs a full release while hidden", 'G',
         [&] {
             return memory.releases == 1 &&
                    window.Bind<tk::Control>(kStatus).Text() == "正在释放内存..." &&
                    !IsWindowVisible(window.Hwnd());
         }},
        {"访问更新 opens the update page", 'L',
         [&] {
             return system.opened.size() == 1 && system.opened[0].rfind("https://", 0) == 0 &&
                    !IsWindowVisible(window.Hwnd());
         }},
        {"显示主界面 shows the window again, centred", 'O',
         [&] {
             RECT r;
             GetWindowRect(window.Hwnd(), &r);
             return IsWindowVisible(window.Hwnd()) &&
                    window.PositionState() == tk::WindowState::Normal &&
                    std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2) <= 1;
         }},
        {"退出 ends the window and takes the icon away", 'X',
         [&] { return window.Hwnd() == nullptr && system.icons.empty(); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        HWND hwnd = window.Hwnd();
        ASSERT_TRUE(hwnd);
        const MenuRun run = PopUpTrayMenu(hwnd, WM_RBUTTONUP, Key(s.key));
        ASSERT_TRUE(run.menu);
        EXPECT_TRUE(testing_support::PumpUntil(s.done, 5s));
    }
    EXPECT_EQ(memory.releases, 1) << "only the one item released";
    EXPECT_EQ(system.opened.size(), 1u);
}

TEST_F(MainWindowTest, ShortcutIsMadeAtFirstActivationOnlyWhenMissing) {
    // The fixture's window was activated when shown; the shortcut waits until
    // the window has been painted, then is made once.
    const std::string self = tk::RunDirectory() + "\\" + tk::ExecutableFileName();
    EXPECT_TRUE(system.created.empty()) << "not before the window's first paint";
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !system.created.empty(); }, 5s));
    ASSERT_EQ(system.created.size(), 1u);
    EXPECT_EQ(system.created[0], std::make_pair(std::string("Vantorel"), self));
    window.EnsureShortcut();
    EXPECT_EQ(system.created.size(), 1u) << "an existing shortcut is left alone";
}

TEST_F(MainWindowTest, HelpShowsABalloonThatStays) {
    window.ShowReleaseHelp();
    EXPECT_TRUE(window.BalloonVisible());
    // A balloon that hides by itself, shown after the help: once it has gone,
    // the help must still be there.
    tk::Form reference(tk::FormSpec{});
    ASSERT_TRUE(reference.Create());
    reference.ShowBalloon({300, 300}, "参照", tk::BalloonHide::Automatic);
    ASSERT_TRUE(
        testing_support::PumpUntil([&] { return !reference.BalloonVisible(); },
                                   std::chrono::milliseconds(tk::kBalloonMilliseconds * 3)));
    EXPECT_TRUE(window.BalloonVisible());
}

// --- Administrator rights. ---

BOOL CALLBACK FindBalloonOf(HWND h, LPARAM lp) {
    auto* found = reinterpret_cast<std::pair<HWND, HWND>*>(lp);
    char cls[32] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) != 0 || GetWindow(h, GW_OWNER) != found->first) return TRUE;
    found->second = h;
    return FALSE;
}

// The text of the balloon `owner` shows.
std::string BalloonText(HWND owner) {
    std::pair<HWND, HWND> found{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindBalloonOf, reinterpret_cast<LPARAM>(&found));
    if (!found.second) return {};
    // The wide form: the narrow one gives at most 80 bytes under Wine.
    wchar_t wide[1024] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(owner);
    ti.lpszText = wide;
    SendMessageW(found.second, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&ti));
    char text[2048] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

// Without administrator rights the tray menu offers them and the help says
// what is limited; with them, neither.
TEST_F(MainWindowTest, AdministratorRightsShowInTheTrayMenuAndTheHelp) {
    for (bool elevated : {false, true}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        system.elevated = elevated;
        app::MainWindow w;
        ASSERT_TRUE(w.Create());
        SetCursorPos(400, 300);
        const MenuRun run = PopUpTrayMenu(w.Hwnd(), WM_RBUTTONUP, [&](HWND menu) {
            if (!elevated) testing_support::SaveScreenshot(menu, "tray_menu_not_elevated.png");
            PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        std::vector<MenuEntry> expected = {
            {"显示主界面 (&O)", false}, {"", true}, {"立即优化 (&G)", false}, {"", true},
            {"访问更新 (&L)", false},   {"", true}, {"退出 (&X)", false}};
        expected.insert(expected.begin() + 3, {"释放记录", false});
        if (!elevated)
            expected.insert(expected.end() - 1, {{"以管理员身份重新启动", false}, {"", true}});
        EXPECT_EQ(run.entries, expected);
        DrainMessages();

        w.ShowReleaseHelp();
        const std::string help = BalloonText(w.Hwnd());
        EXPECT_EQ(help.rfind("释放内存的好处?\r\n", 0), 0u) << help;
        for (const char* limited : {"其他用户和系统的进程", "系统文件缓存", "开机启动"})
            EXPECT_EQ(help.find(limited) != std::string::npos, !elevated)
                << limited << " in " << help;
        w.Destroy();
    }
    EXPECT_TRUE(system.elevatedStarts.empty());
}

// The restart asks for the rights on the program's own quoted path; this
// instance ends only when the new one says it is up, and stays when the
// prompt is refused.
TEST_F(MainWindowTest, RestartingWithAdministratorRightsEndsThisOneOnlyOnHandOver) {
    system.elevated = false;
    app::MainWindow w;
    ASSERT_TRUE(w.Create());
    // Appended, not prefixed: GCC 12 misreads a prefix insert as overlapping.
    std::string self = "\"";
    self += tk::RunDirectory() + "\\" + tk::ExecutableFileName() + "\"";
    // The item has no access key: up from the exit item, past the separator.
    const auto chooseRestart = [](HWND menu) {
        for (WPARAM key : {VK_UP, VK_UP, VK_RETURN}) PostMessageA(menu, WM_KEYDOWN, key, 0);
    };

    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        system.refuseElevation = refused;
        const size_t before = system.elevatedStarts.size();
        SetCursorPos(400, 300);
        ASSERT_TRUE(PopUpTrayMenu(w.Hwnd(), WM_RBUTTONUP, chooseRestart).menu);
        ASSERT_TRUE(testing_support::PumpUntil(
            [&] { return system.elevatedStarts.size() == before + 1; }, 5s));
        EXPECT_EQ(system.elevatedStarts.back(), std::make_pair(self, std::string("/handover")));
        ASSERT_TRUE(testing_support::PumpPosted());
        EXPECT_TRUE(w.Hwnd() && IsWindow(w.Hwnd())) << "still running";
    }

    ASSERT_TRUE(tk::PostToForm(w.Hwnd(), app::kHandOverCode, 1234));
    EXPECT_TRUE(testing_support::PumpUntil([&] { return w.Hwnd() == nullptr; }, 5s))
        << "the new instance is up: this one ends";
}

}  // namespace
