// The real program in a hostile environment: a path with spaces and Chinese
// characters, a Run value that is not its own or a Run key it may not write,
// a Windows folder that is missing, unset or unwritable, and a flush utility
// that is not a program. It never crashes, never stalls, and says so when a
// save could not be done.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "assets/flush_utility.h"
#include "tests/support/program_fixture.h"
#include "tests/support/skips.h"
#include "win/com.h"
#include "win/handles.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string ShortcutTarget(const std::string& lnk) {
    const win::ComScope com;
    win::ComPtr<IShellLinkA> link;
    win::ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.put_void())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())))
        return {};
    std::wstring wide(lnk.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, lnk.c_str(), -1, wide.data(), int(wide.size())) - 1);
    char path[MAX_PATH * 2] = {};
    if (FAILED(file->Load(wide.c_str(), STGM_READ)) ||
        FAILED(link->GetPath(path, sizeof path, nullptr, SLGP_RAWPATH)))
        return {};
    return path;
}

// Entries of a system snapshot (`kind`: TH32CS_SNAPTHREAD or ...PROCESS) that `counts`.
template <class Entry, class Walk, class Count>
int CountInSnapshot(DWORD kind, Walk first, Walk next, Count counts) {
    const win::Handle snap(CreateToolhelp32Snapshot(kind, 0));
    Entry e{};
    e.dwSize = sizeof e;
    int n = 0;
    for (BOOL more = first(snap.get(), &e); more; more = next(snap.get(), &e)) n += counts(e);
    return n;
}

// Threads the process `pid` has now.
int ThreadsOf(DWORD pid) {
    return CountInSnapshot<THREADENTRY32>(
        TH32CS_SNAPTHREAD, Thread32First, Thread32Next,
        [&](const THREADENTRY32& e) { return e.th32OwnerProcessID == pid; });
}

// Processes running now that `pid` started.
int ChildProcessesOf(DWORD pid) {
    return CountInSnapshot<PROCESSENTRY32>(
        TH32CS_SNAPPROCESS, Process32First, Process32Next, [&](const PROCESSENTRY32& e) {
            return e.th32ParentProcessID == pid && e.th32ProcessID != pid;
        });
}

// Lines of the probe's report: its command line first.
std::vector<std::string> ProbeReport(const std::string& dir) {
    std::string text = FileBytes(dir + "\\probe.txt");
    std::erase(text, '\r');
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// The Run key refuses new values and deletions while this lives.
class LockedRunKey {
  public:
    LockedRunKey() {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, READ_CONTROL | WRITE_DAC, &key_) !=
            ERROR_SUCCESS)
            return;
        DWORD size = 0;
        RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
        old_.resize(size);
        if (!size ||
            RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, old_.data(), &size) != ERROR_SUCCESS)
            return;
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        alignas(ACL) unsigned char aclBuf[256];
        auto* acl = reinterpret_cast<ACL*>(aclBuf);
        InitializeAcl(acl, sizeof aclBuf, ACL_REVISION);
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                      &everyone))
            return;
        AddAccessDeniedAce(acl, ACL_REVISION, KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE,
                           everyone);
        AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        locked_ = RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
        FreeSid(everyone);
    }
    ~LockedRunKey() { Unlock(); }
    LockedRunKey(const LockedRunKey&) = delete;
    LockedRunKey& operator=(const LockedRunKey&) = delete;

    // The lock holds: a writer is refused.
    bool Holds() const {
        HKEY k = nullptr;
        const LONG r = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &k);
        if (k) RegCloseKey(k);
        return locked_ && r != ERROR_SUCCESS;
    }
    void Unlock() {
        if (locked_) RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, old_.data());
        locked_ = false;
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }

  private:
    HKEY key_ = nullptr;
    std::vector<unsigned char> old_;
    bool locked_ = false;
};

using HostileEnvironment = InstalledProgram;

