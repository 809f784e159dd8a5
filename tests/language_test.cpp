// The program's two languages: which one the system and Config.ini pick,
// every window's texts fitting their controls in each, and the switch the
// main window makes at once.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "app/advanced_settings.h"
#include "app/history_window.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/test_support.h"
#include "toolkit/services.h"
#include "win/dpi.h"
#include "win/handles.h"
#include "win/text.h"

namespace {

using app::Language;
using app::LanguageChoice;

TEST(LanguageChoice, TheUiLanguageAndTheStoredChoicePickTheLanguage) {
    struct Case {
        LANGID ui;
        Language expected;
    };
    // Every Chinese sublanguage tried maps to Chinese; every other language tried, not only
    // English, gets English.
    const Case cases[] = {
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), Language::Chinese},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), Language::Chinese},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), Language::Chinese},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), Language::English},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), Language::English},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), Language::English},
    };
    // The LANGID is printed as a number on failure.
    for (const Case& c : cases) EXPECT_EQ(app::LanguageOf(c.ui), c.expected) << c.ui;

    // Each choice's stored name must parse back to that choice.
    for (LanguageChoice choice :
         {LanguageChoice::System, LanguageChoice::Chinese, LanguageChoice::English})
        EXPECT_EQ(app::ParseLanguageChoice(app::StoredName(choice)), choice);
    EXPECT_EQ(app::ParseLanguageChoice(""), LanguageChoice::System);
    // A text that is no stored name, here lowercase "english", falls back to System, as the empty
    // text does.
    EXPECT_EQ(app::ParseLanguageChoice("english"), LanguageChoice::System);
    EXPECT_EQ(app::Resolve(LanguageChoice::Chinese), Language::Chinese);
    EXPECT_EQ(app::Resolve(LanguageChoice::English), Language::English);
    // System follows whatever SystemLanguage reports.
    EXPECT_EQ(app::Resolve(LanguageChoice::System), app::SystemLanguage());
}

TEST(LanguageChoice, PlaceholdersTakeTheirValuesInOrder) {
    // The same text in both languages; which half is used follows the UI language last set.
    const app::Text text{L"{} 和 {}", L"{} and {}"};
    app::SetUiLanguage(Language::English);
    EXPECT_EQ(app::FormatWide(text, {L"a", L"b"}), L"a and b");
    // Placeholders are filled left to right, and one left without a value stays as {}.
    EXPECT_EQ(app::FormatWide(text, {L"a"}), L"a and {}");
    app::SetUiLanguage(Language::Chinese);
    EXPECT_EQ(app::FormatWide(text, {L"a", L"b"}), L"a 和 b");
}

// Puts the language back whatever a test did.
class InLanguage {
  public:
    // The destructor sets Chinese, whatever language was in use before.
    explicit InLanguage(Language language) { app::UseLanguage(language); }
    ~InLanguage() { app::UseLanguage(Language::Chinese); }
};

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    // Up to 64 characters, the terminator included.
    GetClassNameW(w, name, 64);
    return name;
}

// Where a control's text stands, in its parent's client coordinates: one
// rectangle for each part of the text that a run of spaces leaves between
// (a box may stand in such a gap), measured with the control's own font.
struct Piece {
    // rect is in the parent's client coordinates; text is empty for an edit, whose whole rectangle
    // takes part.
    HWND control;
    RECT rect;
    std::wstring text;
};

SIZE Extent(HDC dc, const std::wstring& text) {
    SIZE size{};
    // Width and height of the text in the font selected into dc; empty text measures 0 by 0.
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size;
}

struct Fit {
    int dpi = USER_DEFAULT_SCREEN_DPI;  // the lengths below are at 96
    // pieces are the rectangles later compared for overlap; faults are the messages a test prints.
    std::vector<Piece> pieces;
    std::vector<std::string> faults;
};

