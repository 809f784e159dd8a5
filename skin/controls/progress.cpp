#include "skin/controls/progress.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"
#include "win/see_through.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr int kTroughCorner = 5;
constexpr int kBarCorner = 3;

gp::ARGB C(COLORREF colour, int alpha) { return ToArgb(colour, alpha); }

std::vector<HWND> SiblingsOf(HWND control) {
    std::vector<HWND> siblings;
    HWND parent = GetParent(control);
    for (HWND s = parent ? GetWindow(parent, GW_CHILD) : nullptr; s; s = GetWindow(s, GW_HWNDNEXT))
        if (s != control) siblings.push_back(s);
    return siblings;
}

// The bar's lengths are drawn in its pixels: 96-DPI lengths at its DPI.
// A line of even width lies half a pixel in, on the columns a one-pixel
// line covers at 96.
struct BarUnits {
    explicit BarUnits(int dpi) : dpi(dpi), one(float(win::Scale(1, dpi))), in((one - 1) / 2) {}
    int Px(int length) const { return win::Scale(length, dpi); }
    int dpi;
    float one, in;
};

// The filled part: from the left, or from the bottom of a vertical bar.
void PaintBar(gfx::GfxGraphics& g, bool vertical, float fw, float fh, int length,
              const BarUnits& u) {
    const float len = float(length);
    const float y = vertical ? fh - len : 0;
    const float w = vertical ? fw : len, h = vertical ? len : fh;
    const gp::PointF to = vertical ? gp::PointF{fw - u.one, y} : gp::PointF{0, fh - u.one};
    const float at = u.one + u.in, less = 3 * u.one + 2 * u.in;
    const LookColours& look = CurrentLook();
    if (FlatLook()) {
        // High contrast: the filled part flat in the highlight, inside the
        // trough's line (the end is laid apart: no line is drawn here).
        DrawExact(g);
        if (vertical) {
            const float top = std::max(y, u.one);
            FlatRect(g, u.one, top, fw - 2 * u.one, fh - u.one - top, look.highlight);
        } else {
            FlatRect(g, u.one, u.one, std::min(len, fw - u.one) - u.one, fh - 2 * u.one,
                     look.highlight);
        }
        return;
    }
    const gfx::GfxPath filled = RoundPath(at, y + at, w - less, h - less, u.Px(kBarCorner));
    COLORREF accent = ControlSettings().AccentColour;
    // In the dark look the accent deepened, so that the light figure over
    // the bar reads on it.
    if (!LightLook())
        accent =
            RGB(GetRValue(accent) * 9 / 20, GetGValue(accent) * 9 / 20, GetBValue(accent) * 9 / 20);
    FillGradient(g, filled, {0, y}, to, C(LightLook() ? kWhite : look.light, 90), C(accent, 255));
    Stroke(g, filled, C(accent, 150), u.one);
}

// The trough: a line and a wash that whitens (darkens in the dark look); flat
// in high contrast.
void DrawTrough(gfx::GfxGraphics& g, bool vertical, float fw, float fh, const BarUnits& u) {
    const LookColours& look = CurrentLook();
    if (FlatLook()) {
        DrawExact(g);
        FlatRect(g, 0, 0, fw, fh, look.field);
        FlatOutline(g, 0, 0, fw, fh, look.fieldInk, u.one);
        return;
    }
    const bool light = LightLook();
    Stroke(g,
           RoundPath(u.in, u.in, fw - u.one - 2 * u.in, fh - u.one - 2 * u.in, u.Px(kTroughCorner)),
           light ? C(kBlack, 50) : C(look.grayInk, 90), u.one);
    FillGradient(g, RoundPath(u.one, u.one, fw - 2 * u.one, fh - 2 * u.one, u.Px(1)), {0, 0},
                 vertical ? gp::PointF{fw - u.one, 0} : gp::PointF{0, fh - u.one},
                 light ? C(kWhite, 160) : C(look.field, 160), C(kBlack, 30));
}

template <class Draw>
void DrawOn(HDC dc, Draw draw) {
    gfx::GfxGraphics g;
    if (!g.CreateFromHDC(dc)) return;
    draw(g);
    g.Flush(gp::FlushIntentionSync);
    SnapToLook(dc);
}

