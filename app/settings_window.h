#pragma once
// The settings window: automatic release and its interval, start with the
// system. Stored in Config.ini and a Run key (the machine's or the user's).
#include <string>
#include <vector>

#include "app/language.h"
#include "app/main_window.h"
#include "toolkit/form.h"

namespace app {

// Names of the settings window's controls, as its form gives them.
namespace settings_names {
inline const std::string kAuto = "选择框_自动";
inline const std::string kIntervalLabel = "透明标签1";
inline const std::string kInterval = "编辑框1";
inline const std::string kStartup = "选择框_自启";
inline const std::string kSave = "按钮_保存";
inline const std::string kAdvanced = "按钮_高级";
}  // namespace settings_names

// Where the settings live.
inline constexpr char kIniSection[] = "Kavro";
inline constexpr char kKeyAuto[] = "自动优化";
inline constexpr char kKeyInterval[] = "优化时间";
inline constexpr char kKeyStartup[] = "开机启动";
inline constexpr char kOn[] = "开启";
inline constexpr char kOff[] = "关闭";
inline constexpr char kRunValuePath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Kavro";

// The settings windows' boxes.
inline constexpr Text kSavedText{L"设置保存成功!  ", L"Settings saved."};
inline constexpr Text kSavedCaption{L"提示", L"Vantorel"};
inline constexpr Text kSaveButtonText{L"保存设置", L"Save"};

tk::FormSpec SettingsWindowForm();

// The warning after a save that could not store everything: the INI keys not
// written to `configPath`, and the Run values (by their full key names) not
// written or not deleted.
std::string SaveFailureText(const std::string& configPath, const std::vector<std::string>& iniKeys,
                            const std::vector<std::string>& runValues);

// Timer period for an interval text in seconds: its leading integer times
// 1000, within what the timer takes (0 to USER_TIMER_MAXIMUM).
int IntervalPeriod(const std::string& text);

// Runs `main`'s automatic-release timer every `interval` seconds when `on`,
// stops it otherwise.
void ApplyAutoRelease(MainWindow& main, bool on, const std::string& interval);
// The stored automatic release, applied to `main` as the settings window
// applies it when it opens: at start the program acts on what was saved.
void ApplyStoredAutoRelease(MainWindow& main, const std::string& configPath);

// The Run value's data: the executable's full path in double quotes, so a
// path with spaces cannot start another program at logon.
std::string RunValueData();

// Start with the system: the machine-wide Run value, or the current user's
// where the machine-wide key cannot be written (no administrator rights).
// On when either holds the value.
bool RunValueExists();
// Writes the machine-wide value, else the user's; false when neither was
// written. A user's value goes once the machine-wide one holds.
bool WriteRunValue();
// Deletes whichever exists; returns the full names of those that stay.
std::vector<std::string> DeleteRunValues();

class SettingsWindow : public tk::Form {
  public:
    // `main` carries the automatic-release timer and the balloon.
    SettingsWindow(MainWindow& main, std::string configPath);

    void LoadSettings();
    // Applies, stores, confirms and closes. When something could not be
    // stored, says what and stays open; returns whether all was stored.
    bool SaveSettings();

  protected:
    void OnCreated() override;

  private:
    void OpenAdvanced();
    MainWindow& main_;
    std::string configPath_;
    tk::CheckBox auto_, startup_;
    tk::Edit interval_;
    tk::PushButton save_, advanced_;
};

}  // namespace app
