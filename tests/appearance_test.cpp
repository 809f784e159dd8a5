// The look the program shows: light or dark by the app theme Windows has,
// unless Config.ini's choice says otherwise; high contrast over both; and
// every open window following a change while the program runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/advanced_settings.h"
#include "app/appearance.h"
#include "app/history_window.h"
#include "app/load_chart.h"
#include "app/main_window.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "skin/look.h"
#include "tests/support/fake_system.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/test_support.h"
#include "win/gdi_count.h"

namespace {

using app::Appearance;
using app::AppearanceChoice;

TEST(Appearance, TheChoiceTheAppThemeAndHighContrastMakeTheLook) {
    struct Row {
        const char* stored;
        bool systemDark, highContrast;
        Appearance look;
    };
    const Row rows[] = {
        {"", false, false, Appearance::Light},
        {"", true, false, Appearance::Dark},
        {app::kAppearanceSystem, true, false, Appearance::Dark},
        {app::kAppearanceLight, true, false, Appearance::Light},
        {app::kAppearanceDark, false, false, Appearance::Dark},
        {app::kAppearanceDark, false, true, Appearance::HighContrast},
        {app::kAppearanceLight, true, true, Appearance::HighContrast},
        {"dark", true, false, Appearance::Dark},  // unknown: follows the system
        {"dark", false, false, Appearance::Light},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("\"") + r.stored + "\"");
        const AppearanceChoice choice = app::ParseAppearanceChoice(r.stored);
        EXPECT_EQ(app::ResolveAppearance(choice, r.systemDark, r.highContrast), r.look);
        // What is stored reads back as the same choice.
        EXPECT_EQ(app::ParseAppearanceChoice(app::StoredName(choice)), choice);
    }
}

TEST(Appearance, TheAppThemeIsReadFromTheUsersRegistry) {
    testing_support::FakeSystem system;
    system.fakeNumbers = true;
    EXPECT_FALSE(app::SystemAppsDark()) << "no value: light";
    for (const auto& [value, dark] : {std::pair{0u, true}, {1u, false}, {2u, false}}) {
        system.numbers[app::kAppsUseLightTheme] = DWORD(value);
        EXPECT_EQ(app::SystemAppsDark(), dark) << value;
    }
}

TEST(Appearance, EveryInkOfTheFormsReadsOnTheDarkFields) {
    const app::Appearance before = app::CurrentAppearance();
    app::SkinSession skin;
    app::UseAppearance(Appearance::Dark);
    const COLORREF field = app::ShownInAppearance(0xFFFFFF, tk::ColourRole::Field);
    // The inks the windows' tables name: black, white, the status line's
    // violet and red, the history's note.
    for (COLORREF ink : {COLORREF(0x000000), COLORREF(0xFFFFFF), RGB(0xC8, 0xA0, 0xFF),
                         RGB(0xFF, 0x90, 0x90), RGB(0xB0, 0x30, 0x20), RGB(0x90, 0x00, 0xFF)}) {
        const COLORREF shown = app::ShownInAppearance(ink, tk::ColourRole::Text);
        EXPECT_GE(app::ContrastRatio(shown, field), 4.5) << std::hex << ink;
    }
    // A light wash turns dark under light ink; high contrast has none.
    EXPECT_LT(app::RelativeLuminance(app::ShownInAppearance(0xFFFFFF, tk::ColourRole::Plate)), 0.1);
    app::UseAppearance(Appearance::HighContrast);
    EXPECT_EQ(app::ShownInAppearance(0xFFFFFF, tk::ColourRole::Plate), CLR_NONE);
    EXPECT_EQ(app::ShownInAppearance(0x0000FF, tk::ColourRole::Text),
              GetSysColor(COLOR_WINDOWTEXT));
    app::UseAppearance(before);
}

TEST(Appearance, TheChartsTextsAndLinesReadOnItsPlotInEachLook) {
    for (Appearance look : {Appearance::Light, Appearance::Dark}) {
        SCOPED_TRACE(int(look));
        const app::ChartColours c = app::ChartColoursOf(look);
        EXPECT_GE(app::ContrastRatio(c.label, c.plot), 4.5) << "axis labels";
        EXPECT_GE(app::ContrastRatio(c.label, c.panel), 4.5) << "legend";
        // Lines are no text: the guidelines ask 3 : 1 of graphics.
        EXPECT_GE(app::ContrastRatio(c.load, c.plot), 3.0) << "load line";
        EXPECT_GE(app::ContrastRatio(c.commit, c.plot), 3.0) << "commit line";
    }
}

