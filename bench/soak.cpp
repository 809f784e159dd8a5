// Soak of the real program: a copy of Vantorel.exe in a folder of its own,
// worked from outside for a while (minutes as the first argument, 2 unless
// given). The mouse keeps moving over and off the caption buttons and
// controls; 500 releases, 100 settings saves (each with its message box),
// 100 minimize-to-tray and restore cycles and 200 steps of the memory load
// (the soak takes and gives back memory, so that the tray icon, which shows
// the load, is drawn anew) are spread over the run. Every 10 s
// the program's GDI objects, USER windows, handles and private bytes are
// sampled; a table and the goals follow at the end. Exit status 1 when a goal
// is missed, with a line saying which. Private bytes are printed at minute 5
// and at the end, beside those of the bare program (bench/bare_window.cpp)
// idle in the tray beside it.
//   soak.exe [minutes]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "tests/support/program_driver.h"
#include "tests/support/test_support.h"
#include "toolkit/form.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr int kReleases = 500;
constexpr int kSettingsCycles = 100;  // each save shows one message box
constexpr int kTrayCycles = 100;
constexpr int kLoadSteps = 200;
// Each step of the load takes or gives back this share of physical memory,
// enough to move the whole percentage the tray icon shows.
constexpr double kLoadStepShare = 0.015;
constexpr int kLoadLevels = 3;
constexpr auto kSamplePeriod = 10s;
constexpr auto kWarmUp = 60s;
constexpr long kCountTolerance = 2;
constexpr double kBytesTolerance = 0.05;
constexpr auto kResponseLimit = 1000ms;

constexpr char kSettingsCaption[] = "释放设置";
constexpr char kSavedText[] = "设置保存成功!  ";
constexpr char kInitialConfig[] =
    "[Kavro]\r\n自动优化=关闭\r\n开机启动=关闭\r\n优化时间=60\r\n"
    "[自动触发]\r\n托盘图标显示内存占用率=开启\r\n";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---------------------------------------------------------------- the mouse

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT ScreenRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

