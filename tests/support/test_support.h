#pragma once
// Helpers shared by the Win32 and end-to-end tests.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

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

// Saves what the screen shows of `hwnd` (the whole screen for nullptr) as PNG.
bool SaveScreenshot(HWND hwnd, const std::string& fileName);

// Starts the program at `exe` (a Windows path) and waits for its main window
// to be shown; null when it did not start or show in time. `process` gets the
// process handle (the thread handle is closed).
HWND StartProgram(const std::string& exe, PROCESS_INFORMATION& process);

// Window text as ANSI.
std::string TextOf(HWND hwnd);

}  // namespace testing_support
