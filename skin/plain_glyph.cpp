/*
 * Draws a button picture as a flat one-colour mask. The picture is first resized to w x h through
 * the picture cache and rendered into a transparent ARGB pixel buffer. Each pixel is then replaced
 * by the ink colour or by zero, and the result is wrapped as a bitmap and drawn at x, y.
 */
#include "skin/plain_glyph.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/gfx.h"
#include "skin/frame_pixels.h"
#include "skin/picture_cache.h"

namespace skin {
namespace {

// Half opaque and brighter than mid-grey: the glyph, not its edge.
constexpr std::uint32_t kGlyphAlpha = 128;
constexpr std::uint32_t kLightSum = 3 * 128;

bool Opaque(std::uint32_t p) { return (p >> 24) >= kGlyphAlpha; }
// For example, 0xFFC0C0C0 is light, since its alpha is 255 and 192 * 3 = 576 >= 384. 0x80404040 is
// opaque at alpha 128 but sums to only 192, so it is not light.
bool Light(std::uint32_t p) {
    return Opaque(p) && ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= kLightSum;
}

}  // namespace

void DrawPlainGlyph(gfx::GfxGraphics& g, std::span<const unsigned char> bytes, int x, int y, int w,
                    int h, COLORREF colour) {
    const auto sized = bytes.empty() ? nullptr : PictureAt(bytes, w, h);
    if (!sized) return;
    std::vector<std::uint32_t> pixels = DrawTransparent(
        w, h, {}, [&](gfx::GfxGraphics& pg) { pg.DrawImageRect(*sized, 0, 0, float(w), float(h)); },
        PixelFormat32bppARGB);
    if (pixels.empty()) return;
    // Decided over the whole picture: one light pixel switches the mask to light pixels only,
    // which drops the dark edge.
    const bool anyLight = std::any_of(pixels.begin(), pixels.end(), Light);
    const std::uint32_t ink = OpaquePixel(colour);
    // Every pixel becomes either full ink or fully transparent, so the glyph keeps no antialiased
    // edge of its own.
    for (std::uint32_t& p : pixels) p = (anyLight ? Light(p) : Opaque(p)) ? ink : 0;
    gfx::GfxBitmap glyph;
    if (!glyph.CreateFromScan0(w, h, w * 4, PixelFormat32bppARGB,
                               reinterpret_cast<BYTE*>(pixels.data())))
        return;
    g.DrawImageRect(glyph, float(x), float(y), float(w), float(h));
}

}  // namespace skin
