// The real program against a bare Win32 program of the same shape, measured
// from outside in one run on one display and wineserver: start to main window
// painted; the settings, advanced settings and history windows opened to
// painted, each against the bare program's second window; private bytes 60 s
// after start; idle CPU over 90 s with the pointer away, the window shown and
// then with both programs in the tray; and, measured in this process, the
// history chart's one-second update against one BitBlt of the chart. Every
// goal is printed with both figures, their ratio, and met or not.
//   outside_bench.exe [starts] [--quick | --idle]
// starts: 7 unless given, at least 3; --quick leaves out the figures that
// take minutes (memory at 60 s, idle CPU); --idle gives only those. OUTSIDE_BENCH_PROGRAM, when
// set, names another build of the program (a Windows path) to measure instead. The real program
// runs from a folder of its own with a Config.ini and a full History.csv, as after a while in use.
//
// "Painted" as seen from outside, the same rule for both programs: the window
// is visible, and neither it nor any visible child has an update region left
// (GetUpdateRect answers for another process's windows). A window is painted
// once its first WM_PAINT and those of its children have been answered.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/history.h"
#include "bench/chart_measure.h"
#include "tests/support/program_driver.h"
#include "tests/support/test_support.h"
#include "win/handles.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr WPARAM kBareOpenSecond = 0x7001;  // bench/bare_window.cpp
constexpr char kConfig[] = "[Kavro]\r\n自动优化=关闭\r\n开机启动=关闭\r\n优化时间=60\r\n";
constexpr auto kSettle = 1500ms;  // after a start or a close, before the next measure
constexpr auto kMemoryAfter = 60s;
constexpr auto kIdleFrom = 5s;  // start-up and the one-shot advice are not idle time
constexpr auto kIdleFor = 90s;
constexpr auto kTraySettle = 5s;  // after both went to the tray

// A program in use for a while: a full release history beside it.
std::string FullHistory() {
    std::deque<app::HistoryEntry> entries;
    const int64_t now = app::LocalSecondsNow();
    for (size_t i = 0; i < app::kHistoryLimit; ++i) {
        app::HistoryEntry e;
        e.when = now - int64_t(app::kHistoryLimit - i) * 600;
        e.freedMegabytes = 40.0 + double(i % 97);
        e.loadBefore = 60 + int(i % 30);
        e.loadAfter = 45 + int(i % 20);
        e.areas[0] = app::AreaRecord{app::AreaOutcome::Done, 12.5};
        e.trimmed = 80 + int(i % 40);
        e.durationMs = 300;
        entries.push_back(e);
    }
    return app::HistoryCsv(entries);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct TopSearch {
    DWORD pid;
    const char* caption;
    HWND found = nullptr;
};

// The caption is read from the system's copy (GetWindowTextA sends nothing to
// another process), so a program busy starting does not hold the search up.
BOOL CALLBACK FindTop(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<TopSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != s->pid || !IsWindowVisible(h)) return TRUE;
    char text[128] = {};
    GetWindowTextA(h, text, sizeof text);
    if (lstrcmpA(text, s->caption) != 0) return TRUE;
    s->found = h;
    return FALSE;
}

