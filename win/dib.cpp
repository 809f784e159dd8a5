/*
 * Makes 32-bit top-down DIB sections and their header, for direct pixel access.
 */
#include "win/dib.h"

namespace win {

BITMAPINFO TopDownInfo32(int width, int height) noexcept {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, so bits[y * width + x] is pixel (x, y), since
    // 32-bit rows need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

Bitmap MakeDib32(int width, int height, std::uint32_t*& bits) noexcept {
    // bits is cleared first, so every failure path leaves it null.
    bits = nullptr;
    if (width <= 0 || height <= 0) return {};
    BITMAPINFO info = TopDownInfo32(width, height);
    void* pixels = nullptr;
    Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap || !pixels) return {};
    bits = static_cast<std::uint32_t*>(pixels);
    return bitmap;
}

}  // namespace win
