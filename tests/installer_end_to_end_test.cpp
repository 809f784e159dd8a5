// The installer of this build (the shipped 32-bit one, or the 64-bit one) as a
// user meets it: a silent install into the user's programs folder, the
// installed program started, a silent uninstall that keeps the settings, and
// one that removes them too. Then clicked through, installer and uninstaller,
// in the language of the system: Chinese under the Chinese locale, English
// under a Western one (a ctest entry of its own, VANTOREL_LOCALE=C.UTF-8).
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "assets/flush_utility.h"
#include "tests/support/program_driver.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_windows.h"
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
    return testing_support::wide::RunAndWait(
        testing_support::wide::FromCodePage(commandLine, CP_ACP));
}

using testing_support::wide::Utf8;

// Text of a window of another process, as UTF-16: what a user of any code
// page reads.
std::wstring WideText(HWND hwnd) { return testing_support::wide::TextOf(hwnd); }

struct Found {
    HWND hwnd;
    std::wstring text;
};

BOOL CALLBACK CollectDialog(HWND h, LPARAM lp) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (IsWindowVisible(h) && std::wcscmp(cls, L"#32770") == 0)
        reinterpret_cast<std::vector<Found>*>(lp)->push_back({h, WideText(h)});
    return TRUE;
}

BOOL CALLBACK CollectVisibleChild(HWND h, LPARAM lp) {
    if (IsWindowVisible(h)) reinterpret_cast<std::vector<Found>*>(lp)->push_back({h, WideText(h)});
    return TRUE;
}

// The visible dialogs on the desktop (an NSIS window is one).
std::vector<Found> Dialogs() {
    std::vector<Found> found;
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The Modern UI's pages add a subcaption of one space to the caption.
HWND DialogCalled(std::wstring_view caption) {
    for (const Found& d : Dialogs()) {
        std::wstring_view text = d.text;
        while (text.ends_with(L' ')) text.remove_suffix(1);
        if (text == caption) return d.hwnd;
    }
    return nullptr;
}

// Ends what a failed walk through the installer left running: its windows,
// the uninstaller's copy, the program its finish page started.
void EndLeftRunning() {
    std::vector<HWND> windows;
    for (const Found& d : Dialogs())
        if (d.text.starts_with(L"Vantorel ")) windows.push_back(d.hwnd);
    if (HWND program = FindWindowA("VantorelForm", kCaption)) windows.push_back(program);
    for (HWND window : windows) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        const win::Handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
        if (!process || pid == GetCurrentProcessId()) continue;
        TerminateProcess(process.get(), 99);
        WaitForSingleObject(process.get(), 10000);
    }
}

// The visible controls of a window, those of its pages included.
std::vector<Found> Controls(HWND window) {
    std::vector<Found> found;
    EnumChildWindows(window, CollectVisibleChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND ControlSaying(HWND window, std::wstring_view text) {
    for (const Found& c : Controls(window))
        if (c.text == text) return c.hwnd;
    return nullptr;
}

// What a window shows, for a failure's message.
std::string Describe(HWND window) {
    std::wstring all = L"\"" + WideText(window) + L"\":";
    for (const Found& c : Controls(window))
        if (!c.text.empty()) all += L" [" + c.text + L"]";
    return Utf8(all);
}

std::string DescribeDialogs() {
    std::string all = "dialogs:";
    for (const Found& d : Dialogs()) all.append(" ").append(Describe(d.hwnd)).append(";");
    return all;
}

// Memory in another process, freed with this object.
class RemoteMemory {
  public:
    RemoteMemory(HANDLE process, size_t size)
        : process_(process),
          at_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~RemoteMemory() {
        if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    char* at() const { return static_cast<char*>(at_); }

  private:
    HANDLE process_;
    void* at_;
};

// The first item of another process's tree view (the components page's list
// of sections). The test and the installer are of the same build, so the
// item's layout is the same on both sides.
std::wstring FirstTreeItem(HWND tree) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tree, &pid);
    const win::Handle process(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    DWORD_PTR root = 0;
    if (!process ||
        !SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0, SMTO_ABORTIFHUNG, 5000, &root) ||
        !root)
        return {};
    constexpr int kChars = 256;
    const RemoteMemory remote(process.get(), sizeof(TVITEMW) + kChars * sizeof(wchar_t));
    if (!remote.at()) return {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = reinterpret_cast<HTREEITEM>(root);
    item.pszText = reinterpret_cast<wchar_t*>(remote.at() + sizeof(TVITEMW));
    item.cchTextMax = kChars;
    DWORD_PTR got = 0;
    wchar_t text[kChars] = {};
    if (!WriteProcessMemory(process.get(), remote.at(), &item, sizeof item, nullptr) ||
        !SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.at()),
                             SMTO_ABORTIFHUNG, 5000, &got) ||
        !got || !ReadProcessMemory(process.get(), item.pszText, text, sizeof text, nullptr))
        return {};
    text[kChars - 1] = L'\0';
    return text;
}

