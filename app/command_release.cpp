#include "app/command_release.h"

#include <atomic>
#include <optional>
#include <string>

#include "app/advanced_settings.h"
#include "app/history.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/skin_setup.h"
#include "toolkit/form.h"
#include "toolkit/services.h"
#include "win/handles.h"

namespace app {
namespace {

constexpr char kUsageCaption[] = "Vantorel";
// The window a command waits at for the running instance's answer: a
// message-only window, which nothing shows and no search finds.
constexpr wchar_t kReplyClass[] = L"VantorelCommandReply";

// The console of the program that started this one, attached the first time
// it is needed. Access denied: attached already.
bool ParentConsole() {
    static const bool attached =
        AttachConsole(ATTACH_PARENT_PROCESS) != FALSE || GetLastError() == ERROR_ACCESS_DENIED;
    return attached;
}

// Characters the code page lacks become its default character.
std::string Encoded(const std::wstring& text, UINT codePage) {
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return {};
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), bytes.data(), n, nullptr,
                        nullptr);
    return bytes;
}

bool WriteBytes(HANDLE to, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(to, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Writes to standard output or error where it leads: a file or pipe the
// starter gave (in the console's code page, else the system's), or the
// console of the program that started this one. False when it leads nowhere.
bool WriteStream(DWORD stream, const std::wstring& text) {
    const HANDLE given = GetStdHandle(stream);
    const DWORD type =
        given && given != INVALID_HANDLE_VALUE ? GetFileType(given) : DWORD(FILE_TYPE_UNKNOWN);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE)
        return WriteBytes(given, Encoded(text, ParentConsole() ? GetConsoleOutputCP() : GetACP()));
    if (ParentConsole()) {
        const win::Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        if (!console) return false;
        // An interactive shell does not wait for a windowed program: its
        // prompt is on the line already.
        const std::wstring lines = L"\r\n" + text;
        DWORD written = 0;
        return WriteConsoleW(console.get(), lines.c_str(), DWORD(lines.size()), &written,
                             nullptr) != FALSE;
    }
    // The null device, say.
    return type == FILE_TYPE_CHAR && WriteBytes(given, Encoded(text, GetACP()));
}

void ShowUsage(const std::wstring& text, DWORD stream, bool bad) {
    if (WriteStream(stream, text + L"\r\n")) return;
    // The program's own look, as its other boxes have; no window of the
    // program's is there to empty its working set for.
    SkinSession skin;
    EndSelfTrimOnDeactivation();
    // A line feed alone breaks the box's lines; the skin would draw each
    // carriage return as a mark of its own.
    std::wstring lines = text;
    std::erase(lines, L'\r');
    ShowMessageBox(nullptr, lines, MB_OK | (bad ? MB_ICONWARNING : MB_ICONINFORMATION),
                   kUsageCaption);
}

win::Window ReplyWindow() {
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kReplyClass;
        return RegisterClassW(&wc);
    }();
    if (!registered) return {};
    return win::Window(CreateWindowExW(0, kReplyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
}

// The instance's answer, when it is in this thread's queue; everything else
// there is dispatched.
std::optional<CommandOutcome> TakeAnswer(HWND reply) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == reply && msg.message == CommandReleasedMessage())
            return UnpackOutcome(msg.wParam, msg.lParam);
        DispatchMessageW(&msg);
    }
    return std::nullopt;
}

int RunReleaseCommand(const std::optional<AreaChoice>& areas) {
    CommandOutcome outcome;
    // Held while the release runs here, so that a start meanwhile waits for
    // it to end, and History.csv keeps one writer.
    std::optional<tk::SingleInstance> instance(std::in_place, kInstanceName);
    HWND first = instance->First() ? nullptr
                                   : tk::WaitForFirstForm(*instance, kMainCaption,
                                                          kCommandInstanceWaitMilliseconds);
    if (instance->First()) {
        outcome = ReleaseHere(tk::RunDirectory(), areas);
    } else {
        instance.reset();  // the running one's to hold
        outcome = first ? HandReleaseTo(first, areas) : ErrorOutcome(CommandError::NoAnswer);
    }
    instance.reset();
    if (const std::wstring text = OutcomeText(outcome); !text.empty())
        WriteStream(STD_ERROR_HANDLE, text);
    return ExitCode(outcome);
}

}  // namespace

int RunCommand(const CommandLine& command) {
    switch (command.kind) {
        case CommandKind::Usage:
            ShowUsage(UsageText(), STD_OUTPUT_HANDLE, false);
            return kExitAllDone;
        case CommandKind::Bad:
            ShowUsage(UsageText(command.bad), STD_ERROR_HANDLE, true);
            return kExitError;
        case CommandKind::Release:
            return RunReleaseCommand(command.areas);
        case CommandKind::Start:
        case CommandKind::HandOver:
            break;
    }
    return kExitError;
}

CommandOutcome ReleaseHere(const std::string& folder, const std::optional<AreaChoice>& areas) {
    try {
        ReleaseChoices choices = LoadReleaseChoices(folder + "\\Config.ini");
        if (areas) choices.areas = *areas;
        Privileges privileges;
        const std::atomic<bool> stop{false};
        ReleaseReport report = RunRelease(choices, privileges, stop);
        report.trigger = ReleaseTrigger::CommandLine;
        // The 60-second figure stays unknown: nothing here lives that long.
        History history(folder + "\\" + kHistoryFileName);
        history.Record(EntryOf(report, LocalSecondsNow()));
        return OutcomeOf(report, !history.InMemoryOnly(), false);
    } catch (...) {
        // Out of memory: no figures to tell.
        return ErrorOutcome(CommandError::Failed);
    }
}

CommandOutcome HandReleaseTo(HWND first, const std::optional<AreaChoice>& areas) {
    const win::Window reply = ReplyWindow();
    if (!reply || !CommandReleaseMessage() || !CommandReleasedMessage())
        return ErrorOutcome(CommandError::NoAnswer);
    // An instance without administrator rights may answer a command that has them.
    ChangeWindowMessageFilterEx(reply.get(), CommandReleasedMessage(), MSGFLT_ALLOW, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(first, &pid);
    const win::Handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    DWORD_PTR taken = 0;
    if (!SendMessageTimeoutW(first, CommandReleaseMessage(), PackAreas(areas),
                             reinterpret_cast<LPARAM>(reply.get()), SMTO_ABORTIFHUNG,
                             kCommandAnswerMilliseconds, &taken) ||
        taken != 1)
        return ErrorOutcome(CommandError::NoAnswer);
    // No limit but the instance's life: it answers when its release reports,
    // or when its window goes.
    for (;;) {
        if (std::optional<CommandOutcome> answer = TakeAnswer(reply.get())) return *answer;
        const HANDLE ends = process.get();
        const DWORD woke = MsgWaitForMultipleObjects(ends ? 1 : 0, ends ? &ends : nullptr, FALSE,
                                                     1000, QS_ALLINPUT);
        if ((ends && woke == WAIT_OBJECT_0) || !IsWindow(first)) {
            // An answer posted just before the end is in the queue already.
            if (std::optional<CommandOutcome> answer = TakeAnswer(reply.get())) return *answer;
            return ErrorOutcome(CommandError::Ended);
        }
    }
}

}  // namespace app
