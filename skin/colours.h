#pragma once
// The skin's fixed colours (0x00BBGGRR), each defined once. The accent the
// user sees is a setting of the skin; kDefaultAccent is only its start value.
#include <windows.h>

namespace skin {
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kSilver = 0xC0C0C0;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kDefaultAccent = 0x00DDCA22;
// Pixels of this colour in a back buffer are never copied to the screen.
constexpr COLORREF kTransparentKey = 0xFF00FF;
}  // namespace skin