TEST_F(HostileEnvironment, APathWithSpacesAndChineseGivesTheRightCommandRunValueAndShortcut) {
    ProgramDriver& p = Install();
    ASSERT_NE(p.ExePath().find(' '), std::string::npos);
    ASSERT_NE(p.ExePath().find("程序"), std::string::npos);
    // The probe stands in for the utility and reports how it was started.
    ASSERT_TRUE(CopyFileA(WindowsPath(VANTOREL_PROBE_EXE).c_str(),
                          (windir_ + "\\empty.exe").c_str(), FALSE));
    ASSERT_TRUE(p.Start(windir_));

    EXPECT_TRUE(WaitFor(
        [] { return GetFileAttributesA(DesktopShortcut().c_str()) != INVALID_FILE_ATTRIBUTES; },
        15s))
        << "the first activation makes the shortcut";
    EXPECT_EQ(ShortcutTarget(DesktopShortcut()), p.ExePath());

    PostMessageA(p.Main(), WM_ACTIVATEAPP, FALSE, 0);
    ASSERT_TRUE(WaitFor([&] { return !ProbeReport(windir_).empty(); }, 20s))
        << "the self-trim started the utility";
    EXPECT_EQ(ProbeReport(windir_)[0],
              Quoted(windir_ + "\\empty.exe") + " " + std::to_string(p.ProcessId()));

    HWND settings = p.OpenSettings();
    ASSERT_TRUE(settings);
    p.ChooseAndSave(settings, std::nullopt, std::nullopt, true);
    const auto box = p.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "设置保存成功!  ");
    EXPECT_EQ(RunValue(), Quoted(p.ExePath()));
    EXPECT_EQ(IniValue(p.ConfigPath(), "开机启动"), "开启");
    EXPECT_TRUE(p.CloseAndWait());
}

TEST_F(HostileEnvironment, ARunValueOfAnotherProgramIsReplacedBySaving) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(WriteBytes(p.ConfigPath(), "[Kavro]\r\n开机启动=开启\r\n"));
    const std::string other = "\"C:\\Program Files\\Other\\other.exe\" /tray";
    ASSERT_TRUE(SetRunValue(other));
    ASSERT_TRUE(p.Start(windir_));
    HWND settings = p.OpenSettings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(p.ReadSettings(settings).startupChecked);
    EXPECT_EQ(RunValue(), other) << "opening only asks whether the value exists";
    p.ChooseAndSave(settings, std::nullopt, std::nullopt, true);
    const auto box = p.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "设置保存成功!  ");
    EXPECT_EQ(RunValue(), Quoted(p.ExePath()));
    EXPECT_TRUE(p.CloseAndWait());
}

// Without write access to the machine-wide Run key (no administrator
// rights), turning start with the system on writes the current user's.
TEST_F(HostileEnvironment, ARunKeyThatCannotBeWrittenLeavesTheValueToTheUsersKey) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(WriteBytes(p.ConfigPath(), "[Kavro]\r\n开机启动=关闭\r\n"));
    LockedRunKey lock;
    if (!lock.Holds()) GTEST_SKIP() << "the registry does not refuse writers here";
    ASSERT_TRUE(p.Start(windir_));
    HWND settings = p.OpenSettings();
    ASSERT_TRUE(settings);
    p.ChooseAndSave(settings, std::nullopt, std::nullopt, true);
    const auto box = p.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "设置保存成功!  ");
    EXPECT_EQ(RunValue(), std::nullopt) << "nothing machine-wide";
    EXPECT_EQ(UserRunValue(), Quoted(p.ExePath()));
    EXPECT_EQ(IniValue(p.ConfigPath(), "开机启动"), "开启");
    EXPECT_TRUE(p.CloseAndWait());
}

