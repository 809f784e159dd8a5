/*
 * Runs releases one at a time on a worker thread. Request hands a job to the worker under the
 * mutex and wakes it. The worker runs the release outside the lock, stores the report and then
 * calls the callback, and TakeReport hands that report out once. The busy flag, the joined count
 * and the run counter are shared under the mutex; stop_ is atomic because RunRelease reads it
 * between steps without the lock.
 */
#include "app/release_engine.h"

#include <utility>

#include "app/memory.h"

namespace app {

ReleaseEngine::ReleaseEngine(std::function<void()> finished)
    : finished_(std::move(finished)), worker_([this] { Work(); }) {}

ReleaseEngine::~ReleaseEngine() { Stop(); }

bool ReleaseEngine::Request(ReleaseTrigger trigger, const ReleaseChoices& choices, uint64_t* run) {
    {
        std::lock_guard lock(mutex_);
        // The number is filled in even when the request joins or is refused. While busy it is the
        // run under way; otherwise it is the run this request starts, so runs_ of 4 when idle
        // gives 5.
        if (run) *run = busy_ ? runs_ : runs_ + 1;
        if (stop_.load()) return false;
        if (busy_) {
            ++joined_;
            return false;
        }
        busy_ = true;
        joined_ = 0;
        job_ = Job{trigger, choices, ++runs_};
    }
    wake_.notify_one();
    return true;
}

bool ReleaseEngine::Busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

std::optional<ReleaseReport> ReleaseEngine::TakeReport() {
    std::lock_guard lock(mutex_);
    return std::exchange(report_, std::nullopt);
}

void ReleaseEngine::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    Processes().ReleaseStopping();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void ReleaseEngine::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_.load() || job_.has_value(); });
            if (stop_.load()) return;
            job = std::move(*job_);
            job_.reset();
        }
        ReleaseReport report;
        try {
            report = RunRelease(job.choices, privileges_, stop_);
        } catch (...) {
            // Out of memory while listing: the release ends with the figures
            // as they stand, says so, and the window is not left waiting.
            report.failed = true;
            report.before = report.after = SampleMemory();
        }
        report.trigger = job.trigger;
        report.run = job.run;
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            // busy_ is cleared first so Busy reports idle. After that, a stopped release ends the
            // worker with no report stored and no callback.
            if (report.stopped || stop_.load()) return;
            report.joinedRequests = joined_;
            report_ = std::move(report);
        }
        if (finished_) finished_();
    }
}

}  // namespace app
