#pragma once
// A 32-bit top-down DIB section: the one pixel store behind every layer,
// picture and icon the program fills by hand.
#include <windows.h>

#include <cstdint>

#include "win/handles.h"

namespace win {

// A w x h bitmap of 32-bit pixels, top row first, whose pixels start at
// `bits`; empty (and `bits` null) when a side is not positive or the system
// refuses.
Bitmap MakeDib32(int width, int height, std::uint32_t*& bits) noexcept;
// The header of such a bitmap, for making or reading one.
BITMAPINFO TopDownInfo32(int width, int height) noexcept;

}  // namespace win
