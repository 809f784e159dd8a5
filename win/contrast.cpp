/*
 * Computes the WCAG 2 relative luminance and contrast ratio of GDI colours.
 */
#include "win/contrast.h"

#include <algorithm>
#include <cmath>

namespace win {
namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    // Channels up to 10 of 255 stay linear; brighter ones follow the 2.4 power curve.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(COLORREF colour) {
    return 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) +
           0.0722 * Linear(GetBValue(colour));
}

double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Black against white gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace win
