#include "app/settings_window.h"

#include <cmath>
#include <vector>

#include "app/advanced_settings.h"
#include "app/message_box.h"
#include "app/skin_setup.h"
#include "toolkit/services.h"

namespace app {
namespace {

using namespace settings_names;

constexpr char kStartupTip[] = "开启开机启动会对系统的开机时间造成微小的增加,请酌情开启!";
constexpr char kIntervalTip[] = "推荐10秒以上,过高的释放频率会加重系统负担!";

}  // namespace

std::string SaveFailureText(const std::string& configPath, const std::vector<std::string>& iniKeys,
                            const std::vector<std::string>& runValues) {
    std::string text = "设置保存失败! 以下设置未能保存:";
    if (!iniKeys.empty()) {
        text += "\r\n配置文件 " + configPath + " 中的 ";
        for (size_t i = 0; i < iniKeys.size(); ++i) text += (i ? "、" : "") + iniKeys[i];
    }
    for (const std::string& value : runValues) text += "\r\n注册表自启动项 " + value;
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
    tk::ControlSpec label{
        kIntervalLabel, tk::Kind::Label, 96, 64, 168, 32, "每隔           秒 自动释放"};
    label.colour = 0x000000;
    tk::ControlSpec interval{kInterval, tk::Kind::Edit, 128, 64, 48, 24, "60"};
    interval.font = {"微软雅黑", 16};
    interval.colour = 0x000000;
    interval.background = 0xFFFFFF;
    interval.align = tk::Align::Centre;
    interval.numberOnly = true;
    f.controls = {
        {kAuto, tk::Kind::CheckBox, 48, 40, 80, 24, "自动优化"},
        label,
        interval,
        {kStartup, tk::Kind::CheckBox, 48, 112, 96, 16, "开机自启动"},
        {kSave, tk::Kind::PushButton, 149, 160, 96, 40, "保存设置"},
        // Small, at the lower left: the window stays as it was, with one way on.
        {kAdvanced, tk::Kind::PushButton, 12, 190, 84, 22, "高级设置..."},
    };
    return f;
}

int IntervalPeriod(const std::string& text) {
    const double ms = std::trunc(double(tk::TextToInteger(text)) * 1000.0);
    // Below 0 the timer stops just as at 0; above its maximum it would wrap.
    if (ms <= 0) return 0;
    if (ms >= double(USER_TIMER_MAXIMUM)) return int(USER_TIMER_MAXIMUM);
    return int(ms);
}

void ApplyAutoRelease(MainWindow& main, bool on, const std::string& interval) {
    main.SetTimerPeriod(main_names::kAutoTimer, on ? IntervalPeriod(interval) : 0);
}

void ApplyStoredAutoRelease(MainWindow& main, const std::string& configPath) {
    tk::Services& sys = tk::System();
    ApplyAutoRelease(main, sys.IniRead(configPath, kIniSection, kKeyAuto) == kOn,
                     sys.IniRead(configPath, kIniSection, kKeyInterval));
}

std::string RunValueData() {
    std::string data = "\"";
    data += tk::RunDirectory();
    data += '\\';
    data += tk::ExecutableFileName();
    data += '"';
    return data;
}

namespace {

constexpr int kRunRoots[] = {tk::kLocalMachine, tk::kCurrentUser};

std::string RunValueName(int root) {
    return std::string(root == tk::kLocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
           kRunValuePath;
}

}  // namespace

bool RunValueExists() {
    tk::Services& sys = tk::System();
    for (int root : kRunRoots)
        if (sys.RegistryValueExists(root, kRunValuePath)) return true;
    return false;
}

bool WriteRunValue() {
    tk::Services& sys = tk::System();
    if (sys.RegistryWrite(tk::kLocalMachine, kRunValuePath, RunValueData())) {
        // Both would start the program twice at logon.
        if (sys.RegistryValueExists(tk::kCurrentUser, kRunValuePath))
            sys.RegistryDelete(tk::kCurrentUser, kRunValuePath);
        return true;
    }
    return sys.RegistryWrite(tk::kCurrentUser, kRunValuePath, RunValueData());
}

std::vector<std::string> DeleteRunValues() {
    tk::Services& sys = tk::System();
    std::vector<std::string> stayed;
    for (int root : kRunRoots)
        // A value that was never there counts as deleted.
        if (!sys.RegistryDelete(root, kRunValuePath) &&
            sys.RegistryValueExists(root, kRunValuePath))
            stayed.push_back(RunValueName(root));
    return stayed;
}

SettingsWindow::SettingsWindow(MainWindow& main, std::string configPath)
    : tk::Form(SettingsWindowForm()), main_(main), configPath_(std::move(configPath)) {}

void SettingsWindow::OnCreated() {
    SkinSettingsWindow(Hwnd());
    SetCaption("释放设置");
    // The box takes any length of digits.
    SendMessageW(Control(kInterval), EM_SETLIMITTEXT, 0, 0);
    LoadSettings();
}

void SettingsWindow::LoadSettings() {
    tk::Services& sys = tk::System();
    // A Config.ini that is there but cannot be read (locked, a folder) says
    // nothing about the Run value: it is left as it is, not deleted.
    const bool known = sys.IniReadable(configPath_);
    const std::string autoOn = sys.IniRead(configPath_, kIniSection, kKeyAuto);
    const std::string startup = sys.IniRead(configPath_, kIniSection, kKeyStartup);
    SetText(kInterval, sys.IniRead(configPath_, kIniSection, kKeyInterval));

    ApplyAutoRelease(main_, autoOn == kOn, Text(kInterval));
    if (autoOn == kOn) {
        SetDisabled(kInterval, false);
        SetChecked(kAuto, true);
    } else {
        SetChecked(kAuto, false);
        SetDisabled(kInterval, true);
    }

    if (startup == kOn) {
        if (!RunValueExists()) WriteRunValue();
        SetChecked(kStartup, true);
    } else {
        SetChecked(kStartup, false);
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

    ApplyAutoRelease(main_, Checked(kAuto), Text(kInterval));
    if (Checked(kAuto)) {
        write(kKeyAuto, kOn);
        write(kKeyInterval, Text(kInterval));
    } else {
        write(kKeyAuto, kOff);
    }

    std::vector<std::string> runFailed;
    if (Checked(kStartup)) {
        write(kKeyStartup, kOn);
        // Without administrator rights the user's value is the one that counts.
        if (!WriteRunValue()) runFailed.push_back(RunValueName(tk::kCurrentUser));
    } else {
        runFailed = DeleteRunValues();
        write(kKeyStartup, kOff);
    }

    if (!iniFailed.empty() || !runFailed.empty()) {
        ShowMessageBox(Hwnd(), SaveFailureText(configPath_, iniFailed, runFailed),
                       MB_OK | MB_ICONWARNING, kSavedCaption);
        return false;
    }
    ShowMessageBox(Hwnd(), kSavedText, MB_OK | MB_ICONINFORMATION, kSavedCaption);
    Destroy();
    return true;
}

void SettingsWindow::OnClicked(const std::string& control) {
    if (control == kAuto) {
        SetDisabled(kInterval, !Checked(kAuto));
    } else if (control == kStartup) {
        if (Checked(kStartup))
            main_.ShowBalloon(tk::MousePosition(), kStartupTip, tk::BalloonHide::Automatic);
    } else if (control == kSave) {
        SaveSettings();
    } else if (control == kAdvanced) {
        AdvancedWindow advanced(main_, configPath_);
        advanced.LoadModal(*this);
    }
}

void SettingsWindow::OnGotFocus(const std::string& control) {
    if (control == kInterval)
        main_.ShowBalloon(tk::MousePosition(), kIntervalTip, tk::BalloonHide::Automatic);
}

}  // namespace app