void MoveTo(POINT p) {
    // Absolute input is normalised to 0..65535 over the primary screen.
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG((p.x * 65535LL + cx / 2) / std::max(cx - 1, 1));
    in.mi.dy = LONG((p.y * 65535LL + cy / 2) / std::max(cy - 1, 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if (SendInput(1, &in, sizeof in) != 1) SetCursorPos(p.x, p.y);
}

// Brings the pointer to the screen point `p` and clicks `target` there. The
// press and release are posted in `target`'s coordinates: under Wine the
// display reports the pointer's earlier moves late, each putting it back where
// it was, so a real press could land where the pointer was a moment ago.
void ClickOn(HWND target, POINT p) {
    SetCursorPos(p.x, p.y);
    MoveTo(p);
    std::this_thread::sleep_for(60ms);
    POINT c = p;
    ScreenToClient(target, &c);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    PostMessageA(target, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
}

// Caption buttons of a skinned frame sit in a strip at the top right: help,
// minimize, close from the left on the main window, close alone on the
// settings window. Centres from the window's right edge.
POINT CaptionButton(HWND hwnd, int fromRight) {
    const RECT r = ScreenRect(hwnd);
    return {r.right - fromRight, r.top + 10};
}
constexpr int kCloseFromRight = 18, kMinimizeFromRight = 52, kHelpFromRight = 79;

// Keeps the pointer travelling along a route over one window and off it.
class MouseRoute {
  public:
    void Over(HWND window) {
        if (window != window_ || points_.empty()) Plan(window);
    }
    // One step of at most `stride` pixels.
    void Step(int stride = 9) {
        if (points_.empty()) return;
        const POINT to = points_[next_];
        const int dx = to.x - at_.x, dy = to.y - at_.y;
        const int dist = std::max(std::abs(dx), std::abs(dy));
        if (dist <= stride) {
            at_ = to;
            if (++next_ == points_.size()) {
                next_ = 0;
                Plan(window_);  // the window may have moved
            }
        } else {
            at_.x += dx * stride / dist;
            at_.y += dy * stride / dist;
        }
        MoveTo(at_);
    }

  private:
    void Plan(HWND window) {
        window_ = window;
        points_.clear();
        next_ = 0;
        if (!IsWindow(window) || !IsWindowVisible(window)) return;
        const RECT r = ScreenRect(window);
        auto child = [&](const char* cls, const char* text) {
            const auto found = ChildrenOf(window, cls, text);
            if (!found.empty()) points_.push_back(Centre(ScreenRect(found[0])));
        };
        points_.push_back({r.left - 30, r.top + 60});
        const bool isMain = GetWindow(window, GW_OWNER) == nullptr;
        if (isMain) {
            points_.push_back(CaptionButton(window, kHelpFromRight));
            points_.push_back(CaptionButton(window, kMinimizeFromRight));
        }
        points_.push_back(CaptionButton(window, kCloseFromRight));
        points_.push_back({r.right + 25, r.top + 8});
        if (isMain) {
            child("msctls_progress32", nullptr);
            child("Button", nullptr);
            child(nullptr, kSettingsCaption);
        } else {
            child("Button", "自动优化");
            child("Edit", nullptr);
            child("Button", "开机自启动");
            child("Button", "保存设置");
        }
        points_.push_back({(r.left + r.right) / 2, r.bottom + 30});
        if (at_.x == 0 && at_.y == 0) at_ = points_[0];
    }

    HWND window_ = nullptr;
    std::vector<POINT> points_;
    size_t next_ = 0;
    POINT at_{};
};

// ---------------------------------------------------------------- sampling

struct Sample {
    double t = 0;
    long gdi = -1;
    long windows = 0;
    long handles = -1;
    long long privateBytes = -1;
    double pingMs = -1;  // -1: no answer
    int releases = 0, saves = 0, trayCycles = 0, loadChanges = 0;
};

struct WindowCount {
    DWORD pid;
    long n = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
    ++reinterpret_cast<WindowCount*>(lp)->n;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM lp) {
    auto* c = reinterpret_cast<WindowCount*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != c->pid) return TRUE;
    ++c->n;
    EnumChildWindows(hwnd, CountChild, lp);
    return TRUE;
}

long UserWindows(DWORD pid) {
    WindowCount c{pid};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&c));
    return c.n;
}

// GetProcessHandleCount of another process reports 0 under Wine: there the
// handles are counted by duplicating every handle value the process may use.
long Handles(HANDLE process) {
    DWORD n = 0;
    if (GetProcessHandleCount(process, &n) && n > 0) return long(n);
    long count = 0;
    for (ULONG_PTR value = 4; value <= 4 * 8192; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0,
                            FALSE, DUPLICATE_SAME_ACCESS)) {
            ++count;
            CloseHandle(copy);
        }
    }
    return count;
}

// Private bytes; Wine leaves PrivateUsage at 0 and counts the process's
// private memory in PagefileUsage (on Windows the two are the same figure).
long long PrivateBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                              sizeof pmc))
        return -1;
    return static_cast<long long>(pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage);
}

// Milliseconds until WM_NULL came back; -1 when it did not within 30 s.
double Ping(HWND hwnd) {
    const auto start = Clock::now();
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r)) return -1;
    return Seconds(Clock::now() - start) * 1000;
}

// ---------------------------------------------------------------- the soak

class Soak {
  public:
    // `bare`: the bare program of the same shape, running beside it, whose
    // private bytes at the end the program's are held against.
    Soak(ProgramDriver& program, Clock::duration length, HANDLE bare)
        : p_(program), length_(length), bare_(bare) {}

    int Run();

