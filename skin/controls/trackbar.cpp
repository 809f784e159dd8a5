/*
 * Repaints a skinned trackbar whole while the control's own procedure keeps its logic. Each paint
 * reads the channel, thumb, range and selection from the control. It draws the panel, channel,
 * selection mark, thumb and focus mark with GDI+ into a canvas, then copies the canvas to the
 * window DC. The handler repaints on move, paint, non-client paint, hover changes and, in high
 * contrast, focus changes, and it never lets the control erase.
 */
#include "skin/controls/trackbar.h"

#include <commctrl.h>

#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// A channel with a selection range is drawn this thin, centred.
constexpr float kSelectionChannelThickness = 4;

gp::ARGB C(COLORREF colour, int alpha) { return ToArgb(colour, alpha); }

// The channel and thumb come from the control, in its pixels; the skin's
// own lengths are taken at the window's DPI.
struct Units {
    // one is a 96-DPI pixel at this DPI and serves as the line width and inset of every figure.
    explicit Units(int dpi) : dpi(dpi), one(float(win::Scale(1, dpi))) {}
    int Px(int length) const { return win::Scale(length, dpi); }
    int dpi;
    float one;
};

// Channel, thumb and selection of a trackbar in window coordinates, read
// before painting.
struct TrackbarLayout {
    RECT channel{}, thumb{};
    // selStart and selEnd stay 0 unless the trackbar has a selection range.
    int min = 0, max = 0, selStart = 0, selEnd = 0;
};

TrackbarLayout ReadLayout(const TrackbarRecord& r) {
    HWND track = r.window;
    TrackbarLayout s;
    SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&s.channel));
    SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&s.thumb));
    s.min = int(SendMessageW(track, TBM_GETRANGEMIN, 0, 0));
    s.max = int(SendMessageW(track, TBM_GETRANGEMAX, 0, 0));
    if (r.selectionRange) {
        s.selStart = int(SendMessageW(track, TBM_GETSELSTART, 0, 0));
        s.selEnd = int(SendMessageW(track, TBM_GETSELEND, 0, 0));
    }
    // The channel of a vertical trackbar is reported lying down.
    RECT& ch = s.channel;
    // The rectangle is swapped only when it is wider than tall, so a channel already reported
    // upright is left alone. For example, {10, 4, 200, 12} becomes {4, 10, 12, 200}.
    if (r.vertical && ch.right - ch.left > ch.bottom - ch.top)
        ch = RECT{ch.top, ch.left, ch.bottom, ch.right};
    // Both rectangles come in client coordinates and are shifted by the client area's offset,
    // because painting is done in window coordinates.
    const RECT client = ClientInWindow(track);
    OffsetRect(&ch, client.left, client.top);
    OffsetRect(&s.thumb, client.left, client.top);
    return s;
}

void PaintChannel(gfx::GfxGraphics& g, const TrackbarRecord& r, const TrackbarLayout& s,
                  const Units& u) {
    // Where one is 2, the selection channel is 8 pixels thick.
    const float thin = kSelectionChannelThickness * u.one;
    float cx = float(s.channel.left), cy = float(s.channel.top);
    float cw = float(s.channel.right - s.channel.left),
          ch = float(s.channel.bottom - s.channel.top);
    if (r.selectionRange) {
        if (r.vertical) {
            // Centred: a channel 20 pixels wide thinned to 4 moves its left edge in by 8.
            cx += (cw - thin) / 2;
            cw = thin;
        } else {
            cy += (ch - thin) / 2;
            ch = thin;
        }
    }
    // An empty or inverted channel draws nothing, not even the selection.
    if (cw <= 0 || ch <= 0) return;
    // The gradient runs across the channel: left to right when vertical, top to bottom when
    // horizontal.
    const gp::PointF to = r.vertical ? gp::PointF{cx + cw, cy} : gp::PointF{cx, cy + ch};
    const LookColours& look = CurrentLook();
    if (FlatLook()) {
        FlatRect(g, cx, cy, cw, ch, look.field);
        FlatOutline(g, cx, cy, cw, ch, look.fieldInk, u.one);
    } else {
        FillGradient(g, RoundPath(cx, cy, cw, ch, u.Px(1)), {cx, cy}, to, C(kBlack, 50),
                     C(LightLook() ? kWhite : look.grayInk, 30));
    }
    const int span = s.max - s.min;
    // The selection is drawn only for a positive range and a non-empty selection.
    if (!r.selectionRange || span <= 0 || s.selEnd <= s.selStart) return;
    const float along = r.vertical ? ch : cw;
    // Positions map linearly, measured from the left or top. Take min 0, max 100, a channel 200
    // long and a selection of 25..50: a = 50 and b = 100.
    const float a = along * float(s.selStart - s.min) / float(span);
    const float b = along * float(s.selEnd - s.min) / float(span);
    const gp::ARGB mark =
        FlatLook() ? C(look.highlight, 255) : C(ControlSettings().AccentColour, 150);
    if (r.vertical)
        FillArea(g, cx, cy + a, cw, b - a, mark);
    else
        FillArea(g, cx + a, cy, b - a, ch, mark);
}

