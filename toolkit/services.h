#pragma once
// Services of the window toolkit that touch the system outside the windows:
// INI, registry, shortcuts, files, processes, environment. They go through one
// overridable object so that tests can observe and steer them.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tk {

// Registry roots, as the toolkit's callers give them.
enum class RegistryRoot {
    ClassesRoot = 1,
    CurrentConfig = 2,
    CurrentUser = 3,
    LocalMachine = 4,
    Users = 5,
};

class Services {
  public:
    virtual ~Services() = default;

    // INI: empty text when missing; values are at most 10240 bytes.
    virtual std::string IniRead(const std::string& file, const std::string& section,
                                const std::string& key);
    virtual bool IniWrite(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& value);
    // Writes `values` as keys of `section` in one go: only those keys' lines
    // change (a missing key is added at the end of the section, a missing
    // section at the end of the file) and every other byte stays. The new
    // text is written beside the file and then replaces it, so a failure
    // leaves the old file whole. False when nothing was written (a read-only,
    // locked or unreadable file, a folder that takes no new file).
    virtual bool IniWriteSection(const std::string& file, const std::string& section,
                                 const std::vector<std::pair<std::string, std::string>>& values);
    // False when something is at `file` that cannot be read as a file (a
    // directory, a file another program holds locked): its values are then
    // unknown rather than missing. A missing file is readable (all empty).
    virtual bool IniReadable(const std::string& file);

    // Registry: `path` is "key\\...\\value name", split at its last backslash.
    virtual bool RegistryValueExists(RegistryRoot root, const std::string& path);
    virtual bool RegistryWrite(RegistryRoot root, const std::string& path,
                               const std::string& value);
    virtual bool RegistryDelete(RegistryRoot root, const std::string& path);
    // A REG_DWORD value; nullopt when missing or of another type.
    virtual std::optional<DWORD> RegistryReadNumber(RegistryRoot root, const std::string& path);

    // Shortcuts: a name without a dot gets ".lnk"; a bare name (no folder)
    // lives on the user's desktop. Target is empty text when none is found.
    virtual std::string ShortcutTarget(const std::string& name);
    virtual bool ShortcutCreate(const std::string& name, const std::string& target);

    // Starts `commandLine` with a hidden window; with `wait`, returns after it
    // ended. `application` may be empty (then taken from the command line).
    // False when the process could not be started.
    virtual bool RunHidden(const std::string& application, const std::string& commandLine,
                           bool wait);

    virtual std::string Environment(const std::string& name);  // empty when unset
    virtual bool FileExists(const std::string& path);
    virtual bool DirectoryExists(const std::string& path);
    virtual bool WriteFileBytes(const std::string& path, std::span<const unsigned char> bytes);
    virtual bool OpenWebAddress(const std::string& url);

    // Shell_NotifyIcon, so that tests can count the notification-area icons.
    virtual bool NotifyIcon(DWORD message, NOTIFYICONDATAW& data);
    // The side of the notification area's icons now: a test plays a change
    // of scale, which a running process cannot make of the system's.
    virtual int TrayIconSide();

    // Whether this process holds administrator rights (an elevated token).
    virtual bool IsElevated();
    // Starts `file` through the shell's "runas" verb, which asks for
    // administrator rights. False when nothing started (a refused prompt too).
    virtual bool RunElevated(const std::string& file, const std::string& parameters);
};

// The services in force: the real ones unless a test installed others.
Services& System();
// Installs `s` (nullptr restores the real services); returns the previous one.
Services* SetSystem(Services* s);

// Run directory (folder of the executable, no trailing backslash) and the
// executable's file name.
std::string RunDirectory();
std::string ExecutableFileName();

// Leading decimal integer of `text` (optional sign), 0 when there is none.
long long TextToInteger(const std::string& text);
// Decimal digits with a comma between groups of three: 1234567 -> "1,234,567".
std::string GroupThousands(long long value);

}  // namespace tk
