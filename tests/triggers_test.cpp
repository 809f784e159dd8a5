// Releases without a click: the load and commit thresholds with their
// cool-down and back-off, driven through the memory seam and a clock run by
// hand; the tray tip; the settings in Config.ini and the advanced window.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/advanced_settings.h"
#include "app/appearance.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/tray_load_icon.h"
#include "app/triggers.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/program_driver.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/program_fixture.h"
#include "tests/support/test_support.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using app::ReleaseTrigger;
using testing_support::FileBytes;
using testing_support::WriteBytes;
using Clock = app::ThresholdTrigger::Clock;

// Loads come out exact: 100 units of memory.
constexpr unsigned long long kUnit = 1ull << 24, kTotal = 100 * kUnit;

// The fixture drives a real main window against fake system and process layers. Its timers are
// stopped and its clock reads now, so every refresh, release and passage of time comes only from
// the test.
class ThresholdWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        processes.total = kTotal;
        processes.stillThread = GetCurrentThreadId();  // the refresh moves nothing
        ASSERT_TRUE(main.Create());
        // Stopped right after Create so no timer refresh can start a release that the test did not
        // ask for.
        StopTimers();
        // The lambda reads now at each call, so advancing now moves the trigger's clock at once.
        main.Thresholds().SetClock([this] { return now; });
    }
    void TearDown() override { main.Destroy(); }
    void StopTimers() {
        using namespace app::main_names;
        for (const std::string& t : {kRefreshTimer, kCountdownTimer, kAdviceTimer, kAutoTimer})
            main.Bind<tk::Timer>(t).SetPeriod(0);
    }
    // Sets the fake figures under processes.lock. avail = (100 - load) units out of 100, so the
    // load comes out exact: load 90 gives 10 units free. A negative commit zeroes both the total
    // and the limit, which marks commit as unknown. availStep is what one release frees: 5 per
    // mille of 100 units is half a unit, or 0.5 %.
    void Figures(int load, int commit, int freedPerMille) {
        std::lock_guard g(processes.lock);
        processes.avail = (100 - load) * kUnit;
        processes.commitTotal = commit < 0 ? 0 : commit;
        processes.commitLimit = commit < 0 ? 0 : 100;
        processes.availStep = kTotal * freedPerMille / 1000;
    }
    // The release under way reported, its countdown left out.
    bool Finish() {
        // PumpUntil returns false if the release never ended. The timers are stopped again because
        // the release's end may restart them.
        const bool done = testing_support::PumpUntil([&] { return !main.ReleaseRunning(); });
        StopTimers();
        return done;
    }

    testing_support::FakeSystem system;
    testing_support::FakeProcesses processes;
    app::MainWindow main;
    Clock::time_point now = Clock::time_point() + 1000h;
};

// From this table: a release that frees at least 1 % of total memory (10 per mille) resets the
// cool-down to the setting. One that frees less doubles it, up to 60 minutes. A button release
// counts as the last release for the cool-down but never changes its length.
TEST_F(ThresholdWindow, LoadAndCommitAboveTheirThresholdsReleaseWithACoolDownThatBacksOff) {
    app::TriggerSettings s;
    s.loadOn = true;
    s.loadPercent = 85;
    s.commitOn = true;
    s.commitPercent = 90;
    s.coolDownMinutes = 5;
    main.SetTriggerSettings(s);
    enum class By { Refresh, Button };
    // Trace with the 5-minute setting: 0.5 % freed doubles the cool-down to 10 minutes. 9 minutes
    // later is still inside it. At 10:01 a release frees 0.2 %, giving 20, then 40, then the 60
    // cap. 0.9 % keeps 60. Exactly 1 % resets it to 5.
    const struct Step {
        const char* what;
        std::chrono::seconds after;  // since the step before (its release's end)
        int load, commit;
        int freedPerMille;  // what a release started here frees, of total memory
        std::optional<ReleaseTrigger> starts;
        int coolDownAfter;  // minutes
        By by = By::Refresh;
    } steps[] = {
        // clang-format off
        {"below both thresholds", 0s, 80, 50, 0, std::nullopt, 5},
        {"load above its threshold", 1s, 90, 50, 5, ReleaseTrigger::LoadThreshold, 10},
        {"within the cool-down", 4min, 90, 50, 0, std::nullopt, 10},
        {"past the setting, within the doubled cool-down", 5min, 95, 50, 0, std::nullopt, 10},
        {"the doubled cool-down over", 61s, 90, 50, 2, ReleaseTrigger::LoadThreshold, 20},
        {"doubles again", 20min, 90, 50, 0, ReleaseTrigger::LoadThreshold, 40},
        {"up to the cap", 40min, 90, 50, 0, ReleaseTrigger::LoadThreshold, 60},
        {"the cap holds", 60min, 99, 50, 9, ReleaseTrigger::LoadThreshold, 60},
        {"at the thresholds is not above them", 60min, 85, 90, 0, std::nullopt, 60},
        {"a release that frees 1 % resets it", 0s, 86, 50, 10, ReleaseTrigger::LoadThreshold, 5},
        {"commit above its threshold", 5min, 50, 95, 0, ReleaseTrigger::CommitThreshold, 10},
        {"the cool-down is shared", 6min, 90, 50, 0, std::nullopt, 10},
        {"commit unknown never passes", 10min, 50, -1, 0, std::nullopt, 10},
        {"commit frees enough: reset", 0s, 50, 91, 30, ReleaseTrigger::CommitThreshold, 5},
        {"both above: the load is named", 5min, 90, 95, 20, ReleaseTrigger::LoadThreshold, 5},
        {"a release by the button", 5min, 50, 50, 0, ReleaseTrigger::Button, 5, By::Button},
        {"counts for the cool-down", 4min, 90, 95, 0, std::nullopt, 5},
        {"and leaves the back-off alone", 1min, 90, 50, 20, ReleaseTrigger::LoadThreshold, 5},
        // clang-format on
    };
    // Each release enumerates processes once, so the "enum" count counts releases.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Time is moved before the figures change, so the check below sees the new moment.
        now += step.after;
        Figures(step.load, step.commit, step.freedPerMille);
        const int releasesBefore = processes.Count("enum");
        // The button path starts a release directly, bypassing the threshold check. The other
        // steps let the refresh decide.
        if (step.by == By::Button)
            main.StartRelease(ReleaseTrigger::Button);
        else
            main.RefreshMemoryDisplay();
        // Read right after the call, before any pumping, so the release must start inside the
        // refresh or button call itself.
        EXPECT_EQ(main.ReleaseRunning(), step.starts.has_value());
        if (step.starts) {
            ASSERT_TRUE(Finish());
            ASSERT_TRUE(main.LastReport());
            EXPECT_EQ(main.LastReport()->trigger, *step.starts);
        }
        EXPECT_EQ(processes.Count("enum") - releasesBefore, step.starts ? 1 : 0);
        // Checked after every step, including the ones where nothing starts, so a cool-down that
        // changes without a release also fails.
        EXPECT_EQ(main.Thresholds().CoolDown(), std::chrono::minutes(step.coolDownAfter));
    }
}