// What the installer and the uninstaller say in one language: NSIS's own
// words for the captions and buttons, the script's for the rest.
struct Speech {
    const char* tag;  // in the screenshots' names
    const wchar_t* setupCaption;
    const wchar_t* installButton;
    const wchar_t* runProgram;  // the finish page's box
    const wchar_t* finishButton;
    const wchar_t* uninstallCaption;
    const wchar_t* nextButton;
    const wchar_t* deleteDataTop;  // above the list of what to remove
    const wchar_t* deleteData;     // the one item of that list
    const wchar_t* uninstallButton;
    const wchar_t* closeButton;
};

#define VERSION_WIDE L"" VANTOREL_VERSION_TEXT

constexpr Speech kChinese{
    "zh",
    L"Vantorel " VERSION_WIDE L" 安装",
    L"安装(&I)",
    L"运行 Vantorel",
    L"完成(&F)",
    L"Vantorel " VERSION_WIDE L" 卸载",
    L"下一步(&N) >",
    L"勾选下面一项将同时删除程序的设置 (Config.ini) 和释放记录 (History.csv)。",
    L"删除设置和记录",
    L"卸载(&U)",
    L"关闭(&L)",
};

constexpr Speech kEnglish{
    "en",
    L"Vantorel " VERSION_WIDE L" Setup",
    L"&Install",
    L"Run Vantorel",
    L"&Finish",
    L"Vantorel " VERSION_WIDE L" Uninstall",
    L"&Next >",
    L"Select the item below to also delete the program's settings (Config.ini) and its release "
    L"history (History.csv).",
    L"Delete settings and history",
    L"&Uninstall",
    L"&Close",
};

class InstallerEndToEnd : public testing::Test {
  protected:
    void SetUp() override { CleanUp(); }
    void TearDown() override { CleanUp(); }

    // Whatever an earlier, broken run left.
    void CleanUp() {
        EndLeftRunning();
        testing_support::RemoveTree(dir_);
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            if (const win::RegKey k = win::OpenRegKey(root, kRunKey, KEY_SET_VALUE))
                RegDeleteValueA(k.get(), kRunName);
        DeleteFileA(startMenu_.c_str());
        DeleteFileA(desktop_.c_str());
    }

    bool Install() { return RunAndWait("\"" + installer_ + "\" /S") == 0; }
    void ClickThrough(const Speech& say);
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

// Starts `exe` with %windir% set to `windir` (inherited from this process for
// the start only), as StartProgram does.
HWND StartWithWindowsFolder(const std::string& exe, const std::string& windir,
                            PROCESS_INFORMATION& pi) {
    char old[MAX_PATH] = {};
    const bool had = GetEnvironmentVariableA("windir", old, MAX_PATH) > 0;
    SetEnvironmentVariableA("windir", windir.c_str());
    HWND main = testing_support::StartProgram(exe, pi);
    SetEnvironmentVariableA("windir", had ? old : nullptr);
    return main;
}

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
    EXPECT_EQ(MachineOf(exe_),
              sizeof(void*) == 4 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64)
        << "the installer carries the program of its own build";
    WIN32_FILE_ATTRIBUTE_DATA program{};
    ASSERT_TRUE(GetFileAttributesExA(exe_.c_str(), GetFileExInfoStandard, &program));
    const std::optional<DWORD> size = RegNumber(HKEY_CURRENT_USER, kUninstallKey, "EstimatedSize");
    ASSERT_TRUE(size.has_value());
    EXPECT_GE(*size, program.nFileSizeLow / 1024) << "kilobytes, at least the program's";
    EXPECT_LT(*size, program.nFileSizeLow / 1024 + 2048);

