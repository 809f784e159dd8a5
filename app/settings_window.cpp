/*
 * Builds and runs the settings window: its layout, loading Config.ini into its controls, and
 * saving them back together with the logon Run value in the registry. Each opening also brings the
 * auto-release timer and the Run value into line with the stored settings. Saving writes the ini
 * keys and the Run value, collects every write that failed, names them in one warning and closes
 * the window only when all succeeded. The Run value is written to the machine's key first and to
 * the user's key only when that fails; it is deleted from both.
 */
#include "app/settings_window.h"

#include <cmath>
#include <vector>

#include "app/advanced_settings.h"
#include "app/message_box.h"
#include "app/skin_setup.h"
#include "toolkit/services.h"
#include "win/text.h"

namespace app {
namespace {

using namespace settings_names;

constexpr Text kCaption{L"释放设置", L"Settings"};
constexpr Text kStartupTip{L"开启开机启动会对系统的开机时间造成微小的增加,请酌情开启!",
                           L"Starting with Windows adds a little to the time Windows takes to "
                           L"start."};
constexpr Text kIntervalTip{L"推荐10秒以上,过高的释放频率会加重系统负担!",
                            L"10 seconds or more is best: releasing too often puts a load on "
                            L"the system."};
// The interval's box stands in the spaces of the label's text.
constexpr Text kIntervalText{L"每隔           秒 自动释放", L"Every                seconds"};
constexpr Text kAutoText{L"自动优化", L"Release automatically"};
constexpr Text kStartupText{L"开机自启动", L"Start with Windows"};
constexpr Text kAdvancedText{L"高级设置...", L"Advanced..."};
constexpr Text kFailedText{L"设置保存失败! 以下设置未能保存:",
                           L"Some settings could not be saved:"};
constexpr Text kFailedKeysText{L"配置文件 {} 中的 {}", L"{} in the settings file {}"};
constexpr Text kFailedRunText{L"注册表自启动项 {}", L"The Run value {} in the registry"};
constexpr Text kKeySeparator{L"、", L", "};

}  // namespace

// The heading comes first. All failed ini keys follow on one line, then each Run value that could
// not be written or deleted on a line of its own.
std::string SaveFailureText(const std::string& configPath, const std::vector<std::string>& iniKeys,
                            const std::vector<std::string>& runValues) {
    std::string text = Say(kFailedText);
    if (!iniKeys.empty()) {
        std::wstring keys;
        // Keys are joined with the language's separator, so "a" and "b" give "a, b" in English.
        for (size_t i = 0; i < iniKeys.size(); ++i)
            keys += (i ? SayWide(kKeySeparator) : std::wstring()) + win::Wide(iniKeys[i]);
        const std::wstring path = win::Wide(configPath);
        // Format fills the placeholders in order. The Chinese text puts the path first and the
        // English text puts the keys first, so the arguments follow each text.
        text +=
            "\r\n" + (UiLanguage() == Language::English ? Format(kFailedKeysText, {keys, path})
                                                        : Format(kFailedKeysText, {path, keys}));
    }
    for (const std::string& value : runValues)
        text += "\r\n" + Format(kFailedRunText, {win::Wide(value)});
    return text;
}

tk::FormSpec SettingsWindowForm() {
    tk::FormSpec f;
    f.x = 50;
    f.y = 50;
    f.w = 395;
    f.h = 220;
    f.minimizeBox = false;
    f.inTaskbar = true;
    f.escCloses = true;
    f.centred = true;
    const bool english = UiLanguage() == Language::English;
    // English text is longer, so the label and the check boxes are widened, and the box moves
    // right to stay in the gap of the label's text.
    tk::ControlSpec label{kIntervalLabel,    tk::Kind::Label, 96, 64, english ? 200 : 168, 32,
                          Say(kIntervalText)};
    label.colour = 0x000000;
    label.plate = kLabelPlate;
    label.plateAlpha = kLabelPlateAlpha;
    // Shows 60 only until LoadSettings puts the stored value in.
    tk::ControlSpec interval{kInterval, tk::Kind::Edit, english ? 136 : 128, 64, 48, 24, "60"};
    interval.font = {"微软雅黑", 16};
    interval.colour = 0x000000;
    interval.background = 0xFFFFFF;
    interval.align = tk::Align::Centre;
    interval.numberOnly = true;
    f.controls = {
        {kAuto, tk::Kind::CheckBox, 48, 40, english ? 160 : 80, 24, Say(kAutoText)},
        label,
        interval,
        {kStartup, tk::Kind::CheckBox, 48, 112, english ? 140 : 96, 16, Say(kStartupText)},
        {kSave, tk::Kind::PushButton, 149, 160, 96, 40, Say(kSaveButtonText)},
        // Small, at the lower left: the window stays as it was, with one way on.
        {kAdvanced, tk::Kind::PushButton, 12, 190, 84, 22, Say(kAdvancedText)},
    };
    return f;
}

// Turns seconds into a timer period in milliseconds: "15" gives 15000, and anything at or below 0
// gives 0.
int IntervalPeriod(const std::string& text) {
    // Done in double so that a huge count of seconds cannot overflow before it is clamped.
    const double ms = std::trunc(double(tk::TextToInteger(text)) * 1000.0);
    // Below 0 the timer stops just as at 0; above its maximum it would wrap.
    if (ms <= 0) return 0;
    if (ms >= double(USER_TIMER_MAXIMUM)) return int(USER_TIMER_MAXIMUM);
    return int(ms);
}

void ApplyAutoRelease(MainWindow& main, bool on, const std::string& interval) {
    // Off means a period of 0, whatever the box holds.
    main.AutoReleaseTimer().SetPeriod(on ? IntervalPeriod(interval) : 0);
}

// Applies the stored auto setting and interval to the timer; no settings window is needed.
void ApplyStoredAutoRelease(MainWindow& main, const std::string& configPath) {
    tk::Services& sys = tk::System();
    ApplyAutoRelease(main, sys.IniRead(configPath, kIniSection, kKeyAuto) == kOn,
                     sys.IniRead(configPath, kIniSection, kKeyInterval));
}

// The running program's full path in quotes, so a folder name with spaces still starts the right
// file at logon.
std::string RunValueData() {
    std::string data = "\"";
    data += tk::RunDirectory();
    data += '\\';
    data += tk::ExecutableFileName();
    data += '"';
    return data;
}

namespace {

constexpr tk::RegistryRoot kRunRoots[] = {tk::RegistryRoot::LocalMachine,
                                          tk::RegistryRoot::CurrentUser};

// The value's full registry name for the failure warning, which differs by root.
std::string RunValueName(tk::RegistryRoot root) {
    return std::string(root == tk::RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\"
                                                              : "HKEY_CURRENT_USER\\") +
           kRunValuePath;
}

}  // namespace

// True when either root holds the value.
bool RunValueExists() {
    tk::Services& sys = tk::System();
    for (tk::RegistryRoot root : kRunRoots)
        if (sys.RegistryValueExists(root, kRunValuePath)) return true;
    return false;
}

// Tries the machine-wide key first, then the user's key when that write fails. Returns true when
// either write succeeded. A failed removal of the user's copy is not reported.
bool WriteRunValue() {
    tk::Services& sys = tk::System();
    if (sys.RegistryWrite(tk::RegistryRoot::LocalMachine, kRunValuePath, RunValueData())) {
        // Both would start the program twice at logon.
        if (sys.RegistryValueExists(tk::RegistryRoot::CurrentUser, kRunValuePath))
            sys.RegistryDelete(tk::RegistryRoot::CurrentUser, kRunValuePath);
        return true;
    }
    return sys.RegistryWrite(tk::RegistryRoot::CurrentUser, kRunValuePath, RunValueData());
}

// Returns the names of the values still present after the attempt; the list is empty when both are
// gone.
std::vector<std::string> DeleteRunValues() {
    tk::Services& sys = tk::System();
    std::vector<std::string> stayed;
    for (tk::RegistryRoot root : kRunRoots)
        // A value that was never there counts as deleted.
        if (!sys.RegistryDelete(root, kRunValuePath) &&
            sys.RegistryValueExists(root, kRunValuePath))
            stayed.push_back(RunValueName(root));
    return stayed;
}

SettingsWindow::SettingsWindow(MainWindow& main, std::string configPath)
    : tk::Form(SettingsWindowForm()),
      main_(main),
      configPath_(std::move(configPath)),
      auto_(Bind<tk::CheckBox>(kAuto)),
      startup_(Bind<tk::CheckBox>(kStartup)),
      interval_(Bind<tk::Edit>(kInterval)),
      save_(Bind<tk::PushButton>(kSave)),
      advanced_(Bind<tk::PushButton>(kAdvanced)) {
    // The interval box can be edited only while auto-release is ticked.
    auto_.OnClick([this] { interval_.SetDisabled(!auto_.Checked()); });
    // The tip shows only when the box becomes ticked, not when it is cleared.
    startup_.OnClick([this] {
        if (startup_.Checked())
            main_.ShowBalloon(tk::BalloonPointFor(startup_.Window()), Say(kStartupTip),
                              tk::BalloonHide::Automatic);
    });
    save_.OnClick([this] { SaveSettings(); });
    advanced_.OnClick([this] { OpenAdvanced(); });
    interval_.OnFocus([this] {
        main_.ShowBalloon(tk::BalloonPointFor(interval_.Window()), Say(kIntervalTip),
                          tk::BalloonHide::Automatic);
    });
}

// The controls exist by now, so the text limit and the loaded values can be set.
void SettingsWindow::OnCreated() {
    SkinSettingsWindow(Hwnd());
    SetCaption(Say(kCaption));
    // The box takes any length of digits.
    SendMessageW(interval_.Window(), EM_SETLIMITTEXT, 0, 0);
    LoadSettings();
}

void SettingsWindow::LoadSettings() {
    tk::Services& sys = tk::System();
    // A Config.ini that is there but cannot be read (locked, a folder) says
    // nothing about the Run value: it is left as it is, not deleted.
    const bool known = sys.IniReadable(configPath_);
    // Compared with kOn below: any other stored value, or none, counts as off.
    const std::string autoOn = sys.IniRead(configPath_, kIniSection, kKeyAuto);
    const std::string startup = sys.IniRead(configPath_, kIniSection, kKeyStartup);
    interval_.SetText(sys.IniRead(configPath_, kIniSection, kKeyInterval));

    // The timer follows the stored settings as soon as the window opens, before any save.
    ApplyAutoRelease(main_, autoOn == kOn, interval_.Text());
    if (autoOn == kOn) {
        interval_.SetDisabled(false);
        auto_.SetChecked(true);
    } else {
        auto_.SetChecked(false);
        interval_.SetDisabled(true);
    }

    if (startup == kOn) {
        // A stored "on" with no Run value in either key writes it again, so starting at logon is
        // restored at every opening.
        if (!RunValueExists()) WriteRunValue();
        startup_.SetChecked(true);
    } else {
        startup_.SetChecked(false);
        // Asked first: a deletion is a registry write at every opening.
        if (known && RunValueExists()) DeleteRunValues();
    }
}

bool SettingsWindow::SaveSettings() {
    tk::Services& sys = tk::System();
    std::vector<std::string> iniFailed;
    auto write = [&](const char* key, const std::string& value) {
        if (!sys.IniWrite(configPath_, kIniSection, key, value)) iniFailed.push_back(key);
    };

    // The timer changes before anything is written, so it takes effect even when saving fails.
    ApplyAutoRelease(main_, auto_.Checked(), interval_.Text());
    if (auto_.Checked()) {
        write(kKeyAuto, kOn);
        // The interval is stored only while auto-release is on. When it is off, the stored
        // interval is left as it was.
        write(kKeyInterval, interval_.Text());
    } else {
        write(kKeyAuto, kOff);
    }

    std::vector<std::string> runFailed;
    if (startup_.Checked()) {
        write(kKeyStartup, kOn);
        // Without administrator rights the user's value is the one that counts.
        if (!WriteRunValue()) runFailed.push_back(RunValueName(tk::RegistryRoot::CurrentUser));
    } else {
        // The values are deleted before the ini key is written, and each value that stayed is
        // named in the warning.
        runFailed = DeleteRunValues();
        write(kKeyStartup, kOff);
    }

    // On any failure the window stays open for another try. True only when every write succeeded
    // and the window was destroyed.
    if (!iniFailed.empty() || !runFailed.empty()) {
        ShowMessageBox(Hwnd(), SaveFailureText(configPath_, iniFailed, runFailed),
                       MB_OK | MB_ICONWARNING, Say(kSavedCaption));
        return false;
    }
    ShowMessageBox(Hwnd(), Say(kSavedText), MB_OK | MB_ICONINFORMATION, Say(kSavedCaption));
    Destroy();
    return true;
}

void SettingsWindow::OpenAdvanced() {
    // The advanced window is a local object and is destroyed when this returns.
    AdvancedWindow advanced(main_, configPath_);
    advanced.LoadModal(*this);
}

}  // namespace app