// Default settings leave both thresholds off. The two hours between checks put any cool-down well
// behind, so none of them can hide a release.
TEST_F(ThresholdWindow, ThresholdsOffReleaseNothingAtAnyLoad) {
    for (int load : {0, 85, 99, 100}) {
        Figures(load, 100, 0);
        // Each refresh with loads from 0 up to 100 % must leave no release running.
        main.RefreshMemoryDisplay();
        EXPECT_FALSE(main.ReleaseRunning()) << load;
        now += 2h;
    }
    EXPECT_EQ(processes.Count("enum"), 0);
}

// The tip reaches the fake tray only after the window is minimised. It holds the load and, when
// known, the commit percentage.
TEST_F(ThresholdWindow, TheTrayTipShowsTheCommitBesideTheLoad) {
    Figures(57, 43, 0);
    main.RefreshMemoryDisplay();
    ShowWindow(main.Hwnd(), SW_MINIMIZE);
    ASSERT_EQ(system.icons.size(), 1u);
    EXPECT_EQ(system.lastTip, "Vantorel\n内存占用率 57 %  提交内存 43 %");
    Figures(61, -1, 0);
    main.RefreshMemoryDisplay();
    EXPECT_EQ(system.lastTip, "Vantorel\n内存占用率 61 %") << "no commit figure when unknown";
    const size_t calls = system.iconCalls.size();
    main.RefreshMemoryDisplay();
    // An unchanged tip must cause no further call to the notification area.
    EXPECT_EQ(system.iconCalls.size(), calls) << "the same tip is not sent again";
}

// A setting above the 60-minute cap survives releases that free nothing: each of the three rounds
// keeps 120. After 119 minutes Check refuses, and one minute later it fires again. Commit is
// passed as -1, unknown.
TEST(ThresholdTrigger, ACoolDownLongerThanTheCapIsNeverShortened) {
    Clock::time_point now{};
    app::ThresholdTrigger t([&] { return now; });
    app::TriggerSettings s;
    s.loadOn = true;
    s.coolDownMinutes = 120;
    t.SetSettings(s);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(t.Check(90, -1), ReleaseTrigger::LoadThreshold);
        t.ReleaseStarted();
        t.ReleaseFinished(ReleaseTrigger::LoadThreshold, 0, kTotal);
        EXPECT_EQ(t.CoolDown(), 120min);
        now += 119min;
        EXPECT_EQ(t.Check(90, -1), std::nullopt);
        now += 1min;
    }
    // Memory that grew during the release frees nothing: from a cool-down
    // already doubled it doubles again, not from the setting.
    s.coolDownMinutes = 5;
    // With the new 5-minute setting in force, the release that frees nothing doubles it to 10.
    t.SetSettings(s);
    t.ReleaseStarted();
    t.ReleaseFinished(ReleaseTrigger::LoadThreshold, 0, kTotal);
    ASSERT_EQ(t.CoolDown(), 10min);
    t.ReleaseStarted();
    // Between ReleaseStarted and ReleaseFinished, Check returns nothing whatever the load.
    EXPECT_EQ(t.Check(99, -1), std::nullopt) << "nothing while one runs";
    // A negative amount freed counts as freeing less than 1 %, so it doubles 10 to 20.
    t.ReleaseFinished(ReleaseTrigger::LoadThreshold, -int64_t(kUnit), kTotal);
    EXPECT_EQ(t.CoolDown(), 20min);
}

