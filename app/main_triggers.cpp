// The main window's releases without a click: the load and commit
// thresholds, and the tray icon that shows the figures.
#include "app/main_window.h"
#include "app/memory.h"
#include "assets/pictures.h"

namespace app {

std::string TrayTipText(int load, int commitPercent) {
    std::string tip = std::string(kTrayTip) + "\n内存占用率 " + LoadText(load);
    if (commitPercent >= 0) tip += "  提交内存 " + LoadText(commitPercent);
    return tip;
}

void MainWindow::SetTriggerSettings(const TriggerSettings& settings) {
    triggers_ = settings;
    thresholds_.SetSettings(settings);
    if (TrayIconShown()) ShowTrayIcon();
}

void MainWindow::ShowTrayIcon() {
    SetTrayIcon(assets::ImgTrayIcon, TrayTipText(Figures().lastMemoryLoad, lastCommit_));
}

void MainWindow::WatchLoad(int load) {
    lastCommit_ = SampleCommitPercent();
    SetTrayTip(TrayTipText(load, lastCommit_));
    if (const auto trigger = thresholds_.Check(load, lastCommit_)) StartRelease(*trigger);
}

}  // namespace app
