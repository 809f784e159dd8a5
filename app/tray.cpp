// Life outside the main window: the notification-area icon, its menu, the
// shortcut made at first activation.
#include <string>

#include "app/history_window.h"
#include "app/main_window.h"
#include "app/skin_setup.h"
#include "assets/pictures.h"
#include "toolkit/services.h"

namespace app {

void MainWindow::OnPositionChanged() {
    if (PositionState() != tk::WindowState::Minimized) {
        // Restored: the figures that came while it was down.
        if (waiting_ && Visible()) ShowFigures(*waiting_);
        return;
    }
    SetVisible(false);
    ShowTrayIcon();
}

void MainWindow::OnTray(tk::TrayAction action) {
    if (action == tk::TrayAction::Click)
        ShowMainWindow();
    else if (action == tk::TrayAction::Menu)
        PopupMenu();
}

void MainWindow::OnMenuItem(UINT id) {
    switch (id) {
        case kMenuShow:
            ShowMainWindow();
            break;
        case kMenuReleaseNow:
            StartRelease(ReleaseTrigger::TrayCommand);
            break;
        case kMenuUpdatePage:
            tk::System().OpenWebAddress(kUpdatePage);
            break;
        case kMenuExit:
            Destroy();
            break;
        case kMenuRestartElevated:
            RestartElevated();
            break;
        case kMenuHistory:
            log_->OpenWindow();
            break;
    }
}

// Left until the window has been painted: the lookup goes through the shell,
// which is slow to wake and would hold up the window's first appearance.
void MainWindow::OnFirstActivated() {
    if (!tk::PostToForm(Hwnd(), kPostedEnsureShortcut)) EnsureShortcut();
}

// The window's going deactivates the program: no self-trim for a process
// about to exit.
void MainWindow::OnClosing() { EndSelfTrimOnDeactivation(); }

void MainWindow::OnWillDestroy() {
    // Destroyed from outside, without a close.
    EndSelfTrimOnDeactivation();
    // A release under way ends after its current step; nothing it would
    // report is waited for, by this window or a command waiting for it.
    StopRelease();
    AnswerCommandsEnded();
    hotkey_ = {};
    SetTrayIcon({}, {});
}

void MainWindow::ShowMainWindow() {
    // Set while still hidden: the first paint shows the current figures.
    if (waiting_) ShowFigures(*waiting_);
    SetVisible(true);
    SetPositionState(tk::WindowState::Normal);
}

// Another start of the program: this window comes back, from the tray too.
void MainWindow::OnBroughtForward() {
    ShowMainWindow();
    SetForegroundWindow(Hwnd());
}

void MainWindow::EnsureShortcut() {
    tk::Services& system = tk::System();
    if (!system.ShortcutTarget(kShortcutName).empty()) return;
    system.ShortcutCreate(kShortcutName, tk::RunDirectory() + "\\" + tk::ExecutableFileName());
}

void MainWindow::RestartElevated() {
    std::string self = "\"";
    self += tk::RunDirectory();
    self += '\\';
    self += tk::ExecutableFileName();
    self += '"';
    // A refused prompt starts nothing and this instance goes on; a started
    // one posts kHandOverCode once it is up.
    tk::System().RunElevated(self, kHandOverSwitch);
}

}  // namespace app