// A release that runs half an hour (the clock moved while it runs): the
// cool-down counts from its end, not its start.
TEST_F(ThresholdWindow, TheCoolDownCountsFromTheEndOfALongRelease) {
    app::TriggerSettings s;
    s.loadOn = true;
    s.loadPercent = 85;
    s.coolDownMinutes = 5;
    main.SetTriggerSettings(s);
    processes.processes = {{4, "p.exe"}};
    // Trims block from the first process onward until LetTrimsGo, which keeps the release running
    // while the clock moves.
    processes.HoldTrimsFrom(1);
    Figures(90, -1, 20);
    main.RefreshMemoryDisplay();
    ASSERT_TRUE(main.ReleaseRunning());
    // Waiting until the trim has begun makes sure the 30 minutes fall inside the release.
    ASSERT_TRUE(processes.WaitTrimsBegun(1)) << "the release never reached its trim";
    now += 30min;
    processes.LetTrimsGo();
    ASSERT_TRUE(Finish());
    ASSERT_TRUE(main.LastReport());
    EXPECT_EQ(main.LastReport()->trigger, ReleaseTrigger::LoadThreshold);
    // 20 per mille is 2 % freed, at least the 1 % needed, so the cool-down stays at the setting.
    EXPECT_EQ(main.Thresholds().CoolDown(), 5min) << "it freed enough: no back-off";

    now += 4min;
    Figures(90, -1, 20);
    main.RefreshMemoryDisplay();
    EXPECT_FALSE(main.ReleaseRunning()) << "four minutes after its end, 34 after its start";
    now += 1min;
    main.RefreshMemoryDisplay();
    EXPECT_TRUE(main.ReleaseRunning()) << "the cool-down is over five minutes after its end";
    ASSERT_TRUE(Finish());
    // Two enumerations mean exactly two releases: the long one and the one after the cool-down.
    EXPECT_EQ(processes.Count("enum"), 2);
}

// --- The load in the tray icon ---

constexpr COLORREF kAccent = 0x00DDCA22;  // the skin's accent without a session

// Pixels of an icon read top row first and indexed as y * size + x, which assumes a square icon.
// At masks off the top byte, so only RGB is compared.
struct IconPixels {
    int size = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB, top row first
    uint32_t At(int x, int y) const { return px[size_t(y * size + x)] & 0xFFFFFF; }
};

// Copies an icon's colour bitmap as 32-bit pixels. The negative height asks for top-down rows,
// matching IconPixels. A null icon, a failed GetIconInfo or a short copy leaves size 0. Both
// bitmaps from GetIconInfo are deleted before returning.
IconPixels ReadIcon(HICON icon) {
    IconPixels out;
    ICONINFO ii{};
    if (!icon || !GetIconInfo(icon, &ii)) return out;
    BITMAP bm{};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    out.size = bm.bmWidth;
    out.px.resize(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, ii.hbmColor, 0, UINT(bm.bmHeight), out.px.data(), &bi, DIB_RGB_COLORS) !=
        bm.bmHeight)
        out.size = 0;
    ReleaseDC(nullptr, screen);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return out;
}

// COLORREF keeps red in its low byte. This reorders it into the 0x00RRGGBB layout of the pixels
// read back. kAccent 0x00DDCA22 becomes 0x0022CADD.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Relative luminance from 0 to 1. Each channel is linearised from its 0–255 value and the three
// are weighted, green the most. The tests divide the brighter plus 0.05 by the darker plus 0.05,
// so white on black gives 21.
double Luminance(uint32_t rgb) {
    auto channel = [](uint32_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
}

enum class Band { Accent, Orange, Red };
// Accent must match the skin colour exactly. Orange and red are loose ranges, so small changes of
// shade still pass: 0xFF8C00 is orange and 0xE02020 is red.
bool InBand(uint32_t rgb, Band band) {
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    switch (band) {
        case Band::Accent:
            return rgb == Rgb(kAccent);
        case Band::Orange:
            return r > 200 && g > 100 && g < 190 && b < 80;
        case Band::Red:
            return r > 170 && g < 90 && b < 90;
    }
    return false;
}

// What a reader sees: the square's colour, and the digits as runs of inked
// columns with a blank column between two.
struct Reading {
    uint32_t background = 0, ink = 0;
    int digits = 0;
    // right and bottom start below any column or row and Read sets left and top to size, so an
    // icon with no ink ends with right < left.
    int left = 0, right = -1, top = 0, bottom = -1;  // the inked area
    bool oneInk = true;                              // every mark the same colour
};
// Background is the top-left pixel. Any other colour counts as ink, and its first colour is the
// reference for oneInk. A digit is counted where an inked column follows a blank one: columns
// blank, ink, ink, blank, ink give 2.
Reading Read(const IconPixels& icon) {
    Reading r;
    r.background = icon.At(0, 0);
    r.left = r.top = icon.size;
    bool inRun = false;
    for (int x = 0; x < icon.size; ++x) {
        bool inked = false;
        for (int y = 0; y < icon.size; ++y) {
            const uint32_t p = icon.At(x, y);
            if (p == r.background) continue;
            if (!r.ink) r.ink = p;
            r.oneInk = r.oneInk && p == r.ink;
            inked = true;
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y);
        }
        if (inked && !inRun) ++r.digits;
        inRun = inked;
    }
    return r;
}

