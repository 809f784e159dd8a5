#include "skin/controls/progress.h"

#include <commctrl.h>

#include "skin/colours.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr int kTroughCorner = 5;
constexpr int kBarCorner = 3;

gp::ARGB C(COLORREF colour, int alpha) { return ToArgb(colour, alpha); }

// Transparent siblings lying over the bar (a percentage label) paint only
// their foreground, so they are drawn again over each new bar.
void RefreshTransparentSiblings(HWND control) {
    HWND parent = GetParent(control);
    RECT mine{};
    if (!parent || !GetWindowRect(control, &mine)) return;
    for (HWND s = GetWindow(parent, GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT)) {
        if (s == control || !IsWindowVisible(s) ||
            !(GetWindowLongPtrA(s, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
            continue;
        RECT theirs{}, part{};
        if (!GetWindowRect(s, &theirs) || !IntersectRect(&part, &theirs, &mine)) continue;
        OffsetRect(&part, -theirs.left, -theirs.top);
        InvalidateRect(s, &part, FALSE);
    }
}

// The filled part: from the left, or from the bottom of a vertical bar.
void PaintBar(gfx::GfxGraphics& g, bool vertical, float fw, float fh, int length) {
    const float len = float(length);
    const float y = vertical ? fh - len : 0;
    const float w = vertical ? fw : len, h = vertical ? len : fh;
    const gp::PointF to = vertical ? gp::PointF{fw - 1, y} : gp::PointF{0, fh - 1};
    const gfx::GfxPath filled = RoundPath(1, y + 1, w - 3, h - 3, kBarCorner);
    const COLORREF accent = ControlSettings().AccentColour;
    FillGradient(g, filled, {0, y}, to, C(kWhite, 90), C(accent, 255));
    Stroke(g, filled, C(accent, 150));
}

void Paint(const ProgressRecord& r, HDC target) {
    HWND bar = r.window;
    const SIZE size = WindowSize(bar);
    const int pos = int(SendMessageA(bar, PBM_GETPOS, 0, 0));
    PBRANGE range{};
    SendMessageA(bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));

    ControlCanvas canvas(bar, RECT{0, 0, size.cx, size.cy});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const float fw = float(size.cx), fh = float(size.cy);
    Stroke(g, RoundPath(0, 0, fw - 1, fh - 1, kTroughCorner), C(kBlack, 50));
    FillGradient(g, RoundPath(1, 1, fw - 2, fh - 2, 1), {0, 0},
                 r.vertical ? gp::PointF{fw - 1, 0} : gp::PointF{0, fh - 1}, C(kWhite, 160),
                 C(kBlack, 30));
    const int length = FilledLength(pos, range.iLow, range.iHigh, r.vertical ? size.cy : size.cx);
    if (length > 0) PaintBar(g, r.vertical, fw, fh, length);
    if (target) {
        // The caller's DC: drawn into, released by the caller.
        canvas.CopyTo(target);
        return;
    }
    {
        win::WindowDc own(bar, GetWindowDC(bar));
        canvas.CopyTo(own.get());
    }
    RefreshTransparentSiblings(bar);
}

bool HandleProgressMessage(ControlCall<ProgressRecord>& call, UINT msg, WPARAM wp, LPARAM,
                           LRESULT& result) {
    switch (msg) {
        case WM_MOVE:
            Paint(call.record, nullptr);
            return false;
        case WM_PAINT:
            result = PaintInsidePaintDc(call.window, wp, 0, [&] { Paint(call.record, nullptr); });
            return true;
        case WM_ERASEBKGND:
            result = KeepBackground(wp);
            return true;
        case WM_NCPAINT:
            Paint(call.record, nullptr);
            result = 1;
            return true;
    }
    return false;
}

}  // namespace

int FilledLength(int position, int low, int high, int extent) {
    const long long span = (long long)high - low;
    if (span <= 0) return 0;
    return int(((long long)position - low) * extent / span);
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::ProgressBars, HandleProgressMessage, hwnd, msg, wp,
                           lp);
}

void PaintProgress(int slot, int index, HDC target) {
    if (const ProgressRecord* r = ControlAt(slot, index, &WindowSkinRecord::ProgressBars))
        Paint(*r, target);
}

}  // namespace skin