  private:
    // Dispatches, moves the mouse and watches the program until `done`.
    bool Wait(const std::function<bool()>& done, std::chrono::milliseconds limit);
    void Idle(std::chrono::milliseconds d) {
        Wait([] { return false; }, d);
    }
    void Release();
    void SettingsCycle();
    void TrayCycle();
    void LoadStep();
    void GiveBackMemory();
    void TakeSample();
    bool CheckMemory();
    void Fail(const std::string& line);
    // The last actions, shown with a fault.
    void Trace(const std::string& what) {
        char at[32];
        std::snprintf(at, sizeof at, "%8.2f s  ", Seconds(Clock::now() - start_));
        trace_.push_back(at + what);
        if (trace_.size() > 16) trace_.erase(trace_.begin());
    }
    bool Alive();
    HWND ReleaseButton() const { return OnlyChild(p_.Main(), "Button"); }
    bool CheckGoals();
    // Counts flat after the warm-up minute.
    bool CheckFlat();
    // The program closes normally and the last save is what the files hold.
    bool CheckNothingLost();
    void PrintTable() const;

    ProgramDriver& p_;
    Clock::duration length_;
    Clock::time_point start_;
    MouseRoute mouse_;
    HWND over_ = nullptr;  // the window the mouse travels over
    std::vector<Sample> samples_;
    std::vector<std::string> failures_, trace_;
    // Seconds spent per kind of action: releases, settings cycles, tray cycles.
    double spent_[4] = {};
    double worstPing_ = 0;
    int slowPings_ = 0;
    Clock::time_point lastPing_;
    HANDLE bare_ = nullptr;
    long long bareBytes_ = -1;
    int releases_ = 0, buttonReleases_ = 0, saves_ = 0, boxes_ = 0, trayCycles_ = 0;
    // Steps of the memory load, and those after which the load had moved.
    int loadSteps_ = 0, loadChanges_ = 0;
    std::vector<void*> taken_;  // memory the soak holds to raise the load
    bool lost_ = false;         // the program ended or stopped answering for good
    // What the last save stored.
    bool autoOn_ = false, startup_ = false;
    std::string interval_ = "60";
};

void Soak::Fail(const std::string& line) {
    failures_.push_back(line);
    std::printf("FAULT at %.1f s: %s\n", Seconds(Clock::now() - start_), line.c_str());
    for (const auto& t : trace_) std::printf("    after %s\n", t.c_str());
    const std::string shot =
        OutputDir() + "\\soak-fault-" + std::to_string(failures_.size()) + ".png";
    if (failures_.size() <= 5 && SaveScreenshot(nullptr, shot))
        std::printf("    screen: %s\n", shot.c_str());
    std::fflush(stdout);
}

bool Soak::Alive() {
    if (lost_) return false;
    if (!p_.Running()) {
        DWORD code = 0;
        GetExitCodeProcess(p_.Process(), &code);
        char text[96];
        std::snprintf(text, sizeof text, "the program ended during the soak (exit code 0x%lX)",
                      static_cast<unsigned long>(code));
        Fail(text);
        lost_ = true;
        return false;
    }
    if (Clock::now() - lastPing_ >= 1s) {
        lastPing_ = Clock::now();
        const double ms = Ping(p_.Main());
        if (ms < 0 || ms > double(kResponseLimit.count())) ++slowPings_;
        worstPing_ = std::max(worstPing_, ms);
        if (ms < 0) {
            // Gone or stuck: which, and how the process ends.
            const bool window = IsWindow(p_.Main());
            const DWORD ended = WaitForSingleObject(p_.Process(), 15000);
            DWORD code = 0;
            GetExitCodeProcess(p_.Process(), &code);
            char text[200];
            std::snprintf(text, sizeof text,
                          "the main window did not answer WM_NULL (%s); 15 s later the process "
                          "%s (code 0x%lX)",
                          window ? "it exists: the program stalled" : "it is gone",
                          ended == WAIT_OBJECT_0 ? "had ended" : "still ran",
                          static_cast<unsigned long>(code));
            Fail(text);
            lost_ = true;
            return false;
        }
    }
    return true;
}