// The cases pin the band edges: under 60 is the accent, 60 to 84 orange, and 85 or more red.
TEST(LoadIcon, ShowsTheLoadAsDigitsOnTheBandsColour) {
    const struct Case {
        int load;
        Band band;
        int digits;
    } cases[] = {
        {7, Band::Accent, 1},  {59, Band::Accent, 2}, {60, Band::Orange, 2}, {64, Band::Orange, 2},
        {84, Band::Orange, 2}, {85, Band::Red, 2},    {100, Band::Red, 3},
    };
    // For people to look at: 7, 64 and 100 % at 16 px, eight times enlarged.
    {
        // A binary P6 image of three 16-pixel icons side by side, each enlarged 8 times: 3 × 128
        // by 128.
        std::string ppm = "P6 384 128 255\n";
        std::vector<IconPixels> shown;
        for (int load : {7, 64, 100})
            shown.push_back(ReadIcon(app::DrawLoadIcon(load, kAccent, 16).get()));
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 384; ++x) {
                // x / 128 picks the icon, and x % 128 / 8 and y / 8 pick its source pixel. Three
                // bytes are appended per pixel, in R, G, B order.
                const uint32_t p = shown[size_t(x / 128)].At(x % 128 / 8, y / 8);
                ppm += {char(p >> 16), char(p >> 8), char(p)};
            }
        testing_support::WriteBytes(testing_support::OutputDir() + "\\tray_load_icons.ppm", ppm);
    }
    // The system's small-icon size is tested too, as it may differ from the listed ones.
    const int systemSize = GetSystemMetrics(SM_CXSMICON);
    // 100 %, the system's, 125 %, 150 % and 200 %.
    for (int size : {16, systemSize, 20, 24, 32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.load) + " % at " + std::to_string(size) + " px");
            const win::Icon icon = app::DrawLoadIcon(c.load, kAccent, size);
            const IconPixels px = ReadIcon(icon.get());
            ASSERT_EQ(px.size, size);
            const Reading r = Read(px);
            EXPECT_TRUE(InBand(r.background, c.band)) << std::hex << r.background;
            // Checks the other three corners; (0, 0) is the background by definition.
            for (auto [x, y] : {std::pair{size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
                EXPECT_EQ(px.At(x, y), r.background) << "the whole square is coloured";
            EXPECT_EQ(r.digits, c.digits) << "digits apart, none lost";
            EXPECT_TRUE(r.oneInk);
            const double hi = std::max(Luminance(r.ink), Luminance(r.background)),
                         lo = std::min(Luminance(r.ink), Luminance(r.background));
            // The contrast ratio between digits and square must be at least 3.
            EXPECT_GE((hi + 0.05) / (lo + 0.05), 3.0) << "the digits stand out";
            EXPECT_GE(r.left, 1) << "nothing cut at the edge";
            // One blank column must stay on each side, so no digit touches the edge.
            EXPECT_LE(r.right, size - 2);
            EXPECT_GE(r.bottom - r.top + 1, size / 2) << "tall enough to read";
        }
    }
}

// The appearance is switched process-wide and restored at the end. Light runs before Dark, so each
// load's light luminance is recorded before the dark one is compared with it. Here the contrast
// must reach 4.5.
TEST(LoadIcon, TheDigitsStandOutOnEveryBandInEveryLook) {
    const app::Appearance before = app::CurrentAppearance();
    std::map<int, double> lightLuminance;
    for (app::Appearance look :
         {app::Appearance::Light, app::Appearance::Dark, app::Appearance::HighContrast}) {
        app::UseAppearance(look);
        for (int load : {7, 64, 100}) {
            SCOPED_TRACE(std::to_string(load) + " % in look " + std::to_string(int(look)));
            const Reading r = Read(ReadIcon(app::DrawLoadIcon(load, kAccent, 16).get()));
            const double hi = std::max(Luminance(r.ink), Luminance(r.background)),
                         lo = std::min(Luminance(r.ink), Luminance(r.background));
            EXPECT_GE((hi + 0.05) / (lo + 0.05), 4.5);
            if (look == app::Appearance::Light) lightLuminance[load] = Luminance(r.background);
            if (look == app::Appearance::Dark) {
                EXPECT_LT(Luminance(r.background), lightLuminance[load]) << "deeper at night";
            }
        }
    }
    app::UseAppearance(before);
}

// The drawn icon first shows at the system's small-icon size. Every later change of load must draw
// exactly one new icon and free the old one.
TEST_F(ThresholdWindow, TheTrayIconShowsTheLoadAndIsRedrawnOnlyWhenItChanges) {
    app::TriggerSettings s;
    s.trayLoad = true;
    main.SetTriggerSettings(s);
    Figures(7, 50, 0);
    main.RefreshMemoryDisplay();
    ShowWindow(main.Hwnd(), SW_MINIMIZE);
    ASSERT_EQ(system.icons.size(), 1u);
    {
        const IconPixels px = ReadIcon(system.lastIcon);
        EXPECT_EQ(px.size, GetSystemMetrics(SM_CXSMICON));
        EXPECT_TRUE(InBand(Read(px).background, Band::Accent));
        EXPECT_EQ(Read(px).digits, 1);
    }
    // The count of live GDI objects, compared at the end to show that no old icon is left behind.
    const long live = win::gdi_count::Live();
    int redraws = 0, load = 7;
    for (int i = 0; i < 200; ++i) {
        // 37 and 100 share no factor, so the steps visit all 100 loads before any repeats, and 200
        // steps cover each load twice. Starting from 7: 45, 83, 21 and so on.
        const int next = 1 + (load + 37) % 100;  // every load, in a jumping order
        load = next == load ? next % 100 + 1 : next;
        Figures(load, 50, 0);
        // Two refreshes per load: only the first may change the icon.
        for (int again = 0; again < 2; ++again) {
            const HICON before = system.lastIcon;
            main.RefreshMemoryDisplay();
            redraws += system.lastIcon != before;
        }
    }
    EXPECT_EQ(redraws, 200) << "once per change, not again for the same load";
    EXPECT_EQ(win::gdi_count::Live(), live) << "every old icon destroyed";
    const Reading last = Read(ReadIcon(system.lastIcon));
    EXPECT_TRUE(InBand(last.background, load < 60   ? Band::Accent
                                        : load < 85 ? Band::Orange
                                                    : Band::Red));
    EXPECT_EQ(last.digits, int(std::to_string(load).size()));

    // Off again: the program's picture, the drawn icon gone with the change.
    s.trayLoad = false;
    main.SetTriggerSettings(s);
    EXPECT_EQ(system.icons.size(), 1u);
    const HICON picture = system.lastIcon;
    main.RefreshMemoryDisplay();
    Figures(load % 100 + 1, 50, 0);
    main.RefreshMemoryDisplay();
    EXPECT_EQ(system.lastIcon, picture) << "the picture is not redrawn with the load";
}

