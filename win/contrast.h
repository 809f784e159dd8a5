#pragma once
// How far two colours stand apart as the accessibility guidelines (WCAG 2)
// measure it.
#include <windows.h>

namespace win {

// Relative luminance, 0 (black) to 1 (white).
double RelativeLuminance(COLORREF colour);
// The contrast ratio of two colours, 1 to 21, whichever is lighter.
double ContrastRatio(COLORREF a, COLORREF b);

}  // namespace win
