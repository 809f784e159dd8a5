// The installer of this build (the shipped 32-bit one, or the 64-bit one) as a
// user meets it: a silent install into the user's programs folder, the
// installed program started, a silent uninstall that keeps the settings, and
// one that removes them too.
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "app/version.h"
#include "tests/support/program_driver.h"
#include "tests/support/test_support.h"
#include "win/com.h"
#include "win/handles.h"
#include "win/registry.h"

namespace {

using namespace std::chrono_literals;
using testing_support::WaitFor;

constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantorel";
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunName[] = "Kavro";
constexpr char kCaption[] = "Vantorel " VANTOREL_VERSION_TEXT;

std::string Folder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
    return path;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> RegText(HKEY root, const char* key, const char* name) {
    char data[4096] = {};
    DWORD size = sizeof data - 1;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(data);
}

std::optional<DWORD> RegNumber(HKEY root, const char* key, const char* name) {
    DWORD data = 0, size = sizeof data;
    if (RegGetValueA(root, key, name, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

bool KeyExists(HKEY root, const char* key) {
    return bool(win::OpenRegKey(root, key, KEY_QUERY_VALUE));
}

void SetRun(HKEY root, const std::string& data) {
    const win::RegKey k = win::CreateRegKey(root, kRunKey, KEY_SET_VALUE);
    ASSERT_TRUE(k);
    ASSERT_EQ(RegSetValueExA(k.get(), kRunName, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1)),
              ERROR_SUCCESS);
}

// The machine a program's header names; 0 when it cannot be read.
WORD MachineOf(const std::string& path) {
    const std::string bytes = testing_support::FileBytes(path);
    if (bytes.size() < 0x40) return 0;
    DWORD pe = 0;
    std::memcpy(&pe, bytes.data() + 0x3C, sizeof pe);
    if (bytes.size() < pe + 6 || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
    WORD machine = 0;
    std::memcpy(&machine, bytes.data() + pe + 4, sizeof machine);
    return machine;
}

// The target of a shortcut file; empty when it cannot be read.
std::string ShortcutTarget(const std::string& lnk) {
    const win::ComScope com;
    win::ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.put_void())))
        return {};
    win::ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return {};
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, lnk.c_str(), -1, wide, MAX_PATH);
    if (FAILED(file->Load(wide, STGM_READ))) return {};
    char target[MAX_PATH] = {};
    link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
    return target;
}

// Runs `commandLine` and waits for it; its exit code, or -1.
long RunAndWait(const std::string& commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = commandLine;
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    const win::Handle process(pi.hProcess), thread(pi.hThread);
    if (WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 99);
        return -1;
    }
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    return long(code);
}

class InstallerEndToEnd : public testing::Test {
  protected:
    void SetUp() override { CleanUp(); }
    void TearDown() override { CleanUp(); }

    // Whatever an earlier, broken run left.
    void CleanUp() {
        testing_support::RemoveTree(dir_);
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            if (const win::RegKey k = win::OpenRegKey(root, kRunKey, KEY_SET_VALUE))
                RegDeleteValueA(k.get(), kRunName);
        DeleteFileA(startMenu_.c_str());
        DeleteFileA(desktop_.c_str());
    }

    bool Install() { return RunAndWait("\"" + installer_ + "\" /S") == 0; }
    // The uninstaller copies itself away and returns at once: done when its
    // entry and its file are gone.
    bool Uninstall(const std::string& options) {
        if (RunAndWait("\"" + dir_ + "\\Uninstall.exe\" " + options) != 0) return false;
        return WaitFor(
            [&] { return !KeyExists(HKEY_CURRENT_USER, kUninstallKey) && !Exists(uninstaller_); },
            60s);
    }

    const std::string installer_ = testing_support::WindowsPath(VANTOREL_INSTALLER);
    const std::string dir_ = Folder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Vantorel";
    const std::string exe_ = dir_ + "\\Vantorel.exe";
    const std::string uninstaller_ = dir_ + "\\Uninstall.exe";
    const std::string startMenu_ = Folder(CSIDL_PROGRAMS) + "\\Vantorel.lnk";
    const std::string desktop_ = Folder(CSIDL_DESKTOPDIRECTORY) + "\\Vantorel.lnk";
};

