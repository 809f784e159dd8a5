#pragma once
// The startup window: memory load, totals, status line and the one-click release.
#include <memory>
#include <optional>
#include <string>

#include "app/release.h"
#include "toolkit/form.h"

namespace app {

// Names of the main window's controls and timers, as its form gives them.
namespace main_names {
inline const std::string kStatus = "透明标签";
inline const std::string kLoadCaption = "透明标签2";
inline const std::string kBar = "进度条1";
inline const std::string kPercent = "透明标签_百分比";
inline const std::string kAvailCaption = "透明标签3";
inline const std::string kAvail = "透明标签_可用";
inline const std::string kTotalCaption = "透明标签4";
inline const std::string kTotal = "透明标签_总";
inline const std::string kRelease = "按钮_释放";
inline const std::string kSettings = "超级按钮1";
inline const std::string kHistory = "超级按钮2";
inline const std::string kRefreshTimer = "时钟1";
inline const std::string kCountdownTimer = "时钟2";
inline const std::string kAdviceTimer = "时钟3";
inline const std::string kAutoTimer = "时钟4";
}  // namespace main_names

// Items of the tray menu 右键菜单.
enum MenuItem : UINT {
    kMenuShow = 0x6001,
    kMenuReleaseNow = 0x6002,
    kMenuUpdatePage = 0x6003,
    kMenuExit = 0x6004,
    kMenuHistory = 0x6005,
};
// The maker's update page, opened from the tray menu.
inline constexpr char kUpdatePage[] = "https://vantorel.app/update";
inline constexpr char kShortcutName[] = "Vantorel";
inline constexpr char kTrayTip[] = "Vantorel";
inline constexpr char kMainCaption[] = "Vantorel 1.0.0";
// The mutex that keeps the program to one instance per user session.
inline constexpr char kInstanceName[] = "Vantorel.MainWindow";

tk::FormSpec MainWindowForm();

class ReleaseEngine;
class ReleaseLog;

class MainWindow : public tk::Form {
  public:
    MainWindow();
    ~MainWindow() override;

    void RefreshMemoryDisplay();
    void ShowStatusAdvice();
    // Hands a release to the worker, or joins the one under way.
    void StartRelease(ReleaseTrigger trigger = ReleaseTrigger::Button);
    void CountdownTick();
    void ShowReleaseHelp();
    void ShowMainWindow();
    void EnsureShortcut();

    // Run directory + "\\Config.ini", set at creation.
    const std::string& ConfigPath() const { return configPath_; }

    // What a release frees and spares: read at creation, replaced by a save
    // of the advanced settings.
    const ReleaseChoices& Choices() const { return choices_; }
    void SetReleaseChoices(const ReleaseChoices& choices) { choices_ = choices; }
    // From the request until its figures are in.
    bool ReleaseRunning() const { return releaseRunning_; }
    // The latest release's figures, once they are in.
    const std::optional<ReleaseReport>& LastReport() const { return lastReport_; }
    // Every release recorded, the load samples and the "释放记录" window.
    ReleaseLog& Log() { return *log_; }

  protected:
    void OnCreated() override;
    void OnTimer(const std::string& timer) override;
    void OnClicked(const std::string& control) override;
    void OnPositionChanged() override;
    void OnTray(int action) override;
    void OnMenuItem(UINT id) override;
    void OnFirstActivated() override;
    void OnWillDestroy() override;
    void OnPosted(WPARAM code, LPARAM value) override;
    void OnBroughtForward() override;

  private:
    // Takes the worker's figures when they are in; the countdown then runs.
    void CollectReport();
    void ShowReleaseReport();
    // Waits for the release's current step at most.
    void StopRelease();

    std::string configPath_;
    ReleaseChoices choices_;
    std::unique_ptr<ReleaseEngine> engine_;
    bool releaseRunning_ = false;
    std::optional<ReleaseReport> lastReport_;
    std::unique_ptr<ReleaseLog> log_;
};

// "57 %", "1,234 KB": the display texts of a sample.
std::string LoadText(int load);
std::string KilobytesText(unsigned long long bytes);

}  // namespace app
