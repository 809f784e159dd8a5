#include "skin/controls/updown.h"

#include <commctrl.h>

#include <span>

#include "assets/pictures.h"
#include "skin/colours.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr int kCorner = 3;

// One half: its rounded face with the gradient, the arrow centred in the
// half's box over it, and the outline.
struct Half {
    float x, y, w, h;
    gp::PointF from, to;
    assets::Picture arrow;
    float boxX, boxY, boxW, boxH;
};

void PaintHalf(gfx::GfxGraphics& g, const Half& half, bool lit, bool pressed, gp::ARGB plainTop,
               int dpi) {
    const COLORREF accent = ControlSettings().AccentColour;
    gp::ARGB top = plainTop, bottom = ToArgb(accent, 100), outline = ToArgb(kBlack, 100);
    if (lit) {
        outline = ToArgb(accent, 200);
        top = pressed ? ToArgb(accent, 100) : ToArgb(kWhite, 100);
        bottom = pressed ? ToArgb(kWhite, 150) : ToArgb(accent, 150);
    }
    const gfx::GfxPath path = RoundPath(half.x, half.y, half.w, half.h, win::Scale(kCorner, dpi));
    FillGradient(g, path, half.from, half.to, top, bottom);
    const SIZE arrow = PictureSizeAt(half.arrow, dpi);
    DrawPictureAt(g, half.arrow, dpi, half.boxX + (half.boxW - float(arrow.cx)) / 2,
                  half.boxY + (half.boxH - float(arrow.cy)) / 2);
    Stroke(g, path, outline, float(win::Scale(1, dpi)));
}

// True when the position lies in the second half (bottom or right).
bool InSecondHalf(const UpDownRecord& r, LPARAM position) {
    const SIZE s = WindowSize(r.window);
    const POINT at = PointOf(position);
    return r.horizontal ? s.cx / 2 < at.x : s.cy / 2 < at.y;
}

void Paint(const UpDownRecord& r, bool hot, bool pressed, LPARAM position) {
    const bool horizontal = r.horizontal;
    const SIZE size = WindowSize(r.window);
    const int W = size.cx, H = size.cy;
    ControlCanvas canvas(r.window, RECT{0, 0, W, H});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetCompositingQuality(gp::CompositingQualityHighQuality);

    // Each half's width and height; lengths in pixels at the window's DPI.
    const float o = float(horizontal ? W / 2 : W), p = float(horizontal ? H : H / 2);
    const int dpi = ControlScale::Of(r.window).dpi();
    const float one = float(win::Scale(1, dpi));
    const bool secondLit = hot && InSecondHalf(r, position);
    const bool firstLit = hot && !secondLit;
    const bool active = hot || pressed;

    FillSolid(g, RoundPath(0, 0, float(W) - one, float(H) - one, win::Scale(kCorner, dpi)),
              ToArgb(kWhite, 160));
    using assets::Picture;
    const gp::PointF firstTo = horizontal ? gp::PointF{o - one, 0} : gp::PointF{0, p - one};
    const Half first{
        0, 0, o - one, p - one, {0, 0}, firstTo, horizontal ? Picture::ArrowLeft : Picture::ArrowUp,
        0, 0, o,       p};
    PaintHalf(g, first, active && firstLit, pressed, ToArgb(kWhite, horizontal ? 20 : 60), dpi);
    const Half second =
        horizontal
            ? Half{o, 0, o - one, p - one, {o - one, 0}, {float(W), 0}, Picture::ArrowRight,
                   o, 0, o,       p}
            : Half{0, p, o - one, p - one, {0, p}, {0, float(H)}, Picture::ArrowDown, 0, p, o, p};
    PaintHalf(g, second, active && secondLit, pressed, ToArgb(kWhite, 20), dpi);

    win::WindowDc dc(r.window, GetWindowDC(r.window));
    canvas.CopyTo(dc.get());
}

void PaintFromRecord(const UpDownRecord& r) { Paint(r, r.hot, r.pressed, r.position); }

bool HandleUpDownMessage(ControlCall<UpDownRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                         LRESULT& result) {
    UpDownRecord& r = call.record;
    switch (msg) {
        case WM_MOVE:
            PaintFromRecord(r);
            return false;
        case WM_PAINT:
            PaintFromRecord(r);
            result = DefWindowProcW(call.window, msg, wp, lp);
            return true;
        case WM_ERASEBKGND:
            result = KeepBackground(wp);
            return true;
        case WM_NCPAINT:
            result = 1;
            return true;
        case WM_MOUSEMOVE: {
            const bool entered =
                HoverEntered(call.owner, call.window, call.index, ControlHoverKind::UpDowns);
            const bool second = InSecondHalf(r, lp);
            // Painted when the mouse enters, and as it crosses to the other half.
            if (!entered && second == r.secondHalfLit) return false;
            Paint(r, true, r.pressed, lp);
            r.hot = true;
            HoverSettled(call.owner, ControlHoverKind::UpDowns);
            r.secondHalfLit = second;
            return false;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            r.pressed = msg == WM_LBUTTONDOWN;
            r.position = lp;
            return false;
        case WM_MOUSELEAVE:
            call.owner.HoverIndex = 0;
            r.hot = false;
            Paint(r, false, r.pressed, r.position);
            return false;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::UpDowns, HandleUpDownMessage, hwnd, msg, wp, lp);
}

void SkinUpDowns(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    ForEachChild(parent, UPDOWN_CLASSA, [&](HWND c) {
        if (rec->UpDowns.IndexOf(c)) return;
        const int index = rec->UpDowns.Register(c);
        UpDownRecord& r = *rec->UpDowns.At(index);
        r.horizontal = (GetWindowLongPtrW(c, GWL_STYLE) & UDS_HORZ) != 0;
        TakeControl(c, *rec, index, r, UpDownProc);
    });
}

int UpDownHalfAt(HWND updown, LPARAM position) {
    const UpDownRecord* r = FindControlRecord(updown, &WindowSkinRecord::UpDowns);
    return r && InSecondHalf(*r, position) ? 1 : 0;
}

void PaintUpDown(HWND updown, std::optional<bool> hot, std::optional<bool> pressed,
                 std::optional<LPARAM> position) {
    if (const UpDownRecord* r = FindControlRecord(updown, &WindowSkinRecord::UpDowns))
        Paint(*r, hot.value_or(r->hot), pressed.value_or(r->pressed),
              position.value_or(r->position));
}

}  // namespace skin
