// How readable every text is: in each window, light and dark, the ink of
// each visible text against what is drawn behind it, read from the window's
// own pixels and measured as the accessibility guidelines measure contrast.
// (High contrast draws in the colours the user chose: appearance_test.)
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/advanced_settings.h"
#include "app/appearance.h"
#include "app/history_window.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/test_support.h"
#include "win/dpi.h"
#include "win/text.h"

namespace {

using app::Appearance;
using app::Language;

// Body text; large text (the caption titles) needs 3.
constexpr double kTextBound = 4.5;

COLORREF ColourOf(std::uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

struct Reading {
    std::string name;
    double ratio = 0;
    COLORREF ink = 0, back = 0;
};

// Behind the text is the colour most of its rectangle shows (the median by
// luminance); the ink is the pixel that stands out most from it (small
// glyphs' stems are smoothed, so a lesser pixel would be a blend).
Reading Read(const std::vector<std::uint32_t>& pixels, int width, const RECT& area) {
    // Each measure computed once and kept: a comparison that computes it
    // again may round differently (x87) and lead the sort out of its range.
    std::vector<std::pair<double, COLORREF>> colours;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = ColourOf(pixels[size_t(y) * size_t(width) + size_t(x)]);
            colours.emplace_back(app::RelativeLuminance(c), c);
        }
    Reading r;
    if (colours.size() < 8) return r;
    std::nth_element(colours.begin(), colours.begin() + std::ptrdiff_t(colours.size() / 2),
                     colours.end());
    r.back = colours[colours.size() / 2].second;
    for (const auto& [luminance, c] : colours)
        if (const double ratio = app::ContrastRatio(c, r.back); ratio > r.ratio) {
            r.ratio = ratio;
            r.ink = c;
        }
    return r;
}

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

bool IsBox(HWND control) {
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return ClassOf(control) == L"Button" &&
           (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
            type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE);
}

// Where a control shows text, in its own pixels: a box's text stands right of
// the box, a frame's or field's inside its border; none for a control without
// text, a disabled one (the guidelines leave inactive controls out) or a
// picture.
std::optional<RECT> TextArea(HWND control, int dpi) {
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) return std::nullopt;
    const std::wstring cls = ClassOf(control);
    const bool rows = cls == WC_LISTVIEWW ? ListView_GetItemCount(control) > 0
                      : cls == WC_HEADERW ? Header_GetItemCount(control) > 0
                                          : false;
    if (!rows && GetWindowTextLengthW(control) == 0) return std::nullopt;
    // A picture button's text is its name for screen readers, not shown.
    if (cls == PROGRESS_CLASSW || cls == TRACKBAR_CLASSW || cls == L"VantorelPictureButton")
        return std::nullopt;
    RECT r{};
    GetWindowRect(control, &r);
    RECT area{0, 0, r.right - r.left, r.bottom - r.top};
    const int border = win::Scale(3, dpi);
    if (IsBox(control))
        area.left = win::Scale(18, dpi);
    else if (cls == L"Button" || cls == L"Edit" || cls == WC_LISTVIEWW)
        InflateRect(&area, -border, -border);
    if (area.right - area.left < 4 || area.bottom - area.top < 4) return std::nullopt;
    return area;
}

struct WindowReadings {
    std::vector<Reading> texts;
    const Reading* Lowest() const {
        const Reading* low = nullptr;
        for (const Reading& r : texts)
            if (!low || r.ratio < low->ratio) low = &r;
        return low;
    }
};

BOOL CALLBACK ReadChild(HWND child, LPARAM into) {
    auto& readings = *reinterpret_cast<WindowReadings*>(into);
    const int dpi = win::DpiOf(child);
    if (const std::optional<RECT> area = TextArea(child, dpi)) {
        const std::vector<std::uint32_t> pixels = testing_support::ShownPixels(child);
        RECT r{};
        GetWindowRect(child, &r);
        if (pixels.size() == size_t(r.right - r.left) * size_t(r.bottom - r.top)) {
            Reading reading = Read(pixels, r.right - r.left, *area);
            wchar_t text[128] = {};
            GetWindowTextW(child, text, 128);
            reading.name = win::Narrow(ClassOf(child)) + " \"" + win::Narrow(text) + "\"";
            readings.texts.push_back(reading);
        }
    }
    return TRUE;
}

