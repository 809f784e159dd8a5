#pragma once
// Helpers shared by the Win32 and end-to-end tests.
#include <windows.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Folder for screenshots and other output people may want to look at.
std::string OutputDir();
// A build-tree path (as CMake writes it) in the form Windows programs take.
std::string WindowsPath(const std::string& unixPath);
// A fresh empty folder under the system's temporary folder.
std::string MakeTempDir(const std::string& prefix);
// Deletes a folder and everything in it, read-only files included.
void RemoveTree(const std::string& dir);

// Dispatches messages of this thread, through the toolkit's keyboard handling,
// until `done` is true or `limit` passes.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
void Pump(std::chrono::milliseconds duration);
// Dispatches what this thread's queue holds now, and what that posts in turn
// up to a marker posted behind it: a posted message that would have had an
// effect has had it. False when the marker did not come back within `limit`.
bool PumpPosted(std::chrono::milliseconds limit = std::chrono::seconds(10));
// Dispatches this thread's messages until a thread timer of `delay` has fired:
// every timer of a shorter period has had its chance by then.
bool PumpPast(std::chrono::milliseconds delay);

// Saves what the screen shows of `hwnd` (the whole screen for nullptr) as PNG.
bool SaveScreenshot(HWND hwnd, const std::string& fileName);
// The pixels (0x00RRGGBB, top row first) of `control`'s rectangle as its
// window shows them, once every paint waiting has been done.
std::vector<std::uint32_t> ShownPixels(HWND control);

// Starts the program at `exe` (a Windows path) and waits for its main window
// to be shown; null when it did not start or show in time. `process` gets the
// process handle (the thread handle is closed).
HWND StartProgram(const std::string& exe, PROCESS_INFORMATION& process);

// Window text as ANSI.
std::string TextOf(HWND hwnd);

// The alpha of a layered window of any process: 255 when it is layered by a
// colour key only, -1 when it is not layered.
int AlphaOf(HWND hwnd);
// A skinned frame has a window region that cuts its corners away.
bool CornerCutAway(HWND hwnd);

}  // namespace testing_support
