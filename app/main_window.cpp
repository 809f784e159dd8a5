#include "app/main_window.h"

#include <string>

#include "app/advanced_settings.h"
#include "app/history_window.h"
#include "app/appearance.h"
#include "app/language.h"
#include "app/memory.h"
#include "app/release_engine.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "assets/pictures.h"
#include "toolkit/services.h"
#include "win/text.h"

namespace app {
namespace {

using namespace main_names;

constexpr char kMainFace[] = "微软雅黑";
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// Light enough to read on the status line's dark wash.
constexpr COLORREF kViolet = RGB(0xC8, 0xA0, 0xFF);
constexpr COLORREF kRed = RGB(0xFF, 0x90, 0x90);

// The window's texts, and its tray menu's.
constexpr Text kReleasing{L"正在释放内存...", L"Releasing memory..."};
constexpr Text kButtonIdle{L"一键释放", L"Release memory"};
constexpr Text kButtonAfter{L"一键释放.", L"Release again"};
constexpr Text kButtonBusy{L"正在释放...", L"Releasing..."};
constexpr Text kReading{L"正在读入内存信息...", L"Reading memory information..."};
constexpr Text kLoadCaptionText{L"内存使用率:", L"Memory load:"};
constexpr Text kAvailCaptionText{L"可用内存:", L"Available:"};
constexpr Text kTotalCaptionText{L"总内存:", L"Total:"};
constexpr Text kSettingsName{L"释放设置", L"Settings"};
constexpr Text kHistoryName{L"释放记录", L"Release history"};
constexpr Text kMenuShowText{L"显示主界面 (&O)", L"&Open Vantorel"};
constexpr Text kMenuReleaseText{L"立即优化 (&G)", L"&Release memory now"};
constexpr Text kMenuUpdateText{L"访问更新 (&L)", L"Check for &updates"};
constexpr Text kMenuExitText{L"退出 (&X)", L"E&xit"};
constexpr Text kMenuHistoryText{L"释放记录", L"Release &history"};
constexpr Text kMenuElevatedText{L"以管理员身份重新启动", L"Restart as &administrator"};
constexpr Text kHelpText{
    L"释放内存的好处?\r\n将物理内存占用交换到虚拟内存中,能为系统运行其它程序腾出更多内存!",
    L"Why release memory?\r\nWhat programs keep in physical memory moves out to virtual "
    L"memory, which leaves more room for the programs you run."};
constexpr Text kLimitedHelpText{
    L"\r\n\r\n未以管理员身份运行, 以下功能受限:\r\n"
    L"- 其他用户和系统的进程不能释放\r\n"
    L"- "
    L"系统文件缓存、已修改页面列表、备用列表、组合页面列表、注册表缓存、已修改文件缓存不能清理\r\n"
    L"- 开机启动只对当前用户有效\r\n"
    L"托盘菜单中的\"以管理员身份重新启动\"可解除这些限制。",
    L"\r\n\r\nVantorel is not running as administrator, so:\r\n"
    L"- Processes of other users and of the system are not released\r\n"
    L"- The system file cache, modified page list, standby lists, combined page lists, "
    L"registry cache and modified file cache are not cleared\r\n"
    L"- Start with Windows applies to the current user only\r\n"
    L"Choose \"Restart as administrator\" in the tray menu to lift these limits."};
constexpr char kReportTitle[] = "Vantorel";

// Codes the release worker posts to the window.
constexpr WPARAM kReleaseDone = 1;

tk::ControlSpec Label(std::string name, int x, int y, int w, int h, std::string text,
                      COLORREF colour, tk::Align align, int height = 14) {
    tk::ControlSpec c{std::move(name), tk::Kind::Label, x, y, w, h, std::move(text)};
    c.font = {kMainFace, height};
    c.colour = colour;
    c.align = align;
    return c;
}

// The picture as drawn for 150 % and 200 %.
std::vector<tk::ScaledPicture> LargerPictures(assets::Picture picture) {
    return {{144, assets::PictureFor(picture, 144)}, {192, assets::PictureFor(picture, 192)}};
}

}  // namespace

tk::FormSpec MainWindowForm() {
    tk::FormSpec f;
    f.x = 50;
    f.y = 50;
    f.w = 495;
    f.h = 235;
    f.minimizeBox = true;
    f.inTaskbar = true;
    f.escCloses = true;
    f.centred = true;
    using tk::Align;
    // English captions are wider: the bar and the figures make room.
    const bool english = UiLanguage() == Language::English;
    const int barLeft = english ? 132 : 120, availLeft = english ? 116 : 112;
    tk::ControlSpec availCaption = Label(kAvailCaption, 40, 112, availLeft - 48, 32,
                                         Say(kAvailCaptionText), kBlack, Align::Left);
    // The English caption just fits at 96 DPI: larger, it takes the gap
    // before the figure.
    if (english) availCaption.roomAbove96 = {0, 0, 8, 0};
    tk::ControlSpec status = Label(kStatus, 51, 32, 392, 32, Say(kReading), kWhite, Align::Centre);
    status.plate = kStatusPlate;
    status.plateAlpha = kStatusPlateAlpha;
    // Bold: the thin strokes of a light face over the bar blur into it.
    tk::ControlSpec percent =
        Label(kPercent, (barLeft + 456) / 2 - 45, 72, 56, 24, "0 %", kBlack, Align::Centre, 16);
    percent.font.weight = FW_BOLD;
    f.controls = {
        status,
        Label(kLoadCaption, 40, 72, barLeft - 32, 24, Say(kLoadCaptionText), kBlack, Align::Left),
        tk::ControlSpec{kBar, tk::Kind::Progress, barLeft, 72, 456 - barLeft, 24, ""},
        percent,
        availCaption,
        Label(kAvail, availLeft, 112, 136, 32, "", kBlack, Align::Left),
        Label(kTotalCaption, 264, 112, 56, 32, Say(kTotalCaptionText), kBlack, Align::Left),
        Label(kTotal, 320, 112, 160, 32, "", kBlack, Align::Left),
    };
    tk::ControlSpec release{kRelease, tk::Kind::PushButton, 175, 168, 144, 48, Say(kButtonIdle)};
    release.font = {kMainFace, 14};
    f.controls.push_back(release);
    tk::ControlSpec gear{kSettings, tk::Kind::PictureButton, 328, 198, 16, 16, Say(kSettingsName)};
    gear.picture = assets::ImgSettingsGear;
    gear.largerPictures = LargerPictures(assets::Picture::SettingsGear);
    f.controls.push_back(gear);
    tk::ControlSpec history{kHistory, tk::Kind::PictureButton, 350, 198, 16, 16, Say(kHistoryName)};
    history.picture = assets::ImgHistoryChart;
    history.largerPictures = LargerPictures(assets::Picture::HistoryChart);
    f.controls.push_back(history);
    f.timers = {kRefreshTimer, kCountdownTimer, kAdviceTimer, kAutoTimer};
    f.menu = {
        {kMenuShow, Say(kMenuShowText)},          {0, ""},
        {kMenuReleaseNow, Say(kMenuReleaseText)}, {0, ""},
        {kMenuUpdatePage, Say(kMenuUpdateText)},  {0, ""},
        {kMenuExit, Say(kMenuExitText)},
    };
    // Without administrator rights, a way to get them, just above the exit.
    if (!tk::System().IsElevated())
        f.menu.insert(f.menu.end() - 1, {{kMenuRestartElevated, Say(kMenuElevatedText)}, {0, ""}});
    // Beside the release it records.
    f.menu.insert(f.menu.begin() + 3, {kMenuHistory, Say(kMenuHistoryText)});
    return f;
}

MainWindow::MainWindow()
    : tk::Form(MainWindowForm()),
      status_(Bind<tk::Label>(kStatus)),
      percent_(Bind<tk::Label>(kPercent)),
      avail_(Bind<tk::Label>(kAvail)),
      total_(Bind<tk::Label>(kTotal)),
      bar_(Bind<tk::ProgressBar>(kBar)),
      release_(Bind<tk::PushButton>(kRelease)),
      settings_(Bind<tk::PictureButton>(kSettings)),
      history_(Bind<tk::PictureButton>(kHistory)),
      refreshTimer_(Bind<tk::Timer>(kRefreshTimer)),
      countdownTimer_(Bind<tk::Timer>(kCountdownTimer)),
      adviceTimer_(Bind<tk::Timer>(kAdviceTimer)),
      autoTimer_(Bind<tk::Timer>(kAutoTimer)),
      log_(std::make_unique<ReleaseLog>(tk::RunDirectory() + "\\" + kHistoryFileName)) {
    BindControls();
}

void MainWindow::BindControls() {
    release_.OnClick([this] { StartRelease(); });
    settings_.OnClick([this] { OpenSettings(); });
    history_.OnClick([this] { log_->OpenWindow(); });
    // The countdown pauses the refresh; the chart's samples go on.
    refreshTimer_.OnTick([this] { RefreshTick(); });
    countdownTimer_.OnTick([this] {
        SampleAndLog();
        CountdownTick();
    });
    adviceTimer_.OnTick([this] { ShowStatusAdvice(); });
    autoTimer_.OnTick([this] { StartRelease(ReleaseTrigger::Interval); });
}

// The worker goes before the window's state it reports into.
MainWindow::~MainWindow() { StopRelease(); }

void MainWindow::OnCreated() {
    SkinMainWindow(Hwnd());
    SetCaption(kMainCaption);
    SetMainWindowHelp(Hwnd(), [this] { ShowReleaseHelp(); });
    configPath_ = tk::RunDirectory() + "\\Config.ini";
    FollowAppearance();
    choices_ = LoadReleaseChoices(configPath_);
    LoadTriggers();
    AcceptCommands();
    refreshTimer_.SetPeriod(1000);
    adviceTimer_.SetPeriod(1010);
    // A program that starts with the system must not wait for its settings
    // window to be opened before acting on them.
    ApplyStoredAutoRelease(*this, configPath_);
}

void MainWindow::FollowAppearance() {
    const Appearance look = ResolveAppearance(LoadAppearanceChoice(configPath_), SystemAppsDark(),
                                              SkinHighContrastOn());
    // The tray's load icon follows at the next second, by its band's colour.
    UseAppearance(look);
}

MainWindow::Sampled MainWindow::SampleAndLog() {
    const MEMORYSTATUSEX sample = SampleMemory();
    const int commit = CommitPercent(sample);
    log_->Sample({LocalSecondsNow(), int(sample.dwMemoryLoad), commit});
    if (const std::optional<double> taken = reclaim_.Sample(sample.ullAvailPhys))
        log_->SetReclaimed(reclaimFor_, *taken);
    return {sample, commit};
}

void MainWindow::RefreshTick() {
    const Sampled sampled = SampleAndLog();
    // Should the worker's message ever be lost, its figures still come in.
    if (releaseRunning_) CollectReport();
    ShowSample(sampled.sample, sampled.commitPercent);
}

void MainWindow::OpenSettings() {
    SettingsWindow settings(*this, configPath_);
    settings.LoadModal(*this);
}

std::string LoadText(int load) { return std::to_string(load) + " %"; }

std::string KilobytesText(unsigned long long bytes) {
    return tk::GroupThousands(static_cast<long long>(bytes / 1024)) + " KB";
}

void MainWindow::RefreshMemoryDisplay() {
    const MEMORYSTATUSEX sample = SampleMemory();
    ShowSample(sample, CommitPercent(sample));
}

void MainWindow::ShowSample(const MEMORYSTATUSEX& sample, int commitPercent) {
    lastLoad_ = int(sample.dwMemoryLoad);
    // A window in the tray or on its way there costs nothing to keep up.
    if (Visible() && PositionState() != tk::WindowState::Minimized)
        ShowFigures(sample);
    else
        waiting_ = sample;
    WatchLoad(int(sample.dwMemoryLoad), commitPercent);
}

// A second that changed nothing sets nothing: each text set and each bar
// position repaints the skin beneath.
void MainWindow::ShowFigures(const MEMORYSTATUSEX& sample) {
    waiting_.reset();
    const int load = int(sample.dwMemoryLoad);
    // Asked of the bar, the position would cost a message through its
    // subclasses each second.
    if (shown_.load != load) {
        bar_.SetPosition(load);
        shown_.load = load;
    }
    SetChangedText(percent_, shown_.percent, LoadText(load));
    SetChangedText(total_, shown_.total, KilobytesText(sample.ullTotalPhys));
    SetChangedText(avail_, shown_.avail, KilobytesText(sample.ullAvailPhys));
}

void MainWindow::SetChangedText(tk::Label& label, std::string& shown, std::string text) {
    if (text == shown) return;
    label.SetText(text);
    shown = std::move(text);
}

void MainWindow::ShowStatusAdvice() {
    struct Advice {
        int above;
        COLORREF colour;
        app::Text text;
    };
    static const Advice kAdvice[] = {
        {20, kWhite, {L"内存占用率正常,请继续保持!", L"Memory load is normal. Keep it up!"}},
        {40,
         kWhite,
         {L"内存占用率一般,请及时优化内存!", L"Memory load is moderate. Release memory soon."}},
        {60,
         kViolet,
         {L"内存占用率偏高,请酌情结束正在运行的程序并释放内存!",
          L"Memory load is high. Close programs you do not need."}},
        {85, kRed, {L"内存占用率高,请及时清理内存!", L"Memory load is very high. Release now!"}},
        {98,
         kRed,
         {L"内存占用率极高,系统运行缓慢,请及时清理内存!",
          L"Memory is nearly full. Release memory now!"}},
    };
    const int position = bar_.Position();
    const Advice* chosen = nullptr;
    for (const Advice& a : kAdvice)
        if (position > a.above) chosen = &a;
    if (chosen) {
        status_.SetTextColour(chosen->colour);
        status_.SetText(Say(chosen->text));
    }
    adviceTimer_.SetPeriod(0);
}

void MainWindow::StartRelease(ReleaseTrigger trigger) { RequestRelease(trigger, choices_); }

MainWindow::Requested MainWindow::RequestRelease(ReleaseTrigger trigger,
                                                 const ReleaseChoices& choices) {
    status_.SetTextColour(kWhite);
    status_.SetText(Say(kReleasing));
    release_.SetText(Say(kButtonBusy));
    release_.SetDisabled(true);
    if (!engine_) {
        // The worker knows the window only as the address of its message.
        engine_ = std::make_unique<ReleaseEngine>(
            [window = Hwnd()] { tk::PostToForm(window, kReleaseDone); });
    }
    Requested requested;
    requested.started = engine_->Request(trigger, choices, &requested.run);
    reclaim_.ReleaseStarting();
    releaseRunning_ = true;
    thresholds_.ReleaseStarted();
    return requested;
}

void MainWindow::OnPosted(WPARAM code, LPARAM) {
    if (code == kReleaseDone) CollectReport();
    if (code == kPostedHotkeyRefused) TellHotkeyRefused();
    if (code == kPostedEnsureShortcut) EnsureShortcut();
    // The same program, restarted with administrator rights, is up and
    // takes this one's place: one tray icon, one instance.
    if (code == kHandOverCode) Destroy();
}

void MainWindow::CollectReport() {
    if (!engine_) return;
    std::optional<ReleaseReport> report = engine_->TakeReport();
    if (!report) return;
    thresholds_.ReleaseFinished(
        report->trigger, int64_t(report->after.ullAvailPhys) - int64_t(report->before.ullAvailPhys),
        report->before.ullTotalPhys);
    reclaimFor_ = LocalSecondsNow();
    log_->Record(EntryOf(*report, reclaimFor_));
    AnswerCommands(*report);
    reclaim_.ReleaseEnded(report->after.ullAvailPhys);
    lastReport_ = std::move(report);
    releaseRunning_ = engine_->Busy();
    if (releaseRunning_) {
        thresholds_.ReleaseStarted();
        reclaim_.ReleaseStarting();
    }
    // A countdown under way goes on undisturbed: the same period again.
    countdownTimer_.SetPeriod(50);
}

void MainWindow::CountdownTick() {
    refreshTimer_.SetPeriod(0);
    shown_.load.reset();  // the bar no longer shows the load
    bar_.SetPosition(bar_.Position() - 1);
    if (bar_.Position() != 0) return;
    // A release asked for during the countdown is still running: the bar
    // waits at 0 for its figures, which are the ones reported.
    if (releaseRunning_) CollectReport();
    if (releaseRunning_) return;
    bar_.SetPosition(lastLoad_);
    status_.SetText(ReleasedText(lastReport_ ? FreedMegabytes(*lastReport_) : 0.0));
    release_.SetText(Say(kButtonAfter));
    release_.SetDisabled(false);
    countdownTimer_.SetPeriod(0);
    refreshTimer_.SetPeriod(1000);
    ShowReleaseReport();
}

void MainWindow::SpeakLanguage(Language language) {
    UseLanguage(language);
    const bool busy = releaseRunning_ || countdownTimer_.Period() != 0;
    const bool disabled = release_.Disabled();
    Redefine(MainWindowForm());
    release_.SetDisabled(disabled);
    shown_ = {};
    if (busy) {
        status_.SetText(Say(kReleasing));
        release_.SetText(Say(kButtonBusy));
    } else {
        if (lastReport_) release_.SetText(Say(kButtonAfter));
        RefreshMemoryDisplay();
        ShowStatusAdvice();
    }
    if (TrayIconShown()) ShowTrayIcon();
}

void MainWindow::ShowReleaseReport() {
    if (!lastReport_) return;
    const std::string text = ReportText(*lastReport_);
    // In the notification area when the program lives there; otherwise over
    // the release button, where the user just looked.
    if (ShowTrayBalloon(kReportTitle, text)) return;
    RECT button{};
    GetWindowRect(release_.Window(), &button);
    ShowBalloon({(button.left + button.right) / 2, button.top}, text, tk::BalloonHide::Automatic);
}

void MainWindow::StopRelease() {
    if (engine_) engine_->Stop();
}

void MainWindow::ShowReleaseHelp() {
    std::string text = Say(kHelpText);
    if (!tk::System().IsElevated()) text += Say(kLimitedHelpText);
    ShowBalloon(tk::MousePosition(), text, tk::BalloonHide::Never);
}

}  // namespace app
