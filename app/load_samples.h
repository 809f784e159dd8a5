#pragma once
// The memory load and the commit share, one sample a second from the
// program's start, the last hour of them: what the release chart draws.
#include <array>
#include <cstddef>
#include <cstdint>

namespace app {

struct LoadSample {
    int64_t when = 0;  // local seconds, as HistoryEntry::when
    int load = 0;      // percent
    int commit = -1;   // percent, -1 when the system cannot say
};

class SampleRing {
  public:
    static constexpr size_t kCapacity = 3600;

    // The oldest sample goes once the ring is full.
    void Add(const LoadSample& sample);
    size_t Count() const { return count_; }
    // 0 is the oldest kept.
    LoadSample At(size_t index) const;
    const LoadSample* Newest() const { return count_ ? &newest_ : nullptr; }

  private:
    // Seconds after the first sample and two percentages: 8 bytes a sample.
    struct Packed {
        uint32_t second;
        int8_t load, commit;
    };
    std::array<Packed, kCapacity> samples_{};
    size_t next_ = 0, count_ = 0;
    int64_t base_ = 0;
    LoadSample newest_{};
};

}  // namespace app
