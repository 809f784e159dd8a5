/*
 * Implements LayerKey's hashing and KeptLayer's bitmap life cycle. Get calls Prepare to make or
 * reuse a 32-bit DIB section of the asked size and clear it, runs the caller's drawing, then Drawn
 * stores the key and marks the layer valid. Two process-wide atomic counters track drawings made
 * and layers holding a bitmap.
 */
#include "skin/controls/kept_layer.h"

#include <atomic>
#include <cstring>

#include "skin/look.h"
#include "win/dib.h"

namespace skin {

namespace {
std::atomic<long> g_redraws{0};
std::atomic<long> g_held{0};
}  // namespace

// Every key starts from the look's generation, so a look change makes each stored key stale.
LayerKey::LayerKey() noexcept { Add(std::uint64_t(LookGeneration())); }

LayerKey& LayerKey::Add(const void* data, std::size_t bytes) noexcept {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        // Byte by byte: XOR the byte in, then multiply, wrapping modulo 2^64.
        hash_ ^= p[i];
        hash_ *= 1099511628211ull;
    }
    // Keeps ("ab", "c") apart from ("a", "bc").
    hash_ ^= bytes;
    hash_ *= 1099511628211ull;
    return *this;
}

win::MemoryBitmapDc MakePixelDc(int width, int height, std::uint32_t*& bits) noexcept {
    std::uint32_t* pixels = nullptr;
    win::MemoryBitmapDc dc(nullptr, win::MakeDib32(width, height, pixels));
    bits = dc ? pixels : nullptr;
    return dc;
}

KeptLayer& KeptLayer::operator=(KeptLayer&& o) noexcept {
    if (this != &o) {
        Reset();
        dc_ = std::move(o.dc_);
        bits_ = std::exchange(o.bits_, nullptr);
        width_ = std::exchange(o.width_, 0);
        height_ = std::exchange(o.height_, 0);
        // The key is copied; the source's other state is cleared, so it no longer holds a valid
        // picture.
        key_ = o.key_;
        valid_ = std::exchange(o.valid_, false);
    }
    return *this;
}

void KeptLayer::Reset() noexcept {
    // Counts down only when a DC was held, matching the count-up in Prepare.
    if (dc_) g_held.fetch_sub(1, std::memory_order_relaxed);
    dc_.Reset();
    bits_ = nullptr;
    width_ = height_ = 0;
    valid_ = false;
}

bool KeptLayer::Prepare(int width, int height) noexcept {
    valid_ = false;
    if (width <= 0 || height <= 0) {
        Reset();
        return false;
    }
    // The bitmap is reused when the size matches; only a missing DC or a size change makes a new
    // one.
    if (!dc_ || width != width_ || height != height_) {
        Reset();
        dc_ = MakePixelDc(width, height, bits_);
        if (!dc_) return false;
        g_held.fetch_add(1, std::memory_order_relaxed);
        width_ = width;
        height_ = height;
    }
    // GDI may still be writing to the old picture.
    GdiFlush();
    std::memset(bits_, 0, Bytes());
    return true;
}

void KeptLayer::Drawn(std::uint64_t key) noexcept {
    // Flushes the caller's queued GDI drawing before the layer is marked valid.
    GdiFlush();
    key_ = key;
    valid_ = true;
    g_redraws.fetch_add(1, std::memory_order_relaxed);
}

long KeptLayer::Redraws() noexcept { return g_redraws.load(std::memory_order_relaxed); }
long KeptLayer::Held() noexcept { return g_held.load(std::memory_order_relaxed); }

}  // namespace skin
