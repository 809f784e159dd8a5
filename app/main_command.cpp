// The main window's part in a release asked for on the command line: a start
// of the program with "/release" hands it to the running window, which runs
// it as its own (recorded with the trigger "命令行") and answers when it is
// over, so that History.csv keeps one writer.
#include <algorithm>

#include "app/command_line.h"
#include "app/history_window.h"
#include "app/main_window.h"

namespace app {

// A command without administrator rights may hand its release to a window
// that has them.
void MainWindow::AcceptCommands() {
    if (CommandReleaseMessage())
        ChangeWindowMessageFilterEx(Hwnd(), CommandReleaseMessage(), MSGFLT_ALLOW, nullptr);
}

bool MainWindow::OnRegisteredMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (!CommandReleaseMessage() || msg != CommandReleaseMessage()) return false;
    result = TakeCommandRelease(wp, reinterpret_cast<HWND>(lp)) ? 1 : 0;
    return true;
}

bool MainWindow::TakeCommandRelease(WPARAM areas, HWND reply) {
    if (!IsWindow(reply)) return false;
    // The areas given on the command line, for this release only; the
    // programs excluded stay the user's.
    ReleaseChoices choices = choices_;
    if (const std::optional<AreaChoice> given = UnpackAreas(areas)) choices.areas = *given;
    const Requested requested = RequestRelease(ReleaseTrigger::CommandLine, choices);
    commandWaiters_.push_back({reply, requested.run, !requested.started});
    return true;
}

void MainWindow::AnswerCommands(const ReleaseReport& report) {
    if (commandWaiters_.empty()) return;
    const bool historyKept = !log_->history().InMemoryOnly();
    std::erase_if(commandWaiters_, [&](const CommandWaiter& waiter) {
        if (waiter.run > report.run) return false;  // a later release answers it
        const auto [wp, lp] = PackOutcome(OutcomeOf(report, historyKept, waiter.joined));
        PostMessageW(waiter.reply, CommandReleasedMessage(), wp, lp);
        return true;
    });
}

void MainWindow::AnswerCommandsEnded() {
    const auto [wp, lp] = PackOutcome(ErrorOutcome(CommandError::Ended));
    for (const CommandWaiter& waiter : commandWaiters_)
        PostMessageW(waiter.reply, CommandReleasedMessage(), wp, lp);
    commandWaiters_.clear();
}

}  // namespace app