BOOL CALLBACK AnyChildUnpainted(HWND h, LPARAM lp) {
    if (IsWindowVisible(h) && GetUpdateRect(h, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(lp) = true;
        return FALSE;
    }
    return TRUE;
}

bool Painted(HWND top) {
    if (!IsWindowVisible(top) || GetUpdateRect(top, nullptr, FALSE)) return false;
    bool unpainted = false;
    EnumChildWindows(top, AnyChildUnpainted, reinterpret_cast<LPARAM>(&unpainted));
    return !unpainted;
}

// Polls closely: the figures are tens of milliseconds.
// `shown`, when given, gets the moment the window was first seen visible.
HWND WaitPainted(DWORD pid, const char* caption, HANDLE process, Clock::duration limit,
                 Clock::time_point* shown = nullptr) {
    const auto end = Clock::now() + limit;
    HWND found = nullptr;
    while (Clock::now() < end) {
        if (!found) {
            TopSearch s{pid, caption};
            EnumWindows(FindTop, reinterpret_cast<LPARAM>(&s));
            found = s.found;
            if (found && shown) *shown = Clock::now();
        }
        if (found && Painted(found)) return found;
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return nullptr;
        Sleep(1);
    }
    return nullptr;
}

// ------------------------------------------------------------ host figures

// Wine runs each Windows process as a host process; /proc is reached through
// the drive that maps the host's root.
std::string HostFile(const std::string& path) {
    const win::Handle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return {};
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f.get(), buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    return out;
}

// The host process whose command line names `exe` (a Windows path); 0 when
// there is no host below or none matches.
long HostPid(const std::string& exe) {
    const std::string name = exe.substr(exe.find_last_of('\\') + 1);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    long pid = 0;
    do {
        const char* n = fd.cFileName;
        if (!*n || std::strspn(n, "0123456789") != std::strlen(n)) continue;
        std::string cmd = HostFile(std::string("Z:\\proc\\") + n + "\\cmdline");
        std::replace(cmd.begin(), cmd.end(), '\0', ' ');
        std::replace(cmd.begin(), cmd.end(), '/', '\\');
        if (cmd.find(exe) != std::string::npos ||
            (cmd.find(name) != std::string::npos && cmd.find(exe.substr(3)) != std::string::npos))
            pid = std::atol(n);
    } while (!pid && FindNextFileA(find, &fd));
    FindClose(find);
    return pid;
}

// User and system clock ticks of the host process, all its threads.
std::optional<long long> HostTicks(long pid) {
    const std::string stat = HostFile("Z:\\proc\\" + std::to_string(pid) + "\\stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // Fields after the command's name, from the state (field 3) on.
    std::vector<std::string> fields;
    std::string field;
    for (char c : stat.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (fields.size() < 13) return std::nullopt;
    return std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str());  // fields 14, 15
}

// A "Key:   1234 kB" line of /proc/<pid>/status, in bytes.
std::optional<long long> HostStatus(long pid, const char* key) {
    const std::string status = HostFile("Z:\\proc\\" + std::to_string(pid) + "\\status");
    const std::string tag = std::string("\n") + key + ":";
    const auto at = status.find(tag);
    if (at == std::string::npos) return std::nullopt;
    return std::atoll(status.c_str() + at + tag.size()) * 1024;
}

// ------------------------------------------------------------ the programs

// A window the benchmark opens and times: `open` asks for it (a click on a
// button of `from`), and the time runs until a top-level window with
// `caption` is painted. `through`, when set, is a window opened first and
// untimed, whose button opens this one (the advanced settings are opened
// from the settings window).
using Opener = std::function<bool(HWND from)>;
struct Second {
    const char* name;
    const char* caption;
    Opener open;
    const Second* through = nullptr;
};

struct Subject {
    const char* name;
    std::string exe;  // the copy in its own folder
    const char* mainCaption;
    std::vector<const Second*> seconds;
    PROCESS_INFORMATION pi{};
    HWND main = nullptr;

    bool Start(const std::string& windir, Clock::time_point& started) {
        std::string env;
        if (char* block = GetEnvironmentStringsA()) {
            for (const char* p = block; *p; p += strlen(p) + 1)
                if (_strnicmp(p, "windir=", 7) != 0) env.append(p).push_back('\0');
            FreeEnvironmentStringsA(block);
        }
        env.append("windir=" + windir).push_back('\0');
        env.push_back('\0');
        const std::string folder = exe.substr(0, exe.find_last_of('\\'));
        std::string cmd = "\"" + exe + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        started = Clock::now();
        if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, env.data(),
                            folder.c_str(), &si, &pi))
            return false;
        CloseHandle(pi.hThread);
        pi.hThread = nullptr;
        return true;
    }
    void Stop() {
        if (!pi.hProcess) return;
        if (main) PostMessageA(main, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
            std::printf("note: %s did not end when closed; ended by force\n", name);
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hProcess);
        pi = {};
        main = nullptr;
    }
};