// The main window as the system and Config.ini make it look, told of changes
// the way Windows tells it.
class LookSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        system.fakeNumbers = true;
        Theme(true);
        ASSERT_TRUE(main.Create());
        ShowWindow(main.Hwnd(), SW_SHOWNOACTIVATE);
        testing_support::Pump(std::chrono::milliseconds(50));
    }
    void TearDown() override {
        skin::SetHighContrastSeam(skin::HighContrastSeam::System);
        app::UseAppearance(Appearance::Light);
        main.Destroy();
    }
    void Theme(bool light) { system.numbers[app::kAppsUseLightTheme] = light ? 1 : 0; }
    void Choose(const char* stored) {
        system.iniValues[{app::kAdvancedSection, app::kKeyAppearance}] = stored;
    }
    // What Windows broadcasts when the app theme changes.
    void ThemeChanged() {
        SendMessageW(main.Hwnd(), WM_SETTINGCHANGE, 0,
                     reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    }
    void HighContrastChanged() {
        SendMessageW(main.Hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    }
    std::vector<std::uint32_t> Shown() { return testing_support::ShownPixels(main.Hwnd()); }
    // A spot of the window's own background, clear of every control.
    std::uint32_t Background() { return BackgroundOf(main.Hwnd()); }
    // Near the lower left corner, or the lower right one (the settings
    // window has a button at its lower left).
    static std::uint32_t BackgroundOf(HWND window, bool right = false) {
        const std::vector<std::uint32_t> pixels = testing_support::ShownPixels(window);
        RECT r{};
        GetWindowRect(window, &r);
        const int x = right ? (r.right - r.left) - 12 : 12, y = (r.bottom - r.top) - 12;
        return pixels.at(size_t(y) * size_t(r.right - r.left) + size_t(x));
    }
    static double Luminance(std::uint32_t pixel) {
        return app::RelativeLuminance(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    }

    app::SkinSession skin;
    testing_support::FakeSystem system;
    testing_support::ConfigFolders folders{"vantorel_appearance_"};
    app::MainWindow main;
};

TEST_F(LookSwitch, TheMainWindowFollowsTheAppThemeAndTheChoiceWins) {
    ASSERT_EQ(app::CurrentAppearance(), Appearance::Light);
    const std::vector<std::uint32_t> light = Shown();
    EXPECT_GT(Luminance(Background()), 0.2);

    Theme(false);
    ThemeChanged();
    EXPECT_EQ(app::CurrentAppearance(), Appearance::Dark);
    EXPECT_LT(Luminance(Background()), 0.05) << "the night sky";
    EXPECT_NE(Shown(), light);

    Theme(true);
    ThemeChanged();
    EXPECT_EQ(app::CurrentAppearance(), Appearance::Light);
    EXPECT_EQ(Shown(), light) << "back to light, pixel for pixel";

    // The choice in Config.ini wins over the system, both ways.
    Choose(app::kAppearanceDark);
    ThemeChanged();
    EXPECT_EQ(app::CurrentAppearance(), Appearance::Dark);
    Theme(false);
    Choose(app::kAppearanceLight);
    ThemeChanged();
    EXPECT_EQ(app::CurrentAppearance(), Appearance::Light);
    EXPECT_EQ(Shown(), light);
}

TEST_F(LookSwitch, HighContrastStepsTheSkinAsideAndBack) {
    const std::vector<std::uint32_t> light = Shown();
    skin::SetHighContrastSeam(skin::HighContrastSeam::On);
    HighContrastChanged();
    EXPECT_EQ(app::CurrentAppearance(), Appearance::HighContrast);
    const std::uint32_t window = GetSysColor(COLOR_WINDOW);
    const std::uint32_t expected = ((window & 0xFF) << 16) | (window & 0xFF00) | (window >> 16);
    EXPECT_EQ(Background() & 0xFFFFFF, expected) << "the system's window colour, no picture";
    testing_support::SaveScreenshot(main.Hwnd(), "high_contrast_main.png");
    // The settings and history windows opened now come up in it too.
    {
        app::SettingsWindow settings(main, folders.NewConfig());
        ASSERT_TRUE(settings.Create(main.Hwnd()));
        EXPECT_EQ(BackgroundOf(settings.Hwnd(), true) & 0xFFFFFF, expected) << "settings";
        testing_support::SaveScreenshot(settings.Hwnd(), "high_contrast_settings.png");
        settings.Destroy();
    }
    main.Log().OpenWindow();
    ASSERT_TRUE(main.Log().Window());
    EXPECT_EQ(BackgroundOf(main.Log().Window()->Hwnd()) & 0xFFFFFF, expected) << "history";
    testing_support::SaveScreenshot(main.Log().Window()->Hwnd(), "high_contrast_history.png");
    main.Log().Window()->Destroy();
    // Even with a dark choice and theme, high contrast holds.
    Theme(false);
    Choose(app::kAppearanceDark);
    ThemeChanged();
    EXPECT_EQ(app::CurrentAppearance(), Appearance::HighContrast);

    skin::SetHighContrastSeam(skin::HighContrastSeam::Off);
    Theme(true);
    Choose("");
    HighContrastChanged();
    EXPECT_EQ(app::CurrentAppearance(), Appearance::Light);
    EXPECT_EQ(Shown(), light);
}

TEST_F(LookSwitch, FiftySwitchesLeaveNoGdiObjectBehind) {
    const auto switches = [this](int count) {
        for (int i = 0; i < count; ++i) {
            Theme(i % 2 != 0);
            ThemeChanged();
            UpdateWindow(main.Hwnd());
            testing_support::Pump(std::chrono::milliseconds(5));
        }
        Theme(true);
        ThemeChanged();
        Shown();
    };
    // A few first, and the window's first seconds (its figures and bar), so
    // that what is made once and kept is made.
    switches(4);
    testing_support::Pump(std::chrono::milliseconds(2500));
    switches(2);
    const long before = win::gdi_count::Live();
    switches(50);
    EXPECT_EQ(win::gdi_count::Live(), before);
}

}  // namespace