    // The installed program starts and shows its window; at its first
    // activation it puts its shortcut on the desktop. Its Windows folder
    // cannot hold the flush utility (a folder stands at its path), so at its
    // first deactivation the program writes the utility beside itself.
    const std::string windir = testing_support::MakeTempDir("windir");
    ASSERT_TRUE(CreateDirectoryA((windir + "\\empty.exe").c_str(), nullptr));
    PROCESS_INFORMATION pi{};
    HWND main = StartWithWindowsFolder(exe_, windir, pi);
    win::Handle process(pi.hProcess);
    ASSERT_TRUE(main) << "the installed program shows its window";
    EXPECT_EQ(testing_support::TextOf(main), kCaption);
    testing_support::SaveScreenshot(main, "installed_program.png");
    EXPECT_TRUE(WaitFor([&] { return Exists(desktop_); }, 15s)) << "the desktop shortcut";
    const std::string utility = dir_ + "\\empty.exe";
    {
        win::Window other(CreateWindowExA(0, "STATIC", "foreground", WS_POPUP | WS_VISIBLE, 0, 0,
                                          50, 50, nullptr, nullptr, GetModuleHandleA(nullptr),
                                          nullptr));
        SetForegroundWindow(other.get());
        ASSERT_TRUE(WaitFor([&] { return Exists(utility); }, 20s))
            << "deactivated, the program writes its flush utility beside itself";
    }
    EXPECT_EQ(testing_support::FileBytes(utility),
              std::string(assets::FlushUtilityImage.begin(), assets::FlushUtilityImage.end()));

    // What a run leaves besides: settings, history, start with the system in
    // both keys.
    const std::string config = "[Kavro]\r\n自动优化=开启\r\n";
    ASSERT_TRUE(testing_support::WriteBytes(dir_ + "\\Config.ini", config));
    ASSERT_TRUE(testing_support::WriteBytes(dir_ + "\\History.csv", "time,freed\r\n"));
    SetRun(HKEY_CURRENT_USER, "\"" + exe_ + "\"");
    SetRun(HKEY_LOCAL_MACHINE, "\"" + exe_ + "\"");

    // Installed again over the running copy: it is closed first, ends as its
    // own exit does, and the program installed over it starts.
    ASSERT_TRUE(Install()) << "installing over a running copy";
    ASSERT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0) << "the copy was closed";
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u) << "closed as its own exit does";
    EXPECT_EQ(testing_support::FileBytes(dir_ + "\\Config.ini"), config);
    EXPECT_TRUE(Exists(utility));
    main = testing_support::StartProgram(exe_, pi);
    process = win::Handle(pi.hProcess);
    ASSERT_TRUE(main) << "the program installed over the running one starts";

    // A silent uninstall while the program runs: it is closed, and
    // everything but the settings and the history goes, the utility the
    // program wrote included.
    ASSERT_TRUE(Uninstall("/S")) << "the Uninstall entry and the uninstaller went";
    EXPECT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0) << "the program ended";
    for (const std::string& gone : {exe_, utility, startMenu_, desktop_})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_FALSE(RegText(HKEY_CURRENT_USER, kRunKey, kRunName).has_value());
    EXPECT_FALSE(RegText(HKEY_LOCAL_MACHINE, kRunKey, kRunName).has_value());
    EXPECT_EQ(testing_support::FileBytes(dir_ + "\\Config.ini"), config) << "settings kept";
    EXPECT_TRUE(Exists(dir_ + "\\History.csv")) << "history kept";
    testing_support::RemoveTree(windir);

    // Installed again over the kept settings, then uninstalled with them.
    ASSERT_TRUE(Install());
    EXPECT_EQ(testing_support::FileBytes(dir_ + "\\Config.ini"), config);
    ASSERT_TRUE(Uninstall("/S /DELETESETTINGS"));
    EXPECT_FALSE(Exists(dir_ + "\\Config.ini"));
    EXPECT_FALSE(Exists(dir_ + "\\History.csv"));
    EXPECT_FALSE(Exists(dir_)) << "nothing left, not even the folder";
    EXPECT_FALSE(Exists(startMenu_));
}

// The button of an NSIS window with this ID, clicked once it is enabled and
// says `text`; false (and nothing clicked) if it does not come to that.
bool ClickWhenSaying(HWND window, int id, std::wstring_view text) {
    const HWND button = GetDlgItem(window, id);
    if (!WaitFor([&] { return button && IsWindowEnabled(button) && WideText(button) == text; },
                 120s))
        return false;
    return PostMessageW(button, BM_CLICK, 0, 0);
}

