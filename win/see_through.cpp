/*
 * Invalidates, without erasing, the overlap of each qualifying listed window with a screen area.
 */
#include "win/see_through.h"

namespace win {

void RedrawSeeThroughOver(const RECT& screenArea, std::span<const HWND> windows) {
    for (HWND w : windows) {
        if (!IsWindow(w) || !IsWindowVisible(w) ||
            !(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
            continue;
        RECT theirs{}, part{};
        if (!GetWindowRect(w, &theirs) || !IntersectRect(&part, &theirs, &screenArea)) continue;
        // Shifts the overlap by the window's top-left corner: a window at left 100 with an overlap
        // starting at 120 gives 20.
        OffsetRect(&part, -theirs.left, -theirs.top);
        InvalidateRect(w, &part, FALSE);
    }
}

}  // namespace win
