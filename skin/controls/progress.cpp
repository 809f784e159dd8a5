#include "skin/controls/progress.h"

#include <commctrl.h>

#include "skin/controls/painting.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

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

bool HandleProgressMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    int slot = 0, index = 0;
    if (!FindControlRecord(hwnd, &WindowSkinRecord::ProgressBars, &slot, &index)) return false;
    switch (msg) {
        case WM_MOVE:
            PaintProgress(slot, index, nullptr);
            return false;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            PaintProgress(slot, index, nullptr);
            EndPaint(hwnd, &ps);
            result = DefWindowProcA(hwnd, msg, wp, 0);
            return true;
        }
        case WM_ERASEBKGND:
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            result = 1;
            return true;
        case WM_NCPAINT:
            PaintProgress(slot, index, nullptr);
            result = 1;
            return true;
    }
    return false;
}

// Thumb, channel and selection of a trackbar, read before painting.
struct TrackbarState {
    int vertical = 0, hot = 0, selectionRange = 0;
    RECT channel{}, thumb{};
    int min = 0, max = 0, selStart = 0, selEnd = 0;
};

bool HandleTrackbarMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    int slot = 0, index = 0;
    TrackbarRecord* r = FindControlRecord(hwnd, &WindowSkinRecord::Trackbars, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!r || !owner) return false;
    switch (msg) {
        case WM_MOVE:
            PaintTrackbar(slot, index);
            return false;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            PaintTrackbar(slot, index);
            EndPaint(hwnd, &ps);
            result = DefWindowProcA(hwnd, msg, wp, 0);
            return true;
        }
        case WM_ERASEBKGND:
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            result = 1;
            return true;
        case WM_NCPAINT:
            PaintTrackbar(slot, index);
            result = 1;
            return true;
        case WM_MOUSEMOVE:
            if (HoverEntered(*owner, hwnd, index, kHoverTrackbars)) {
                r->hot = 1;
                PaintTrackbar(slot, index);
            }
            HoverSettled(slot, kHoverTrackbars);
            return false;
        case WM_MOUSELEAVE:
            owner->HoverIndex = 0;
            r->hot = 0;
            PaintTrackbar(slot, index);
            return false;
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
    return HandleOrChain(HandleProgressMessage, hwnd, msg, wp, lp);
}

void PaintProgress(int slot, int index, HDC target) {
    WindowSkinRecord* owner = Record(slot);
    const ProgressRecord* r = owner ? owner->ProgressBars.At(index) : nullptr;
    if (!r || !r->window) return;
    HWND bar = r->window;
    const bool vertical = r->vertical != 0;
    RECT wr{};
    GetWindowRect(bar, &wr);
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;
    const int pos = int(SendMessageA(bar, PBM_GETPOS, 0, 0));
    PBRANGE range{};
    SendMessageA(bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));

    ControlCanvas canvas(bar, RECT{0, 0, W, H});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const float fw = float(W), fh = float(H);
    Stroke(g, RoundPath(0, 0, fw - 1, fh - 1, 5), C(kBlack, 50));
    FillGradient(g, RoundPath(1, 1, fw - 2, fh - 2, 1), {0, 0},
                 vertical ? gp::PointF{fw - 1, 0} : gp::PointF{0, fh - 1}, C(kWhite, 160),
                 C(kBlack, 30));
    const int length = FilledLength(pos, range.iLow, range.iHigh, vertical ? H : W);
    if (length > 0) {
        const float len = float(length);
        const float x = 0, y = vertical ? fh - len : 0;
        const float w = vertical ? fw : len, h = vertical ? len : fh;
        const gp::PointF from{0, y};
        const gp::PointF to = vertical ? gp::PointF{fw - 1, y} : gp::PointF{0, fh - 1};
        const gfx::GfxPath filled = RoundPath(x + 1, y + 1, w - 3, h - 3, 3);
        const COLORREF accent = ControlSettings().AccentColour;
        FillGradient(g, filled, from, to, C(kWhite, 90), C(accent, 255));
        Stroke(g, filled, C(accent, 150));
    }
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

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleTrackbarMessage, hwnd, msg, wp, lp);
}

