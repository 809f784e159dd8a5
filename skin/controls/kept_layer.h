#pragma once
// A picture drawn once and kept with the window or control that shows it, for
// as long as what it shows stays the same: a paint copies it (BitBlt, or
// AlphaBlend for a fade) instead of drawing it again.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "win/handles.h"

namespace skin {

// What a layer shows, boiled down to one number: every input that changes
// the picture (state, colours, text, picture) goes in. The size is kept apart.
class LayerKey {
  public:
    LayerKey& Add(const void* data, std::size_t bytes) noexcept;
    LayerKey& Add(std::uint64_t value) noexcept { return Add(&value, sizeof value); }
    LayerKey& Add(std::wstring_view text) noexcept {
        return Add(text.data(), text.size() * sizeof(wchar_t));
    }
    LayerKey& Add(std::string_view text) noexcept { return Add(text.data(), text.size()); }
    std::uint64_t value() const noexcept { return hash_; }
    // Starts from the look's generation: a new look is an input of every layer.
    LayerKey() noexcept;

  private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// A DC holding a new top-down 32-bit DIB section of width x height, and its
// pixels in `bits`; empty (and bits null) when it cannot be made.
win::MemoryBitmapDc MakePixelDc(int width, int height, std::uint32_t*& bits) noexcept;

class KeptLayer {
  public:
    KeptLayer() = default;
    ~KeptLayer() { Reset(); }
    KeptLayer(KeptLayer&& o) noexcept { *this = std::move(o); }
    KeptLayer& operator=(KeptLayer&& o) noexcept;

    // The layer's DC, holding the picture for `key` at width x height. The
    // picture is drawn by draw(HDC, width, height) onto cleared (transparent
    // black) 32-bit pixels only when the size or the key changed since the
    // last drawing. Null when the bitmap cannot be made.
    template <class Draw>
    HDC Get(int width, int height, std::uint64_t key, Draw&& draw) {
        if (Holds(width, height, key)) return dc_.get();
        if (!Prepare(width, height)) return nullptr;
        draw(dc_.get(), width, height);
        Drawn(key);
        return dc_.get();
    }

    bool Holds(int width, int height, std::uint64_t key) const noexcept {
        return valid_ && width == width_ && height == height_ && key == key_;
    }
    // The next Get draws again (an input that the key cannot see changed).
    void Invalidate() noexcept { valid_ = false; }
    // Frees the bitmap and its DC.
    void Reset() noexcept;

    HDC dc() const noexcept { return dc_.get(); }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    // Premultiplied BGRA, top row first; valid while the layer is.
    const std::uint32_t* Pixels() const noexcept { return bits_; }
    std::size_t Bytes() const noexcept { return std::size_t(width_) * height_ * 4; }

    // Layers drawn process-wide since start: tests see through it whether a
    // paint drew or copied.
    static long Redraws() noexcept;
    // Layers holding a bitmap now, process-wide: tests tell a bounded cache
    // of faces from a leak by it.
    static long Held() noexcept;

  private:
    bool Prepare(int width, int height) noexcept;
    void Drawn(std::uint64_t key) noexcept;

    win::MemoryBitmapDc dc_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t key_ = 0;
    bool valid_ = false;
};

}  // namespace skin
