#pragma once
// Pixel work on a frame's 32-bit layers where GDI+ would cost more than the
// pixels themselves: under Wine every GDI+ call costs a fixed 0.1-0.2 ms,
// whatever it draws, and a shape as large as the window costs the window's
// area. What GDI+ would draw the same way at every size is drawn once, onto
// premultiplied pixels of its own, and blended from there.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "gfx/graphics.h"
#include "win/dpi.h"

namespace skin {

// Corner boxes of a frame that its rounded outline and the border's rounded
// corners reach at 96 DPI; beyond them both are straight.
constexpr int kCornerBox = 8;
// The same at `dpi`, with room to spare for the rounding of scaled arcs.
int CornerBox(int dpi);

// The shapes of every frame at width x height and `dpi` (render.cpp): the
// clip of the background's rounded outline, and the border's two lines.
void ClipToRoundOutline(gfx::GfxGraphics& graphics, int width, int height,
                        int dpi = win::kDefaultDpi);
void DrawFrameBorder(gfx::GfxGraphics& graphics, int width, int height, int dpi = win::kDefaultDpi);

// The pixels of a top-down 32-bit DIB section selected into a DC.
struct PixelView {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels
    std::uint32_t& at(int x, int y) const { return bits[std::ptrdiff_t(y) * stride + x]; }
};
// For a DC holding a 32-bit DIB section made top-down (the frame's layers and
// back buffer); empty when it holds no DIB section of 32 bits. GDI's pending
// work is flushed.
std::optional<PixelView> PixelsOf(HDC dc);

// `colour` (0x00BBGGRR) as an opaque pixel.
constexpr std::uint32_t OpaquePixel(COLORREF colour) {
    return 0xFF000000u | std::uint32_t(GetRValue(colour)) << 16 |
           std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

// A premultiplied pixel laid over another, as GDI+ and AlphaBlend lay it.
constexpr std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= std::min<std::uint32_t>(255, s + (d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// A pixel of straight (not premultiplied) alpha laid over an opaque one, as
// GDI+ lays a see-through colour over an opaque bitmap.
constexpr std::uint32_t OverOpaque(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((d * (255 - a) + s * a + 127) / 255) << shift;
    }
    return out;
}

// `rect` of `view` filled with an opaque colour, alpha included (a GDI fill
// would leave alpha at 0).
void FillOpaque(const PixelView& view, const RECT& rect, COLORREF colour);

// Pixels of width x height, transparent where nothing was drawn, drawn by
// draw(graphics) in coordinates moved by (-origin.x, -origin.y), in
// `format` (premultiplied or straight 32-bit ARGB). Empty when GDI+ cannot
// draw them.
std::vector<std::uint32_t> DrawTransparent(int width, int height, POINT origin,
                                           const std::function<void(gfx::GfxGraphics&)>& draw,
                                           Gdiplus::PixelFormat format = PixelFormat32bppPARGB);

// The background's rounded outline and the frame's border near the corners,
// drawn once per DPI on a model window: each corner stands at the same place
// from its corner whatever the window's size, and between the corners the
// border is straight lines, the same in every row or column of an edge band.
class FrameEdges {
  public:
    // Outside the outline: the key colour, as the clipped background leaves
    // it. Inside: the border (when `border`) laid over the picture. Applies
    // to the corner boxes and the bands along the edges of the whole view.
    // False, touching nothing, when the model cannot be drawn or the view is
    // too small for it.
    static bool Apply(const PixelView& view, bool border, int dpi = win::kDefaultDpi);
    // Only the corner boxes' pixels outside the outline: back to the key
    // colour after something was drawn over them without the clip.
    static bool Rekey(const PixelView& view, int dpi = win::kDefaultDpi);
    static bool Fits(int width, int height, int dpi = win::kDefaultDpi) {
        return width > 2 * CornerBox(dpi) && height > 2 * CornerBox(dpi);
    }
};

}  // namespace skin
