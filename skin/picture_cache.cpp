#include "skin/picture_cache.h"

#include <cstring>
#include <list>
#include <mutex>
#include <vector>

#include "skin/controls/kept_layer.h"

namespace skin {
namespace {

// Enough for every picture a skin draws; the least recently used goes first.
constexpr std::size_t kCapacity = 48;

struct Entry {
    std::vector<unsigned char> bytes;
    std::shared_ptr<gfx::GfxImage> image;  // null: the bytes do not decode
};

struct Cache {
    std::mutex lock;
    std::list<Entry> entries;  // most recently used first
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

std::shared_ptr<gfx::GfxImage> DecodedPicture(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return nullptr;
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
        if (it->bytes.size() == bytes.size() &&
            std::memcmp(it->bytes.data(), bytes.data(), bytes.size()) == 0) {
            c.entries.splice(c.entries.begin(), c.entries, it);
            return it->image;
        }
    }
    auto image = std::make_shared<gfx::GfxImage>();
    if (!image->LoadFromBytes(bytes)) image.reset();
    c.entries.push_front(Entry{std::vector<unsigned char>(bytes.begin(), bytes.end()), image});
    if (c.entries.size() > kCapacity) c.entries.pop_back();
    return image;
}

std::uint64_t PictureKey(std::span<const unsigned char> bytes) {
    LayerKey key;
    key.Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(bytes.data())));
    key.Add(std::uint64_t(bytes.size()));
    constexpr std::size_t kSamples = 64, kSampleBytes = 8;
    if (bytes.size() <= kSamples * kSampleBytes) return key.Add(bytes.data(), bytes.size()).value();
    const std::size_t stride = (bytes.size() - kSampleBytes) / (kSamples - 1);
    for (std::size_t i = 0; i < kSamples; ++i) key.Add(bytes.data() + i * stride, kSampleBytes);
    return key.value();
}

void ClearPictureCache() {
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    c.entries.clear();
}

}  // namespace skin
