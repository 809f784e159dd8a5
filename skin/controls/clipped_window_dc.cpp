/*
 * Builds a DC for a window, either saving the state of a DC the caller gives or taking the
 * window's own, and clips out each visible direct child that is not WS_EX_TRANSPARENT. The
 * destructor restores a given DC.
 */
#include "skin/controls/clipped_window_dc.h"

namespace skin {

ClippedWindowDC::ClippedWindowDC(HWND window, HDC given) : given_(given) {
    if (given_) {
        savedState_ = SaveDC(given_);
    } else {
        own_ = win::WindowDc(window);
    }
    HDC dc = get();
    if (!dc || !window) return;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        if (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
        RECT r{};
        GetWindowRect(child, &r);
        // Child rectangles come in screen coordinates, so both corners are mapped into the
        // window's client coordinates before clipping.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

ClippedWindowDC::~ClippedWindowDC() {
    if (given_ && savedState_) RestoreDC(given_, savedState_);
}

}  // namespace skin