Opener ClickOn(const char* text) {
    return [text](HWND from) {
        const auto button = ChildrenOf(from, nullptr, text);
        if (button.empty()) return false;
        PostMessageA(button[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
        PostMessageA(button[0], WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
        return true;
    };
}

const Second kSettings{"settings", "释放设置", ClickOn("释放设置")};
const Second kAdvanced{"advanced settings", "高级设置", ClickOn("高级设置..."), &kSettings};
const Second kHistory{"history", "释放记录", ClickOn("释放记录")};
const Second kBareSecond{"bare second", "bare second", [](HWND main) {
                             return PostMessageA(main, WM_COMMAND, kBareOpenSecond, 0) != 0;
                         }};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Openings {
    std::vector<double> first, later;
    std::vector<double> shown;  // asked to first seen visible, every opening
};

struct Timings {
    std::vector<double> start;
    std::vector<double> shown;     // start to the main window first seen visible
    std::vector<Openings> opened;  // by the subject's second windows
};

void CloseAndWait(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    for (int w = 0; w < 10000 && IsWindow(window); ++w) Sleep(1);
}

// `w` opened once and timed to painted; closed again. `shown` gets the time
// to the window first seen visible: what went before is its making, what
// came after its first paint.
std::optional<double> OpenOnce(Subject& s, const Second& w, double& shown) {
    HWND from = s.main, through = nullptr;
    if (w.through) {
        if (!w.through->open(s.main)) return std::nullopt;
        through = WaitPainted(s.pi.dwProcessId, w.through->caption, s.pi.hProcess, 30s);
        if (!through) return std::nullopt;
        std::this_thread::sleep_for(kSettle / 3);
        from = through;
    }
    const auto asked = Clock::now();
    std::optional<double> ms;
    if (w.open(from)) {
        Clock::time_point seen;
        if (HWND second = WaitPainted(s.pi.dwProcessId, w.caption, s.pi.hProcess, 30s, &seen)) {
            ms = Ms(Clock::now() - asked);
            shown = Ms(seen - asked);
            CloseAndWait(second);
        }
    }
    if (through) CloseAndWait(through);
    return ms;
}

// One start of `s`: start to painted, then each second window opened three
// times (the first opening in a run apart), then the program closed.
bool Round(Subject& s, const std::string& windir, Timings& t) {
    Clock::time_point started;
    if (!s.Start(windir, started)) {
        std::printf("error: %s did not start\n", s.name);
        return false;
    }
    Clock::time_point shown;
    s.main = WaitPainted(s.pi.dwProcessId, s.mainCaption, s.pi.hProcess, 30s, &shown);
    const auto painted = Clock::now();
    if (!s.main) {
        std::printf("error: %s showed no painted main window\n", s.name);
        s.Stop();
        return false;
    }
    t.start.push_back(Ms(painted - started));
    t.shown.push_back(Ms(shown - started));
    t.opened.resize(s.seconds.size());
    for (size_t k = 0; k < s.seconds.size(); ++k) {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(kSettle);
            double shown = 0;
            const auto ms = OpenOnce(s, *s.seconds[k], shown);
            if (!ms) {
                std::printf("error: %s showed no painted %s window\n", s.name, s.seconds[k]->name);
                break;
            }
            (i == 0 ? t.opened[k].first : t.opened[k].later).push_back(*ms);
            t.opened[k].shown.push_back(shown);
        }
    }
    std::this_thread::sleep_for(kSettle / 3);
    s.Stop();
    std::this_thread::sleep_for(kSettle / 3);
    return true;
}

void Line(const char* measure, const char* unit, double real, double bare, const char* goal,
          double ratio, bool met) {
    std::printf("%-44s %10.1f %s %10.1f %s  %7.2fx  goal %-14s %s\n", measure, real, unit, bare,
                unit, ratio, goal, met ? "met" : "NOT MET");
}

void Header() { std::printf("\n%-44s %13s %13s  %8s\n", "measure", "Vantorel", "bare", "ratio"); }

void PrintStartAndOpen(const Subject& realS, const Timings& real, const Timings& bare) {
    const double rs = Median(real.start), bs = Median(bare.start);
    Line("start -> main window painted", "ms", rs, bs, "<= 1.3x", rs / bs, rs <= 1.3 * bs);
    const Openings none;
    const Openings& b = bare.opened.empty() ? none : bare.opened[0];
    const double bf = Median(b.first), bl = Median(b.later);
    for (size_t k = 0; k < realS.seconds.size() && k < real.opened.size(); ++k) {
        const Openings& r = real.opened[k];
        const double rf = Median(r.first), rl = Median(r.later);
        char label[64];
        std::snprintf(label, sizeof label, "%s opened -> painted, first", realS.seconds[k]->name);
        Line(label, "ms", rf, bf, "<= 3x", rf / bf, rf <= 3 * bf);
        std::snprintf(label, sizeof label, "%s opened -> painted, later", realS.seconds[k]->name);
        Line(label, "ms", rl, bl, "<= 2x", rl / bl, rl <= 2 * bl);
        std::printf(
            "  (first seen visible after %.1f ms, bare %.1f ms: the window's making; the "
            "rest is its first paint)\n",
            Median(r.shown), Median(b.shown));
    }
}

void PrintChart(const bench::ChartFigures& c) {
    Line("history chart, the one-second update", "us", c.second * 1e6, c.blit * 1e6, "<= 3x BitBlt",
         c.second / c.blit, c.second <= 3 * c.blit);
    std::printf(
        "  (bare: one BitBlt of the chart; the chart drawn in %ld of %ld seconds, %ld in "
        "full; one full drawing %.3f ms)\n",
        c.drawn, c.seconds, c.drawnInFull, c.full * 1e3);
}

// The chart measured in this process, in a plain window of its own.
bench::ChartFigures MeasureChart() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OutsideBenchChart";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "chart", WS_POPUP | WS_VISIBLE, 0, 0, 640,
                                  250, nullptr, nullptr, wc.hInstance, nullptr);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    const bench::ChartFigures c = bench::MeasureReleaseChart(window);
    DestroyWindow(window);
    return c;
}

