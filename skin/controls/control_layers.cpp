/*
 * Keeps reusable pixel surfaces for a control's layers and tells when the background behind the
 * control changed. CopyBackgroundBehind fits a LayerSurface to the rectangle, clears it, paints
 * the skin background into it and returns a fingerprint of its pixels. A painter redraws its kept
 * layers only when that number changes. A global generation counter moves on when a child is
 * created or destroyed, and each Surroundings redoes its lookups at its next Update after that.
 */
#include "skin/controls/control_layers.h"

#include <cstring>

#include "skin/controls/control_background.h"
#include "skin/controls/geometry.h"

namespace skin {
namespace {

// Four independent lanes: the background is hashed at every paint, so this
// must stay a small part of one copy's cost.
std::uint64_t Fingerprint(const std::uint32_t* pixels, std::size_t count) {
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t lane[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull,
                             0xC2B2AE3D27D4EB4Full};
    std::size_t i = 0;
    // Each step of eight pixels feeds two pixels, read as one 64-bit word, into each of the four
    // lanes. memcpy avoids an unaligned 64-bit load.
    for (; i + 8 <= count; i += 8) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, pixels + i + 2 * k, sizeof word);
            lane[k] = (lane[k] ^ word) * kPrime;
        }
    }
    // The leftover pixels, fewer than eight, all go into lane 0.
    for (; i < count; ++i) lane[0] = (lane[0] ^ pixels[i]) * kPrime;
    LayerKey key;
    for (std::uint64_t l : lane) key.Add(l);
    // The pixel count is mixed in as well, so it takes part in the result.
    return key.Add(std::uint64_t(count)).value();
}

}  // namespace

// With a live DC of the same size, nothing is made. Otherwise the old DIB is dropped first, so a
// failed or empty fit leaves the surface empty with size 0.
bool LayerSurface::Fit(int width, int height) noexcept {
    if (dc_ && width == width_ && height == height_) return true;
    Reset();
    if (width <= 0 || height <= 0) return false;
    dc_ = MakePixelDc(width, height, bits_);
    if (!dc_) return false;
    width_ = width;
    height_ = height;
    return true;
}

void LayerSurface::Reset() noexcept {
    dc_.Reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}

namespace {

unsigned& Generation() {
    static unsigned generation = 1;
    return generation;
}

}  // namespace

unsigned SurroundingsGeneration() { return Generation(); }

void NoteSurroundingsChanged() {
    // Never 0, which stands for "never looked up".
    if (++Generation() == 0) ++Generation();
}

// WM_PARENTNOTIFY's low word is the event. Other events, such as clicks, do not count.
void NoteChildChange(WPARAM wp) {
    const UINT event = LOWORD(wp);
    if (event == WM_CREATE || event == WM_DESTROY) NoteSurroundingsChanged();
}

// A generation mismatch reruns FindSkinOwner only to learn whether a surface lies on the way, and
// marks the siblings stale. A fresh Surroundings has generation 0, which always mismatches because
// the counter is never 0.
void Surroundings::Update(HWND control, bool siblings) {
    const unsigned now = SurroundingsGeneration();
    if (generation_ != now) {
        WindowSkinRecord* owner = nullptr;
        int panel = 0;
        HWND surface = nullptr;
        FindSkinOwner(control, owner, panel, surface, true);
        throughSurface_ = surface != nullptr;
        listed_ = false;
        generation_ = now;
    }
    // Siblings are listed in z-order from the parent's first child, leaving out the control
    // itself.
    if (siblings && !listed_) {
        siblings_.clear();
        HWND parent = GetParent(control);
        for (HWND s = parent ? GetWindow(parent, GW_CHILD) : nullptr; s;
             s = GetWindow(s, GW_HWNDNEXT))
            if (s != control) siblings_.push_back(s);
        listed_ = true;
    }
}

std::optional<std::uint64_t> CopyBackgroundBehind(HWND control, const RECT& rect,
                                                  LayerSurface& into, const Surroundings& around) {
    if (!into.Fit(rect.right - rect.left, rect.bottom - rect.top)) return std::nullopt;
    // Pending GDI work is finished before the DIB's bits are written directly. The flush after
    // painting makes the fingerprint read finished pixels.
    GdiFlush();
    // Zeroing gives the transparent black that PaintControlBackground's new DCs start from.
    std::memset(into.Pixels(), 0, into.Bytes());
    if (!PaintControlBackgroundInto(into.dc(), control, rect, around.throughSurface()))
        return std::nullopt;
    GdiFlush();
    return Fingerprint(into.Pixels(), into.Bytes() / 4);
}

void ButtonLayers::Reset() noexcept {
    for (KeptLayer& f : faces) f.Reset();
    behind.Reset();
    around = Surroundings{};
}

std::size_t ButtonLayers::Bytes() const noexcept {
    std::size_t total = behind.Bytes();
    // Faces without a DC add nothing.
    for (const KeptLayer& f : faces) total += f.dc() ? f.Bytes() : 0;
    return total;
}

void ProgressLayers::Reset() noexcept {
    trough.Reset();
    bar.Reset();
    cap.Reset();
    behind.Reset();
    around = Surroundings{};
}

std::size_t ProgressLayers::Bytes() const noexcept {
    std::size_t total = behind.Bytes();
    for (const KeptLayer* l : {&trough, &bar, &cap}) total += l->dc() ? l->Bytes() : 0;
    return total;
}

}  // namespace skin
