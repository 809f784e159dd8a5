// The flush utility as callers see it: FlushUtilityImage written to a file and
// run as a real child process, its output and exit status read back.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "assets/flush_utility.h"
#include "win/handles.h"

namespace {

// A folder named after this process under the temporary path, so test runs in separate processes
// write separate files. CreateDirectoryA failing because the folder exists is ignored.
std::string TempFolder() {
    char buf[MAX_PATH];
    GetTempPathA(MAX_PATH, buf);
    std::string dir = std::string(buf) + "vantorel-flush-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// The embedded image, as the program would write it.
const std::string& UtilityPath() {
    // Built on first use by a function-local static, so the image is written once and every later
    // call returns the same path. If the file cannot be opened nothing is written, but the path is
    // still returned, and the failure shows up when CreateProcessA cannot start it.
    static const std::string path = [] {
        const std::string p = TempFolder() + "\\empty.exe";
        win::Handle f(CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (f)
            WriteFile(f.get(), assets::FlushUtilityImage.data(),
                      DWORD(assets::FlushUtilityImage.size()), &written, nullptr);
        return p;
    }();
    return path;
}

// The result of one run. When started is false the pipe or CreateProcessA failed and the other
// fields keep their defaults. After a forced end, status holds 99.
struct Outcome {
    bool started = false;
    bool ended = false;  // within the limit; a utility that hangs is ended by force
    DWORD status = 0;
    std::string output;
};

// Moves what the pipe holds now into `out`, without waiting for more.
void Drain(HANDLE pipe, std::string& out) {
    DWORD available = 0;
    // PeekNamedPipe reports the byte count without blocking, and exactly that many bytes are read,
    // so ReadFile never waits on an empty pipe. A failed or empty read stops the loop.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available) {
        std::string chunk(available, '\0');
        DWORD n = 0;
        if (!ReadFile(pipe, chunk.data(), available, &n, nullptr) || !n) return;
        out.append(chunk.data(), n);
    }
}

// The longest a utility may run before it is ended by force.
constexpr DWORD kUtilityLimitMs = 30000;

// Runs `commandLine` with `application` (the utility) and collects what it
// prints on standard output and standard error. The pipe is read only as far
// as it holds data, so a utility that never ends cannot hold the test.
Outcome RunUtility(const std::string& commandLine) {
    Outcome out;
    // Inheritable handles, so the write end can be passed to the child as its standard output and
    // error.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &sa, 0)) return out;
    win::Handle readEnd(r), writeEnd(w);
    // The read end alone is made non-inheritable, so the child gets only the write end.
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    // Standard input is passed through from the test's own.
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = writeEnd.get();
    si.hStdError = writeEnd.get();
    PROCESS_INFORMATION pi{};
    // CreateProcessA may write into its command line, so it gets a writable, NUL-terminated copy.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    // The image path is given on its own, so the first token of the command line can be anything;
    // this is what lets the UnquotedProgramName case pass a bare "empty.exe".
    if (!CreateProcessA(UtilityPath().c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &si, &pi))
        return out;
    win::Handle process(pi.hProcess), thread(pi.hThread);
    // The parent's copy of the write end is closed once the child has its own, so the child is its
    // only writer.
    writeEnd.reset();
    out.started = true;
    const ULONGLONG giveUp = GetTickCount64() + kUtilityLimitMs;
    // Waits 20 ms at a time and drains after each wait, until the process ends or the limit
    // passes.
    while (!out.ended && GetTickCount64() < giveUp) {
        out.ended = WaitForSingleObject(process.get(), 20) == WAIT_OBJECT_0;
        Drain(readEnd.get(), out.output);  // a full pipe would stall the utility
    }
    if (!out.ended) {
        // A hung utility is ended with code 99 and given up to 5 seconds to go.
        TerminateProcess(process.get(), 99);
        WaitForSingleObject(process.get(), 5000);
    }
    // A last drain picks up output written just before the process ended.
    Drain(readEnd.get(), out.output);
    GetExitCodeProcess(process.get(), &out.status);
    // Standard output is in text mode: "\n" reaches the pipe as "\r\n".
    for (size_t at; (at = out.output.find("\r\n")) != std::string::npos;) out.output.erase(at, 1);
    return out;
}

// Quoted so that spaces in the temporary path do not split the program name.
std::string Quoted() { return "\"" + UtilityPath() + "\""; }

std::string OwnExeName() {
    char buf[MAX_PATH];
    GetModuleFileNameA(nullptr, buf, MAX_PATH);
    const std::string full = buf;
    // The part after the last backslash. With no backslash, npos + 1 wraps to 0 and the whole name
    // is kept.
    return full.substr(full.find_last_of('\\') + 1);
}

// Identifiers of all processes in one snapshot. If the snapshot fails, Process32First fails and
// the set stays empty.
std::set<DWORD> RunningPids() {
    std::set<DWORD> pids;
    win::Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 e{};
    e.dwSize = sizeof e;
    for (BOOL more = Process32First(snap.get(), &e); more; more = Process32Next(snap.get(), &e))
        pids.insert(e.th32ProcessID);
    return pids;
}

// A process identifier (below 2^31) that no running process has.
DWORD UnknownPid() {
    const std::set<DWORD> running = RunningPids();
    // Starts just below 2^31 and steps down by 4 until an unused identifier is found: if
    // 0x7FFFFFF0 is running, 0x7FFFFFEC is tried next.
    DWORD pid = 0x7FFFFFF0;
    while (running.count(pid)) pid -= 4;
    return pid;
}

// The usage text expected from -? and /?.
const std::string kUsage = "USAGE: empty.exe {pid | task-name}\n";

// One row of the table: the test name, the command line, the expected exit status and the expected
// output. Command line and output are functions, so pids and paths are worked out when the test
// runs rather than when the table is built.
struct Case {
    const char* name;
    std::function<std::string()> commandLine;
    DWORD status;
    std::function<std::string()> output;
};

// Lets googletest print a case by its name rather than by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FlushContract : public testing::TestWithParam<Case> {};

TEST_P(FlushContract, PrintsAndExitsAsDocumented) {
    const Case& c = GetParam();
    const std::string commandLine = c.commandLine();
    const Outcome out = RunUtility(commandLine);
    ASSERT_TRUE(out.started) << commandLine << ": error " << GetLastError();
    // A hang fails here instead of stalling the suite, because RunUtility ends the utility after
    // the limit.
    ASSERT_TRUE(out.ended) << commandLine << ": still running after " << kUtilityLimitMs << " ms";
    EXPECT_EQ(out.status, c.status) << commandLine;
    EXPECT_EQ(out.output, c.output()) << commandLine;
}

std::string Own() { return std::to_string(GetCurrentProcessId()); }
std::string Unknown() { return std::to_string(UnknownPid()); }
// The message expected for a pid the utility could not act on.
std::string CouldNot(const std::string& pid) {
    return "could not empty working set for process #" + pid + "\n";
}
std::string Nothing() { return {}; }

std::string UpperCase(std::string s) {
    // Upper-cases in place by the Windows ANSI rules.
    CharUpperBuffA(s.data(), DWORD(s.size()));
    return s;
}
// Drops the last four characters, the ".exe" of the test's own name.
std::string Stem(const std::string& exe) { return exe.substr(0, exe.size() - 4); }

// Each Case's name becomes its test name through the last argument. The rows cover usage flags,
// missing arguments, numeric pids with text after the digits ignored, a pid too large for 32 bits
// that is expected to read as 4294967295 rather than wrap, and task names matched in any case and
// with or without ".exe".
INSTANTIATE_TEST_SUITE_P(
    CommandLine, FlushContract,
    testing::Values(
        Case{"DashQuestionMarkPrintsUsage", [] { return Quoted() + " -?"; }, 0,
             [] { return kUsage; }},
        Case{"SlashQuestionMarkPrintsUsage", [] { return Quoted() + " /?"; }, 0,
             [] { return kUsage; }},
        Case{"UnquotedProgramName", [] { return std::string("empty.exe /?"); }, 0,
             [] { return kUsage; }},
        Case{"NoArgument", [] { return Quoted(); }, 1,
             [] { return std::string("missing pid or task name\n"); }},
        Case{"OnlyWhiteSpace", [] { return Quoted() + " \t  "; }, 1,
             [] { return std::string("missing pid or task name\n"); }},
        Case{"LivePid", [] { return Quoted() + " " + Own(); }, 0, Nothing},
        Case{"LivePidAfterMuchWhiteSpace", [] { return Quoted() + " \t   " + Own(); }, 0, Nothing},
        Case{"LivePidFollowedByText", [] { return Quoted() + " " + Own() + "abc 17"; }, 0, Nothing},
        Case{"UnknownPid", [] { return Quoted() + " " + Unknown(); }, 1,
             [] { return CouldNot(Unknown()); }},
        Case{"UnknownPidFollowedByText", [] { return Quoted() + " " + Unknown() + "x1"; }, 1,
             [] { return CouldNot(Unknown()); }},
        Case{"PidZero", [] { return Quoted() + " 0"; }, 1, [] { return CouldNot("0"); }},
        // Too large for a process identifier: must not wrap round to a real one.
        Case{"PidBeyond32Bits", [] { return Quoted() + " " + Own() + "00000000000000000000"; }, 1,
             [] { return CouldNot("4294967295"); }},
        Case{"TaskNameOfThisProcess", [] { return Quoted() + " " + OwnExeName(); }, 0, Nothing},
        Case{"TaskNameInOtherCase", [] { return Quoted() + " " + UpperCase(OwnExeName()); }, 0,
             Nothing},
        Case{"TaskNameWithoutExtension", [] { return Quoted() + " " + Stem(OwnExeName()); }, 0,
             Nothing},
        Case{"TaskNameMatchingNothing", [] { return Quoted() + " no-such-task-vantorel.exe"; }, 1,
             [] { return std::string("no running process named [no-such-task-vantorel.exe]\n"); }},
        Case{"DashWithoutQuestionMarkIsATaskName", [] { return Quoted() + " -x"; }, 1,
             [] { return std::string("no running process named [-x]\n"); }}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A global environment whose TearDown runs once after all tests, deleting the written utility and
// then its folder.
class RemoveUtility : public testing::Environment {
  public:
    void TearDown() override {
        const std::string path = UtilityPath();
        // The last child's image may stay mapped for a moment after it exited.
        for (int i = 0; i < 50 && !DeleteFileA(path.c_str()); ++i) Sleep(20);
        RemoveDirectoryA(path.substr(0, path.find_last_of('\\')).c_str());
    }
};
// Registered during static initialisation, before main runs the tests; googletest takes ownership
// of the object.
const auto* const kRemoveUtility = testing::AddGlobalTestEnvironment(new RemoveUtility);

TEST(FlushUtility, ImageIsAConsoleProgramForThisArchitecture) {
    const auto& img = assets::FlushUtilityImage;
    // The image must hold more than 0x40 bytes, so that offset 0x3C, where the PE header offset is
    // stored, can be read.
    ASSERT_GT(img.size(), 0x40u);
    ASSERT_EQ(img[0], 'M');
    ASSERT_EQ(img[1], 'Z');
    // A little-endian 32-bit offset. The top byte is widened to uint32_t before the 24-bit shift
    // so the shift cannot overflow int.
    const uint32_t pe = img[0x3C] | img[0x3D] << 8 | img[0x3E] << 16 | uint32_t(img[0x3F]) << 24;
    // Keeps every later read inside the image: the last byte read is the high byte of the
    // subsystem field at pe + 24 + 69 = pe + 93, which is below pe + 0x60 = pe + 96.
    ASSERT_LT(pe + 0x60u, img.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&img[pe]), 4), std::string("PE\0\0", 4));
    // The machine field is the first two bytes of the file header, straight after the 4-byte
    // signature.
    const uint16_t machine = uint16_t(img[pe + 4] | img[pe + 5] << 8);
#ifdef _WIN64
    EXPECT_EQ(machine, IMAGE_FILE_MACHINE_AMD64);
#else
    EXPECT_EQ(machine, IMAGE_FILE_MACHINE_I386);
#endif
    // Optional header: Subsystem at offset 68 in both PE32 and PE32+.
    const size_t opt = pe + 24;
    // opt is pe + 24, past the 4-byte signature and the 20-byte file header, so the subsystem
    // field is read at pe + 92 and pe + 93.
    const uint16_t subsystem = uint16_t(img[opt + 68] | img[opt + 69] << 8);
    EXPECT_EQ(subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

}  // namespace
