/*
 * Builds and runs the advanced settings window. Its left column holds the memory-area check boxes
 * and the excluded-programs list, the right-hand column comes from AddTriggerControls, and the
 * language and appearance radio groups sit below that. AdvancedWindowForm lays the controls out
 * top-down with a running y coordinate, the constructor binds them by name, and OnCreated fills
 * them from Config.ini's advanced section. SaveChoices checks the hotkey and the program names
 * before writing anything, then writes triggers, areas, language and look. Only when every write
 * succeeds does it pass the choices to the main window and close.
 */
#include "app/advanced_settings.h"

#include <algorithm>
#include <utility>

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "toolkit/services.h"
#include "win/text.h"

namespace app {
namespace {

using namespace advanced_names;

// Enough for a long list, and never more than the profile functions read back.
constexpr int kExcludedLimit = 8000;

// The left column follows its list of areas: a further area needs no new
// coordinates.
constexpr int kAreasTop = 58, kAreaPitch = 22, kAreaHeight = 20;
constexpr int kLabelHeight = 20, kListHeight = 72, kButtonHeight = 40;
constexpr int kGap = 12;
// Two lines said without administrator rights, above the button.
constexpr int kLimitedHeight = 44;

// The window's texts.
constexpr Text kCaption{L"高级设置", L"Advanced settings"};
constexpr Text kAreasText{L"释放时清理的内存区域:", L"A release clears these memory areas:"};
constexpr Text kExcludedText{L"不释放以下程序 (每行一个程序名, 如 game.exe):",
                             L"Programs to leave alone (one a line, e.g. game.exe):"};
constexpr Text kLimitedText{L"未以管理员身份运行: 进程工作集以外的区域不能清理,",
                            L"No administrator rights: only working sets are cleared,"};
constexpr Text kLimitedMoreText{L"其他用户和系统的进程也不能释放。",
                                L"and processes of other users and the system are kept."};
constexpr Text kUnstorableText{L"程序名 \"{}\" 含有配置文件无法保存的字符, 设置未保存。",
                               L"The program name \"{}\" has characters the settings file "
                               L"cannot hold. The settings are not saved."};
constexpr Text kLanguageText{L"界面语言:", L"Language:"};
constexpr Text kSystemText{L"跟随系统", L"System"};
constexpr Text kChineseText{L"中文", L"Chinese"};
constexpr Text kEnglishText{L"English", L"English"};
constexpr Text kAppearanceText{L"外观:", L"Appearance:"};
constexpr Text kLightText{L"浅色", L"Light"};
constexpr Text kDarkText{L"深色", L"Dark"};

std::string JoinNames(const std::vector<std::string>& names, const std::string& separator) {
    std::string out;
    // The separator goes before every name except the first, so {"a.exe","b.exe"} joined with "|"
    // gives "a.exe|b.exe", and an empty list gives "".
    for (size_t i = 0; i < names.size(); ++i) out += (i ? separator : "") + names[i];
    return out;
}

}  // namespace

std::string advanced_names::AreaBox(MemoryArea area) {
    // These are the same names the constructor passes to Bind, so a box is found only if both
    // sides build its name here.
    return std::string("选择框_") + AreaName(area);
}

// The names of a list, one a line or separated by "|", trimmed, empty ones left out.
std::vector<std::wstring> ListedNames(const std::wstring& list) {
    std::vector<std::wstring> names;
    size_t start = 0;
    // The loop runs one past the end so the last name, which has no separator after it, is still
    // closed out. For "a.exe\r\nb.exe", the '\r' ends "a.exe", the '\n' ends an empty name that is
    // dropped, and the end yields "b.exe".
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != L'\r' && list[i] != L'\n' &&
            list[i] != wchar_t(kExcludedSeparator))
            continue;
        // The slice runs from just after the previous separator up to, but not including, this
        // one.
        std::wstring name(win::TrimBlanks(std::wstring_view(list).substr(start, i - start)));
        start = i + 1;
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> SplitProgramNames(const std::string& text) {
    // Split as UTF-16: a byte of a multi-byte character may look like "|".
    std::vector<std::string> names;
    std::vector<std::wstring> seen;
    for (const std::wstring& name : ListedNames(win::Wide(text))) {
        bool repeated = false;
        // The ordinal comparison ignores case, so "Game.exe" after "game.exe" is left out and the
        // first spelling is the one kept.
        for (const auto& n : seen)
            repeated = repeated || CompareStringOrdinal(n.c_str(), int(n.size()), name.c_str(),
                                                        int(name.size()), TRUE) == CSTR_EQUAL;
        if (repeated) continue;
        seen.push_back(name);
        names.push_back(win::Narrow(name));
    }
    return names;
}

std::optional<std::wstring> NameConfigCannotHold(const std::wstring& listText) {
    for (const std::wstring& name : ListedNames(listText))
        if (!win::Encode(name, win::kGbkCodePage)) return name;
    return std::nullopt;
}

std::wstring UnstorableNameText(const std::wstring& name) {
    // The name takes the place of the "{}" in the warning text.
    return FormatWide(kUnstorableText, {name});
}

ReleaseChoices LoadReleaseChoices(const std::string& configPath) {
    tk::Services& sys = tk::System();
    ReleaseChoices choices;
    for (MemoryArea area : kMemoryAreas) {
        // Any value other than kOn or kOff, whether missing, empty or mistyped, leaves the area at
        // ReleaseChoices' default.
        const std::string value = sys.IniRead(configPath, kAdvancedSection, AreaName(area));
        if (value == kOn)
            choices.areas[size_t(area)] = true;
        else if (value == kOff)
            choices.areas[size_t(area)] = false;
    }
    // The stored "|"-separated value goes through the same splitter as the edit box, so blanks and
    // case-insensitive repeats are dropped on load as well.
    choices.excluded = SplitProgramNames(sys.IniRead(configPath, kAdvancedSection, kKeyExcluded));
    return choices;
}

bool SaveReleaseChoices(const std::string& configPath, const ReleaseChoices& choices) {
    std::vector<std::pair<std::string, std::string>> values;
    for (MemoryArea area : kMemoryAreas)
        values.emplace_back(AreaName(area), choices.Chosen(area) ? kOn : kOff);
    values.emplace_back(kKeyExcluded,
                        JoinNames(choices.excluded, std::string(1, kExcludedSeparator)));
    // All keys go in one section write, and the result is exactly IniWriteSection's success flag.
    return tk::System().IniWriteSection(configPath, kAdvancedSection, values);
}

// A three-way choice below the right-hand column: its label, then the
// system's way and the two the user may pick instead, side by side. Returns
// the line below it.
struct ThreeWay {
    const std::string &label, &system, &first, &second;
    const Text &labelText, &firstText, &secondText;
};

// The label sits at top and the three radios one pitch below it, at offsets 0, 100 and 184 from
// box. With top 230, the radios land at 252, the form height becomes at least 252+20+12=284, and
// the function returns 274.
int AddThreeWayChoice(tk::FormSpec& f, int top, const ThreeWay& c) {
    constexpr int kLeft = 380;
    f.controls.push_back(
        {c.label, tk::Kind::Label, kLeft, top, 300, kLabelHeight, Say(c.labelText)});
    const int radioTop = top + kAreaPitch, box = kLeft + 16;
    tk::ControlSpec system{c.system,    tk::Kind::Radio, box, radioTop, 96,
                           kAreaHeight, Say(kSystemText)};
    // Only the first radio of each call marks a group start, which keeps the language trio and the
    // appearance trio as separate groups.
    system.groupStart = true;
    f.controls.push_back(system);
    f.controls.push_back(
        {c.first, tk::Kind::Radio, box + 100, radioTop, 80, kAreaHeight, Say(c.firstText)});
    f.controls.push_back(
        {c.second, tk::Kind::Radio, box + 184, radioTop, 80, kAreaHeight, Say(c.secondText)});
    f.h = std::max(f.h, radioTop + kAreaHeight + kGap);
    return radioTop + kAreaPitch;
}

tk::FormSpec AdvancedWindowForm() {
    tk::FormSpec f;
    f.x = 50;
    f.y = 50;
    f.w = 395;
    f.h = 330;
    f.minimizeBox = false;
    f.inTaskbar = true;
    f.escCloses = true;
    f.centred = true;
    tk::ControlSpec areas{kAreasLabel, tk::Kind::Label, 32, 36, 320, 20, Say(kAreasText)};
    f.controls.push_back(areas);
    int y = kAreasTop;
    for (MemoryArea area : kMemoryAreas) {
        f.controls.push_back(
            {AreaBox(area), tk::Kind::CheckBox, 48, y, 200, kAreaHeight, AreaLabel(area)});
        y += kAreaPitch;
    }
    // Integer division makes this a 4-pixel step. With three areas, for example, the list label
    // would land at 58+3*22+4=128.
    y += kGap / 3;
    tk::ControlSpec label{kExcludedLabel, tk::Kind::Label,   32, y, 340,
                          kLabelHeight,   Say(kExcludedText)};
    f.controls.push_back(label);
    y += kAreaPitch;
    tk::ControlSpec list{kExcluded, tk::Kind::Edit, 48, y, 300, kListHeight, ""};
    list.colour = 0x000000;
    list.background = 0xFFFFFF;
    list.multiLine = true;
    f.controls.push_back(list);
    y += kListHeight;
    // Without administrator rights the window says what a release cannot do,
    // above the button, which moves down with the window's lower edge.
    if (!tk::System().IsElevated()) {
        f.controls.push_back(
            {kLimited, tk::Kind::Label, 32, y + 8, 340, kLabelHeight, Say(kLimitedText)});
        f.controls.push_back({kLimitedMore, tk::Kind::Label, 32, y + 8 + kLabelHeight, 340,
                              kLabelHeight, Say(kLimitedMoreText)});
        y += kLimitedHeight;
    }
    // The form keeps its 330-pixel height unless the button's bottom plus the gap runs past it.
    y += kGap;
    f.controls.push_back(
        {kSave, tk::Kind::PushButton, 149, y, 96, kButtonHeight, Say(kSaveButtonText)});
    f.h = std::max(f.h, y + kButtonHeight + kGap);
    // This must come after kSave is added, because AddTriggerControls widens the form to 700 and
    // recentres the control named kSave.
    AddTriggerControls(f);
    // Below the right-hand column: the language every window speaks, then the look.
    constexpr int kLanguageTop = 230;
    // Language returns 230+22+22=274, so appearance starts at 280 with its radios at 302. That
    // raises the form height to at least 302+20+12=334.
    const int next =
        AddThreeWayChoice(f, kLanguageTop,
                          {kLanguageLabel, kLanguageSystemRadio, kLanguageChineseRadio,
                           kLanguageEnglishRadio, kLanguageText, kChineseText, kEnglishText});
    AddThreeWayChoice(f, next + kGap / 2,
                      {kAppearanceLabel, kAppearanceSystemRadio, kAppearanceLightRadio,
                       kAppearanceDarkRadio, kAppearanceText, kLightText, kDarkText});
    return f;
}

// Each member is bound by the name its control was given in AdvancedWindowForm. The radios are
// bound as check boxes and read only through Checked and SetChecked.
AdvancedWindow::AdvancedWindow(MainWindow& main, std::string configPath)
    : tk::Form(AdvancedWindowForm()),
      main_(main),
      configPath_(std::move(configPath)),
      excluded_(Bind<tk::Edit>(kExcluded)),
      save_(Bind<tk::PushButton>(kSave)),
      systemLanguage_(Bind<tk::CheckBox>(kLanguageSystemRadio)),
      chinese_(Bind<tk::CheckBox>(kLanguageChineseRadio)),
      english_(Bind<tk::CheckBox>(kLanguageEnglishRadio)),
      systemLook_(Bind<tk::CheckBox>(kAppearanceSystemRadio)),
      light_(Bind<tk::CheckBox>(kAppearanceLightRadio)),
      dark_(Bind<tk::CheckBox>(kAppearanceDarkRadio)),
      loadOn_(Bind<tk::CheckBox>(kLoadOn)),
      commitOn_(Bind<tk::CheckBox>(kCommitOn)),
      trayLoad_(Bind<tk::CheckBox>(kTrayLoad)),
      hotkeyOn_(Bind<tk::CheckBox>(kHotkeyOn)),
      loadPercent_(Bind<tk::Edit>(kLoadPercent)),
      commitPercent_(Bind<tk::Edit>(kCommitPercent)),
      coolDown_(Bind<tk::Edit>(kCoolDown)),
      hotkey_(Bind<tk::Edit>(kHotkey)) {
    // areas_ follows kMemoryAreas order, which LoadChoices and Shown rely on when they index both
    // by the same i.
    for (MemoryArea area : kMemoryAreas) areas_.push_back(Bind<tk::CheckBox>(AreaBox(area)));
    // The click's result is dropped: SaveChoices reports failures to the user itself.
    save_.OnClick([this] { SaveChoices(); });
}

void AdvancedWindow::OnCreated() {
    SkinAdvancedWindow(Hwnd());
    SetCaption(Say(kCaption));
    // The list edit is capped at kExcludedLimit characters.
    SendMessageW(excluded_.Window(), EM_SETLIMITTEXT, kExcludedLimit, 0);
    LoadChoices();
}

void AdvancedWindow::LoadChoices() {
    const ReleaseChoices choices = LoadReleaseChoices(configPath_);
    for (size_t i = 0; i < areas_.size(); ++i)
        areas_[i].SetChecked(choices.Chosen(kMemoryAreas[i]));
    // The stored names are shown one per line, with "\r\n" as the multi-line edit's line break.
    excluded_.SetText(JoinNames(choices.excluded, "\r\n"));
    LoadTriggers();
    const LanguageChoice language = LoadLanguageChoice(configPath_);
    // Each enum value matches one radio, so exactly one of the three ends up checked.
    systemLanguage_.SetChecked(language == LanguageChoice::System);
    chinese_.SetChecked(language == LanguageChoice::Chinese);
    english_.SetChecked(language == LanguageChoice::English);
    const AppearanceChoice look = LoadAppearanceChoice(configPath_);
    systemLook_.SetChecked(look == AppearanceChoice::System);
    light_.SetChecked(look == AppearanceChoice::Light);
    dark_.SetChecked(look == AppearanceChoice::Dark);
}

AppearanceChoice AdvancedWindow::ShownAppearance() const {
    // Light is tested before dark, and with neither checked the choice reads as System.
    if (light_.Checked()) return AppearanceChoice::Light;
    if (dark_.Checked()) return AppearanceChoice::Dark;
    return AppearanceChoice::System;
}

LanguageChoice AdvancedWindow::ShownLanguage() const {
    if (chinese_.Checked()) return LanguageChoice::Chinese;
    if (english_.Checked()) return LanguageChoice::English;
    return LanguageChoice::System;
}

ReleaseChoices AdvancedWindow::Shown() const {
    ReleaseChoices choices;
    for (size_t i = 0; i < areas_.size(); ++i)
        choices.areas[size_t(kMemoryAreas[i])] = areas_[i].Checked();
    // The list is re-split here, so blank lines and repeats never reach the saved choices.
    choices.excluded = SplitProgramNames(excluded_.Text());
    return choices;
}

bool AdvancedWindow::SaveChoices() {
    // Both checks run before anything is written, and each warns and leaves the window open with
    // Config.ini untouched.
    if (!HotkeyUsable()) return false;
    // The UTF-16 text is checked so every typed character is tested before any narrowing.
    if (const auto name = NameConfigCannotHold(excluded_.TextUtf16())) {
        ShowMessageBox(Hwnd(), UnstorableNameText(*name), MB_OK | MB_ICONWARNING,
                       Say(kSavedCaption));
        return false;
    }
    const ReleaseChoices choices = Shown();
    const TriggerSettings triggers = ShownTriggers();
    // All three writes run even when an earlier one fails, and a single message afterwards covers
    // them all.
    const bool triggersSaved = SaveTriggerSettings(configPath_, triggers);
    const bool choicesSaved = SaveReleaseChoices(configPath_, choices);
    const LanguageChoice language = ShownLanguage();
    // Language and look go in a second write to the same section, which leaves the area and
    // excluded keys intact.
    const bool languageSaved = tk::System().IniWriteSection(
        configPath_, kAdvancedSection,
        {{kKeyLanguage, StoredName(language)}, {kKeyAppearance, StoredName(ShownAppearance())}});
    if (!choicesSaved || !triggersSaved || !languageSaved) {
        std::vector<std::string> keys;
        for (MemoryArea area : kMemoryAreas) keys.push_back(AreaName(area));
        keys.push_back(kKeyExcluded);
        for (const char* key : kTriggerKeys) keys.push_back(key);
        keys.push_back(kKeyLanguage);
        keys.push_back(kKeyAppearance);
        // The message names every key this window writes, since it does not record which write
        // failed.
        ShowMessageBox(Hwnd(), SaveFailureText(configPath_, keys, {}), MB_OK | MB_ICONWARNING,
                       Say(kSavedCaption));
        return false;
    }
    // The main window sees the new choices only after every write has succeeded.
    main_.SetReleaseChoices(choices);
    // The main window and its tray menu speak the new language at once;
    // this window, like every other, the next time it opens.
    if (Resolve(language) != UiLanguage()) main_.SpeakLanguage(Resolve(language));
    // This is called after every successful save, whether or not the look changed.
    main_.FollowAppearance();
    // A refused hotkey leaves the window open with the hotkey switched off, and no saved
    // confirmation is shown.
    if (!HandOverTriggers(triggers)) return false;
    ShowMessageBox(Hwnd(), Say(kSavedText), MB_OK | MB_ICONINFORMATION, Say(kSavedCaption));
    // The window closes only after the confirmation box is dismissed.
    Destroy();
    return true;
}

}  // namespace app