bool Soak::Wait(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= end || !Alive()) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        mouse_.Over(over_);
        mouse_.Step();
        std::this_thread::sleep_for(15ms);
    }
    return true;
}

void Soak::Release() {
    HWND button = ReleaseButton();
    bool clicked = false;
    if (button && IsWindowEnabled(button) && IsWindowVisible(p_.Main())) {
        const POINT c = Centre(ScreenRect(button));
        if (WindowFromPoint(c) == button) {
            Trace("click on the release button");
            // The button is disabled for the countdown that the release starts.
            ClickOn(button, c);
            clicked = Wait([&] { return !IsWindowEnabled(button); }, 2s);
        }
    }
    if (clicked) {
        ++buttonReleases_;
    } else {
        // During a countdown the button is disabled: the tray menu's command.
        Trace("release by the tray menu's command");
        PostMessageA(p_.Main(), WM_COMMAND, MAKEWPARAM(app::kMenuReleaseNow, 0), 0);
        Ping(p_.Main());  // one release at a time: it has run when this returns
    }
    ++releases_;
    Idle(15ms);
}

void Soak::SettingsCycle() {
    const int i = saves_;
    HWND settings = nullptr;
    if (HWND gear = OnlyChild(p_.Main(), nullptr, kSettingsCaption)) {
        const POINT c = Centre(ScreenRect(gear));
        if (WindowFromPoint(c) == gear) {
            Trace("click on the gear");
            ClickOn(gear, c);
            Wait([&] { return (settings = p_.FindWindowOf(kSettingsCaption)) != nullptr; }, 10s);
        }
    }
    if (!settings) {
        Trace("gear by messages");
        settings = p_.OpenSettings();
    }
    if (!settings) {
        if (Alive()) Fail("the settings window did not open");
        return;
    }
    over_ = settings;
    Idle(250ms);
    // Alternate the boxes; each interval differs, and stays long enough that
    // automatic releases do not crowd the run.
    const bool autoOn = i % 2 == 0, startup = i % 3 == 0;
    const std::string interval = std::to_string(600 + i);
    Trace(std::string("save: auto ") + (autoOn ? "on" : "off") + ", " + interval + " s, startup " +
          (startup ? "on" : "off"));
    p_.ChooseAndSave(settings, autoOn, interval, startup);
    HWND box = nullptr;
    Wait([&] { return (box = p_.FindWindowOf("提示", "#32770")) != nullptr; }, 15s);
    over_ = box;
    Idle(150ms);
    Trace(box ? "answer the box" : "no box yet");
    const auto answer = p_.AnswerBox(5s);
    over_ = p_.Main();
    if (!answer) {
        if (Alive()) Fail("no message box after saving the settings");
        return;
    }
    ++boxes_;
    if (answer->text != kSavedText) Fail("the save reported: " + answer->text);
    autoOn_ = autoOn;
    startup_ = startup;
    if (autoOn) interval_ = interval;
    ++saves_;
    if (!Wait([&] { return !IsWindow(settings); }, 10s) && Alive())
        Fail("the settings window stayed open after the save");
}

