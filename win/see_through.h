#pragma once
// See-through windows (WS_EX_TRANSPARENT, a label over a bar) paint only
// their foreground: whoever repaints what lies beneath them has them drawn
// again over the new pixels.
#include <windows.h>

#include <span>

namespace win {

// Invalidates, without erasing, the part of each visible see-through window
// of `windows` that lies over `screenArea` (screen coordinates).
void RedrawSeeThroughOver(const RECT& screenArea, std::span<const HWND> windows);

}  // namespace win
