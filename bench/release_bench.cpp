// How the window answers during a release: 1,000 processes whose trims take
// 5 ms each through the process seam, a prober thread sending WM_NULL to the
// main window every 10 ms. Printed: the worst answer time while the worker
// releases (click to figures in), then over the countdown and report that
// follow, and, for scale, with the same release run on the window's own
// thread as it once was.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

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

struct Answer {
    Clock::time_point sent;
    double ms;  // negative: not answered
};

// Sends WM_NULL every 10 ms until stopped, timing each answer.
class Prober {
  public:
    explicit Prober(HWND hwnd) : thread_([this, hwnd] { Run(hwnd); }) {}
    // Keeps the window's messages going while the prober ends.
    std::vector<Answer> Finish() {
        stop_ = true;
        testing_support::PumpUntil([&] { return ended_.load(); }, 60s);
        thread_.join();
        return answers_;
    }

  private:
    void Run(HWND hwnd) {
        while (!stop_.load()) {
            const auto sent = Clock::now();
            DWORD_PTR r = 0;
            const bool answered =
                SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &r) != 0;
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            answers_.push_back({sent, answered ? ms : -1});
            std::this_thread::sleep_for(10ms);
        }
        ended_ = true;
    }
    std::atomic<bool> stop_{false}, ended_{false};
    std::vector<Answer> answers_;
    std::thread thread_;
};

struct Worst {
    double ms = 0;
    int answers = 0, over = 0, unanswered = 0;
};

// The answers that were awaited at some time between `from` and `to`.
Worst Between(const std::vector<Answer>& answers, Clock::time_point from, Clock::time_point to) {
    Worst w;
    for (const Answer& a : answers) {
        const auto answeredAt =
            a.sent + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double, std::milli>(std::max(a.ms, 0.0)));
        if (a.sent >= to || (a.ms >= 0 && answeredAt < from)) continue;
        if (a.ms < 0) {
            ++w.unanswered;
            continue;
        }
        ++w.answers;
        w.ms = std::max(w.ms, a.ms);
        if (a.ms > kGoalMs) ++w.over;
    }
    return w;
}

void Print(const char* what, const Worst& w) {
    std::printf("%-44s worst %7.1f ms over %4d answers, %d above %.0f ms, %d unanswered\n", what,
                w.ms, w.answers, w.over, kGoalMs, w.unanswered);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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
    testing_support::Pump(300ms);

    // On the worker: from the click until the report shows.
    Prober prober(window.Hwnd());
    testing_support::Pump(100ms);
    const auto clicked = Clock::now();
    SendMessageA(window.Control(app::main_names::kRelease), BM_CLICK, 0, 0);
    testing_support::PumpUntil([&] { return !window.ReleaseRunning(); }, 120s);
    const auto figuresIn = Clock::now();
    const bool reported = testing_support::PumpUntil(
        [&] { return window.Bind<tk::Control>(app::main_names::kRelease).Text() == "一键释放."; },
        120s);
    const auto reportShown = Clock::now();
    testing_support::Pump(100ms);
    const std::vector<Answer> onWorker = prober.Finish();

    // The same release on the window's thread, as it ran before the worker.
    Prober prober2(window.Hwnd());
    testing_support::Pump(100ms);
    const auto inlineStart = Clock::now();
    app::Privileges privileges;
    const std::atomic<bool> never{false};
    app::RunRelease(app::ReleaseChoices{}, privileges, never);
    const auto inlineEnd = Clock::now();
    testing_support::Pump(100ms);
    const std::vector<Answer> onWindow = prober2.Finish();
    window.Destroy();

    std::printf(
        "release of %d processes at %lld ms a trim: figures in %.0f ms after the click,"
        " report shown %.0f ms after (%s)\n",
        kProcesses, static_cast<long long>(kTrimTime.count()), Ms(figuresIn - clicked),
        Ms(reportShown - clicked), reported ? "reported" : "NOT reported");
    const Worst release = Between(onWorker, clicked, figuresIn);
    Print("while the worker releases (click to figures):", release);
    Print("countdown and report after it:", Between(onWorker, figuresIn, reportShown + 50ms));
    const Worst inline_ = Between(onWindow, inlineStart, inlineEnd);
    Print("the same release on the window's thread:", inline_);
    std::printf(
        "goal: the window answers within %.0f ms during the release: %s"
        " (ratio on the window / on the worker: %.0f)\n",
        kGoalMs, release.ms <= kGoalMs && release.unanswered == 0 ? "met" : "MISSED",
        release.ms > 0 ? inline_.ms / release.ms : 0.0);
    return reported ? 0 : 1;
}