void PaintThumb(gfx::GfxGraphics& g, const TrackbarRecord& r, const RECT& thumb, const Units& u) {
    const float tx = float(thumb.left), ty = float(thumb.top);
    const float tw = float(thumb.right - thumb.left), th = float(thumb.bottom - thumb.top);
    const float one = u.one;
    // A thumb no more than two line widths across is not drawn at all.
    if (tw <= 2 * one || th <= 2 * one) return;
    const LookColours& look = CurrentLook();
    if (FlatLook()) {
        FlatRect(g, tx, ty, tw, th, look.face);
        FlatOutline(g, tx, ty, tw, th, r.hot ? look.highlight : look.faceInk, one);
        return;
    }
    // The dark look's thumb is its sheen colour, not white.
    const COLORREF thumbColour = LightLook() ? kWhite : look.light;
    // The body is one line width short on the right and bottom, which leaves room for its one-wide
    // stroke.
    const gfx::GfxPath body = RoundPath(tx, ty, tw - one, th - one, u.Px(3));
    FillGradient(g, body, {tx, ty}, r.vertical ? gp::PointF{tx + tw, ty} : gp::PointF{tx, ty + th},
                 C(thumbColour, 255), C(thumbColour, 90));
    Stroke(g, body, LightLook() ? C(kBlack, 50) : C(look.grayInk, 160), one);
    Stroke(g, RoundPath(tx + one, ty + one, tw - 3 * one, th - 3 * one, u.Px(2)),
           C(thumbColour, 160), one);
    // The hot outline is stroked over the normal outline on the same path, replacing its colour.
    if (r.hot) Stroke(g, body, C(ControlSettings().AccentColour, 200), one);
}

// High contrast: the flat window under the trackbar, the panel of the
// trackbar option as a line.
void DrawFlatBack(gfx::GfxGraphics& g, float fw, float fh, const Units& u) {
    const LookColours& look = CurrentLook();
    DrawExact(g);
    FlatRect(g, 0, 0, fw, fh, look.window);
    if (ControlSettings().TrackbarOption) FlatOutline(g, 0, 0, fw, fh, look.ink, u.one);
}

void Paint(const TrackbarRecord& r) {
    const TrackbarLayout layout = ReadLayout(r);
    const SIZE size = WindowSize(r.window);
    ControlCanvas canvas(r.window, RECT{0, 0, size.cx, size.cy});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const float fw = float(size.cx), fh = float(size.cy);
    const Units u(ControlScale::Of(r.window).dpi());
    // High contrast gets a flat back. Otherwise the panel is drawn only with the trackbar option,
    // and nothing is drawn under the channel here.
    if (FlatLook()) {
        DrawFlatBack(g, fw, fh, u);
    } else if (ControlSettings().TrackbarOption) {
        const float one = u.one;
        const gp::PointF across = r.vertical ? gp::PointF{fw - one, 0} : gp::PointF{0, fh - one};
        Stroke(g, RoundPath(0, 0, fw - one, fh - one, u.Px(5)), C(kBlack, 30), one);
        FillGradient(g, RoundPath(one, one, fw - 2 * one, fh - 2 * one, u.Px(3)), {0, 0}, across,
                     C(LightLook() ? kWhite : CurrentLook().field, 160), C(kBlack, 30));
    }
    // The channel goes first, so the thumb covers it where the two overlap.
    PaintChannel(g, r, layout, u);
    PaintThumb(g, r, layout.thumb, u);
    // High contrast shows the focus on every control.
    if (CurrentLook().focusAlways && GetFocus() == r.window)
        FocusMark(g, 2 * u.one, 2 * u.one, fw - 4 * u.one, fh - 4 * u.one, CurrentLook().ink);
    // The canvas covers the whole window, non-client area included.
    win::WindowDc dc(r.window, GetWindowDC(r.window));
    canvas.CopyTo(dc.get());
}

bool HandleTrackbarMessage(ControlCall<TrackbarRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                           LRESULT& result) {
    TrackbarRecord& r = call.record;
    switch (msg) {
        case WM_MOVE:
            Paint(r);
            // The control is repainted, and returning false still passes the move to its own
            // procedure.
            return false;
        case WM_PAINT:
            result = PaintInsidePaintDc(call.window, wp, lp, [&] { Paint(r); });
            return true;
        case WM_ERASEBKGND:
            result = KeepBackground(wp);
            return true;
        // Consuming the message keeps the control's own non-client painting from drawing over the
        // skin.
        case WM_NCPAINT:
            Paint(r);
            result = 1;
            return true;
        case WM_MOUSEMOVE:
            // r.hot is set and the control repainted only when HoverEntered reports a change.
            if (HoverEntered(call.owner, call.window, call.index, ControlHoverKind::Trackbars)) {
                r.hot = true;
                Paint(r);
            }
            HoverSettled(call.owner, ControlHoverKind::Trackbars);
            return false;
        case WM_MOUSELEAVE:
            // Clearing HoverIndex makes the next mouse move over any control count as an entry.
            call.owner.HoverIndex = 0;
            r.hot = false;
            Paint(r);
            return false;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The focus mark comes and goes with the focus.
            if (CurrentLook().focusAlways)
                result = call.ChainThen(msg, wp, lp, [&] { Paint(r); });
            else
                result = call.Chain(msg, wp, lp);
            // True, because the previous procedure has already run here; passing the message on
            // would run it twice.
            return true;
    }
    return false;
}

}  // namespace

// Every message goes through DispatchControl with the trackbar list, so a control whose record is
// gone still reaches its previous procedure.
LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::Trackbars, HandleTrackbarMessage, hwnd, msg, wp, lp);
}

}  // namespace skin
