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
#include <vector>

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

// Counts the changes the skin sees in which windows lie where: a child made
// or destroyed under a skinned window or panel, a control taken. What a
// control keeps of the windows around it is looked up again after each.
unsigned SurroundingsGeneration();
void NoteSurroundingsChanged();
// WM_PARENTNOTIFY `wp`: a child made or destroyed is such a change.
void NoteChildChange(WPARAM wp);

// What a paint from kept layers would otherwise ask the window manager each
// time (a round trip to its server under Wine): whether a foreign surface
// ("Wxk_Zpf") lies between the control and its skinned owner, and the
// control's siblings. Looked up again after the generation above moves on,
// and after the control itself moves or gets a new parent (Forget).
class Surroundings {
  public:
    // Brings the lookups up to date; the siblings only when `siblings`.
    void Update(HWND control, bool siblings);
    void Forget() noexcept { generation_ = 0; }
    bool throughSurface() const noexcept { return throughSurface_; }
    // The control's siblings when they were last listed, some perhaps gone.
    const std::vector<HWND>& siblings() const noexcept { return siblings_; }

  private:
    unsigned generation_ = 0;  // 0: never looked up
    bool throughSurface_ = true;
    bool listed_ = false;
    std::vector<HWND> siblings_;
};

// The skin behind `rect` of the control (in its own coordinates), copied into
// `into` over transparent black as PaintControlBackground makes it, and a
// number that changes whenever those pixels do. Empty when the control has
// no skinned owner. `around` must be up to date for the control.
std::optional<std::uint64_t> CopyBackgroundBehind(HWND control, const RECT& rect,
                                                  LayerSurface& into, const Surroundings& around);

// Faces of a push button per state, or of a check or radio box per state and
// check; which face goes in which slot is the painter's choice.
struct ButtonLayers {
    std::array<KeptLayer, 8> faces;
    LayerSurface behind;
    Surroundings around;
    void Reset() noexcept;
    std::size_t Bytes() const noexcept;
};

struct ProgressLayers {
    KeptLayer trough;     // the skin and the empty trough
    KeptLayer bar;        // the same with the bar filled to the end
    KeptLayer cap;        // the bar's rounded end alone, on transparent pixels
    LayerSurface behind;  // the skin behind, then the picture a paint composes
    Surroundings around;  // with the siblings: see-through labels lie over a bar
    void Reset() noexcept;
    std::size_t Bytes() const noexcept;
};

}  // namespace skin