// A change of scale while the program runs: the tray icon, drawn or the
// program's picture, is made again at the side the notification area now
// draws, on each message that may tell of it, and the old one is freed.
TEST_F(ThresholdWindow, AtANewScaleTheTrayIconIsMadeAgainAtTheNewSide) {
    // Each message tested is paired with its name, which is used in the trace.
    struct Told {
        const char* what;
        UINT msg;
    };
    const Told messages[] = {{"WM_SETTINGCHANGE", WM_SETTINGCHANGE},
                             {"WM_DISPLAYCHANGE", WM_DISPLAYCHANGE},
                             {"WM_DPICHANGED", WM_DPICHANGED}};
    // For WM_DPICHANGED, wParam carries the DPI in both halves and lParam suggests the current
    // rectangle, so the window does not move. The other messages carry nothing.
    auto tell = [&](UINT msg) {
        RECT r{};
        GetWindowRect(main.Hwnd(), &r);  // the window stays where it is
        const WPARAM wp = msg == WM_DPICHANGED ? MAKEWPARAM(main.Dpi(), main.Dpi()) : 0;
        SendMessageW(main.Hwnd(), msg, wp, msg == WM_DPICHANGED ? reinterpret_cast<LPARAM>(&r) : 0);
    };
    Figures(42, 50, 0);
    main.RefreshMemoryDisplay();
    // Run once with the drawn load icon and once with the program's picture. 42 % must draw two
    // digits.
    for (const bool drawn : {true, false}) {
        app::TriggerSettings s;
        s.trayLoad = drawn;
        main.SetTriggerSettings(s);
        system.traySide = 16;
        ShowWindow(main.Hwnd(), SW_MINIMIZE);
        ASSERT_EQ(system.icons.size(), 1u);
        ASSERT_EQ(ReadIcon(system.lastIcon).size, 16);
        const long live = win::gdi_count::Live();
        // Each message moves the side through 24, 32 and back to 16. The repeated message at the
        // same side must make no call.
        for (const Told& m : messages)
            for (const int side : {24, 32, 16}) {
                SCOPED_TRACE(testing::Message()
                             << (drawn ? "drawn, " : "picture, ") << m.what << " to " << side);
                system.traySide = side;
                const HICON before = system.lastIcon;
                tell(m.msg);
                EXPECT_NE(system.lastIcon, before) << "made again";
                EXPECT_EQ(ReadIcon(system.lastIcon).size, side);
                if (drawn) {
                    EXPECT_EQ(Read(ReadIcon(system.lastIcon)).digits, 2);
                }
                const size_t calls = system.iconCalls.size();
                tell(m.msg);
                EXPECT_EQ(system.iconCalls.size(), calls) << "the same side: nothing made";
            }
        EXPECT_EQ(win::gdi_count::Live(), live) << "each old icon freed";
        EXPECT_EQ(system.icons.size(), 1u) << "replaced, never added again";
    }
}

// --- Config.ini ---

class TriggerConfig : public ::testing::Test {
  protected:
    // Each test works in folders made fresh, and a setup that fails to make them stops the test.
    void SetUp() override { ASSERT_TRUE(folders_.Made()); }
    std::string NewConfig() { return folders_.NewConfig(); }

  private:
    testing_support::ConfigFolders folders_{"vantorel_triggers_"};
};

