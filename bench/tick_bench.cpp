// What one second of the shown main window costs in this process: the
// refresh with nothing new, with the available memory moved, and with the
// load moved too, each through to its last paint; against a plain static
// text set and painted in a plain window (the bare program's second). The
// messages and paints each kind of tick causes are counted by window class.
// Run: bash bench/tick_bench.sh
#include <windows.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <map>
#include <string>

#include "app/main_window.h"
#include "app/memory.h"
#include "app/skin_setup.h"
#include "bench/chart_measure.h"

namespace {

using bench::Now;

class SteeredMemory : public app::ProcessApi {
  public:
    DWORD load = 57;
    unsigned long long avail = 3ull << 30;
    void GlobalMemoryStatus(MEMORYSTATUSEX& s) override {
        s.dwMemoryLoad = load;
        s.ullTotalPhys = 8ull << 30;
        s.ullAvailPhys = avail;
        s.ullTotalPageFile = 12ull << 30;
        s.ullAvailPageFile = 6ull << 30;
    }
};

// Messages seen by window procedures during a measured tick, by class.
std::map<std::string, std::map<UINT, long>> seen;
bool counting = false;

LRESULT CALLBACK CountMessages(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && counting) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
        char cls[64] = {};
        GetClassNameA(m->hwnd, cls, sizeof cls);
        ++seen[cls][m->message];
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Each tick through to its last paint, as the message loop would have it.
template <class Step>
double PerTick(int n, Step step) {
    const double t0 = Now();
    for (int i = 0; i < n; ++i) {
        step(i);
        Drain();
    }
    return (Now() - t0) / n;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd, msg, wp, lp);
}

double PlainStaticSecond(int n) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TickBenchPlain";
    RegisterClassW(&wc);
    HWND w = CreateWindowW(wc.lpszClassName, L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 40,
                           300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    HWND text = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, w, nullptr,
                              wc.hInstance, nullptr);
    Drain();
    const double t = PerTick(
        n, [&](int i) { SetWindowTextW(text, (std::to_wstring(3000000 + i) + L" KB").c_str()); });
    DestroyWindow(w);
    return t;
}

void PrintSeen(const char* what) {
    std::printf("  messages of one \"%s\" tick:\n", what);
    for (const auto& [cls, messages] : seen) {
        std::printf("    %-28s", cls.c_str());
        for (const auto& [msg, count] : messages) std::printf(" %04X:%ld", msg, count);
        std::printf("\n");
    }
    seen.clear();
}

// Advances the available figure by a few pages for tick `i`.
void MoveAvailable(SteeredMemory& memory, unsigned long long base, int i) {
    memory.avail = base + (unsigned long long)(i + 1) * 4096 * 37;
}

// The available figure's second in its parts: the text set, the paints after
// it, and the form's and the label's paints alone.
void PrintParts(app::MainWindow& window, int ticks) {
    HWND form = window.Hwnd();
    HWND label = window.Bind<tk::Control>(app::main_names::kAvail).Window();
    RECT box;
    GetWindowRect(label, &box);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&box), 2);
    double setOnly = 0, paintAfter = 0;
    for (int i = 0; i < ticks; ++i) {
        const double t0 = Now();
        SetWindowTextW(label, (std::to_wstring(5000000 + i) + L" KB").c_str());
        const double t1 = Now();
        Drain();
        setOnly += t1 - t0, paintAfter += Now() - t1;
    }
    const double formOnly = PerTick(ticks, [&](int) {
        RedrawWindow(form, &box, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    });
    const double labelOnly = PerTick(
        ticks, [&](int) { RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
    const double formWhole = PerTick(20, [&](int) {
        RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    });
    std::printf("label text set, no paint:  %8.3f ms\n", setOnly / ticks * 1e3);
    std::printf("  its paints after:        %8.3f ms\n", paintAfter / ticks * 1e3);
    std::printf("form's paint of the rect:  %8.3f ms\n", formOnly * 1e3);
    std::printf("label's own paint:         %8.3f ms\n", labelOnly * 1e3);
    std::printf("form's whole paint:        %8.3f ms\n", formWhole * 1e3);
}

// The messages of one second of each kind, counted by window class.
void PrintMessagesOfEachKind(SteeredMemory& memory, app::MainWindow& window) {
    const auto counted = [&](const char* what, const std::function<void()>& change) {
        counting = true;
        change();
        window.RefreshMemoryDisplay();
        Drain();
        counting = false;
        PrintSeen(what);
    };
    counted("nothing new", [] {});
    counted("available memory moved", [&] { memory.avail += 4096 * 37; });
    counted("load moved", [&] {
        memory.load = memory.load == 40 ? 41 : 40;
        memory.avail += 4096 * 37;
    });
}

}  // namespace

// tick_bench.exe [ticks]: only that many "available moved" ticks, for a
// profiler to watch.
int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    SteeredMemory memory;
    app::SetProcesses(&memory);
    app::SkinSession skin;
    app::MainWindow window;
    if (!window.Create()) return 1;
    Drain();
    window.RefreshMemoryDisplay();
    Drain();
    constexpr int kTicks = 200;
    if (argc > 1) {
        const double t = PerTick(std::atoi(argv[1]), [&](int i) {
            MoveAvailable(memory, 3ull << 30, i);
            window.RefreshMemoryDisplay();
        });
        std::printf("tick, available moved:     %8.3f ms\n", t * 1e3);
        window.Destroy();
        app::SetProcesses(nullptr);
        return 0;
    }

    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountMessages, nullptr, GetCurrentThreadId());
    const double same = PerTick(kTicks, [&](int) { window.RefreshMemoryDisplay(); });
    const double avail = PerTick(kTicks, [&](int i) {
        MoveAvailable(memory, 3ull << 30, i);
        window.RefreshMemoryDisplay();
    });
    const double load = PerTick(kTicks, [&](int i) {
        memory.load = 40 + DWORD(i % 2);
        MoveAvailable(memory, 2ull << 30, i);
        window.RefreshMemoryDisplay();
    });
    const double plain = PlainStaticSecond(kTicks);
    PrintParts(window, kTicks);
    PrintMessagesOfEachKind(memory, window);

    std::printf("tick, nothing new:         %8.3f ms\n", same * 1e3);
    std::printf("tick, available moved:     %8.3f ms\n", avail * 1e3);
    std::printf("tick, load moved:          %8.3f ms\n", load * 1e3);
    std::printf("plain static text second:  %8.3f ms\n", plain * 1e3);
    std::printf("ratio available/plain:     %8.1f x\n", avail / plain);
    UnhookWindowsHookEx(hook);
    window.Destroy();
    app::SetProcesses(nullptr);
    return 0;
}