TEST_F(InstallerEndToEnd, InstallsPerUserRunsAndUninstallsWithoutLeftovers) {
    ASSERT_TRUE(Install());
    EXPECT_TRUE(Exists(exe_)) << exe_;
    EXPECT_TRUE(Exists(uninstaller_));
    EXPECT_EQ(ShortcutTarget(startMenu_), exe_) << "the Start-menu shortcut";

    const struct {
        const char* name;
        std::string value;
    } values[] = {
        {"DisplayName", "Vantorel"},
        {"DisplayVersion", VANTOREL_VERSION_TEXT},
        {"Publisher", "Vantorel"},
        {"DisplayIcon", exe_ + ",0"},
        {"UninstallString", "\"" + uninstaller_ + "\""},
        {"QuietUninstallString", "\"" + uninstaller_ + "\" /S"},
        {"InstallLocation", dir_},
    };
    for (const auto& v : values)
        EXPECT_EQ(RegText(HKEY_CURRENT_USER, kUninstallKey, v.name), v.value) << v.name;
    EXPECT_EQ(MachineOf(exe_), sizeof(void*) == 4 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64)
        << "the installer carries the program of its own build";
    WIN32_FILE_ATTRIBUTE_DATA program{};
    ASSERT_TRUE(GetFileAttributesExA(exe_.c_str(), GetFileExInfoStandard, &program));
    const std::optional<DWORD> size = RegNumber(HKEY_CURRENT_USER, kUninstallKey, "EstimatedSize");
    ASSERT_TRUE(size.has_value());
    EXPECT_GE(*size, program.nFileSizeLow / 1024) << "kilobytes, at least the program's";
    EXPECT_LT(*size, program.nFileSizeLow / 1024 + 2048);

    // The installed program starts and shows its window; at its first
    // activation it puts its shortcut on the desktop.
    PROCESS_INFORMATION pi{};
    HWND main = testing_support::StartProgram(exe_, pi);
    const win::Handle process(pi.hProcess);
    ASSERT_TRUE(main) << "the installed program shows its window";
    EXPECT_EQ(testing_support::TextOf(main), kCaption);
    testing_support::SaveScreenshot(main, "installed_program.png");
    EXPECT_TRUE(WaitFor([&] { return Exists(desktop_); }, 15s)) << "the desktop shortcut";

    // What a run leaves: settings, history, the flush utility written beside
    // the program, start with the system in both keys.
    const std::string config = "[Kavro]\r\n自动优化=开启\r\n";
    ASSERT_TRUE(testing_support::WriteBytes(dir_ + "\\Config.ini", config));
    ASSERT_TRUE(testing_support::WriteBytes(dir_ + "\\History.csv", "time,freed\r\n"));
    ASSERT_TRUE(testing_support::WriteBytes(dir_ + "\\empty.exe", "MZ"));
    SetRun(HKEY_CURRENT_USER, "\"" + exe_ + "\"");
    SetRun(HKEY_LOCAL_MACHINE, "\"" + exe_ + "\"");

    // A silent uninstall while the program runs: it is closed, and
    // everything but the settings and the history goes.
    ASSERT_TRUE(Uninstall("/S")) << "the Uninstall entry and the uninstaller went";
    EXPECT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0) << "the program ended";
    for (const std::string& gone : {exe_, dir_ + "\\empty.exe", startMenu_, desktop_})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_FALSE(RegText(HKEY_CURRENT_USER, kRunKey, kRunName).has_value());
    EXPECT_FALSE(RegText(HKEY_LOCAL_MACHINE, kRunKey, kRunName).has_value());
    EXPECT_EQ(testing_support::FileBytes(dir_ + "\\Config.ini"), config) << "settings kept";
    EXPECT_TRUE(Exists(dir_ + "\\History.csv")) << "history kept";

    // Installed again over the kept settings, then uninstalled with them.
    ASSERT_TRUE(Install());
    EXPECT_EQ(testing_support::FileBytes(dir_ + "\\Config.ini"), config);
    ASSERT_TRUE(Uninstall("/S /DELETESETTINGS"));
    EXPECT_FALSE(Exists(dir_ + "\\Config.ini"));
    EXPECT_FALSE(Exists(dir_ + "\\History.csv"));
    EXPECT_FALSE(Exists(dir_)) << "nothing left, not even the folder";
    EXPECT_FALSE(Exists(startMenu_));
}

}  // namespace