// Each value that is out of range or malformed falls back to its own default, while usable values
// are kept. The accepted ranges: load and commit 50 to 99, cool-down 1 to 120 minutes, switches 开启
// or 关闭. A hotkey needs at least one distinct known modifier and one letter, digit or F1–F24.
TEST_F(TriggerConfig, ValuesThatCannotBeUsedTakeTheDefaults) {
    const std::string kTenKb(10000, '9');
    const app::TriggerSettings defaults;
    // Copies the defaults and applies one change, so each case states only what differs.
    auto with = [&](auto change) {
        app::TriggerSettings s = defaults;
        change(s);
        return s;
    };
    using S = app::TriggerSettings;
    const struct Case {
        const char* what;
        std::optional<std::string> section;  // nullopt: no file
        S expected;
    } cases[] = {
        {"no file", std::nullopt, defaults},
        {"an empty section", "", defaults},
        {"every value usable",
         "内存占用率自动释放=开启\r\n内存占用率阈值=60\r\n提交内存自动释放=开启\r\n"
         "提交内存阈值=99\r\n冷却分钟=120\r\n快捷键释放=开启\r\n快捷键=Shift+Win+F12\r\n"
         "托盘图标显示内存占用率=开启\r\n",
         with([](S& s) {
             s.loadOn = s.commitOn = s.hotkeyOn = s.trayLoad = true;
             s.loadPercent = 60;
             s.commitPercent = 99;
             s.coolDownMinutes = 120;
             s.hotkey = {MOD_SHIFT | MOD_WIN, VK_F12};
         })},
        {"the lowest in range, blanks around", "内存占用率阈值= 50 \r\n冷却分钟=1\r\n",
         with([](S& s) {
             s.loadPercent = 50;
             s.coolDownMinutes = 1;
         })},
        {"N below the range", "内存占用率阈值=49\r\n提交内存阈值=0\r\n", defaults},
        {"N above the range", "内存占用率阈值=100\r\n提交内存阈值=" + kTenKb + "\r\n", defaults},
        {"N not a whole number", "内存占用率阈值=85.5\r\n提交内存阈值=-60\r\n", defaults},
        {"N not a number", "内存占用率阈值=abc\r\n提交内存阈值=\r\n", defaults},
        {"minutes out of range", "冷却分钟=0\r\n", defaults},
        {"minutes above the range", "冷却分钟=121\r\n", defaults},
        {"minutes that overflow", "冷却分钟=99999999999\r\n", defaults},
        {"switches not on or off", "内存占用率自动释放=是\r\n快捷键释放=1\r\n", defaults},
        {"a hotkey without a key", "快捷键=Ctrl+Alt+\r\n", defaults},
        {"a hotkey without a modifier", "快捷键=M\r\n", defaults},
        {"a modifier twice", "快捷键=Ctrl+Ctrl+M\r\n", defaults},
        {"an unknown modifier", "快捷键=Hyper+M\r\n", defaults},
        {"a key that is no letter, digit or F1-F24", "快捷键=Ctrl+Alt+?\r\n", defaults},
        {"F25", "快捷键=Ctrl+F25\r\n", defaults},
        {"two keys", "快捷键=Ctrl+M+N\r\n", defaults},
        {"10 KB of text", "快捷键=" + kTenKb + "\r\n", defaults},
        {"a hotkey in another case, with blanks", "快捷键= alt + control + 7 \r\n", with([](S& s) {
             s.hotkey = {MOD_ALT | MOD_CONTROL, '7'};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = NewConfig();
        if (c.section) {
            // The section header is always written before the case's lines. An empty section
            // leaves just the header.
            ASSERT_TRUE(WriteBytes(file, "[自动触发]\r\n" + *c.section));
        }
        EXPECT_EQ(app::LoadTriggerSettings(file), c.expected);
    }
}

TEST(Hotkeys, TextAndCombinationGoBothWays) {
    // Parsing then formatting must give back the same text, with modifiers in the order Ctrl, Alt,
    // Shift, Win.
    for (const char* text : {"Ctrl+Alt+M", "Shift+F1", "Ctrl+Alt+Shift+Win+0", "Win+F24"}) {
        const auto hotkey = app::ParseHotkey(text);
        ASSERT_TRUE(hotkey) << text;
        EXPECT_EQ(app::HotkeyText(*hotkey), text);
    }
    // Modifier order and letter case are normalised: m parses to 'M'.
    EXPECT_EQ(app::ParseHotkey("Alt+Ctrl+m"), (app::Hotkey{MOD_CONTROL | MOD_ALT, 'M'}));
}

class TriggerWindow : public TriggerConfig {
  protected:
    void SetUp() override {
        TriggerConfig::SetUp();
        ASSERT_TRUE(main.Create());
    }
    void TearDown() override { main.Destroy(); }
    testing_support::RecordedBoxes boxes;
    testing_support::FakeSystem system;
    testing_support::FakeProcesses processes;
    app::MainWindow main;
};

// Saving rewrites the trigger section but keeps the [高级] section first and an unknown key in
// place, with the new keys after it. In the window, 100 is brought down to 99 rather than replaced
// by the default, and an empty cool-down becomes the default 5.
TEST_F(TriggerWindow, TheChoicesAreStoredInTheirOwnSectionAndComeBack) {
    using namespace app::advanced_names;
    const std::string file = NewConfig();
    const std::string before = "[高级]\r\n备用列表=开启\r\n[自动触发]\r\n未知=保留\r\n";
    ASSERT_TRUE(WriteBytes(file, before));
    {
        app::AdvancedWindow w(main, file);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        EXPECT_FALSE(w.Bind<tk::CheckBox>(kLoadOn).Checked());
        EXPECT_EQ(w.Bind<tk::Control>(kLoadPercent).Text(), "85");
        EXPECT_EQ(w.Bind<tk::Control>(kCommitPercent).Text(), "85");
        EXPECT_EQ(w.Bind<tk::Control>(kCoolDown).Text(), "5");
        SendMessageA(w.Control(kLoadOn), BM_CLICK, 0, 0);
        SendMessageA(w.Control(kCommitOn), BM_CLICK, 0, 0);
        w.Bind<tk::Control>(kLoadPercent).SetText("70");
        w.Bind<tk::Control>(kCommitPercent).SetText("100");  // brought into range
        w.Bind<tk::Control>(kCoolDown).SetText("");          // the default
        testing_support::SaveScreenshot(w.Hwnd(), "advanced_window_triggers.png");
        EXPECT_TRUE(w.SaveChoices());
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "设置保存成功!  ");
    const std::string bytes = FileBytes(file);
    EXPECT_EQ(bytes.rfind("[高级]\r\n备用列表=开启\r\n", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("[自动触发]\r\n未知=保留\r\n内存占用率自动释放=开启\r\n"),
              std::string::npos)
        << bytes;
    app::TriggerSettings expected;
    expected.loadOn = expected.commitOn = true;
    expected.loadPercent = 70;
    expected.commitPercent = 99;
    EXPECT_EQ(app::LoadTriggerSettings(file), expected);
    EXPECT_EQ(main.Triggers(), expected) << "handed to the main window";

    app::AdvancedWindow again(main, file);
    ASSERT_TRUE(again.Create(main.Hwnd()));
    EXPECT_TRUE(again.Bind<tk::CheckBox>(kLoadOn).Checked());
    EXPECT_TRUE(again.Bind<tk::CheckBox>(kCommitOn).Checked());
    EXPECT_EQ(again.Bind<tk::Control>(kLoadPercent).Text(), "70");
    EXPECT_EQ(again.Bind<tk::Control>(kCommitPercent).Text(), "99");
    EXPECT_EQ(again.Bind<tk::Control>(kCoolDown).Text(), "5");
    again.Destroy();
}

// --- The hotkey ---

// Combinations nobody else is likely to hold: one the program takes, one the
// test holds first.
const app::Hotkey kFree{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F11};
const app::Hotkey kTaken{MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F12};
constexpr int kTestHotkeyId = 0x3001;

// Whether someone holds the combination now: this thread cannot take it.
bool Held(const app::Hotkey& h) {
    if (RegisterHotKey(nullptr, 0x3000, h.modifiers, h.key)) {
        UnregisterHotKey(nullptr, 0x3000);
        return false;
    }
    return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
}

// Presses Ctrl, Alt, Shift and the key, then releases them in reverse order, in one SendInput
// call. It ignores h.modifiers, so it only suits combinations made with those three.
void Press(const app::Hotkey& h) {
    std::vector<WORD> keys = {VK_CONTROL, VK_MENU, VK_SHIFT, WORD(h.key)};
    std::vector<INPUT> in;
    for (WORD k : keys) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        in.push_back(i);
    }
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = *k;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

// Reads one key of the trigger section straight from the file, giving "(missing)" when the key is
// absent.
std::string Stored(const std::string& file, const char* key) {
    char buf[256] = {};
    GetPrivateProfileStringA("自动触发", key, "(missing)", buf, sizeof buf, file.c_str());
    return buf;
}

// Follows the hotkey through the window: off by default with the text Ctrl+Alt+M. It is registered
// on save with its text normalised, a real key press starts a release, and it is unregistered when
// switched off and again when the window is destroyed.
TEST_F(TriggerWindow, TheHotkeyIsRegisteredOnSaveReleasesAndGoesWhenSwitchedOff) {
    using namespace app::advanced_names;
    ASSERT_FALSE(Held(kFree)) << "another program holds the test's combination";
    const std::string file = NewConfig();
    auto save = [&](bool on, const std::string& text) {
        app::AdvancedWindow w(main, file);
        EXPECT_TRUE(w.Create(main.Hwnd()));
        if (w.Bind<tk::CheckBox>(kHotkeyOn).Checked() != on)
            SendMessageA(w.Control(kHotkeyOn), BM_CLICK, 0, 0);
        w.Bind<tk::Control>(kHotkey).SetText(text);
        return w.SaveChoices();
    };
    {
        app::AdvancedWindow w(main, file);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        EXPECT_FALSE(w.Bind<tk::CheckBox>(kHotkeyOn).Checked()) << "off unless chosen";
        EXPECT_EQ(w.Bind<tk::Control>(kHotkey).Text(), "Ctrl+Alt+M");
        w.Destroy();
    }
    EXPECT_TRUE(save(true, " ctrl + alt + shift + f11 "));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "设置保存成功!  ");
    EXPECT_TRUE(Held(kFree)) << "registered on save";
    EXPECT_EQ(Stored(file, "快捷键释放"), "开启");
    EXPECT_EQ(Stored(file, "快捷键"), "Ctrl+Alt+Shift+F11");

    Press(kFree);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return main.LastReport().has_value(); }))
        << "the combination starts a release";
    ASSERT_TRUE(main.LastReport());
    EXPECT_EQ(main.LastReport()->trigger, ReleaseTrigger::Hotkey);

    EXPECT_TRUE(save(false, "Ctrl+Alt+Shift+F11"));
    EXPECT_FALSE(Held(kFree)) << "released on save";
    EXPECT_EQ(Stored(file, "快捷键释放"), "关闭");

    EXPECT_TRUE(save(true, "Ctrl+Alt+Shift+F11"));
    EXPECT_TRUE(Held(kFree));
    main.Destroy();
    EXPECT_FALSE(Held(kFree)) << "released when the program ends";
}