RECT RectIn(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // MapWindowPoints with a count of 2 treats the RECT as its two corner points.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Labels such as Button "Save" for fault messages.
std::string Name(HWND control, const std::wstring& text) {
    return win::Narrow(ClassOf(control)) + " \"" + win::Narrow(text) + "\"";
}

// The room a check or radio box leaves its text.
constexpr int kBoxRoom = 18;
// What a push button keeps clear around its text.
constexpr int kButtonMargin = 8;

// What a header keeps clear around each item's text.
constexpr int kHeaderMargin = 12;

// A list's column titles, each in its column.
void MeasureHeader(HWND header, Fit& fit) {
    // A control that returns no font from WM_GETFONT is measured with DEFAULT_GUI_FONT.
    HDC dc = GetDC(header);
    auto font = reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    const int count = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        // Item text longer than 127 characters is cut.
        SendMessageW(header, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        RECT r{};
        SendMessageW(header, HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        const SIZE size = Extent(dc, text);
        // The margin is scaled from 96 to fit.dpi, 12 becoming 18 at 144; header texts are only
        // checked for room, never added to pieces.
        const int room = r.right - r.left - win::Scale(kHeaderMargin, fit.dpi);
        if (size.cx > room)
            fit.faults.push_back("column \"" + win::Narrow(text) + "\" needs " +
                                 std::to_string(size.cx) + ", has " + std::to_string(room));
    }
    // The old font goes back into the DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(header, dc);
}

void Measure(HWND control, Fit& fit) {
    // Hidden controls are neither measured nor compared.
    if (!IsWindowVisible(control)) return;
    const std::wstring cls = ClassOf(control);
    const RECT r = RectIn(control);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A header inside a list view is reached because EnumChildWindows walks all descendants, not
    // only direct children.
    if (cls == L"SysHeader32") {
        MeasureHeader(control, fit);
        return;
    }
    // A picture button's text is its name for screen readers, never drawn.
    if (cls == L"VantorelPictureButton") return;
    // Edits take part only in overlap checks, with their whole rectangle; progress bars take part
    // in neither.
    if (cls == L"Edit" || cls == L"msctls_progress32") {
        if (cls == L"Edit") fit.pieces.push_back({control, r, L""});
        return;
    }
    wchar_t buffer[1024] = {};
    GetWindowTextW(control, buffer, 1024);
    std::wstring text = buffer;
    if (text.empty()) return;
    // Ampersands are removed since the prefix character isn't drawn: "E&xit" is measured as
    // "Exit".
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    const SIZE all = Extent(dc, text);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    // The low four bits are the button's type; auto check boxes and auto radio buttons count as
    // boxes and every other Button as a push button.
    const bool isBox = cls == L"Button" &&
                       ((style & 0xF) == BS_AUTOCHECKBOX || (style & 0xF) == BS_AUTORADIOBUTTON);
    const bool isButton = cls == L"Button" && !isBox;
    const int boxRoom = win::Scale(kBoxRoom, fit.dpi);
    // At 96 DPI a 200-wide box leaves its text 182, a 100-wide push button 92, and any other
    // control its full width; the text's height must fit the control's height too.
    const int room = isBox ? w - boxRoom : isButton ? w - win::Scale(kButtonMargin, fit.dpi) : w;
    if (all.cx > room || all.cy > h)
        fit.faults.push_back(Name(control, text) + " needs " + std::to_string(all.cx) + "x" +
                             std::to_string(all.cy) + ", has " + std::to_string(room) + "x" +
                             std::to_string(h));
    if (isButton) {
        // A push button's whole rectangle is its piece, so nothing beside it may touch it.
        fit.pieces.push_back({control, r, text});
    } else {
        // Measured from the left: a centred text lies within these bounds.
        const int x = r.left + (isBox ? boxRoom : 0);
        // The text is placed as if centred vertically.
        const int top = r.top + (h - all.cy) / 2;
        size_t start = 0;
        while (start < text.size()) {
            // Three spaces in a row split the text: for "Every   minutes" the pieces are "Every"
            // at x and "minutes" starting the width of "Every   " further right.
            size_t gap = text.find(L"   ", start);
            const std::wstring part =
                text.substr(start, gap == std::wstring::npos ? gap : gap - start);
            // Each part's left edge is the width of all text before it, spaces included.
            const SIZE before = Extent(dc, text.substr(0, start));
            const SIZE size = Extent(dc, part);
            if (!part.empty())
                fit.pieces.push_back(
                    {control, {x + before.cx, top, x + before.cx + size.cx, top + all.cy}, part});
            if (gap == std::wstring::npos) break;
            // Skips the whole run of spaces; trailing spaces give npos, which ends the loop.
            start = text.find_first_not_of(L' ', gap);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
}

BOOL CALLBACK MeasureChild(HWND child, LPARAM fit) {
    // The Fit travels through LPARAM; TRUE keeps the enumeration going.
    Measure(child, *reinterpret_cast<Fit*>(fit));
    return TRUE;
}

// Every text of `window` inside its control, and no two texts (or a text and
// a box) on each other, the window drawn at `dpi`.
std::vector<std::string> FitFaults(HWND window, int dpi) {
    Fit fit;
    fit.dpi = dpi;
    EnumChildWindows(window, MeasureChild, reinterpret_cast<LPARAM>(&fit));
    RECT client{};
    GetClientRect(window, &client);
    for (size_t i = 0; i < fit.pieces.size(); ++i) {
        const Piece& a = fit.pieces[i];
        // Only direct children are checked against the client area, since a deeper control's
        // rectangle is in its own parent's coordinates.
        if (GetParent(a.control) == window &&
            (a.rect.left < 0 || a.rect.right > client.right || a.rect.bottom > client.bottom))
            fit.faults.push_back(Name(a.control, a.text) + " leaves the window");
        for (size_t j = i + 1; j < fit.pieces.size(); ++j) {
            const Piece& b = fit.pieces[j];
            // Parts of one control, and controls under different parents, are never compared.
            if (a.control == b.control || GetParent(a.control) != GetParent(b.control)) continue;
            RECT both{};
            // IntersectRect fails on an empty intersection, so rectangles that only share an edge
            // don't count as overlapping.
            if (IntersectRect(&both, &a.rect, &b.rect))
                fit.faults.push_back(Name(a.control, a.text) + " over " + Name(b.control, b.text));
        }
    }
    return fit.faults;
}

std::string Joined(const std::vector<std::string>& faults) {
    // An empty list gives "", so EXPECT_EQ with "" passes and a failure prints one fault per line.
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
}

// What the system sends a window moved to a monitor of `dpi`: the DPI and
// its rectangle scaled about its top-left corner. Nothing at 96.
void MoveToScale(HWND window, int dpi) {
    if (dpi == USER_DEFAULT_SCREEN_DPI) return;
    RECT r{};
    GetWindowRect(window, &r);
    // A 400 by 300 window sent to 144 gets 600 by 450, its top-left kept.
    RECT suggested{r.left, r.top, r.left + win::Scale(r.right - r.left, dpi),
                   r.top + win::Scale(r.bottom - r.top, dpi)};
    // Both halves of wParam carry the same DPI, as for a monitor with square pixels.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    // Painted at the new size before a screenshot reads the screen.
    testing_support::Pump(std::chrono::milliseconds(100));
    // The skin's shape follows: nothing is cut at the old size.
    RECT now{}, box{};
    GetWindowRect(window, &now);
    // The empty region only receives a copy; GetWindowRgn returns ERROR when the window has none,
    // leaving box empty so the size checks fail.
    const win::Region shape(CreateRectRgn(0, 0, 0, 0));
    if (GetWindowRgn(window, shape.get()) != ERROR) GetRgnBox(shape.get(), &box);
    // The window must take exactly the suggested width.
    EXPECT_EQ(now.right - now.left, suggested.right - suggested.left);
    EXPECT_EQ(box.right - box.left, now.right - now.left) << "the window's region";
    EXPECT_EQ(box.bottom - box.top, now.bottom - now.top) << "the window's region";
}

class WindowsInBothLanguages : public ::testing::TestWithParam<std::tuple<Language, int>> {
  protected:
    void SetUp() override { ASSERT_TRUE(folders.Made()); }
    // The language and DPI come from the tuple parameter, in that order.
    Language language() const { return std::get<0>(GetParam()); }
    int dpi() const { return std::get<1>(GetParam()); }
    std::vector<std::string> Faults(HWND window) const { return FitFaults(window, dpi()); }
    testing_support::ConfigFolders folders{"vantorel_language_"};
    testing_support::RecordedBoxes boxes;
    testing_support::FakeProcesses processes;
};

// The skin session lasts the whole test; each pass of elevated gets its own fake system and main
// window.
TEST_P(WindowsInBothLanguages, EveryTextFitsItsControlAndNoneOverlapsAtEveryScale) {
    const InLanguage inLanguage(language());
    // Skinned as the program shows them.
    app::SkinSession skin;
    for (bool elevated : {false, true}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        testing_support::FakeSystem system;
        system.elevated = elevated;
        app::MainWindow main;
        ASSERT_TRUE(main.Create());
        MoveToScale(main.Hwnd(), dpi());
        // Every status line the load can bring, and the busy button.
        for (int load : {10, 30, 50, 70, 90, 99}) {
            main.Bind<tk::ProgressBar>(app::main_names::kBar).SetPosition(load);
            main.ShowStatusAdvice();
            EXPECT_EQ(Joined(Faults(main.Hwnd())), "") << "main window at " << load << " %";
        }
        // Gives names such as english_144_elevated_main.png, or chinese_main.png at 96 and not
        // elevated.
        std::string prefix = language() == Language::English ? "english" : "chinese";
        if (dpi() != USER_DEFAULT_SCREEN_DPI) prefix.append("_").append(std::to_string(dpi()));
        prefix.append(elevated ? "_elevated_" : "_");
        testing_support::SaveScreenshot(main.Hwnd(), prefix + "main.png");
        // One config file serves both the settings and the advanced window of this pass.
        const std::string config = folders.NewConfig();
        {
            // Each window lives in its own scope and is destroyed before the next opens.
            app::SettingsWindow settings(main, config);
            ASSERT_TRUE(settings.Create(main.Hwnd()));
            MoveToScale(settings.Hwnd(), dpi());
            EXPECT_EQ(Joined(Faults(settings.Hwnd())), "") << "settings";
            testing_support::SaveScreenshot(settings.Hwnd(), prefix + "settings.png");
            settings.Destroy();
        }
        {
            app::AdvancedWindow advanced(main, config);
            ASSERT_TRUE(advanced.Create(main.Hwnd()));
            MoveToScale(advanced.Hwnd(), dpi());
            EXPECT_EQ(Joined(Faults(advanced.Hwnd())), "") << "advanced";
            testing_support::SaveScreenshot(advanced.Hwnd(), prefix + "advanced.png");
            advanced.Destroy();
        }
        // The history window is opened through the main window's log and reached the same way.
        main.Log().OpenWindow();
        ASSERT_TRUE(main.Log().Window());
        MoveToScale(main.Log().Window()->Hwnd(), dpi());
        EXPECT_EQ(Joined(Faults(main.Log().Window()->Hwnd())), "") << "history";
        testing_support::SaveScreenshot(main.Log().Window()->Hwnd(), prefix + "history.png");
        main.Log().Window()->Destroy();
        main.Destroy();
    }
}

// Two languages by four DPIs make eight instances, named like EnglishAt144.
INSTANTIATE_TEST_SUITE_P(LanguagesAndScales, WindowsInBothLanguages,
                         ::testing::Combine(::testing::Values(Language::Chinese, Language::English),
                                            ::testing::Values(96, 120, 144, 192)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Language::English
                                                    ? "English"
                                                    : "Chinese") +
                                    "At" + std::to_string(std::get<1>(info.param));
                         });

class LanguageSwitch : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folders.Made()); }
    testing_support::ConfigFolders folders{"vantorel_language_"};
    testing_support::RecordedBoxes boxes;
    testing_support::FakeSystem system;
    testing_support::FakeProcesses processes;
};

