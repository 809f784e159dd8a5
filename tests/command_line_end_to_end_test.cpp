// The real program started with a command line, as a scheduled task or a
// console would start it: "/release" alone releases, writes its history line
// and exits with 0, or with 1 when Wine refuses an area chosen; with a running
// instance the release happens there and the command's exit code is its
// result; "/?" and a bad switch give the usage, in a box when nothing else
// takes it, and a bad switch exits with 2.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_fixture.h"
#include "tests/support/wide_windows.h"
#include "win/handles.h"
#include "win/text.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

constexpr char kBoxCaption[] = "Vantorel";

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The history's lines after its header.
std::vector<std::string> Releases(const std::string& csv) {
    std::vector<std::string> lines;
    std::istringstream in(FileBytes(csv));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line))
        if (!line.empty() && line != "\r") lines.push_back(line);
    return lines;
}

// The captions of the visible top-level windows of a process.
std::vector<std::string> VisibleWindows(DWORD pid) {
    std::vector<std::string> captions;
    for (HWND w : wide::VisibleWindowsOf(pid)) captions.push_back(RemoteText(w));
    return captions;
}

// One start of the program with a command line.
struct Ran {
    bool ended = false;
    DWORD code = 99;
    std::string output, errors;        // what it wrote, when it was given files
    std::vector<std::string> windows;  // captions of the windows it showed meanwhile
};

class CommandLineEndToEnd : public InstalledProgram {
  protected:
    // Starts the installed copy with `arguments` and waits for its end. With
    // `files`, its standard output and error go to files read back after;
    // without, it has none, as when Explorer or the task scheduler start it.
    // `meanwhile` runs while it runs, until it returns true.
    Ran Run(const std::string& arguments, bool files,
            const std::function<bool(DWORD pid)>& meanwhile = {}) {
        Ran ran;
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const std::string outPath = base_ + "\\out.txt", errPath = base_ + "\\err.txt";
        win::Handle out, err;
        if (files) {
            out = win::Handle(CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                          CREATE_ALWAYS, 0, nullptr));
            err = win::Handle(CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                          CREATE_ALWAYS, 0, nullptr));
            EXPECT_TRUE(out && err);
        }
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out.get();
        si.hStdError = err.get();
        PROCESS_INFORMATION pi{};
        std::string cmd = "\"" + program->ExePath() + "\" " + arguments;
        if (!CreateProcessA(program->ExePath().c_str(), cmd.data(), nullptr, nullptr, files, 0,
                            nullptr, program->Folder().c_str(), &si, &pi)) {
            ADD_FAILURE() << "could not start " << cmd;
            return ran;
        }
        CloseHandle(pi.hThread);
        const win::Handle process(pi.hProcess);
        bool more = bool(meanwhile);
        ran.ended = WaitFor(
            [&] {
                for (const std::string& caption : VisibleWindows(pi.dwProcessId))
                    if (std::find(ran.windows.begin(), ran.windows.end(), caption) ==
                        ran.windows.end())
                        ran.windows.push_back(caption);
                if (more) more = !meanwhile(pi.dwProcessId);
                return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
            },
            60s);
        if (!ran.ended) TerminateProcess(process.get(), 99);
        WaitForSingleObject(process.get(), 5000);
        GetExitCodeProcess(process.get(), &ran.code);
        out = {};
        err = {};
        if (files) {
            ran.output = FileBytes(outPath);
            ran.errors = FileBytes(errPath);
        }
        return ran;
    }

    // The program's box, read and closed with OK; empty when none came.
    static std::optional<BoxView> AnswerBox(DWORD pid, const std::string& screenshot) {
        HWND box = nullptr;
        WaitFor(
            [&] {
                box = FindWindowA("#32770", kBoxCaption);
                DWORD owner = 0;
                if (box) GetWindowThreadProcessId(box, &owner);
                return box && owner == pid && IsWindowVisible(box);
            },
            30s);
        if (!box) return std::nullopt;
        // Faded in: the box's alpha at its end value.
        WaitFor([&] { return AlphaOf(box) == 250; }, 10s);
        SaveScreenshot(box, screenshot);
        BoxView v{RemoteText(box), RemoteText(GetDlgItem(box, 0xFFFF))};
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        return v;
    }

    std::string History() const { return program->Folder() + "\\History.csv"; }
};

