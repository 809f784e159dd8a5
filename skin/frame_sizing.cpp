// Moving and sizing a skinned frame from its client area: the border zones
// that start a resize and set the cursor, the drag from anywhere else, the
// size limits, and the children docked across the client width.
#include <windows.h>

#include <iterator>

#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"

namespace skin {
namespace {

constexpr int kMinTrackWidth = 200;
constexpr int kMinTrackHeight = 150;
// Corners are squares of this side; the edges run between them.
constexpr int kCornerSize = 10;
// Pressing this near the strip's top still drags the window.
constexpr int kStripDragTop = 3;

struct Zone {
    int edge;
    LPCSTR cursor;
};

// The border zone under a client point, or null; b is the band's width and
// c the corner's side.
const Zone* ZoneAt(POINT at, const RECT& R, int b, int c) {
    static const Zone kZones[] = {
        {WMSZ_LEFT, IDC_SIZEWE},         {WMSZ_RIGHT, IDC_SIZEWE},
        {WMSZ_TOP, IDC_SIZENS},          {WMSZ_BOTTOM, IDC_SIZENS},
        {WMSZ_TOPLEFT, IDC_SIZENWSE},    {WMSZ_TOPRIGHT, IDC_SIZENESW},
        {WMSZ_BOTTOMLEFT, IDC_SIZENESW}, {WMSZ_BOTTOMRIGHT, IDC_SIZENWSE},
    };
    const int x = at.x, y = at.y;
    const bool sideBand = y > c && y < R.bottom - c;
    const bool topBand = x > c && x < R.right - c;
    const bool hit[] = {
        x <= b && sideBand,
        x >= R.right - b && sideBand,
        y <= b && topBand,
        y >= R.bottom - b && topBand,
        x <= c && y <= c,
        x >= R.right - c && y <= c,
        x <= c && y >= R.bottom - c,
        x >= R.right - c && y >= R.bottom - c,
    };
    for (size_t i = 0; i < std::size(kZones); ++i)
        if (hit[i]) return &kZones[i];
    return nullptr;
}

// Size the window may take: the work area of its monitor when it is
// maximized, the whole monitor otherwise.
SIZE TrackLimit(HWND hwnd, bool maximized) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi))
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT& r = maximized ? mi.rcWork : mi.rcMonitor;
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

void SkinnedFrame::BeginDragOrResize(POINT at, const RECT& client) {
    const RECT strip = StripRect();
    if (at.x >= strip.left && at.x <= strip.right && at.y <= StripHeight &&
        at.y >= Px(kStripDragTop))
        return;
    if (!FrameEnabled) return;
    if (Resizable) {
        if (const Zone* zone = ZoneAt(at, client, Px(engine_.ResizeBorder), Px(kCornerSize))) {
            SetCursor(LoadCursorA(nullptr, zone->cursor));
            Dirty = true;
            SendMessageW(Window, WM_SYSCOMMAND, SC_SIZE + zone->edge, 0);
            return;
        }
    }
    SendMessageW(Window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void SkinnedFrame::UpdateResizeCursor(POINT at, const RECT& client) {
    if (!Resizable) return;
    if (const Zone* zone = ZoneAt(at, client, Px(engine_.ResizeBorder), Px(kCornerSize)))
        SetCursor(LoadCursorA(nullptr, zone->cursor));
}

void SkinnedFrame::OnGetMinMaxInfo(MINMAXINFO& info) const {
    const SIZE limit = TrackLimit(Window, Maximized);
    info.ptMinTrackSize = {Px(kMinTrackWidth), Px(kMinTrackHeight)};
    info.ptMaxTrackSize = {limit.cx, limit.cy};
}

void SkinnedFrame::OnWindowPosChanged() {
    if (Maximized) {
        const SIZE limit = TrackLimit(Window, true);
        RECT wr{};
        GetWindowRect(Window, &wr);
        // Only when it differs: the move itself comes back here.
        if (wr.right - wr.left != limit.cx || wr.bottom - wr.top != limit.cy)
            SetWindowPos(Window, nullptr, 0, 0, limit.cx, limit.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
        if (Forgotten()) return;
    }
    LayoutCaptionButtons();
    if (StatusBarHeight > 0) LayoutStatusBar();
}

void SkinnedFrame::LayoutDockedChildren() {
    RECT r{};
    GetClientRect(Window, &r);
    // Copied: moving a child runs its procedures, which may change the list.
    const auto docked = DockedChildren;
    const int statusHeight = StatusBarHeight;
    for (const auto& d : docked)
        if (IsWindow(d.window))
            MoveWindow(d.window, 2, d.top, r.right - 4, r.bottom - d.top - statusHeight - 3, TRUE);
}

}  // namespace skin
