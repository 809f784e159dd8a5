#pragma once
// What Vantorel.exe is asked to do from its command line, and what a release
// asked for there says back: its exit code, the areas it skipped and why, and
// how both travel between two instances in one window message. Knows no
// window; of the system it asks only the line's splitting and the numbers of
// its two messages.
#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/release.h"

namespace app {

// "/release": release and exit, with no window.
inline constexpr wchar_t kReleaseSwitch[] = L"release";

enum class CommandKind {
    Start,     // no argument: the program as the user knows it
    HandOver,  // "/handover": an elevated restart taking the running one's place
    Release,   // "/release" or "/release:ws,cache,..."
    Usage,     // "/?"
    Bad,       // anything else: the usage, and exit code 2
};

using AreaChoice = std::array<bool, kMemoryAreaCount>;

struct CommandLine {
    CommandKind kind = CommandKind::Start;
    // The areas "/release:..." picked for this run; none: Config.ini's.
    std::optional<AreaChoice> areas;
    // Bad: the argument, or the area in it, that was not understood.
    std::wstring bad;
    bool operator==(const CommandLine&) const = default;
};

// The arguments after the program's own name, split as the C runtime and
// CommandLineToArgvW split them.
std::vector<std::wstring> ArgumentsOf(const wchar_t* commandLine);
// Switches start with "/" or "-"; switches and areas are read in any case.
CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

// The word for each area in "/release:..." ("ws", "cache", ...).
const wchar_t* AreaToken(MemoryArea area);

// What "/?" shows; after a bad argument, that argument first.
std::wstring UsageText(const std::wstring& bad = {});

// Exit codes of a command-line release.
inline constexpr int kExitAllDone = 0;
inline constexpr int kExitSkipped = 1;
inline constexpr int kExitError = 2;

enum class CommandError : uint8_t {
    None,
    NoAnswer,           // the running instance did not take the request
    Ended,              // the running instance ended before the release did
    Failed,             // the release could not run to its end
    HistoryNotWritten,  // it ran, and History.csv could not be written
};

// What a command-line release ended with, whoever ran it.
struct CommandOutcome {
    CommandError error = CommandError::None;
    // By MemoryArea: how each chosen area ended; empty when not chosen.
    std::array<std::optional<AreaOutcome>, kMemoryAreaCount> areas{};
    // Bit n: drive 'A' + n refused to be flushed while others were.
    uint32_t refusedVolumes = 0;
    // The request joined a release already under way: that one's areas ran.
    bool joined = false;
    bool operator==(const CommandOutcome&) const = default;
};

CommandOutcome OutcomeOf(const ReleaseReport& report, bool historyKept, bool joined);
CommandOutcome ErrorOutcome(CommandError error);
// kExitAllDone, kExitSkipped or kExitError.
int ExitCode(const CommandOutcome& outcome);
// For standard error: the areas skipped with their reasons, the volumes
// refused, the error, a joined release; empty when all went well.
std::wstring OutcomeText(const CommandOutcome& outcome);

// A command hands its release to the running instance's main window with
// this registered message (wParam: PackAreas, lParam: the window to answer),
// which the window answers with 1 when it took it. When the release is over
// it posts kCommandReleasedMessage to that window, the outcome in wParam and
// lParam (PackOutcome).
inline constexpr char kCommandReleaseMessage[] = "VantorelCommandRelease";
inline constexpr char kCommandReleasedMessage[] = "VantorelCommandReleased";
// Their numbers; 0 when the system gave none.
UINT CommandReleaseMessage();
UINT CommandReleasedMessage();
WPARAM PackAreas(const std::optional<AreaChoice>& areas);
std::optional<AreaChoice> UnpackAreas(WPARAM packed);
std::pair<WPARAM, LPARAM> PackOutcome(const CommandOutcome& outcome);
CommandOutcome UnpackOutcome(WPARAM wp, LPARAM lp);

}  // namespace app