WindowReadings ReadWindow(HWND window) {
    WindowReadings readings;
    EnumChildWindows(window, ReadChild, reinterpret_cast<LPARAM>(&readings));
    return readings;
}

std::string Hex(COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Every text at least the bound; the lowest of the window printed.
void ExpectReadable(HWND window, const std::string& what) {
    const WindowReadings readings = ReadWindow(window);
    ASSERT_FALSE(readings.texts.empty()) << what;
    std::string shot = "contrast " + what + ".png";
    std::replace_if(
        shot.begin(), shot.end(), [](char c) { return c == ' ' || c == ','; }, '_');
    testing_support::SaveScreenshot(window, shot);
    const Reading* low = readings.Lowest();
    std::printf("[ contrast ] %-28s lowest %5.2f : 1  %s (ink %s on %s)\n", what.c_str(),
                low->ratio, low->name.c_str(), Hex(low->ink).c_str(), Hex(low->back).c_str());
    for (const Reading& r : readings.texts)
        EXPECT_GE(r.ratio, kTextBound)
            << what << ": " << r.name << " ink " << Hex(r.ink) << " on " << Hex(r.back);
}

const char* LookName(Appearance look) { return look == Appearance::Dark ? "dark" : "light"; }

class InLook {
  public:
    InLook(Language language, Appearance look) {
        app::UseLanguage(language);
        app::UseAppearance(look);
    }
    ~InLook() {
        app::UseAppearance(Appearance::Light);
        app::UseLanguage(Language::Chinese);
    }
};

class EveryWindow : public ::testing::TestWithParam<std::tuple<Appearance, Language>> {
  protected:
    void SetUp() override { ASSERT_TRUE(folders.Made()); }
    Appearance look() const { return std::get<0>(GetParam()); }
    Language language() const { return std::get<1>(GetParam()); }
    std::string Title(const char* window) const {
        return std::string(window) + ", " + LookName(look()) +
               (language() == Language::English ? ", English" : ", Chinese");
    }
    testing_support::ConfigFolders folders{"vantorel_contrast_"};
    testing_support::RecordedBoxes boxes;
    testing_support::FakeProcesses processes;
    testing_support::FakeSystem system;
};

TEST_P(EveryWindow, EveryTextStandsOutFromWhatIsBehindIt) {
    app::SkinSession skin;
    const InLook inLook(language(), look());
    app::MainWindow main;
    ASSERT_TRUE(main.Create());
    app::UseAppearance(look());  // the main window follows Config.ini and the system at start
    ShowWindow(main.Hwnd(), SW_SHOW);
    // Every status line the load brings.
    for (int load : {10, 30, 50, 70, 90, 99}) {
        main.Bind<tk::ProgressBar>(app::main_names::kBar).SetPosition(load);
        main.ShowStatusAdvice();
        ExpectReadable(main.Hwnd(), Title("main") + " at " + std::to_string(load) + " %");
    }
    const std::string config = folders.NewConfig();
    {
        app::SettingsWindow settings(main, config);
        ASSERT_TRUE(settings.Create(main.Hwnd()));
        ExpectReadable(settings.Hwnd(), Title("settings"));
        settings.Destroy();
    }
    {
        app::AdvancedWindow advanced(main, config);
        ASSERT_TRUE(advanced.Create(main.Hwnd()));
        ExpectReadable(advanced.Hwnd(), Title("advanced"));
        advanced.Destroy();
    }
    main.Log().OpenWindow();
    ASSERT_TRUE(main.Log().Window());
    ExpectReadable(main.Log().Window()->Hwnd(), Title("history"));
    main.Log().Window()->Destroy();
    main.Destroy();
}

INSTANTIATE_TEST_SUITE_P(LooksAndLanguages, EveryWindow,
                         ::testing::Combine(::testing::Values(Appearance::Light, Appearance::Dark),
                                            ::testing::Values(Language::Chinese,
                                                              Language::English)),
                         [](const auto& info) {
                             return std::string(LookName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == Language::English ? "English"
                                                                                  : "Chinese");
                         });

}  // namespace