void InstallerEndToEnd::ClickThrough(const Speech& say) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + installer_ + "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    const win::Handle process(pi.hProcess), thread(pi.hThread);

    // The folder page, then the files, then the finish page, whose box runs
    // the program.
    HWND setup = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (setup = DialogCalled(say.setupCaption)) != nullptr; }, 60s))
        << "no window \"" << Utf8(say.setupCaption) << "\"; " << DescribeDialogs();
    testing_support::SaveScreenshot(setup,
                                    std::string("installer_folder_page_") + say.tag + ".png");
    ASSERT_TRUE(ClickWhenSaying(setup, IDOK, say.installButton)) << Describe(setup);
    HWND run = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (run = ControlSaying(setup, say.runProgram)) != nullptr; }, 120s))
        << Describe(setup);
    testing_support::SaveScreenshot(setup,
                                    std::string("installer_finish_page_") + say.tag + ".png");
    EXPECT_EQ(SendMessageW(run, BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_TRUE(ClickWhenSaying(setup, IDOK, say.finishButton)) << Describe(setup);
    ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Exists(exe_));
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, kUninstallKey, "DisplayName"), "Vantorel");
    EXPECT_TRUE(WaitFor([] { return FindWindowA("VantorelForm", kCaption) != nullptr; }, 30s))
        << "the program the finish page started";

    // The uninstaller, clicked through with the list of what to remove as
    // it comes: the history is kept. It closes the running program.
    const std::string history = "time,freed\r\n";
    ASSERT_TRUE(testing_support::WriteBytes(dir_ + "\\History.csv", history));
    cmd = "\"" + uninstaller_ + "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    HWND uninstall = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (uninstall = DialogCalled(say.uninstallCaption)) != nullptr; }, 60s))
        << "no window \"" << Utf8(say.uninstallCaption) << "\"; " << DescribeDialogs();
    ASSERT_TRUE(ClickWhenSaying(uninstall, IDOK, say.nextButton)) << Describe(uninstall);
    ASSERT_TRUE(
        WaitFor([&] { return ControlSaying(uninstall, say.deleteDataTop) != nullptr; }, 30s))
        << Describe(uninstall);
    std::vector<Found> trees;
    for (const Found& c : Controls(uninstall)) {
        wchar_t cls[64] = {};
        GetClassNameW(c.hwnd, cls, 64);
        if (std::wcscmp(cls, WC_TREEVIEWW) == 0) trees.push_back(c);
    }
    ASSERT_EQ(trees.size(), 1u) << Describe(uninstall);
    EXPECT_EQ(Utf8(FirstTreeItem(trees[0].hwnd)), Utf8(say.deleteData));
    testing_support::SaveScreenshot(uninstall,
                                    std::string("uninstaller_components_page_") + say.tag + ".png");
    ASSERT_TRUE(ClickWhenSaying(uninstall, IDOK, say.uninstallButton)) << Describe(uninstall);
    // A click as the page turns to "Close" can be lost; a user clicks again.
    for (int i = 0; i < 6 && IsWindow(uninstall); ++i) {
        ASSERT_TRUE(ClickWhenSaying(uninstall, IDOK, say.closeButton)) << Describe(uninstall);
        WaitFor([&] { return !IsWindow(uninstall); }, 5s);
    }
    EXPECT_FALSE(IsWindow(uninstall)) << DescribeDialogs();
    EXPECT_TRUE(WaitFor([] { return FindWindowA("VantorelForm", kCaption) == nullptr; }, 30s))
        << "the program closed";
    EXPECT_FALSE(Exists(exe_));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_EQ(testing_support::FileBytes(dir_ + "\\History.csv"), history) << "history kept";
}

TEST_F(InstallerEndToEnd, SpeaksChineseOnAChineseSystem) {
    ASSERT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_CHINESE)
        << "runs under the Chinese locale";
    ClickThrough(kChinese);
}

TEST_F(InstallerEndToEnd, SpeaksEnglishOnAWesternSystem) {
    ASSERT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_ENGLISH)
        << "runs under a Western locale (VANTOREL_LOCALE=C.UTF-8)";
    ClickThrough(kEnglish);
}

}  // namespace
