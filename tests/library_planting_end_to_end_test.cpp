// A library put beside the program under the name of a system library is never
// loaded: the program takes GDI+, msimg32 and comctl32 from the system folder
// only, and works. Wine prefers its own libraries to one beside a
// program; the programs started here have it prefer the one on disk, as Windows
// does. A control program that imports them the ordinary way shows, in the same
// run, that the planted library is loaded where the program does not guard
// against it.
#include <gtest/gtest.h>
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/program_driver.h"
#include "tests/support/program_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_windows.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

std::string Variable(const char* name) {
    const DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) return {};
    std::string value(n, '\0');
    value.resize(GetEnvironmentVariableA(name, value.data(), n));
    return value;
}

// While this lives, Wine takes a library found on disk before its own copy
// for the programs named here: the per-program form of WINEDLLOVERRIDES
// "gdiplus=n,b;msimg32=n,b;comctl32=n,b". (Wine reads that variable from the
// environment a process starts with on the host, which a program started from here inherits
// unchanged, so the registry form is the one a test can set for its children.)
class PreferLibrariesOnDisk {
  public:
    explicit PreferLibrariesOnDisk(std::vector<std::string> programs)
        : programs_(std::move(programs)) {
        for (const std::string& program : programs_) {
            HKEY key = nullptr;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, Key(program).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
                continue;
            for (const char* library : {"gdiplus", "msimg32", "comctl32"})
                RegSetValueExA(key, library, 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst),
                               sizeof kNativeFirst);
            RegCloseKey(key);
        }
    }
    ~PreferLibrariesOnDisk() {
        for (const std::string& program : programs_) {
            RegDeleteKeyA(HKEY_CURRENT_USER, Key(program).c_str());
            RegDeleteKeyA(HKEY_CURRENT_USER, (kAppDefaults + program).c_str());
        }
    }
    PreferLibrariesOnDisk(const PreferLibrariesOnDisk&) = delete;
    PreferLibrariesOnDisk& operator=(const PreferLibrariesOnDisk&) = delete;

  private:
    static constexpr char kAppDefaults[] = "Software\\Wine\\AppDefaults\\";
    static constexpr char kNativeFirst[] = "native,builtin";
    static std::string Key(const std::string& program) {
        return kAppDefaults + program + "\\DllOverrides";
    }
    std::vector<std::string> programs_;
};

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Where the process has the library `name` loaded from; empty when it has not.
std::string LoadedFrom(HANDLE process, const std::string& name) {
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!K32EnumProcessModulesEx(process, modules, sizeof modules, &bytes, LIST_MODULES_ALL))
        return {};
    const DWORD count = std::min<DWORD>(bytes / sizeof(HMODULE), std::size(modules));
    for (DWORD i = 0; i < count; ++i) {
        char path[MAX_PATH] = {};
        if (!K32GetModuleFileNameExA(process, modules[i], path, MAX_PATH)) continue;
        const char* slash = strrchr(path, '\\');
        if (lstrcmpiA(slash ? slash + 1 : path, name.c_str()) == 0) return path;
    }
    return {};
}

std::string SystemFolder() {
    char dir[MAX_PATH] = {};
    GetSystemDirectoryA(dir, MAX_PATH);
    return dir;
}

// Runs a console program in its own folder to its end; its exit code, or -1.
long RunToEnd(const std::string& exe) {
    const std::wstring path = wide::FromCodePage(exe, CP_ACP);
    return wide::RunAndWait(L"\"" + path + L"\"", path.substr(0, path.find_last_of(L'\\')), 30s);
}

// Both memory figures in KB are shown.
bool FiguresShown(HWND main) {
    int kb = 0;
    for (HWND child : ChildrenOf(main, nullptr)) {
        const std::string text = RemoteText(child);
        kb += text.size() > 3 && text.compare(text.size() - 3, 3, " KB") == 0;
    }
    return kb == 2;
}

class PlantedLibrary : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        base_ = MakeTempDir("vantorel planted ");
        ASSERT_FALSE(base_.empty());
    }
    void TearDown() override {
        RemoveTree(base_);
        DeleteFileA(DesktopShortcut().c_str());  // made by the program's first activation
    }

    // A folder holding the library planted under `name`; its marker's path.
    std::string Plant(const std::string& folder, const std::string& name) {
        CreateDirectoryA(folder.c_str(), nullptr);
        EXPECT_TRUE(CopyFileA(WindowsPath(VANTOREL_PLANTED_DLL).c_str(),
                              (folder + "\\" + name).c_str(), FALSE));
        return folder + "\\" + name + ".loaded";
    }

    std::string base_;
    PreferLibrariesOnDisk prefer_{{"Vantorel.exe", "ordinary_import.exe"}};
};

TEST_P(PlantedLibrary, IsLoadedByAnOrdinaryImportButNeverByTheProgram) {
    const std::string name = GetParam();

    // The control: an ordinary import finds the library beside the program.
    const std::string controlDir = base_ + "\\control";
    const std::string controlMarker = Plant(controlDir, name);
    const std::string control = controlDir + "\\ordinary_import.exe";
    ASSERT_TRUE(
        CopyFileA(WindowsPath(VANTOREL_ORDINARY_IMPORT_EXE).c_str(), control.c_str(), FALSE));
    EXPECT_EQ(RunToEnd(control), 0);
    ASSERT_TRUE(Exists(controlMarker))
        << "the planted " << name << " is loaded by an ordinary import";

    // The program, with the same library beside it.
    const std::string programDir = base_ + "\\program";
    const std::string marker = Plant(programDir, name);
    ProgramDriver program(WindowsPath(VANTOREL_EXE), programDir);
    const bool started = program.Start(Variable("windir"));
    // A planted GDI+ is loaded by the first drawing, before the window shows.
    EXPECT_FALSE(Exists(marker)) << "the program loaded the " << name << " planted beside it";
    ASSERT_TRUE(started) << "the main window appears";
    EXPECT_TRUE(WaitFor([&] { return FiguresShown(program.Main()); }, 15s))
        << "the memory figures are shown";
    // The settings window's edit is drawn through msimg32 (TransparentBlt).
    HWND settings = program.OpenSettings();
    ASSERT_TRUE(settings) << "the settings window opens";
    EXPECT_TRUE(OnlyChild(settings, "Edit")) << "the settings window shows its controls";
    std::string from;
    EXPECT_TRUE(WaitFor([&] { return !(from = LoadedFrom(program.Process(), name)).empty(); }, 15s))
        << name << " is in use";
    // comctl32 comes from the system's side-by-side store, as the program's
    // manifest asks for version 6 of it.
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string store = std::string(windows) + "\\winsxs\\";
    const bool fromStore =
        _strnicmp(from.c_str(), store.c_str(), store.size()) == 0 && from.ends_with("\\" + name);
    EXPECT_TRUE(_stricmp(from.c_str(), (SystemFolder() + "\\" + name).c_str()) == 0 || fromStore)
        << name << " taken from the system folder, not from " << from;
    PostMessageA(settings, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.WaitGone(settings));
    EXPECT_TRUE(program.Responds());
    EXPECT_TRUE(program.CloseAndWait());
    EXPECT_FALSE(Exists(marker)) << "the program loaded the " << name << " planted beside it";
}

INSTANTIATE_TEST_SUITE_P(SystemLibraries, PlantedLibrary,
                         ::testing::Values("gdiplus.dll", "msimg32.dll", "comctl32.dll"));

}  // namespace
