// How the window answers during a release: 1,000 processes whose trims take
// 5 ms each through the process seam, a prober thread sending WM_NULL to the
// main window every 10 ms. Printed: the worst answer time with the release
// on its worker, and, for scale, with the same release run on the window's
// own thread as it once was.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/main_window.h"
#include "app/release.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kProcesses = 1000;
constexpr auto kTrimTime = 5ms;
constexpr double kGoalMs = 50.0;

struct Probe {
    double worstMs = 0;
    int answers = 0;
    int unanswered = 0;
};

// Sends WM_NULL until `done`, timing each answer.
void ProbeWindow(HWND hwnd, const std::atomic<bool>& done, Probe& probe) {
    while (!done.load()) {
        const auto sent = Clock::now();
        DWORD_PTR r = 0;
        if (SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &r)) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            probe.worstMs = std::max(probe.worstMs, ms);
            ++probe.answers;
        } else {
            ++probe.unanswered;
        }
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace

int main() {
    testing_support::FakeSystem system;  // no shortcut, no tray icon of the host
    testing_support::FakeProcesses fake;
    for (DWORD pid = 1; pid <= kProcesses; ++pid) fake.processes.push_back({pid * 4, "p.exe"});
    fake.trimTime = kTrimTime;
    fake.avail = fake.total - (fake.total / 100);  // a load of 1: a short countdown

    app::MainWindow window;
    if (!window.Create()) {
        std::printf("the main window could not be created\n");
        return 1;
    }

    // On the worker: from the click until the report shows.
    std::atomic<bool> done{false};
    Probe worker;
    std::thread prober(ProbeWindow, window.Hwnd(), std::cref(done), std::ref(worker));
    const auto started = Clock::now();
    SendMessageA(window.Control(app::main_names::kRelease), BM_CLICK, 0, 0);
    const bool reported = testing_support::PumpUntil(
        [&] { return window.Text(app::main_names::kRelease) == "一键释放."; }, 120s);
    const double releaseMs =
        std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    done = true;
    prober.join();

    // The same release on the window's thread, as it ran before the worker.
    done = false;
    Probe inline_;
    std::thread prober2(ProbeWindow, window.Hwnd(), std::cref(done), std::ref(inline_));
    std::this_thread::sleep_for(50ms);
    app::Privileges privileges;
    const std::atomic<bool> never{false};
    app::RunRelease(app::ReleaseChoices{}, privileges, never);
    testing_support::Pump(100ms);
    done = true;
    prober2.join();
    window.Destroy();

    std::printf("release of %d processes, %lld ms per trim: %.0f ms from click to report (%s)\n",
                kProcesses, static_cast<long long>(kTrimTime.count()), releaseMs,
                reported ? "reported" : "NOT reported");
    std::printf(
        "worst WM_NULL answer, release on its worker:      %7.1f ms over %d answers"
        " (%d unanswered); goal <= %.0f ms: %s\n",
        worker.worstMs, worker.answers, worker.unanswered, kGoalMs,
        worker.worstMs <= kGoalMs && worker.unanswered == 0 ? "met" : "MISSED");
    std::printf("worst WM_NULL answer, same release on the window: %7.1f ms over %d answers\n",
                inline_.worstMs, inline_.answers);
    std::printf("ratio inline / worker: %.0f\n",
                worker.worstMs > 0 ? inline_.worstMs / worker.worstMs : 0.0);
    return reported ? 0 : 1;
}