TEST_F(CommandLineEndToEnd, ReleaseAloneWritesItsHistoryLineShowsNoWindowAndExitsWithZero) {
    Install();
    const Ran ran = Run("/release", true);
    ASSERT_TRUE(ran.ended);
    EXPECT_EQ(ran.code, 0u) << ran.errors;
    EXPECT_EQ(ran.errors, "") << "nothing skipped, nothing to say";
    EXPECT_TRUE(ran.windows.empty()) << "it showed " << ran.windows.size() << " windows, the first "
                                     << (ran.windows.empty() ? "" : ran.windows[0]);
    const std::vector<std::string> releases = Releases(History());
    ASSERT_EQ(releases.size(), 1u) << FileBytes(History());
    EXPECT_NE(releases[0].find(Utf8(u8",命令行,")), std::string::npos) << releases[0];
    EXPECT_EQ(GetFileAttributesA(program->ConfigPath().c_str()), INVALID_FILE_ATTRIBUTES)
        << "Config.ini only read";
    EXPECT_EQ(GetFileAttributesA(DesktopShortcut().c_str()), INVALID_FILE_ATTRIBUTES)
        << "none of the window's first start";

    // Again: a second line, the first kept.
    const Ran again = Run("/release", true);
    EXPECT_EQ(again.code, 0u);
    EXPECT_EQ(Releases(History()).size(), 2u);
}

TEST_F(CommandLineEndToEnd, AreasWineRefusesMakeItExitWithOneAndAreNamed) {
    ProgramDriver& p = Install();
    // The file cache and the volumes, which Wine refuses, beside the working
    // sets and the standby list, which it takes.
    ASSERT_TRUE(WriteBytes(p.ConfigPath(),
                           "[高级]\r\n进程工作集=开启\r\n系统文件缓存=开启\r\n"
                           "备用列表=开启\r\n已修改文件缓存=开启\r\n"));
    const Ran ran = Run("/release", true);
    ASSERT_TRUE(ran.ended);
    EXPECT_EQ(ran.code, 1u);
    EXPECT_NE(ran.errors.find("cache ("), std::string::npos) << ran.errors;
    EXPECT_NE(ran.errors.find("volumes ("), std::string::npos) << ran.errors;
    EXPECT_EQ(ran.errors.find("standby"), std::string::npos) << "done: not named";
    EXPECT_TRUE(ran.windows.empty());
    const std::vector<std::string> releases = Releases(History());
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NE(releases[0].find(Utf8(u8",命令行,")), std::string::npos) << releases[0];
    EXPECT_NE(releases[0].find(Utf8(u8",此系统不支持,")), std::string::npos) << releases[0];

    // Areas given on the command line take Config.ini's place for that run.
    const Ran given = Run("/release:ws,standby", true);
    EXPECT_EQ(given.code, 0u) << given.errors;
    EXPECT_EQ(given.errors, "");
    ASSERT_EQ(Releases(History()).size(), 2u);
    EXPECT_EQ(Releases(History())[1].find(Utf8(u8"此系统不支持")), std::string::npos)
        << Releases(History())[1];
}

TEST_F(CommandLineEndToEnd, WithARunningInstanceTheReleaseHappensThereAndItsResultIsTheExitCode) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(p.Start(windir_));
    ShowWindow(p.Main(), SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(p.Main()); }, 10s)) << "in the tray";

    const Ran refused = Run("/release:ws,cache", true);
    ASSERT_TRUE(refused.ended);
    EXPECT_EQ(refused.code, 1u) << "the instance's result: the file cache refused";
    EXPECT_NE(refused.errors.find("cache ("), std::string::npos) << refused.errors;
    EXPECT_TRUE(refused.windows.empty());
    EXPECT_TRUE(WaitFor([&] { return ReportsARelease(p.Main()); }, 30s))
        << "the running instance released";
    std::vector<std::string> releases = Releases(History());
    ASSERT_EQ(releases.size(), 1u) << "one line, the instance's";
    EXPECT_NE(releases[0].find(Utf8(u8",命令行,")), std::string::npos) << releases[0];
    EXPECT_NE(releases[0].find(Utf8(u8",此系统不支持,")), std::string::npos) << releases[0];

    const Ran own = Run("/release", true);
    EXPECT_EQ(own.code, 0u) << "the instance's own areas: the working sets" << own.errors;
    EXPECT_EQ(own.errors, "");
    releases = Releases(History());
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_NE(releases[1].find(Utf8(u8",命令行,")), std::string::npos) << releases[1];
    EXPECT_EQ(MainWindows(), std::vector<HWND>{p.Main()}) << "no second instance";
    EXPECT_FALSE(IsWindowVisible(p.Main())) << "still in the tray";
    EXPECT_TRUE(p.Responds());
    EXPECT_TRUE(p.CloseAndWait());
}

