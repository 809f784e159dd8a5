/*
 * Keeps the available memory right after a release and, on the first refresh sixty seconds or more
 * later, reports in megabytes how much of it has been used up again.
 */
#include "app/reclaim_watch.h"

#include <cmath>
#include <utility>

#include "app/release.h"

namespace app {

ReclaimWatch::ReclaimWatch(Clock clock) : clock_(std::move(clock)) {}

void ReclaimWatch::ReleaseEnded(uint64_t availAfter) {
    started_ = clock_();
    availAfter_ = availAfter;
}

std::optional<double> ReclaimWatch::Sample(uint64_t availNow) {
    // Nothing while no release is watched or the minute is not up; the first sample after it ends
    // the watch.
    if (!started_ || clock_() - *started_ < kReclaimWindow) return std::nullopt;
    started_.reset();
    const uint64_t taken = availAfter_ > availNow ? availAfter_ - availNow : 0;
    return std::round(Megabytes(double(taken)) * 100.0) / 100.0;
}

}  // namespace app