TEST_F(HostileEnvironment, ARunKeyThatCannotBeWrittenIsReportedAndTheChoiceKept) {
    const struct {
        const char* what;
        bool before;  // start with the system on (file and Run value) beforehand
        bool choose;
    } cases[] = {
        {"turning it off", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDriver& p = Install();
        ASSERT_TRUE(WriteBytes(p.ConfigPath(), std::string("[Kavro]\r\n开机启动=") +
                                                   (c.before ? "开启" : "关闭") + "\r\n"));
        DeleteRunValue();
        if (c.before) {
            ASSERT_TRUE(SetRunValue(Quoted(p.ExePath())));
        }
        LockedRunKey lock;
        if (!lock.Holds()) {
            testing_support::SkipRow(c.what, "the registry does not refuse writers here");
            continue;
        }
        ASSERT_TRUE(p.Start(windir_));
        HWND settings = p.OpenSettings();
        ASSERT_TRUE(settings);
        p.ChooseAndSave(settings, std::nullopt, std::nullopt, c.choose);
        const auto failure = p.AnswerBox();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->text.rfind("设置保存失败", 0), 0u) << failure->text;
        EXPECT_NE(failure->text.find(std::string(kRunKey) + "\\Kavro"), std::string::npos)
            << failure->text;
        EXPECT_EQ(failure->text.find("开机启动"), std::string::npos)
            << "Config.ini was written: " << failure->text;
        EXPECT_TRUE(IsWindow(settings)) << "the window stays open";
        EXPECT_EQ(IniValue(p.ConfigPath(), "开机启动"), c.choose ? "开启" : "关闭");
        EXPECT_EQ(RunValue().has_value(), c.before) << "the Run value is as it was";

        lock.Unlock();
        PostMessageA(OnlyChild(settings, "Button", "保存设置"), BM_CLICK, 0, 0);
        const auto saved = p.AnswerBox();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->text, "设置保存成功!  ");
        EXPECT_TRUE(p.WaitGone(settings));
        if (c.choose) {
            EXPECT_EQ(RunValue(), Quoted(p.ExePath()));
        } else {
            EXPECT_EQ(RunValue(), std::nullopt);
        }
        EXPECT_TRUE(p.CloseAndWait());
    }
    if (testing_support::RowsSkipped() == int(std::size(cases)))
        GTEST_SKIP() << "no row could be set up here";
}

// A window of this test program that takes the foreground from the program.
class ForegroundWindow {
  public:
    ForegroundWindow()
        : hwnd_(CreateWindowExA(0, "STATIC", "foreground", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr)) {}
    ~ForegroundWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    ForegroundWindow(const ForegroundWindow&) = delete;
    ForegroundWindow& operator=(const ForegroundWindow&) = delete;
    bool Take() {
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
        return WaitFor([&] { return GetForegroundWindow() == hwnd_; }, 5s);
    }

  private:
    HWND hwnd_;
};

// Ending the program deactivates it (or finds it inactive): no flush utility
// is started for a process about to exit.
TEST_F(HostileEnvironment, EndingTheProgramStartsNoFlushUtility) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "ended while active" : "ended while inactive");
        ProgramDriver& p = Install();
        const std::string dir = windir_ + (active ? "\\active" : "\\inactive");
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        ASSERT_TRUE(CopyFileA(WindowsPath(VANTOREL_PROBE_EXE).c_str(),
                              (dir + "\\empty.exe").c_str(), FALSE));
        ASSERT_TRUE(p.Start(dir));
        ForegroundWindow other;
        if (active) {
            SetForegroundWindow(p.Main());
            ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == p.Main(); }, 5s));
            // A deactivation on the way up may have run the probe: not the end's.
            WaitFor([&] { return !ProbeReport(dir).empty(); }, 2s);
            DeleteFileA((dir + "\\probe.txt").c_str());
        } else {
            ASSERT_TRUE(other.Take());
            // The deactivation's own trim, before the end: the probe works here.
            ASSERT_TRUE(WaitFor([&] { return !ProbeReport(dir).empty(); }, 20s))
                << "deactivating the running program starts the utility";
            ASSERT_TRUE(DeleteFileA((dir + "\\probe.txt").c_str()));
        }
        const DWORD pid = p.ProcessId();
        ASSERT_TRUE(p.CloseAndWait());
        // A utility the program started is its child: once none runs, any
        // one started at the end has reported.
        ASSERT_TRUE(WaitFor([&] { return ChildProcessesOf(pid) == 0; }, 20s))
            << "a utility never ended";
        EXPECT_TRUE(ProbeReport(dir).empty()) << "the utility was started as the program ended";
    }
}

