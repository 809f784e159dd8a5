#pragma once
// A start of the program with a command line: the release asked for runs in
// the running instance when there is one, here otherwise, and shows no window
// either way; what it ended with, and the usage, go to the console the
// program was started from, or a message box when there is none (the usage
// only: a release never waits for a click).
#include <windows.h>

#include <optional>
#include <string>

#include "app/command_line.h"

namespace app {

// How long a command waits for an instance that is starting, or for one that
// releases from its own command line, before it gives up.
inline constexpr DWORD kCommandInstanceWaitMilliseconds = 60000;
// How long the running instance has to take the request.
inline constexpr UINT kCommandAnswerMilliseconds = 10000;

// Runs a Release, Usage or Bad command; the process's exit code.
int RunCommand(const CommandLine& command);

// The release run in this process: Config.ini's choices in `folder`, the
// areas given taking the place of its areas, the release recorded in the
// History.csv there with the trigger "命令行".
CommandOutcome ReleaseHere(const std::string& folder, const std::optional<AreaChoice>& areas);

// The release handed to the running instance's main window `first`; returns
// once that instance has answered, or has ended.
CommandOutcome HandReleaseTo(HWND first, const std::optional<AreaChoice>& areas);

}  // namespace app
