/*
 * Keeps decoded pictures, resampled copies and prepared backgrounds in three lists behind one
 * mutex. Each list is matched by comparing the full bytes and ordered most recently used first, so
 * a hit is spliced to the front and an insert past the list's limit drops the back. DecodedPicture
 * feeds PictureAt, which resamples only when the decoded size differs, while PreparedFor runs its
 * preparation with the lock released. Holders keep their shared pointers after an entry is dropped
 * or the cache is cleared.
 */
#include "skin/picture_cache.h"

#include <cstring>
#include <list>
#include <mutex>
#include <vector>

#include "gfx/graphics.h"
#include "skin/controls/kept_layer.h"

namespace skin {
namespace {

// Enough for every picture a skin draws; the least recently used goes first.
constexpr std::size_t kCapacity = 48;

struct Entry {
    std::vector<unsigned char> bytes;
    std::shared_ptr<gfx::GfxImage> image;  // null: the bytes do not decode
};

// Keyed by the bytes and the target size together, so one picture may be kept at several sizes.
struct Resampled {
    std::vector<unsigned char> bytes;
    int width, height;
    std::shared_ptr<gfx::GfxBitmap> image;
};
// Caption buttons and check boxes of a few scales.
constexpr std::size_t kResampledKept = 24;

struct Prepared {
    std::vector<unsigned char> bytes;  // the picture it was made from
    int layout;
    std::shared_ptr<const PreparedPicture> result;
};

struct Cache {
    std::mutex lock;
    std::list<Entry> entries;        // most recently used first
    std::list<Prepared> prepared;    // likewise
    std::list<Resampled> resampled;  // likewise
    // Raised only when a preparation actually runs, never on a hit.
    long preparedMakes = 0;
};

// Sizes are compared first, and memcmp never runs on empty spans, whose data pointer may be null.
bool SameBytes(const std::vector<unsigned char>& kept, std::span<const unsigned char> bytes) {
    return kept.size() == bytes.size() &&
           (bytes.empty() || std::memcmp(kept.data(), bytes.data(), bytes.size()) == 0);
}

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

std::shared_ptr<gfx::GfxImage> DecodedPicture(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return nullptr;
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    // A linear scan over at most kCapacity entries, each compared byte for byte.
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
        if (SameBytes(it->bytes, bytes)) {
            // splice relinks the node without invalidating it, so `it` still names the hit after
            // the move.
            c.entries.splice(c.entries.begin(), c.entries, it);
            return it->image;
        }
    }
    auto image = std::make_shared<gfx::GfxImage>();
    // A failed decode is kept as a null entry, so the same bad bytes are not decoded again at
    // every call.
    if (!image->LoadFromBytes(bytes)) image.reset();
    c.entries.push_front(Entry{std::vector<unsigned char>(bytes.begin(), bytes.end()), image});
    // Each miss adds a single entry, so dropping one from the back keeps the list at kCapacity.
    if (c.entries.size() > kCapacity) c.entries.pop_back();
    return image;
}

std::shared_ptr<gfx::GfxImageBase> PictureAt(std::span<const unsigned char> bytes, int w, int h) {
    std::shared_ptr<gfx::GfxImage> decoded = DecodedPicture(bytes);
    // A width or height of zero or less means the picture is wanted as decoded.
    if (!decoded || w <= 0 || h <= 0) return decoded;
    if (int(decoded->GetImageWidth()) == w && int(decoded->GetImageHeight()) == h) return decoded;
    // Locked only here: DecodedPicture takes the same non-recursive mutex and has already released
    // it.
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    for (auto it = c.resampled.begin(); it != c.resampled.end(); ++it) {
        if (it->width == w && it->height == h && SameBytes(it->bytes, bytes)) {
            c.resampled.splice(c.resampled.begin(), c.resampled, it);
            return it->image;
        }
    }
    auto image = std::make_shared<gfx::GfxBitmap>();
    // If the bitmap or its graphics cannot be made, the unscaled picture is returned and nothing
    // is kept, so the next call tries again.
    if (!image->Create(w, h, PixelFormat32bppPARGB)) return decoded;
    {
        gfx::GfxGraphics g;
        if (!g.CreateFromImage(*image)) return decoded;
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImageRect(*decoded, 0, 0, float(w), float(h));
    }
    c.resampled.push_front(
        Resampled{std::vector<unsigned char>(bytes.begin(), bytes.end()), w, h, image});
    if (c.resampled.size() > kResampledKept) c.resampled.pop_back();
    return image;
}

std::size_t DecodedPictureCount() {
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    return c.entries.size();
}

// Mixes the span's address and length with its content, so the same bytes at another address give
// another key.
std::uint64_t PictureKey(std::span<const unsigned char> bytes) {
    LayerKey key;
    key.Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(bytes.data())));
    key.Add(std::uint64_t(bytes.size()));
    constexpr std::size_t kSamples = 64, kSampleBytes = 8;
    if (bytes.size() <= kSamples * kSampleBytes) return key.Add(bytes.data(), bytes.size()).value();
    // For 1000 bytes the stride is (1000 - 8) / 63 = 15, so the 64th slice starts at 945 and ends
    // within the data.
    const std::size_t stride = (bytes.size() - kSampleBytes) / (kSamples - 1);
    for (std::size_t i = 0; i < kSamples; ++i) key.Add(bytes.data() + i * stride, kSampleBytes);
    return key.value();
}

std::shared_ptr<const PreparedPicture> PreparedFor(
    std::span<const unsigned char> bytes, int layout,
    const std::function<PreparedPicture()>& prepare) {
    Cache& c = TheCache();
    {
        std::lock_guard guard(c.lock);
        for (auto it = c.prepared.begin(); it != c.prepared.end(); ++it) {
            if (it->layout == layout && SameBytes(it->bytes, bytes)) {
                c.prepared.splice(c.prepared.begin(), c.prepared, it);
                return it->result;
            }
        }
    }
    // Made outside the lock: a preparation may decode through the cache.
    auto result = std::make_shared<const PreparedPicture>(prepare());
    std::lock_guard guard(c.lock);
    ++c.preparedMakes;
    c.prepared.push_front(
        Prepared{std::vector<unsigned char>(bytes.begin(), bytes.end()), layout, result});
    // A preparation for a new picture or layout, beyond kPreparedPicturesKept, drops the least
    // recently used one.
    if (c.prepared.size() > kPreparedPicturesKept) c.prepared.pop_back();
    return result;
}

std::size_t PreparedPictureCount() {
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    return c.prepared.size();
}

std::size_t PreparedPictureBytes() {
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    std::size_t sum = 0;
    for (const Prepared& p : c.prepared)
        sum += p.bytes.size() + (p.result->bytes ? p.result->bytes->size() : 0);
    return sum;
}

long PreparedPictureMakes() {
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    return c.preparedMakes;
}

void ClearPictureCache() {
    Cache& c = TheCache();
    std::lock_guard guard(c.lock);
    // Pictures still held elsewhere live on through their shared pointers, and the count of makes
    // is not reset.
    c.entries.clear();
    c.prepared.clear();
    c.resampled.clear();
}

}  // namespace skin