// Deactivating the program starts its self-trim. Where the Windows folder
// cannot hold the utility, or what lies at its path is no program, nothing
// is written, nothing changes, and the program goes on answering.
TEST_F(HostileEnvironment, SelfTrimWithAnUnusableWindowsFolderOrUtility) {
    enum class Windir { Writable, Unset, Missing, Unwritable, NotAProgram, ADirectory };
    const struct Case {
        const char* what;
        Windir windir;
        bool written;                // the utility is written (and run)
        bool besideProgram = false;  // written beside the program instead
    } cases[] = {
        {"a writable folder", Windir::Writable, true},
        {"unset", Windir::Unset, false},
        {"a folder that does not exist", Windir::Missing, false},
        {"a folder that cannot be written", Windir::Unwritable, false, true},
        {"a text file at the utility's path", Windir::NotAProgram, false},
        {"a folder at the utility's path", Windir::ADirectory, false, true},
    };
    const std::string image(assets::FlushUtilityImage.begin(), assets::FlushUtilityImage.end());
    const std::string text = "not a program\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDriver& p = Install();
        const std::string dir = windir_ + "\\" + std::to_string(&c - cases);
        const std::string utility = dir + "\\empty.exe";
        std::optional<std::string> windir = dir;
        std::unique_ptr<UnwritableFolder> unwritable;
        if (c.windir != Windir::Missing) {
            ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        }
        switch (c.windir) {
            case Windir::Unset:
                windir = std::nullopt;
                break;
            case Windir::Unwritable:
                unwritable = std::make_unique<UnwritableFolder>(dir);
                break;
            case Windir::NotAProgram:
                ASSERT_TRUE(WriteBytes(utility, text));
                break;
            case Windir::ADirectory:
                ASSERT_TRUE(CreateDirectoryA(utility.c_str(), nullptr));
                break;
            default:
                break;
        }
        if (unwritable && !unwritable->Refuses()) {
            testing_support::SkipRow(c.what, "no way to make a folder unwritable here");
            continue;
        }
        // With windir unset the utility would land at the root of the current
        // drive: start the program in a folder of a drive whose root is watched.
        char root[4] = "C:\\";
        root[0] = base_[0];
        const auto rootBefore = Listing(root);
        const auto baseBefore = Listing(base_);
        const auto windirBefore = Listing(windir_);
        const auto dirBefore = Listing(dir);
        const auto folderBefore = Listing(p.Folder());
        ASSERT_TRUE(p.Start(windir, base_));

        // Each deactivation starts a worker before its message is answered.
        const int threadsBefore = ThreadsOf(p.ProcessId());
        for (int i = 0; i < 3; ++i) {
            DWORD_PTR answer = 0;
            EXPECT_TRUE(
                SendMessageTimeoutA(p.Main(), WM_ACTIVATEAPP, FALSE, 0, SMTO_NORMAL, 5000, &answer))
                << "the message loop goes on";
        }
        if (c.written) {
            EXPECT_TRUE(WaitFor([&] { return FileBytes(utility) == image; }, 20s))
                << "the utility is written byte for byte";
        } else {
            // Once the workers have ended, whatever they would write is there.
            EXPECT_TRUE(WaitFor([&] { return ThreadsOf(p.ProcessId()) <= threadsBefore; }, 20s))
                << "the self-trim workers ended";
            EXPECT_EQ(Listing(dir), dirBefore);
            EXPECT_EQ(Listing(root), rootBefore) << "nothing at the root of the drive";
            EXPECT_EQ(Listing(base_), baseBefore);
            EXPECT_EQ(Listing(windir_), windirBefore);
            if (c.besideProgram) {
                EXPECT_EQ(FileBytes(p.Folder() + "\\empty.exe"), image)
                    << "the utility is written beside the program instead";
            } else {
                EXPECT_EQ(Listing(p.Folder()), folderBefore);
            }
        }
        if (c.windir == Windir::NotAProgram) {
            EXPECT_EQ(FileBytes(utility), text) << "an existing file is never replaced";
        }
        if (c.windir == Windir::ADirectory) {
            const DWORD a = GetFileAttributesA(utility.c_str());
            EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY));
        }
        EXPECT_TRUE(p.Running()) << "no crash";
        EXPECT_TRUE(p.Responds(5s));
        EXPECT_TRUE(p.CloseAndWait());
        if (unwritable) unwritable->Undo();
    }
    if (testing_support::RowsSkipped() == int(std::size(cases)))
        GTEST_SKIP() << "no row could be set up here";
}

}  // namespace