// The real program's desktop shortcut, made at its first activation.
std::string DesktopShortcut() {
    char desktop[MAX_PATH] = {};
    GetEnvironmentVariableA("USERPROFILE", desktop, MAX_PATH);
    return std::string(desktop) + "\\Desktop\\Vantorel.lnk";
}

// Ticks of both programs' host processes over one idle stretch.
struct IdleSpan {
    std::optional<long long> real0, real1, bare0, bare1;
    double seconds = 0;
};

struct TakeTicks {
    long realPid, barePid;
    void From(IdleSpan& s) const { s.real0 = HostTicks(realPid), s.bare0 = HostTicks(barePid); }
    void To(IdleSpan& s, Clock::time_point from) const {
        s.real1 = HostTicks(realPid), s.bare1 = HostTicks(barePid);
        s.seconds = std::chrono::duration<double>(Clock::now() - from).count();
    }
};

// What both programs cost while running side by side and left alone.
struct LongFigures {
    PROCESS_MEMORY_COUNTERS_EX realMemory{}, bareMemory{};
    std::optional<long long> realAnon, bareAnon;
    IdleSpan shown, tray;
    bool inTray = false;
};

PROCESS_MEMORY_COUNTERS_EX MemoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m);
    return m;
}

// Both at once: apart on the screen, pointer away; the window shown, then
// both in the tray.
bool MeasureLong(Subject& real, Subject& bare, const std::string& windir, LongFigures& f) {
    Clock::time_point started;
    if (!real.Start(windir, started) || !bare.Start(windir, started)) return false;
    real.main = WaitPainted(real.pi.dwProcessId, real.mainCaption, real.pi.hProcess, 30s);
    bare.main = WaitPainted(bare.pi.dwProcessId, bare.mainCaption, bare.pi.hProcess, 30s);
    if (!real.main || !bare.main) return false;
    SetWindowPos(bare.main, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    const TakeTicks ticks{HostPid(real.exe), HostPid(bare.exe)};
    if (!ticks.realPid || !ticks.barePid)
        std::printf("note: host processes not found; no host figures\n");

    std::this_thread::sleep_until(started + kIdleFrom);
    ticks.From(f.shown);
    const auto idleFrom = Clock::now();
    std::this_thread::sleep_until(started + kMemoryAfter);
    f.realMemory = MemoryOf(real.pi.hProcess);
    f.bareMemory = MemoryOf(bare.pi.hProcess);
    f.realAnon = HostStatus(ticks.realPid, "RssAnon");
    f.bareAnon = HostStatus(ticks.barePid, "RssAnon");
    std::this_thread::sleep_until(idleFrom + kIdleFor);
    ticks.To(f.shown, idleFrom);

    // Minimized, which hides each window.
    PostMessageA(real.main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PostMessageA(bare.main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    for (int w = 0; w < 10000 && (IsWindowVisible(real.main) || IsWindowVisible(bare.main)); ++w)
        Sleep(1);
    f.inTray = !IsWindowVisible(real.main) && !IsWindowVisible(bare.main);
    if (!f.inTray) std::printf("note: a window stayed visible when minimized\n");
    std::this_thread::sleep_for(kTraySettle);
    ticks.From(f.tray);
    const auto trayFrom = Clock::now();
    std::this_thread::sleep_for(kIdleFor);
    ticks.To(f.tray, trayFrom);
    real.Stop();
    bare.Stop();
    return true;
}

void PrintIdle(const char* where, const IdleSpan& s) {
    if (!(s.real0 && s.real1 && s.bare0 && s.bare1)) return;
    const double rt = double(*s.real1 - *s.real0), bt = double(*s.bare1 - *s.bare0);
    char label[64];
    std::snprintf(label, sizeof label, "idle CPU over %.0f s, %s (ticks)", s.seconds, where);
    // A bare program that used no tick at all cannot give a ratio.
    Line(label, "tk", rt, bt, "<= 1.0x", bt > 0 ? rt / bt : (rt > 0 ? 99.0 : 1.0), rt <= bt);
}

void PrintLong(const LongFigures& f) {
    constexpr double kMB = 1024.0 * 1024.0;
    // Wine leaves PrivateUsage at 0 and counts a process's committed private
    // memory in PagefileUsage, as Windows does too.
    const bool privateKnown = f.realMemory.PrivateUsage && f.bareMemory.PrivateUsage;
    const double rp =
        double(privateKnown ? f.realMemory.PrivateUsage : f.realMemory.PagefileUsage) / kMB;
    const double bp =
        double(privateKnown ? f.bareMemory.PrivateUsage : f.bareMemory.PagefileUsage) / kMB;
    Line(privateKnown ? "private bytes 60 s after start" : "private bytes (pagefile usage) at 60 s",
         "MB", rp, bp, "<= bare+4 MB", rp / bp, rp <= bp + 4);
    if (f.realAnon && f.bareAnon) {
        const double ra = double(*f.realAnon) / kMB, ba = double(*f.bareAnon) / kMB;
        Line("anonymous memory (RssAnon) 60 s after start", "MB", ra, ba, "<= bare+4 MB", ra / ba,
             ra <= ba + 4);
    }
    PrintIdle("window shown", f.shown);
    if (f.inTray) PrintIdle("in the tray", f.tray);
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int starts = std::max(argc > 1 ? std::atoi(argv[1]) : 7, 3);
    const bool quick = argc > 2 && std::string(argv[2]) == "--quick";
    const bool idleOnly = argc > 2 && std::string(argv[2]) == "--idle";
    const std::string dir = MakeTempDir("vantorel outside ");
    const std::string windir = dir + "\\windows";
    CreateDirectoryA(windir.c_str(), nullptr);
    const bool hadShortcut =
        GetFileAttributesA(DesktopShortcut().c_str()) != INVALID_FILE_ATTRIBUTES;

    // Each program from a folder of its own, the real one with its settings.
    // OUTSIDE_BENCH_PROGRAM names another build of the program to hold
    // against the same bare one (an older one, to see what a change gained).
    char other[MAX_PATH] = {};
    const bool otherBuild = GetEnvironmentVariableA("OUTSIDE_BENCH_PROGRAM", other, MAX_PATH) > 0;
    ProgramDriver realCopy(otherBuild ? std::string(other) : WindowsPath(VANTOREL_EXE),
                           dir + "\\real");
    if (otherBuild) std::printf("program: %s\n", other);
    ProgramDriver bareCopy(WindowsPath(BARE_WINDOW_EXE), dir + "\\bare");
    WriteBytes(realCopy.ConfigPath(), kConfig);
    WriteBytes(realCopy.Folder() + "\\" + app::kHistoryFileName, FullHistory());
    Subject real{
        "Vantorel", realCopy.ExePath(), "Vantorel 1.0.0", {&kSettings, &kAdvanced, &kHistory}};
    Subject bare{"bare", bareCopy.ExePath(), "bare window", {&kBareSecond}};

    std::printf("%d starts of each program, alternating; medians.\n", starts);
    // A first start of each warms the disk cache and lets the real program
    // make its shortcut; not counted.
    Timings warmReal, warmBare, realT, bareT;
    if (!Round(real, windir, warmReal) || !Round(bare, windir, warmBare)) return 1;
    for (int i = 0; i < (idleOnly ? 0 : starts); ++i) {
        if (!Round(real, windir, realT) || !Round(bare, windir, bareT)) return 1;
        std::printf("  start %d: Vantorel %.1f ms (shown at %.1f), bare %.1f ms (shown at %.1f)\n",
                    i + 1, realT.start.back(), realT.shown.back(), bareT.start.back(),
                    bareT.shown.back());
    }

    LongFigures figures;
    if (!quick && !MeasureLong(real, bare, windir, figures)) return 1;
    Header();
    if (!idleOnly) PrintStartAndOpen(real, realT, bareT);
    if (!quick) PrintLong(figures);
    if (!idleOnly) PrintChart(MeasureChart());
    std::printf(quick ? "(--quick: memory and idle CPU left out)\n"
                      : "(memory during use, minute 5 to the end: bench/soak.sh)\n");

    if (!hadShortcut) DeleteFileA(DesktopShortcut().c_str());
    RemoveTree(dir);
    return 0;
}
