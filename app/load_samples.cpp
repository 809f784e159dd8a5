/*
 * Packs each sample into eight bytes (seconds after the first sample, clamped percentages) in a
 * ring that overwrites its oldest once full; At unpacks them counting back from the next free
 * slot.
 */
#include "app/load_samples.h"

#include <algorithm>

namespace app {

void SampleRing::Add(const LoadSample& sample) {
    if (count_ == 0) base_ = sample.when;
    const int64_t second = std::max<int64_t>(0, sample.when - base_);
    samples_[next_] = {uint32_t(second), int8_t(std::clamp(sample.load, 0, 100)),
                       int8_t(std::clamp(sample.commit, -1, 100))};
    next_ = (next_ + 1) % kCapacity;
    count_ = std::min(count_ + 1, kCapacity);
    newest_ = sample;
}

LoadSample SampleRing::At(size_t index) const {
    // With the ring full and next_ at 5, index 0 reads slot (5 + 3600 - 3600 + 0) % 3600 = 5, the
    // oldest.
    const Packed& p = samples_[(next_ + kCapacity - count_ + index) % kCapacity];
    return {base_ + p.second, p.load, p.commit};
}

}  // namespace app