// The bar's end is drawn apart: a bar at least kCapMin long shows the full
// bar's pixels up to kCapReach before its end, and nothing of the bar lies
// more than kCapBeyond past it.
constexpr int kCapMin = 16;
constexpr int kCapReach = 8;
constexpr int kCapBeyond = 8;
// GDI+ rounds an end this close to the far end of the trough otherwise than
// the same end drawn elsewhere.
constexpr int kCapNearFarEnd = 4;

// Of a bar `length` long, the part measured from its start that the end
// covers: from `length - reach`.
int CapReach(int length, const BarUnits& u) {
    return length < u.Px(kCapMin) ? length : u.Px(kCapReach);
}

// The end of a bar `length` long, drawn alone on transparent pixels and laid
// over the trough at its place. One end drawn once serves every length but
// the shortest and the longest few, whose ends are drawn where they lie.
void LayCap(const ProgressRecord& r, HDC out, SIZE size, int length, const BarUnits& u) {
    ProgressLayers& l = r.layers;
    const int extent = r.vertical ? size.cy : size.cx;
    const int least = u.Px(kCapMin), beyond = u.Px(kCapBeyond);
    const bool inPlace = length < least || length + u.Px(kCapNearFarEnd) > extent;
    const int drawn = inPlace ? length : least;
    const int along = inPlace ? extent : least + beyond;
    const int w = r.vertical ? size.cx : along, h = r.vertical ? along : size.cy;
    LayerKey key;
    key.Add(std::uint64_t(ControlSettings().AccentColour))
        .Add(std::uint64_t(r.vertical))
        .Add(std::uint64_t(inPlace ? length : 0))
        .Add(std::uint64_t(u.dpi));
    HDC cap = l.cap.Get(w, h, key.value(), [&](HDC dc, int, int) {
        DrawOn(dc,
               [&](gfx::GfxGraphics& g) { PaintBar(g, r.vertical, float(w), float(h), drawn, u); });
    });
    if (!cap) return;
    // Distances from the bar's start (the left, or the bottom of a vertical
    // bar): [from, from + count) on the control, [capFrom, ...) in the layer.
    const int reach = CapReach(length, u);
    const int from = length - reach;
    const int capFrom = inPlace ? from : drawn - reach;
    const int count = std::min(reach + beyond, extent - from);
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (r.vertical)
        AlphaBlend(out, 0, extent - from - count, w, count, cap, 0, along - capFrom - count, w,
                   count, over);
    else
        AlphaBlend(out, from, 0, count, h, cap, capFrom, 0, count, h, over);
}

// The picture in the layers' own surface: the trough, the full bar up to
// the end's reach, the end. False when there is nothing to show.
bool ComposeFromLayers(const ProgressRecord& r, SIZE size, int length, const BarUnits& u) {
    ProgressLayers& l = r.layers;
    const int W = size.cx, H = size.cy;
    l.around.Update(r.window, true);
    const std::optional<std::uint64_t> behind =
        CopyBackgroundBehind(r.window, RECT{0, 0, W, H}, l.behind, l.around);
    if (!behind) return false;
    const float fw = float(W), fh = float(H);
    LayerKey troughKey;
    troughKey.Add(*behind).Add(std::uint64_t(r.vertical)).Add(std::uint64_t(u.dpi));
    HDC trough = l.trough.Get(W, H, troughKey.value(), [&](HDC dc, int, int) {
        BitBlt(dc, 0, 0, W, H, l.behind.dc(), 0, 0, SRCCOPY);
        DrawOn(dc, [&](gfx::GfxGraphics& g) { DrawTrough(g, r.vertical, fw, fh, u); });
    });
    if (!trough) return false;
    HDC out = l.behind.dc();
    BitBlt(out, 0, 0, W, H, trough, 0, 0, SRCCOPY);
    if (length <= 0) return true;
    const int extent = r.vertical ? H : W;
    LayerKey barKey = troughKey;
    barKey.Add(std::uint64_t(ControlSettings().AccentColour));
    HDC full = l.bar.Get(W, H, barKey.value(), [&](HDC dc, int, int) {
        BitBlt(dc, 0, 0, W, H, trough, 0, 0, SRCCOPY);
        DrawOn(dc, [&](gfx::GfxGraphics& g) { PaintBar(g, r.vertical, fw, fh, extent, u); });
    });
    if (!full) return false;
    const int body = length - CapReach(length, u);
    if (r.vertical)
        BitBlt(out, 0, H - body, W, body, full, 0, H - body, SRCCOPY);
    else
        BitBlt(out, 0, 0, body, H, full, 0, 0, SRCCOPY);
    LayCap(r, out, size, length, u);
    return true;
}

