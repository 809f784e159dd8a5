#include "app/tray_load_icon.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "win/dib.h"

namespace app {
namespace {

constexpr COLORREF kOrange = RGB(0xF5, 0x8A, 0x00);
constexpr COLORREF kRed = RGB(0xD9, 0x26, 0x26);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kInk = RGB(0x1A, 0x1A, 0x1A);

// Digits 3 pixels wide and 5 high, one row per entry, the left pixel in bit 2.
// Drawn by hand: a font at 16 pixels blurs "100" into a smudge.
constexpr uint8_t kGlyphs[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr int kGlyphW = 3, kGlyphH = 5;

// The dark look's bands: the same hues, deep enough for white digits.
COLORREF Deeper(COLORREF c) { return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2); }

uint32_t Pixel(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
           GetBValue(c);
}

}  // namespace

LoadBand BandOf(int load) {
    if (load < 60) return LoadBand::Low;
    if (load < 85) return LoadBand::Raised;
    return LoadBand::High;
}

COLORREF BandColour(LoadBand band, COLORREF accent, Appearance look) {
    // High contrast: the system's own pair for what stands out.
    if (look == Appearance::HighContrast)
        return GetSysColor(band == LoadBand::Low ? COLOR_WINDOW : COLOR_HIGHLIGHT);
    COLORREF colour = kRed;
    switch (band) {
        case LoadBand::Low:
            colour = accent;
            break;
        case LoadBand::Raised:
            colour = kOrange;
            break;
        case LoadBand::High:
            break;
    }
    return look == Appearance::Dark ? Deeper(colour) : colour;
}

COLORREF DigitColour(COLORREF background) {
    return ContrastRatio(background, kWhite) >= ContrastRatio(background, kInk) ? kWhite : kInk;
}

win::Icon DrawLoadIcon(int load, COLORREF accent, int size) {
    load = std::clamp(load, 0, 100);
    size = std::max(size, 8);
    const COLORREF back = BandColour(BandOf(load), accent, CurrentAppearance());
    const uint32_t backPixel = Pixel(back), inkPixel = Pixel(DigitColour(back));

    uint32_t* px = nullptr;
    const win::Bitmap colour = win::MakeDib32(size, size, px);
    if (!colour) return {};
    std::fill(px, px + size * size, backPixel);

    // As large as the square allows, never wider than high.
    const std::string digits = std::to_string(load);
    const int n = int(digits.size());
    const int ys = std::max(1, (size - 4) / kGlyphH);
    const int xs = std::max(1, std::min(ys, (size - 2) / (n * (kGlyphW + 1) - 1)));
    const int width = xs * (n * (kGlyphW + 1) - 1), height = ys * kGlyphH;
    const int left = (size - width) / 2, top = (size - height) / 2;
    for (int d = 0; d < n; ++d) {
        const uint8_t* glyph = kGlyphs[digits[size_t(d)] - '0'];
        const int x0 = left + d * (kGlyphW + 1) * xs;
        for (int row = 0; row < kGlyphH; ++row)
            for (int col = 0; col < kGlyphW; ++col) {
                if (!(glyph[row] & (4 >> col))) continue;
                for (int y = top + row * ys; y < top + (row + 1) * ys; ++y)
                    for (int x = x0 + col * xs; x < x0 + (col + 1) * xs; ++x)
                        if (x >= 0 && x < size && y >= 0 && y < size) px[y * size + x] = inkPixel;
            }
    }
    GdiFlush();

    // All opaque: the alpha of the colour image decides, the mask is unused.
    const win::Bitmap mask(CreateBitmap(size, size, 1, 1, nullptr));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.get();
    info.hbmMask = mask.get();
    return win::Icon(CreateIconIndirect(&info));  // copies both bitmaps
}

}  // namespace app
