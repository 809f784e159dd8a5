#pragma once
// Drives a copy of the real program from outside, as a user would: installs
// it in a folder of its own, starts it with a chosen environment, finds its
// windows by caption and works them with messages.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The settings window as a user sees it.
struct SettingsView {
    bool autoChecked = false;
    bool intervalEnabled = false;
    std::string interval;
    bool startupChecked = false;
};

// A message box of the program: its caption and text.
struct BoxView {
    std::string caption, text;
};

class ProgramDriver {
  public:
    // Copies `exe` into `folder` (created if missing).
    ProgramDriver(const std::string& exe, const std::string& folder);
    ~ProgramDriver();  // ends the program if it still runs
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& ExePath() const { return exe_; }
    std::string ConfigPath() const { return folder_ + "\\Config.ini"; }
    DWORD ProcessId() const { return pi_.dwProcessId; }
    HANDLE Process() const { return pi_.hProcess; }

    // Starts the program with this process's environment, windir replaced
    // (nullopt: removed), in `currentDir` (empty: the program's folder), and
    // waits for its main window to be shown.
    bool Start(std::optional<std::string> windir, const std::string& currentDir = {});
    bool Running() const;
    HWND Main() const { return main_; }
    // WM_NULL answered within `limit`.
    bool Responds(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Posts the main window a minimize and waits until it is done: what was
    // posted to the window before it has been handled by then.
    bool PostedRoundTrip(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Closes the main window; true when the program then ends with code 0.
    bool CloseAndWait(std::chrono::milliseconds limit = std::chrono::seconds(20));

    // A visible top-level window of the program with this caption (and class,
    // when given).
    HWND FindWindowOf(const std::string& caption, const char* cls = nullptr) const;
    HWND WaitWindow(const std::string& caption, const char* cls = nullptr,
                    std::chrono::milliseconds limit = std::chrono::seconds(15)) const;
    bool WaitGone(HWND hwnd, std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

    // The settings window from the gear button; null when it did not appear.
    HWND OpenSettings();
    SettingsView ReadSettings(HWND settings) const;
    // Brings the boxes and the interval to what the user chooses (clicks and
    // typing; unchanged where nullopt), then clicks save.
    void ChooseAndSave(HWND settings, std::optional<bool> autoOn,
                       std::optional<std::string> interval, std::optional<bool> startup);
    // The program's message box, read and closed with OK.
    std::optional<BoxView> AnswerBox(std::chrono::milliseconds limit = std::chrono::seconds(15));

    // Live GDI objects of the program, through its registered message; -1
    // when it does not answer.
    long GdiObjects() const;

  private:
    std::string folder_, exe_;
    PROCESS_INFORMATION pi_{};
    HWND main_ = nullptr;
};

// Waits, dispatching this thread's messages, until `done` or `limit`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Text of a window of another process (WM_GETTEXT, any length).
std::string RemoteText(HWND hwnd);
// Children of `parent` with this class (case-insensitive) and, when given, text.
std::vector<HWND> ChildrenOf(HWND parent, const char* cls, const char* text = nullptr);
// The one such child; null when there is none or more than one.
HWND OnlyChild(HWND parent, const char* cls, const char* text = nullptr);
// The program's main windows, of every process, shown or hidden.
std::vector<HWND> MainWindows();
// Whether the main window's status line reports a finished release.
bool ReportsARelease(HWND main);

// The Run value "Kavro" of HKEY_LOCAL_MACHINE, nullopt when absent.
std::optional<std::string> RunValue();
bool SetRunValue(const std::string& data);
// The current user's, written where the machine-wide key cannot be.
std::optional<std::string> UserRunValue();
// Deletes both.
void DeleteRunValue();

// INI value through the system's profile functions; nullopt when missing.
std::optional<std::string> IniValue(const std::string& file, const char* key);
std::string FileBytes(const std::string& file);
bool WriteBytes(const std::string& file, const std::string& bytes);
// Names in a folder (no "." or "..").
std::vector<std::string> Listing(const std::string& dir);

// Makes a folder refuse new files for this process and the programs it starts,
// and undoes it. Where the system lets an administrator write anyway (Wine
// running as root), the folder is marked immutable through the host. Reports
// whether the folder really refuses a new file.
class UnwritableFolder {
  public:
    explicit UnwritableFolder(std::string dir);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool Refuses() const { return refuses_; }
    void Undo();

  private:
    std::string dir_;
    bool refuses_ = false, immutable_ = false;
    std::vector<unsigned char> oldSecurity_;
};

// True when a new file can be created in `dir` now.
bool CanCreateIn(const std::string& dir);

}  // namespace testing_support