// The test holds the combination first, so registering fails. A single warning says so and the
// hotkey switch is turned off both in the window and in the file. Other choices, such as the tray
// load, are still stored and handed to the main window.
TEST_F(TriggerWindow, ATakenCombinationIsToldOnceAndTheHotkeyStaysOff) {
    using namespace app::advanced_names;
    ASSERT_TRUE(RegisterHotKey(nullptr, kTestHotkeyId, kTaken.modifiers, kTaken.key))
        << "another program holds the test's combination";
    const std::string file = NewConfig();
    app::AdvancedWindow w(main, file);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    SendMessageA(w.Control(kHotkeyOn), BM_CLICK, 0, 0);
    SendMessageA(w.Control(kTrayLoad), BM_CLICK, 0, 0);
    w.Bind<tk::Control>(kHotkey).SetText("Ctrl+Alt+Shift+F12");
    EXPECT_FALSE(w.SaveChoices());
    ASSERT_EQ(boxes.shown.size(), 1u) << "told once";
    EXPECT_NE(boxes.shown[0].text.find("Ctrl+Alt+Shift+F12 已被其他程序占用"), std::string::npos)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("快捷键释放没有开启"), std::string::npos)
        << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].style, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_NE(w.Hwnd(), nullptr) << "the window stays open for another combination";
    EXPECT_FALSE(w.Bind<tk::CheckBox>(kHotkeyOn).Checked());
    EXPECT_FALSE(main.Triggers().hotkeyOn);
    EXPECT_TRUE(main.Triggers().trayLoad) << "the rest is handed over";
    EXPECT_EQ(Stored(file, "快捷键释放"), "关闭");
    EXPECT_EQ(Stored(file, "托盘图标显示内存占用率"), "开启");
    EXPECT_EQ(SendMessageA(main.Hwnd(), WM_NULL, 0, 0), 0) << "the window still answers";

    // Once the other holder lets go, the same window takes it.
    UnregisterHotKey(nullptr, kTestHotkeyId);
    // Clicking turns the switch back on now that the combination is free, so the same open window
    // can save successfully.
    SendMessageA(w.Control(kHotkeyOn), BM_CLICK, 0, 0);
    EXPECT_TRUE(w.SaveChoices());
    EXPECT_EQ(boxes.shown.back().text, "设置保存成功!  ");
    EXPECT_TRUE(Held(kTaken));
    EXPECT_EQ(Stored(file, "快捷键释放"), "开启");
}

