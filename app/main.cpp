#include <windows.h>

#include "app/command_line.h"
#include "app/command_release.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/skin_setup.h"
#include "toolkit/form.h"
#include "toolkit/services.h"

namespace {

// The first code of the process, run by the loader before the C runtime and
// every static initialiser: from here on a library loaded by name comes from
// the system folder only, never from the program's folder or the current one.
// The system libraries that Windows does not always take from its own folder
// (GDI+, msimg32, the common controls; shlwapi too, so as not to depend on one
// version's list) are bound late (cmake/system_libraries.cmake), so they load
// after this.
void NTAPI LimitLibrarySearch(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_PROCESS_ATTACH) return;
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryA("");
}

constexpr app::Text kHandOverFailed{
    L"正在运行的 Vantorel 没有及时退出，以管理员身份重新启动未能接替它。"
    L"请在它退出后再以管理员身份启动 Vantorel。",
    L"The running Vantorel did not exit in time, so the restart with administrator rights "
    L"did not take its place. Start Vantorel as administrator again once it has exited."};

// The restart the user asked for does not happen: say so rather than
// leave them with the unelevated copy and no word.
void SayTheRestartCannotTakeOver() {
    app::SkinSession skin;
    app::ShowMessageBox(nullptr, app::Say(kHandOverFailed), MB_OK | MB_ICONWARNING,
                        app::kMainCaption);
}

}  // namespace

// Listed in the program's thread-local-storage directory, whose callbacks the
// loader runs before the entry point.
extern "C" __attribute__((section(".CRT$XLB"), used))
const PIMAGE_TLS_CALLBACK vantorelLimitLibrarySearch = LimitLibrarySearch;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const app::CommandLine command = app::ParseCommandLine(app::ArgumentsOf(GetCommandLineW()));
    // What the command says and every window shows, in the user's language.
    app::UseLanguage(app::Resolve(app::LoadLanguageChoice(tk::RunDirectory() + "\\Config.ini")));
    // "/release", "/?" or a switch not understood: no window of its own.
    if (command.kind != app::CommandKind::Start && command.kind != app::CommandKind::HandOver)
        return app::RunCommand(command);
    // Restarted with administrator rights: the instance that asked for it
    // ends once told, and frees the single-instance mutex for this one.
    if (command.kind == app::CommandKind::HandOver)
        tk::TakeOverFromFirst(app::kMainCaption, app::kHandOverCode, 10000);
    // A second start shows the first one and leaves: one tray icon, one
    // release worker, one writer of Config.ini and History.csv. A release
    // from the command line holds the instance with no window: a start
    // waits for it to end instead.
    tk::SingleInstance instance(app::kInstanceName);
    if (!instance.First()) {
        HWND first = tk::WaitForFirstForm(instance, app::kMainCaption,
                                          app::kCommandInstanceWaitMilliseconds);
        if (!instance.First()) {
            const bool handOverFailed = command.kind == app::CommandKind::HandOver;
            if (handOverFailed) SayTheRestartCannotTakeOver();
            tk::BringFirstForward(first);
            return handOverFailed ? 1 : 0;
        }
    }
    // The skin outlives every window: made first, ended last.
    app::SkinSession skin;
    app::MainWindow main;
    return tk::Run(main);
}