void PaintTrackbar(int slot, int index) {
    WindowSkinRecord* owner = Record(slot);
    const TrackbarRecord* r = owner ? owner->Trackbars.At(index) : nullptr;
    if (!r || !r->window) return;
    HWND track = r->window;
    TrackbarState s;
    s.vertical = r->vertical;
    s.hot = r->hot;
    s.selectionRange = r->selectionRange;
    RECT wr{};
    GetWindowRect(track, &wr);
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;
    SendMessageA(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&s.channel));
    SendMessageA(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&s.thumb));
    s.min = int(SendMessageA(track, TBM_GETRANGEMIN, 0, 0));
    s.max = int(SendMessageA(track, TBM_GETRANGEMAX, 0, 0));
    if (s.selectionRange) {
        s.selStart = int(SendMessageA(track, TBM_GETSELSTART, 0, 0));
        s.selEnd = int(SendMessageA(track, TBM_GETSELEND, 0, 0));
    }
    // The channel of a vertical trackbar is reported lying down.
    RECT ch = s.channel;
    if (s.vertical && ch.right - ch.left > ch.bottom - ch.top)
        ch = RECT{ch.top, ch.left, ch.bottom, ch.right};
    // Client coordinates to window coordinates.
    POINT origin{0, 0};
    ClientToScreen(track, &origin);
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    OffsetRect(&ch, dx, dy);
    RECT thumb = s.thumb;
    OffsetRect(&thumb, dx, dy);

    ControlCanvas canvas(track, RECT{0, 0, W, H});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const float fw = float(W), fh = float(H);
    const COLORREF accent = ControlSettings().AccentColour;
    const gp::PointF across = s.vertical ? gp::PointF{fw - 1, 0} : gp::PointF{0, fh - 1};
    if (ControlSettings().TrackbarOption) {
        Stroke(g, RoundPath(0, 0, fw - 1, fh - 1, 5), C(kBlack, 30));
        FillGradient(g, RoundPath(1, 1, fw - 2, fh - 2, 3), {0, 0}, across, C(kWhite, 160),
                     C(kBlack, 30));
    }

    float cx = float(ch.left), cy = float(ch.top);
    float cw = float(ch.right - ch.left), cH = float(ch.bottom - ch.top);
    if (s.selectionRange) {
        // A thin channel, 4 pixels thick, centred in the channel's thickness.
        if (s.vertical) {
            cx += (cw - 4) / 2;
            cw = 4;
        } else {
            cy += (cH - 4) / 2;
            cH = 4;
        }
    }
    if (cw > 0 && cH > 0) {
        const gp::PointF to = s.vertical ? gp::PointF{cx + cw, cy} : gp::PointF{cx, cy + cH};
        FillGradient(g, RoundPath(cx, cy, cw, cH, 1), {cx, cy}, to, C(kBlack, 50), C(kWhite, 30));
        const int span = s.max - s.min;
        if (s.selectionRange && span > 0 && s.selEnd > s.selStart) {
            const float along = s.vertical ? cH : cw;
            const float a = along * float(s.selStart - s.min) / float(span);
            const float b = along * float(s.selEnd - s.min) / float(span);
            gfx::GfxSolidBrush mark;
            if (mark.CreateSolidFill(C(accent, 150))) {
                if (s.vertical)
                    g.FillRectangle(mark, cx, cy + a, cw, b - a);
                else
                    g.FillRectangle(mark, cx + a, cy, b - a, cH);
            }
        }
    }

    const float tx = float(thumb.left), ty = float(thumb.top);
    const float tw = float(thumb.right - thumb.left), th = float(thumb.bottom - thumb.top);
    if (tw > 2 && th > 2) {
        const gfx::GfxPath body = RoundPath(tx, ty, tw - 1, th - 1, 3);
        FillGradient(g, body, {tx, ty},
                     s.vertical ? gp::PointF{tx + tw, ty} : gp::PointF{tx, ty + th}, C(kWhite, 255),
                     C(kWhite, 90));
        Stroke(g, body, C(kBlack, 50));
        Stroke(g, RoundPath(tx + 1, ty + 1, tw - 3, th - 3, 2), C(kWhite, 160));
        if (s.hot) Stroke(g, body, C(accent, 200));
    }
    win::WindowDc dc(track, GetWindowDC(track));
    canvas.CopyTo(dc.get());
}

}  // namespace skin
