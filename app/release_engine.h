#pragma once
// One release at a time, on a worker thread of its own: requests that
// arrive while one runs join it. The worker hands its report over and says
// so through a callback; it owns nothing of whoever asked.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "app/release.h"

namespace app {

class ReleaseEngine {
  public:
    // `finished` runs on the worker each time a report can be taken.
    explicit ReleaseEngine(std::function<void()> finished);
    // Stops the worker: waits for the step under way, not the release.
    ~ReleaseEngine();
    ReleaseEngine(const ReleaseEngine&) = delete;
    ReleaseEngine& operator=(const ReleaseEngine&) = delete;

    // Starts a release (true), or joins the one under way (false). `run`,
    // when given, gets the number of the release whose report answers the
    // request (ReleaseReport::run).
    bool Request(ReleaseTrigger trigger, const ReleaseChoices& choices, uint64_t* run = nullptr);
    bool Busy() const;
    // The latest finished release's report, once.
    std::optional<ReleaseReport> TakeReport();
    // Ends the worker after its current step; what is left of the release is
    // not done and nothing is reported. Requests after it are ignored.
    void Stop();

  private:
    struct Job {
        ReleaseTrigger trigger;
        ReleaseChoices choices;
        uint64_t run;
    };
    void Work();

    std::function<void()> finished_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;
    bool busy_ = false;
    int joined_ = 0;
    uint64_t runs_ = 0;  // releases started, the one under way included
    std::optional<ReleaseReport> report_;
    std::atomic<bool> stop_{false};
    Privileges privileges_;  // the worker's alone
    std::thread worker_;     // last: starts once the rest exists
};

}  // namespace app
