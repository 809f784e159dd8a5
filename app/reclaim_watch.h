#pragma once
// How much of what a release freed the system took back within a minute:
// memory that processes needed again and faulted back in. No window and no
// system call: the available memory comes from the caller, the time from an
// injected clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace app {

inline constexpr std::chrono::seconds kReclaimWindow{60};

class ReclaimWatch {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit ReclaimWatch(Clock clock = std::chrono::steady_clock::now);

    // A release is starting: the one watched, if any, stays unknown, since
    // this one moves the same figure.
    void ReleaseStarting() { started_.reset(); }
    // A release ended with `availAfter` bytes available.
    void ReleaseEnded(uint64_t availAfter);
    // At each refresh: once the minute is up, the megabytes taken back
    // (available right after minus now, at least 0), and the watch ends.
    std::optional<double> Sample(uint64_t availNow);
    bool Watching() const { return started_.has_value(); }

  private:
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> started_;
    uint64_t availAfter_ = 0;
};

}  // namespace app