TEST_F(TriggerWindow, AHotkeyTextThatIsNoCombinationStoresNothing) {
    using namespace app::advanced_names;
    // Texts without a modifier, without a key, with an unknown key, or empty are each refused with
    // one message. The window stays open and no file is created.
    for (const char* text : {"Ctrl+Alt+", "M", "Ctrl+Alt+?", ""}) {
        SCOPED_TRACE(text);
        boxes.shown.clear();
        const std::string file = NewConfig();
        app::AdvancedWindow w(main, file);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        SendMessageA(w.Control(kHotkeyOn), BM_CLICK, 0, 0);
        w.Bind<tk::Control>(kHotkey).SetText(text);
        EXPECT_FALSE(w.SaveChoices());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("无法识别"), std::string::npos) << boxes.shown[0].text;
        EXPECT_NE(w.Hwnd(), nullptr);
        EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing stored";
        w.Destroy();
    }
}

// The real program started with the hotkey stored on while another program
// holds it: one message, the setting stored off, no message at the next start.
class HotkeyAtStart : public testing_support::InstalledProgram {};

// Starts the installed program with the hotkey stored on while the test holds it. At the first
// start it shows one 提示 box, stores the switch off, keeps the hotkey text and leaves the other
// section alone. A second start shows no box.
TEST_F(HotkeyAtStart, ATakenCombinationIsToldOnceAndStoredOff) {
    ASSERT_TRUE(RegisterHotKey(nullptr, kTestHotkeyId, kTaken.modifiers, kTaken.key));
    testing_support::ProgramDriver& p = Install();
    ASSERT_TRUE(WriteBytes(p.ConfigPath(),
                           "[Kavro]\r\n自动优化=关闭\r\n[自动触发]\r\n"
                           "快捷键释放=开启\r\n快捷键=Ctrl+Alt+Shift+F12\r\n"));
    ASSERT_TRUE(p.Start(windir_));
    const auto box = p.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, "提示");
    EXPECT_NE(box->text.find("Ctrl+Alt+Shift+F12 已被其他程序占用"), std::string::npos)
        << box->text;
    EXPECT_NE(box->text.find("快捷键释放已关闭"), std::string::npos) << box->text;
    EXPECT_TRUE(p.Responds());
    EXPECT_EQ(Stored(p.ConfigPath(), "快捷键释放"), "关闭");
    EXPECT_EQ(Stored(p.ConfigPath(), "快捷键"), "Ctrl+Alt+Shift+F12");
    EXPECT_NE(FileBytes(p.ConfigPath()).find("[Kavro]\r\n自动优化=关闭\r\n"), std::string::npos);
    EXPECT_TRUE(p.CloseAndWait());

    ASSERT_TRUE(p.Start(windir_));
    // The message is posted to the window at start: once a later posted
    // message is handled, a message box would be up.
    ASSERT_TRUE(p.PostedRoundTrip());
    EXPECT_EQ(p.FindWindowOf("提示", "#32770"), nullptr) << "told once, not at every start";
    EXPECT_TRUE(p.CloseAndWait());
    UnregisterHotKey(nullptr, kTestHotkeyId);
}

}  // namespace
