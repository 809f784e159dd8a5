#pragma once
// The pictures a skinned control keeps between paints, so that a repaint is
// a copy: the faces of a button per state, a progress bar's trough and full
// bar. They all show the skin behind the control, so every paint first looks
// at that background and each layer is drawn again when it changed.
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "skin/controls/kept_layer.h"
#include "win/handles.h"

namespace skin {

// Where a painter takes its picture from: the layers kept with the control,
// or drawn afresh as every paint once did (tests hold the two side by side).
enum class PaintFrom { KeptLayers, Afresh };

// A control-sized 32-bit DIB a paint fills and reads; kept so that a paint
// makes no bitmap.
class LayerSurface {
  public:
    // True when it holds width x height pixels; a new bitmap only for a new size.
    bool Fit(int width, int height) noexcept;
    void Reset() noexcept;
    HDC dc() const noexcept { return dc_.get(); }
    std::uint32_t* Pixels() const noexcept { return bits_; }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    std::size_t Bytes() const noexcept { return std::size_t(width_) * height_ * 4; }

  private:
    win::MemoryBitmapDc dc_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

// The skin behind `rect` of the control (in its own coordinates), copied into
// `into` over transparent black as PaintControlBackground makes it, and a
// number that changes whenever those pixels do. Empty when the control has
// no skinned owner.
std::optional<std::uint64_t> CopyBackgroundBehind(HWND control, const RECT& rect,
                                                  LayerSurface& into);

// Faces of a push button per state, or of a check or radio box per state and
// check; which face goes in which slot is the painter's choice.
struct ButtonLayers {
    std::array<KeptLayer, 6> faces;
    LayerSurface behind;
    void Reset() noexcept;
    std::size_t Bytes() const noexcept;
};

struct ProgressLayers {
    KeptLayer trough;     // the skin and the empty trough
    KeptLayer bar;        // the same with the bar filled to the end
    KeptLayer cap;        // the bar's rounded end alone, on transparent pixels
    LayerSurface behind;  // the skin behind, then the picture a paint composes
    void Reset() noexcept;
    std::size_t Bytes() const noexcept;
};

}  // namespace skin