TEST_F(CommandLineEndToEnd, ABadSwitchGivesTheUsageAndExitsWithTwo) {
    Install();
    // Nothing to write to: the usage in the program's box.
    std::optional<BoxView> box;
    const Ran ran = Run("/bogus", false, [&](DWORD pid) {
        box = AnswerBox(pid, "command_line_bad_switch_box.png");
        return true;
    });
    ASSERT_TRUE(ran.ended);
    EXPECT_EQ(ran.code, 2u);
    ASSERT_TRUE(box) << "the usage was shown";
    EXPECT_EQ(box->text.rfind("无法识别: /bogus\n\n用法: Vantorel.exe", 0), 0u) << box->text;
    EXPECT_NE(box->text.find("/release:"), std::string::npos) << box->text;

    // Standard error given: the usage goes there, with no box.
    const Ran area = Run("/release:ws,swap", true);
    ASSERT_TRUE(area.ended);
    EXPECT_EQ(area.code, 2u);
    EXPECT_TRUE(area.windows.empty());
    EXPECT_NE(area.errors.find("swap"), std::string::npos) << area.errors;
    EXPECT_NE(area.errors.find("standby0"), std::string::npos) << area.errors;
    EXPECT_EQ(area.output, "");
    EXPECT_EQ(GetFileAttributesA(History().c_str()), INVALID_FILE_ATTRIBUTES) << "nothing released";
}

TEST_F(CommandLineEndToEnd, HelpShowsTheUsageAndExitsWithZero) {
    Install();
    std::optional<BoxView> box;
    const Ran ran = Run("/?", false, [&](DWORD pid) {
        box = AnswerBox(pid, "command_line_usage_box.png");
        return true;
    });
    ASSERT_TRUE(ran.ended);
    EXPECT_EQ(ran.code, 0u);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text.rfind("用法: Vantorel.exe", 0), 0u) << box->text;

    const Ran written = Run("/?", true);
    EXPECT_EQ(written.code, 0u);
    EXPECT_TRUE(written.windows.empty());
    EXPECT_NE(written.output.find("/release:"), std::string::npos) << written.output;
    EXPECT_NE(written.output.find("volumes"), std::string::npos) << written.output;
    EXPECT_EQ(written.errors, "");
}

// A console of the test's own, as the one a command is typed in, and what
// it shows; the test's standard handles come back when it goes.
class OwnConsole {
  public:
    OwnConsole() {
        for (DWORD s : kStreams) saved_.push_back(GetStdHandle(s));
        // The one Wine may have given the test goes first.
        FreeConsole();
        made_ = AllocConsole() != FALSE;
    }
    ~OwnConsole() {
        if (made_) FreeConsole();
        for (size_t i = 0; i < saved_.size(); ++i) SetStdHandle(kStreams[i], saved_[i]);
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;
    bool Made() const { return made_; }
    // Every character of the screen buffer, row after row.
    std::wstring Text() const {
        const win::Handle out(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!out || !GetConsoleScreenBufferInfo(out.get(), &info)) return {};
        std::wstring text(size_t(info.dwSize.X) * info.dwSize.Y, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(out.get(), text.data(), DWORD(text.size()), {0, 0}, &read);
        text.resize(read);
        return text;
    }

  private:
    static constexpr DWORD kStreams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    std::vector<HANDLE> saved_;
    bool made_ = false;
};

TEST_F(CommandLineEndToEnd, StartedFromAConsoleItWritesThere) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(WriteBytes(p.ConfigPath(), "[高级]\r\n系统文件缓存=开启\r\n"));
    const OwnConsole console;
    ASSERT_TRUE(console.Made()) << GetLastError();
    const Ran ran = Run("/release", false);
    EXPECT_EQ(ran.code, 1u);
    const Ran help = Run("/?", false);
    EXPECT_EQ(help.code, 0u);
    EXPECT_TRUE(help.windows.empty()) << "no box where a console takes the usage";
    const std::wstring screen = console.Text();
    EXPECT_NE(screen.find(L"cache (系统文件缓存): 此系统不支持"), std::wstring::npos)
        << win::Narrow(screen);
    EXPECT_NE(screen.find(L"standby0  低优先级备用列表"), std::wstring::npos)
        << win::Narrow(screen);
}

}  // namespace