void Soak::TrayCycle() {
    HWND main = p_.Main();
    const int i = trayCycles_;
    // The caption's minimize button, or the system command it sends.
    bool clicked = false;
    if (i % 2 == 0) {
        const POINT c = CaptionButton(main, kMinimizeFromRight);
        if (WindowFromPoint(c) == main) {
            Trace("click on the minimize caption button");
            ClickOn(main, c);
            clicked = true;
        }
    }
    if (!clicked) {
        Trace("SC_MINIMIZE");
        PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    if (!Wait([&] { return !IsWindowVisible(main); }, 10s)) {
        if (Alive()) {
            Fail(clicked ? "the minimize caption button did not hide the window"
                         : "minimizing did not hide the window");
            PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            Wait([&] { return !IsWindowVisible(main); }, 10s);
        }
    }
    Idle(200ms);
    // The icon's left click; every other time a full double click.
    const UINT id = 1;
    Trace(i % 2 ? "tray icon: double click" : "tray icon: click");
    PostMessageA(main, tk::kTrayMessage, id, WM_LBUTTONDOWN);
    PostMessageA(main, tk::kTrayMessage, id, WM_LBUTTONUP);
    if (i % 2 == 1) {
        PostMessageA(main, tk::kTrayMessage, id, WM_LBUTTONDBLCLK);
        PostMessageA(main, tk::kTrayMessage, id, WM_LBUTTONUP);
    }
    if (!Wait([&] { return IsWindowVisible(main) && !IsIconic(main); }, 10s)) {
        if (Alive()) {
            Fail("the tray icon's click did not bring the window back");
            PostMessageA(main, WM_COMMAND, MAKEWPARAM(app::kMenuShow, 0), 0);
            Wait([&] { return IsWindowVisible(main) && !IsIconic(main); }, 10s);
        }
        return;
    }
    ++trayCycles_;
}

int MemoryLoad() {
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    GlobalMemoryStatusEx(&m);
    return int(m.dwMemoryLoad);
}

void Soak::GiveBackMemory() {
    for (void* block : taken_) VirtualFree(block, 0, MEM_RELEASE);
    taken_.clear();
}

// Takes or gives back one block of memory, up and down between none and
// kLoadLevels blocks, and waits for the program's one-second refresh to see
// the new load (the tray icon shows it once the first tray cycle added it).
void Soak::LoadStep() {
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    GlobalMemoryStatusEx(&m);
    const SIZE_T block = SIZE_T(double(m.ullTotalPhys) * kLoadStepShare) & ~SIZE_T(0xFFFF);
    const int before = MemoryLoad();
    const int phase = loadSteps_ % (2 * kLoadLevels);
    if (phase < kLoadLevels) {
        Trace("load step: take a block");
        void* p = VirtualAlloc(nullptr, block, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (p) {
            // Touched, so that the pages are really in use.
            for (SIZE_T i = 0; i < block; i += 4096) static_cast<volatile char*>(p)[i] = 1;
            taken_.push_back(p);
        }
    } else if (!taken_.empty()) {
        Trace("load step: give a block back");
        VirtualFree(taken_.back(), 0, MEM_RELEASE);
        taken_.pop_back();
    }
    ++loadSteps_;
    if (Wait([&] { return MemoryLoad() != before; }, 3s)) ++loadChanges_;
    Idle(1100ms);
}

void Soak::TakeSample() {
    // A moment without actions: a self-trim or a box's fade may still be busy.
    Idle(1000ms);
    if (!Alive()) return;
    Sample s;
    s.t = Seconds(Clock::now() - start_);
    s.pingMs = Ping(p_.Main());
    s.gdi = p_.GdiObjects();
    s.windows = UserWindows(p_.ProcessId());
    s.handles = Handles(p_.Process());
    s.privateBytes = PrivateBytes(p_.Process());
    s.releases = releases_;
    s.saves = saves_;
    s.trayCycles = trayCycles_;
    s.loadChanges = loadChanges_;
    if (s.pingMs < 0 || s.pingMs > double(kResponseLimit.count())) ++slowPings_;
    worstPing_ = std::max(worstPing_, s.pingMs);
    samples_.push_back(s);
    std::printf(
        "sample %5.0f s: GDI %ld, windows %ld, handles %ld, private %lld KB, WM_NULL %.0f "
        "ms; done %d releases, %d saves, %d tray cycles, %d load changes\n",
        s.t, s.gdi, s.windows, s.handles, s.privateBytes / 1024, s.pingMs, s.releases, s.saves,
        s.trayCycles, s.loadChanges);
    std::fflush(stdout);
}

int Soak::Run() {
    start_ = lastPing_ = Clock::now();
    over_ = p_.Main();
    const double length = Seconds(length_);
    struct Kind {
        int* done;
        int total;
        void (Soak::*act)();
    };
    const Kind kinds[] = {{&releases_, kReleases, &Soak::Release},
                          {&saves_, kSettingsCycles, &Soak::SettingsCycle},
                          {&trayCycles_, kTrayCycles, &Soak::TrayCycle},
                          {&loadSteps_, kLoadSteps, &Soak::LoadStep}};
    auto nextSample = start_;
    TakeSample();
    nextSample += kSamplePeriod;
    while (Alive()) {
        if (Clock::now() >= nextSample) {
            TakeSample();
            nextSample += kSamplePeriod;
            continue;
        }
        // The action furthest behind its even spread goes next. Where the
        // actions take longer than the run allows, they go on after the time
        // until every count is reached.
        const double elapsed = Seconds(Clock::now() - start_) / length;
        int next = -1;
        double lag = 0;
        for (int k = 0; k < 4; ++k) {
            const double share = double(*kinds[k].done) / kinds[k].total;
            if (*kinds[k].done < kinds[k].total && elapsed >= share &&
                (next < 0 || elapsed - share > lag)) {
                next = k;
                lag = elapsed - share;
            }
        }
        if (next < 0) {
            if (elapsed >= 1) break;
            Idle(15ms);
            continue;
        }
        const size_t faults = failures_.size();
        const auto began = Clock::now();
        (this->*kinds[next].act)();
        spent_[next] += Seconds(Clock::now() - began);
        if (failures_.size() > faults + 20 || failures_.size() > 100) {
            Fail("too many faults; the soak stops");
            break;
        }
    }
    GiveBackMemory();
    if (Alive()) TakeSample();
    if (bare_) bareBytes_ = PrivateBytes(bare_);
    // Let a running countdown end before the program is asked to close.
    Wait(
        [&] {
            HWND b = ReleaseButton();
            return b && IsWindowEnabled(b);
        },
        20s);
    PrintTable();
    return CheckGoals() ? 0 : 1;
}

void Soak::PrintTable() const {
    std::printf("\n%8s %6s %8s %8s %12s %9s %9s %6s %6s %6s\n", "time s", "GDI", "windows",
                "handles", "private KB", "WM_NULL", "releases", "saves", "tray", "loads");
    for (const Sample& s : samples_)
        std::printf("%8.0f %6ld %8ld %8ld %12lld %6.0f ms %9d %6d %6d %6d\n", s.t, s.gdi, s.windows,
                    s.handles, s.privateBytes / 1024, s.pingMs, s.releases, s.saves, s.trayCycles,
                    s.loadChanges);
    std::printf("\nplanned %.0f s; the actions took %.0f s\n", Seconds(length_),
                samples_.empty() ? 0.0 : samples_.back().t);
    std::printf(
        "actions: %d releases (%d by the button, %d by the tray menu's command during a "
        "countdown), %d settings saves, %d message boxes, %d minimize/restore cycles through the "
        "tray\n",
        releases_, buttonReleases_, releases_ - buttonReleases_, saves_, boxes_, trayCycles_);
    auto each = [](double seconds, int n) { return n ? 1000 * seconds / n : 0.0; };
    std::printf(
        "time per action: release %.0f ms, settings cycle %.0f ms, tray cycle %.0f ms, "
        "load step %.0f ms\n",
        each(spent_[0], releases_), each(spent_[1], saves_), each(spent_[2], trayCycles_),
        each(spent_[3], loadSteps_));
    std::printf("tray icon: the load moved after %d of %d steps, each drawn anew in the icon\n",
                loadChanges_, loadSteps_);
    std::printf("worst WM_NULL answer: %.0f ms; answers over %lld ms: %d\n", worstPing_,
                static_cast<long long>(kResponseLimit.count()), slowPings_);
}

// A goal missed: said, and the run fails.
bool Missed(const std::string& line) {
    std::printf("GOAL MISSED: %s\n", line.c_str());
    return false;
}

bool Soak::CheckFlat() {
    bool ok = true;
    auto missed = [&](const std::string& line) { ok = Missed(line); };
    // Flat after warm-up: every sample from the first one at the 1-minute mark on.
    const Sample* base = nullptr;
    for (const Sample& s : samples_)
        if (s.t >= Seconds(kWarmUp)) {
            base = &s;
            break;
        }
    if (!base) {
        missed("no sample after the warm-up minute: the run was too short to judge");
    } else {
        auto check = [&](const char* name, auto get, bool relative) {
            long long lo = get(*base), hi = lo;
            bool known = lo >= 0;
            for (const Sample* s = base; s != samples_.data() + samples_.size(); ++s) {
                lo = std::min<long long>(lo, get(*s));
                hi = std::max<long long>(hi, get(*s));
                known = known && get(*s) >= 0;
            }
            const long long ref = get(*base);
            const long long allowed =
                relative ? static_cast<long long>(double(ref) * kBytesTolerance) : kCountTolerance;
            std::printf("%-13s from %.0f s: %lld .. %lld (at %.0f s: %lld; allowed +-%lld)\n", name,
                        base->t, lo, hi, base->t, ref, allowed);
            if (!known)
                missed(std::string(name) + " could not be read");
            else if (lo < ref - allowed || hi > ref + allowed)
                missed(std::string(name) + " not flat after warm-up: " + std::to_string(lo) +
                       " .. " + std::to_string(hi) + " against " + std::to_string(ref));
        };
        check(
            "GDI objects", [](const Sample& s) { return (long long)s.gdi; }, false);
        check(
            "USER windows", [](const Sample& s) { return (long long)s.windows; }, false);
        check(
            "handles", [](const Sample& s) { return (long long)s.handles; }, false);
        check(
            "private bytes", [](const Sample& s) { return s.privateBytes; }, true);
    }
    return ok;
}

// Private bytes at minute 5 and at the end: flat between them, and at the
// end at most 4 MB over the bare program's.
bool Soak::CheckMemory() {
    constexpr auto kFrom = 300s;
    constexpr long long kOverBare = 4ll << 20;
    const Sample* at5 = nullptr;
    for (const Sample& s : samples_)
        if (s.t >= Seconds(kFrom)) {
            at5 = &s;
            break;
        }
    if (samples_.empty()) return true;
    const Sample& end = samples_.back();
    bool ok = true;
    if (at5) {
        std::printf(
            "private bytes at minute 5 (%.0f s): %lld KB; at the end (%.0f s): %lld KB; "
            "%+lld KB\n",
            at5->t, at5->privateBytes / 1024, end.t, end.privateBytes / 1024,
            (end.privateBytes - at5->privateBytes) / 1024);
        const long long allowed =
            static_cast<long long>(double(at5->privateBytes) * kBytesTolerance);
        if (std::llabs(end.privateBytes - at5->privateBytes) > allowed)
            ok = Missed("private bytes not flat from minute 5 to the end");
    } else {
        std::printf("private bytes at the end (%.0f s): %lld KB; the run ended before minute 5\n",
                    end.t, end.privateBytes / 1024);
    }
    if (bareBytes_ >= 0) {
        const bool met = end.privateBytes <= bareBytes_ + kOverBare;
        std::printf(
            "private bytes at the end: Vantorel %lld KB, bare program %lld KB, %+lld KB "
            "(goal <= bare + 4096 KB) %s\n",
            end.privateBytes / 1024, bareBytes_ / 1024, (end.privateBytes - bareBytes_) / 1024,
            met ? "met" : "NOT MET");
        if (!met) ok = Missed("private bytes more than 4 MB over the bare program's");
    }
    return ok;
}

bool Soak::CheckNothingLost() {
    bool ok = true;
    auto missed = [&](const std::string& line) { ok = Missed(line); };
    // Nothing lost: the program closes normally, and what the last save chose
    // is what Config.ini and the Run value hold afterwards.
    if (!lost_ && !p_.CloseAndWait(30s)) missed("the program did not end normally when closed");
    const std::string ini = p_.ConfigPath();
    auto expect = [&](const char* key, const std::string& want) {
        const auto got = IniValue(ini, key);
        if (got != want)
            missed(std::string("Config.ini ") + key + " is \"" + got.value_or("(missing)") +
                   "\", the last save stored \"" + want + "\"");
    };
    expect("自动优化", autoOn_ ? "开启" : "关闭");
    expect("优化时间", interval_);
    expect("开机启动", startup_ ? "开启" : "关闭");
    const auto run = RunValue();
    const std::string want = "\"" + p_.ExePath() + "\"";
    if (startup_ && (!run || lstrcmpiA(run->c_str(), want.c_str()) != 0))
        missed("the Run value is \"" + run.value_or("(missing)") + "\", the last save stored " +
               want);
    if (!startup_ && run) missed("the Run value \"" + *run + "\" is there after a save without it");
    return ok;
}

bool Soak::CheckGoals() {
    bool ok = failures_.empty();
    auto missed = [&](const std::string& line) { ok = Missed(line); };
    for (const auto& f : failures_)
        std::printf("GOAL MISSED: fault during the run: %s\n", f.c_str());
    ok = CheckFlat() && ok;
    ok = CheckMemory() && ok;
    if (slowPings_ > 0)
        missed("the program did not always answer WM_NULL within 1 s (" +
               std::to_string(slowPings_) + " slow answers, worst " +
               std::to_string(int(worstPing_)) + " ms)");
    if (releases_ < kReleases || saves_ < kSettingsCycles || boxes_ < kSettingsCycles ||
        trayCycles_ < kTrayCycles || loadSteps_ < kLoadSteps)
        missed("not every action was done");
    // Fewer moves than that would not show the icon's redrawing at all.
    if (loadChanges_ < kLoadSteps / 2)
        missed("the memory load moved after only " + std::to_string(loadChanges_) + " of " +
               std::to_string(loadSteps_) + " steps: too few tray icon changes to judge");

    ok = CheckNothingLost() && ok;
    if (ok) std::printf("every goal met\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 2.0;
    if (!(minutes > 0)) {
        std::fprintf(stderr, "usage: soak [minutes]\n");
        return 2;
    }
    const std::string dir = MakeTempDir("vantorel soak ");
    if (dir.empty()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    DeleteRunValue();
    int status = 1;
    {
        ProgramDriver program(WindowsPath(VANTOREL_EXE), dir + "\\程序 目录");
        WriteBytes(program.ConfigPath(), kInitialConfig);
        char windir[MAX_PATH] = {};
        GetEnvironmentVariableA("windir", windir, MAX_PATH);
        std::printf("soak of %s for %.1f minutes\n", program.ExePath().c_str(), minutes);
        std::fflush(stdout);
        // The bare program of the same shape, idle beside it, for its memory.
        const std::string bareExe = WindowsPath(BARE_WINDOW_EXE);
        std::string bareCmd = "\"" + bareExe + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION bare{};
        if (!CreateProcessA(bareExe.c_str(), bareCmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &si, &bare))
            std::printf("note: the bare program did not start; no comparison\n");
        // In the tray, out of the way of the soak's pointer.
        for (int i = 0; bare.hProcess && i < 100; ++i) {
            if (HWND w = FindWindowA(nullptr, "bare window")) {
                PostMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                break;
            }
            Sleep(100);
        }
        if (!program.Start(std::string(windir))) {
            std::printf("GOAL MISSED: the program did not start\n");
        } else {
            Soak soak(program,
                      std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(minutes * 60)),
                      bare.hProcess);
            status = soak.Run();
        }
        if (bare.hProcess) {
            TerminateProcess(bare.hProcess, 0);
            WaitForSingleObject(bare.hProcess, 5000);
            CloseHandle(bare.hProcess);
            CloseHandle(bare.hThread);
        }
    }
    DeleteRunValue();
    RemoveTree(dir);
    return status;
}
