#pragma once
// The advanced settings: which memory areas a release frees and the programs
// it leaves alone. Kept in Config.ini in a section of their own, beside the
// settings window's section, which they never touch.
#include <optional>
#include <string>
#include <vector>

#include "app/appearance.h"
#include "app/language.h"
#include "app/release.h"
#include "app/triggers.h"
#include "toolkit/form.h"

namespace app {

inline constexpr char kAdvancedSection[] = "高级";
// One key per area, named as the area ("进程工作集" ...), "开启" or "关闭".
// The excluded programs, in one value, separated by "|" (no file name holds one).
inline constexpr char kKeyExcluded[] = "排除程序";
inline constexpr char kExcludedSeparator = '|';

namespace advanced_names {
inline const std::string kAreasLabel = "标签_区域";
inline const std::string kExcludedLabel = "标签_排除";
inline const std::string kExcluded = "编辑框_排除";
inline const std::string kSave = "按钮_保存";
// Shown only without administrator rights: what a release cannot do then.
inline const std::string kLimited = "标签_受限";
inline const std::string kLimitedMore = "标签_受限2";
// The area check boxes are named "选择框_" + the area's name.
std::string AreaBox(MemoryArea area);
// The right-hand column: thresholds, cool-down, hotkey, tray icon.
inline const std::string kTriggersLabel = "标签_自动释放";
inline const std::string kLoadOn = "选择框_内存占用率";
inline const std::string kLoadPercent = "编辑框_内存占用率";
inline const std::string kLoadAfter = "标签_内存占用率";
inline const std::string kCommitOn = "选择框_提交内存";
inline const std::string kCommitPercent = "编辑框_提交内存";
inline const std::string kCommitAfter = "标签_提交内存";
inline const std::string kCoolDownLabel = "标签_冷却";
inline const std::string kCoolDown = "编辑框_冷却";
inline const std::string kCoolDownAfter = "标签_冷却分钟";
inline const std::string kTrayLoad = "选择框_托盘图标";
inline const std::string kLanguageLabel = "标签_界面语言";
inline const std::string kLanguageSystemRadio = "单选框_跟随系统";
inline const std::string kLanguageChineseRadio = "单选框_中文";
inline const std::string kLanguageEnglishRadio = "单选框_English";
inline const std::string kAppearanceLabel = "标签_外观";
inline const std::string kAppearanceSystemRadio = "单选框_外观跟随系统";
inline const std::string kAppearanceLightRadio = "单选框_浅色";
inline const std::string kAppearanceDarkRadio = "单选框_深色";
inline const std::string kHotkeyOn = "选择框_快捷键";
inline const std::string kHotkey = "编辑框_快捷键";
inline const std::string kHotkeyHint = "标签_快捷键";
}  // namespace advanced_names

// The right-hand column of the advanced settings window.
void AddTriggerControls(tk::FormSpec& form);

// Program names from text: one a line (or a "|" between two), blanks around
// them dropped, empty ones and repeats (whatever the case) left out.
std::vector<std::string> SplitProgramNames(const std::string& text);
// The first name in the list's text that Config.ini (GBK) cannot hold,
// which a save refuses rather than store it changed.
std::optional<std::wstring> NameConfigCannotHold(const std::wstring& listText);
std::wstring UnstorableNameText(const std::wstring& name);

// Missing or unusable values give the defaults: the working sets on, every
// other area off, no program excluded.
ReleaseChoices LoadReleaseChoices(const std::string& configPath);
// Every key of the section at once; false when Config.ini was not written.
bool SaveReleaseChoices(const std::string& configPath, const ReleaseChoices& choices);

tk::FormSpec AdvancedWindowForm();

class MainWindow;

class AdvancedWindow : public tk::Form {
  public:
    AdvancedWindow(MainWindow& main, std::string configPath);

    void LoadChoices();
    // Stores, hands the choices to the main window, confirms and closes; when
    // Config.ini could not be written, says so and stays open.
    bool SaveChoices();
    ReleaseChoices Shown() const;
    // The triggers as the window shows them; numbers out of range are
    // brought into it, empty ones take the defaults.
    TriggerSettings ShownTriggers() const;

  protected:
    void OnCreated() override;

  private:
    void LoadTriggers();
    LanguageChoice ShownLanguage() const;
    AppearanceChoice ShownAppearance() const;
    // False, with the user told why, when the hotkey asked for is no
    // combination.
    bool HotkeyUsable();
    // After a save: a refused hotkey is told, stored off and shown off.
    bool HandOverTriggers(TriggerSettings triggers);
    MainWindow& main_;
    std::string configPath_;
    // One box per area, in the order of kMemoryAreas.
    std::vector<tk::CheckBox> areas_;
    tk::Edit excluded_;
    tk::PushButton save_;
    tk::CheckBox systemLanguage_, chinese_, english_;
    tk::CheckBox systemLook_, light_, dark_;
    // The right-hand column.
    tk::CheckBox loadOn_, commitOn_, trayLoad_, hotkeyOn_;
    tk::Edit loadPercent_, commitPercent_, coolDown_, hotkey_;
};

}  // namespace app