// The main window and its tray menu change at once when the advanced window
// saves another language; the choice is kept in the program's own section.
TEST_F(LanguageSwitch, ASavedChoiceIsKeptAndTheMainWindowSpeaksItAtOnce) {
    const InLanguage language(Language::Chinese);
    app::MainWindow main;
    ASSERT_TRUE(main.Create());
    using namespace app::main_names;
    // Texts are read back in UTF-16, the exit item's mnemonic included.
    EXPECT_EQ(main.Bind<tk::Control>(kRelease).TextUtf16(), L"一键释放");
    EXPECT_EQ(main.MenuItemText(app::kMenuExit), L"退出 (&X)");
    const std::string config = folders.NewConfig();
    {
        app::AdvancedWindow advanced(main, config);
        ASSERT_TRUE(advanced.Create(main.Hwnd()));
        // System is unchecked and English checked through the CheckBox binding before saving.
        advanced.Bind<tk::CheckBox>(app::advanced_names::kLanguageSystemRadio).SetChecked(false);
        advanced.Bind<tk::CheckBox>(app::advanced_names::kLanguageEnglishRadio).SetChecked(true);
        ASSERT_TRUE(advanced.SaveChoices());
    }
    // The choice is stored under the advanced section's language key.
    EXPECT_EQ(tk::System().IniRead(config, app::kAdvancedSection, app::kKeyLanguage),
              app::kLanguageEnglish);
    // After saving, the UI language and the main window's texts and menu change without
    // re-creating the window.
    EXPECT_EQ(app::UiLanguage(), Language::English);
    EXPECT_EQ(main.Bind<tk::Control>(kRelease).TextUtf16(), L"Release memory");
    EXPECT_EQ(main.Bind<tk::Control>(kLoadCaption).TextUtf16(), L"Memory load:");
    EXPECT_EQ(main.Bind<tk::Control>(kAvailCaption).TextUtf16(), L"Available:");
    EXPECT_EQ(main.MenuItemText(app::kMenuExit), L"E&xit");
    EXPECT_EQ(main.MenuItemText(app::kMenuHistory), L"Release &history");
    // The English texts must also fit at 96 DPI.
    EXPECT_EQ(Joined(FitFaults(main.Hwnd(), USER_DEFAULT_SCREEN_DPI)), "");
    {
        // A window opened now speaks it too, and shows the choice stored.
        app::AdvancedWindow advanced(main, config);
        ASSERT_TRUE(advanced.Create(main.Hwnd()));
        EXPECT_EQ(advanced.Caption(), "Advanced settings");
        EXPECT_TRUE(
            advanced.Bind<tk::CheckBox>(app::advanced_names::kLanguageEnglishRadio).Checked());
        EXPECT_FALSE(
            advanced.Bind<tk::CheckBox>(app::advanced_names::kLanguageSystemRadio).Checked());
        // Switching back to Chinese turns the main window's texts back as well.
        advanced.Bind<tk::CheckBox>(app::advanced_names::kLanguageEnglishRadio).SetChecked(false);
        advanced.Bind<tk::CheckBox>(app::advanced_names::kLanguageChineseRadio).SetChecked(true);
        ASSERT_TRUE(advanced.SaveChoices());
    }
    EXPECT_EQ(main.Bind<tk::Control>(kRelease).TextUtf16(), L"一键释放");
    EXPECT_EQ(main.MenuItemText(app::kMenuExit), L"退出 (&X)");
    main.Destroy();
}

}  // namespace
