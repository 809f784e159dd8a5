// The real program at start: the stored automatic release runs without the
// settings window, and a second start shows the first one instead of running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_fixture.h"
#include "win/handles.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// The visible box a process shows: a "#32770" window of its own.
struct BoxSearch {
    DWORD pid = 0;
    HWND box = nullptr;
};

BOOL CALLBACK FindBoxOf(HWND h, LPARAM lp) {
    auto* search = reinterpret_cast<BoxSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char cls[16] = {};
    GetClassNameA(h, cls, int(sizeof cls));
    if (pid != search->pid || std::string(cls) != "#32770" || !IsWindowVisible(h)) return TRUE;
    search->box = h;
    return FALSE;
}

HWND BoxOf(DWORD pid) {
    BoxSearch search{pid};
    EnumWindows(FindBoxOf, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

BOOL CALLBACK CollectText(HWND h, LPARAM lp) {
    *reinterpret_cast<std::string*>(lp) += TextOf(h) + "\n";
    return TRUE;
}

class StartupEndToEnd : public InstalledProgram {
  protected:
    ProgramDriver& InstallWith(const std::string& kavro) {
        ProgramDriver& p = Install();
        CreateDirectoryA(p.Folder().c_str(), nullptr);
        EXPECT_TRUE(WriteBytes(p.ConfigPath(), "[Kavro]\r\n" + kavro));
        return p;
    }
};

// Stored on, a release comes on its own; stored off, none comes in twice the
// time the stored release took to show on this machine.
TEST_F(StartupEndToEnd, StoredAutomaticReleaseRunsOnItsOwnAndStoredOffRunsNone) {
    ProgramDriver& on = InstallWith("自动优化=开启\r\n优化时间=2\r\n开机启动=关闭\r\n");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(on.Start(windir_));
    ASSERT_TRUE(WaitFor([&] { return ReportsARelease(on.Main()); }, 40s))
        << "a release reported on its own";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    EXPECT_EQ(on.FindWindowOf("释放设置"), nullptr) << "the settings window was never opened";
    EXPECT_TRUE(on.CloseAndWait());

    ProgramDriver& off = InstallWith("自动优化=关闭\r\n优化时间=2\r\n开机启动=关闭\r\n");
    ASSERT_TRUE(off.Start(windir_));
    WaitFor([&] { return ReportsARelease(off.Main()); }, 2 * took);
    ASSERT_TRUE(off.Responds());
    EXPECT_FALSE(ReportsARelease(off.Main())) << "the status line shows only the advice";
    EXPECT_TRUE(off.CloseAndWait());
}

TEST_F(StartupEndToEnd, ASecondStartShowsTheFirstAndLeaves) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(p.Start(windir_));
    ShowWindow(p.Main(), SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(p.Main()); }, 10s)) << "hidden to the tray";

    for (int start = 1; start <= 2; ++start) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::string cmd = "\"" + p.ExePath() + "\"";
        ASSERT_TRUE(CreateProcessA(p.ExePath().c_str(), cmd.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, p.Folder().c_str(), &si, &pi));
        CloseHandle(pi.hThread);
        const DWORD waited = WaitForSingleObject(pi.hProcess, 30000);
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hProcess);
        ASSERT_EQ(waited, WAIT_OBJECT_0) << "start " << start << ": the second process leaves";
        EXPECT_EQ(code, 0u) << "start " << start;

        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(p.Main()) && !IsIconic(p.Main()); }, 10s))
            << "start " << start << ": the first one's window is shown";
        EXPECT_EQ(MainWindows(), std::vector<HWND>{p.Main()}) << "start " << start;
        EXPECT_TRUE(p.Responds());
    }
    EXPECT_TRUE(p.CloseAndWait());
}

// The start the tray menu's "以管理员身份重新启动" makes (the shell's "runas"
// verb, here without its prompt): the new instance takes the running one's
// place instead of bringing it forward.
TEST_F(StartupEndToEnd, ARestartWithTheHandOverSwitchTakesTheFirstOnesPlace) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(p.Start(windir_));

    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + p.ExePath() + "\" /handover";
    ASSERT_TRUE(CreateProcessA(p.ExePath().c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               p.Folder().c_str(), &si, &pi));
    CloseHandle(pi.hThread);
    const win::Handle second(pi.hProcess);

    ASSERT_EQ(WaitForSingleObject(p.Process(), 30000), WAIT_OBJECT_0) << "the first one ended";
    DWORD firstCode = 99;
    GetExitCodeProcess(p.Process(), &firstCode);
    EXPECT_EQ(firstCode, 0u) << "the first one ended as its own exit does, told to";
    HWND main = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<HWND> windows = MainWindows();
            if (windows.size() != 1 || !IsWindowVisible(windows[0])) return false;
            DWORD pid = 0;
            GetWindowThreadProcessId(windows[0], &pid);
            main = windows[0];
            return pid == pi.dwProcessId;
        },
        30s))
        << "the new one shows its window, the only one";
    ASSERT_TRUE(main);
    PostMessageA(main, WM_CLOSE, 0, 0);
    const DWORD ended = WaitForSingleObject(second.get(), 20000);
    if (ended != WAIT_OBJECT_0) TerminateProcess(second.get(), 99);
    DWORD code = 99;
    GetExitCodeProcess(second.get(), &code);
    EXPECT_EQ(ended, WAIT_OBJECT_0);
    EXPECT_EQ(code, 0u);
}

// The running copy does not make way in time (here: its window's thread is
// held, so it reads the hand-over late): the restart says so and ends with 1
// instead of vanishing without a word; the running copy ends once it reads
// the hand-over, as it was told.
TEST_F(StartupEndToEnd, ARestartTheFirstDoesNotMakeWayForSaysSoAndEnds) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(p.Start(windir_));
    const win::Handle uiThread(
        OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(p.Main(), nullptr)));
    ASSERT_TRUE(uiThread);
    ASSERT_NE(SuspendThread(uiThread.get()), DWORD(-1));

    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + p.ExePath() + "\" /handover";
    const bool started = CreateProcessA(p.ExePath().c_str(), cmd.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, p.Folder().c_str(), &si, &pi);
    HWND box = nullptr;
    if (started) {
        CloseHandle(pi.hThread);
        // The restart waits ten seconds for the first one to end.
        WaitFor([&] { return (box = BoxOf(pi.dwProcessId)) != nullptr; }, 40s);
    }
    ResumeThread(uiThread.get());
    ASSERT_TRUE(started);
    const win::Handle second(pi.hProcess);
    ASSERT_TRUE(box) << "the restart tells the user it could not take over";
    std::string texts;
    EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&texts));
    EXPECT_NE(texts.find("Vantorel"), std::string::npos) << texts;
    PostMessageA(box, WM_CLOSE, 0, 0);
    const DWORD ended = WaitForSingleObject(second.get(), 20000);
    if (ended != WAIT_OBJECT_0) TerminateProcess(second.get(), 99);
    DWORD code = 99;
    GetExitCodeProcess(second.get(), &code);
    EXPECT_EQ(ended, WAIT_OBJECT_0);
    EXPECT_EQ(code, 1u) << "the restart did not happen, and its exit says so";
    ASSERT_EQ(WaitForSingleObject(p.Process(), 30000), WAIT_OBJECT_0)
        << "the first one ends once it reads the hand-over";
    DWORD firstCode = 99;
    GetExitCodeProcess(p.Process(), &firstCode);
    EXPECT_EQ(firstCode, 0u);
}

}  // namespace