// Into the caller's DC (drawn into, released by the caller), or into the
// bar's window DC, with the see-through siblings over it drawn again.
void CopyOut(const ProgressRecord& r, HDC picture, SIZE size, HDC target,
             const std::vector<HWND>& siblings) {
    if (target) {
        BitBlt(target, 0, 0, size.cx, size.cy, picture, 0, 0, SRCCOPY);
        return;
    }
    {
        win::WindowDc own(r.window, GetWindowDC(r.window));
        if (own) BitBlt(own.get(), 0, 0, size.cx, size.cy, picture, 0, 0, SRCCOPY);
    }
    // See-through siblings over the bar (a percentage label) paint only their
    // foreground, so they are drawn again over each new bar.
    RECT mine{};
    if (GetWindowRect(r.window, &mine)) win::RedrawSeeThroughOver(mine, siblings);
}

// The bar's own answer, past the skin's procedure, which has nothing to add.
LRESULT AskBar(const ProgressRecord& r, UINT msg, LPARAM lp) {
    return r.previousProc ? CallWindowProcW(r.previousProc, r.window, msg, 0, lp)
                          : SendMessageW(r.window, msg, 0, lp);
}

void Paint(const ProgressRecord& r, HDC target, PaintFrom from) {
    HWND bar = r.window;
    const SIZE size = WindowSize(bar);
    const int pos = int(AskBar(r, PBM_GETPOS, 0));
    PBRANGE range{};
    AskBar(r, PBM_GETRANGE, reinterpret_cast<LPARAM>(&range));
    const int extent = r.vertical ? size.cy : size.cx;
    const int length = FilledLength(pos, range.iLow, range.iHigh, extent);
    const BarUnits u(ControlScale::Of(bar).dpi());

    if (from == PaintFrom::KeptLayers) {
        // The control keeps its position within its range: the bar never
        // runs past the end. The siblings are those last listed: a label
        // made or destroyed since is a change the skin saw; one moved,
        // shown, hidden or made see-through is looked at where it is now.
        if (ComposeFromLayers(r, size, std::clamp(length, 0, extent), u))
            CopyOut(r, r.layers.behind.dc(), size, target, r.layers.around.siblings());
        return;
    }
    ControlCanvas canvas(bar, RECT{0, 0, size.cx, size.cy});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    DrawTrough(g, r.vertical, float(size.cx), float(size.cy), u);
    if (length > 0) PaintBar(g, r.vertical, float(size.cx), float(size.cy), length, u);
    canvas.Flush();
    CopyOut(r, canvas.dc(), size, target, SiblingsOf(bar));
}

bool HandleProgressMessage(ControlCall<ProgressRecord>& call, UINT msg, WPARAM wp, LPARAM,
                           LRESULT& result) {
    switch (msg) {
        case WM_MOVE:
            Paint(call.record, nullptr, PaintFrom::KeptLayers);
            return false;
        case WM_PAINT:
            result = PaintInsidePaintDc(
                call.window, wp, 0, [&] { Paint(call.record, nullptr, PaintFrom::KeptLayers); });
            return true;
        case WM_ERASEBKGND:
            result = KeepBackground(wp);
            return true;
        case WM_NCPAINT:
            Paint(call.record, nullptr, PaintFrom::KeptLayers);
            result = 1;
            return true;
        case WM_WINDOWPOSCHANGED:
            // Perhaps under a new parent, among other siblings.
            call.record.layers.around.Forget();
            return false;
        case WM_NCDESTROY:
            call.record.layers.Reset();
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
    return DispatchControl(&WindowSkinRecord::ProgressBars, HandleProgressMessage, hwnd, msg, wp,
                           lp);
}

void PaintProgress(HWND bar, HDC target, PaintFrom from) {
    if (const ProgressRecord* r = FindControlRecord(bar, &WindowSkinRecord::ProgressBars))
        Paint(*r, target, from);
}

}  // namespace skin
