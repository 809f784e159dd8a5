#pragma once
// The startup window: memory load, totals, status line and the one-click release.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/language.h"
#include "app/reclaim_watch.h"
#include "app/release.h"
#include "app/triggers.h"
#include "app/version.h"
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
// Offered in the tray menu while the program runs without administrator
// rights.
inline constexpr UINT kMenuRestartElevated = 0x6020;
// An elevated restart is started with this switch; it posts kHandOverCode to
// the instance it replaces, which then ends.
inline constexpr char kHandOverSwitch[] = "/handover";
inline constexpr WPARAM kHandOverCode = 0x4856;
// The maker's update page, opened from the tray menu.
inline constexpr char kUpdatePage[] = "https://vantorel.app/update";
inline constexpr char kShortcutName[] = "Vantorel";
inline constexpr char kTrayTip[] = "Vantorel";
inline constexpr char kMainCaption[] = "Vantorel " VANTOREL_VERSION_TEXT;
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
    // Starts this program again with administrator rights; this instance
    // ends when the new one takes over, and stays when the prompt is refused.
    void RestartElevated();

    // The automatic release's timer, run by the settings.
    tk::Timer& AutoReleaseTimer() { return autoTimer_; }

    // Run directory + "\\Config.ini", set at creation.
    const std::string& ConfigPath() const { return configPath_; }

    // What a release frees and spares: read at creation, replaced by a save
    // of the advanced settings.
    const ReleaseChoices& Choices() const { return choices_; }
    void SetReleaseChoices(const ReleaseChoices& choices) { choices_ = choices; }
    // Every window from now on in `language`; this one and its tray menu at once.
    void SpeakLanguage(Language language);
    // Every open window in the look that Config.ini's choice, the app theme
    // and high contrast make; at start, on the system's word and after a save.
    void FollowAppearance();
    // From the request until its figures are in.
    bool ReleaseRunning() const { return releaseRunning_; }
    // The latest release's figures, once they are in.
    const std::optional<ReleaseReport>& LastReport() const { return lastReport_; }
    // The load of the latest sample, percent.
    int LastLoad() const { return lastLoad_; }
    // Every release recorded, the load samples and the "释放记录" window.
    ReleaseLog& Log() { return *log_; }

    // The thresholds, the hotkey and the load in the tray icon: read at
    // creation, replaced by a save of the advanced settings.
    const TriggerSettings& Triggers() const { return triggers_; }
    // False when the hotkey was asked for and the system refused it: it is
    // then off in Triggers().
    bool SetTriggerSettings(const TriggerSettings& settings);
    DWORD HotkeyError() const { return hotkey_.Error(); }
    ThresholdTrigger& Thresholds() { return thresholds_; }

  protected:
    void OnCreated() override;
    void OnPositionChanged() override;
    void OnTray(tk::TrayAction action) override;
    void OnMenuItem(UINT id) override;
    void OnFirstActivated() override;
    void OnClosing() override;
    void OnWillDestroy() override;
    void OnPosted(WPARAM code, LPARAM value) override;
    void OnBroughtForward() override;
    void OnHotkey(int id) override;
    void OnDisplayChanged() override;
    void OnLookMayChange() override { FollowAppearance(); }
    void OnDpiChanged() override;
    // A release handed over by a start of the program from the command line.
    bool OnRegisteredMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

  private:
    // The controls and timers of the form, bound at construction.
    tk::Label status_, percent_, avail_, total_;
    tk::ProgressBar bar_;
    tk::PushButton release_;
    tk::PictureButton settings_, history_;
    tk::Timer refreshTimer_, countdownTimer_, adviceTimer_, autoTimer_;
    void BindControls();
    // One sample a tick serves the chart, the display and the thresholds.
    struct Sampled {
        MEMORYSTATUSEX sample;
        int commitPercent;
    };
    Sampled SampleAndLog();
    void RefreshTick();
    void OpenSettings();

    // The release that will answer a request, and whether the request
    // started it or joined it.
    struct Requested {
        uint64_t run = 0;
        bool started = false;
    };
    Requested RequestRelease(ReleaseTrigger trigger, const ReleaseChoices& choices);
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
    // The latest release's 60-second figure, and which entry it belongs to.
    ReclaimWatch reclaim_;
    int64_t reclaimFor_ = 0;

    // The refresh with a sample already taken.
    void ShowSample(const MEMORYSTATUSEX& sample, int commitPercent);
    // Sets only the figures that differ from those on show.
    void ShowFigures(const MEMORYSTATUSEX& sample);
    static void SetChangedText(tk::Label& label, std::string& shown, std::string text);
    // What the figures' labels show. While the window is hidden (in the tray)
    // nothing is set in it: the latest sample waits until it is shown.
    struct ShownFigures {
        std::optional<int> load;
        std::string percent, total, avail;
    };
    ShownFigures shown_;
    std::optional<MEMORYSTATUSEX> waiting_;
    // After each refresh: the tray's tip and icon, then the thresholds.
    void WatchLoad(int load, int commitPercent);
    void ShowTrayIcon();
    void FollowTrayIconSide();
    TriggerSettings triggers_;
    ThresholdTrigger thresholds_;
    int lastCommit_ = -1;
    int lastLoad_ = 0;
    // The load and colour the tray icon shows; none while it is the picture.
    std::optional<std::pair<int, COLORREF>> trayDrawn_;
    // The side the tray icon shown was made at.
    int traySide_ = 0;
    // The stored triggers at start; a refused hotkey is switched off, stored
    // so, and the user told once the window is up.
    void LoadTriggers();
    void TellHotkeyRefused();
    RegisteredHotkey hotkey_;

    // Command-line releases: the window answers `reply` once release `run`
    // has reported, or when it ends before.
    struct CommandWaiter {
        HWND reply;
        uint64_t run;
        bool joined;
    };
    void AcceptCommands();
    bool TakeCommandRelease(WPARAM areas, HWND reply);
    void AnswerCommands(const ReleaseReport& report);
    void AnswerCommandsEnded();
    std::vector<CommandWaiter> commandWaiters_;
};

// Codes of the window's posted messages.
inline constexpr WPARAM kPostedHotkeyRefused = 2;
inline constexpr WPARAM kPostedEnsureShortcut = 3;

// The tray tip: the program, the load and, when known, the committed share.
std::string TrayTipText(int load, int commitPercent);

// "57 %", "1,234 KB": the display texts of a sample.
std::string LoadText(int load);
std::string KilobytesText(unsigned long long bytes);

}  // namespace app
