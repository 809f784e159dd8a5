// The main window's releases without a click: the load and commit
// thresholds, and the tray icon that shows the figures.
#include "app/language.h"
#include "app/main_window.h"
#include "app/memory.h"
#include "app/message_box.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "app/tray_load_icon.h"
#include "assets/pictures.h"
#include "toolkit/services.h"
#include "toolkit/tray_icon.h"
#include "win/text.h"

namespace app {

std::string TrayTipText(int load, int commitPercent) {
    static const Text kLoad{L"内存占用率 {}", L"Memory load {}"};
    static const Text kCommit{L"  提交内存 {}", L"  Committed {}"};
    std::string tip = std::string(kTrayTip) + "\n" + Format(kLoad, {win::Wide(LoadText(load))});
    if (commitPercent >= 0) tip += Format(kCommit, {win::Wide(LoadText(commitPercent))});
    return tip;
}

namespace {
constexpr int kHotkeyId = 0x5652;
}  // namespace

bool MainWindow::SetTriggerSettings(const TriggerSettings& settings) {
    triggers_ = settings;
    thresholds_.SetSettings(settings);
    if (TrayIconShown()) ShowTrayIcon();
    hotkey_ = {};  // the old combination goes before the new one is asked for
    if (!triggers_.hotkeyOn || !Hwnd()) return true;
    hotkey_ = RegisteredHotkey(Hwnd(), kHotkeyId, triggers_.hotkey);
    if (hotkey_.Registered()) return true;
    triggers_.hotkeyOn = false;
    return false;
}

void MainWindow::LoadTriggers() {
    if (SetTriggerSettings(LoadTriggerSettings(configPath_))) return;
    // Stored off, so that the next start does not tell it again.
    SaveTriggerSettings(configPath_, triggers_);
    tk::PostToForm(Hwnd(), kPostedHotkeyRefused);
}

void MainWindow::TellHotkeyRefused() {
    ShowMessageBox(Hwnd(), HotkeyRefusedText(triggers_.hotkey, hotkey_.Error(), true),
                   MB_OK | MB_ICONWARNING, Say(kSavedCaption));
}

void MainWindow::OnHotkey(int id) {
    if (id == kHotkeyId) StartRelease(ReleaseTrigger::Hotkey);
}

void MainWindow::ShowTrayIcon() {
    traySide_ = tk::TrayIconSide();
    const int load = lastLoad_;
    const std::string tip = TrayTipText(load, lastCommit_);
    if (!triggers_.trayLoad) {
        trayDrawn_.reset();
        SetTrayIcon(assets::ImgTrayIcon, tip);
        return;
    }
    const COLORREF colour = BandColour(BandOf(load), SkinAccentColour());
    // The icon handed over replaces the one shown, which is destroyed then.
    SetTrayIconImage(DrawLoadIcon(load, SkinAccentColour(), traySide_), tip);
    trayDrawn_ = std::make_pair(load, colour);
}

// The notification area draws its icons at the system's scale: at a new one
// the icon shown is made again at the new side, and only then.
void MainWindow::FollowTrayIconSide() {
    if (TrayIconShown() && tk::TrayIconSide() != traySide_) ShowTrayIcon();
}

void MainWindow::OnDisplayChanged() { FollowTrayIconSide(); }

void MainWindow::OnDpiChanged() { FollowTrayIconSide(); }

void MainWindow::WatchLoad(int load, int commitPercent) {
    lastCommit_ = commitPercent;
    const bool redraw =
        TrayIconShown() && triggers_.trayLoad &&
        trayDrawn_ != std::make_pair(load, BandColour(BandOf(load), SkinAccentColour()));
    if (redraw)
        ShowTrayIcon();
    else
        SetTrayTip(TrayTipText(load, lastCommit_));
    if (const auto trigger = thresholds_.Check(load, lastCommit_)) StartRelease(*trigger);
}

}  // namespace app
