/*
 * Repaints up-down controls in the skin's look, drawn over each control's own window. SkinUpDowns
 * registers each up-down child in the owner's UpDowns and hands its messages to UpDownProc.
 * HandleUpDownMessage keeps the hot and pressed state, the last press position and the lit half in
 * the UpDownRecord, and repaints on move, paint, hover and leave. Paint splits the window along
 * the control's axis, lights the half under the given position, and draws both halves into a
 * canvas that is copied to the window DC. PaintUpDown and UpDownHalfAt give other code the same
 * painting and half test through the record.
 */
#include "skin/controls/updown.h"

#include <commctrl.h>

#include <span>

#include "assets/pictures.h"
#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// Corner radius at 96 DPI; win::Scale turns it into pixels at the window's DPI.
constexpr int kCorner = 3;

// One half: its rounded face with the gradient, the arrow centred in the
// half's box over it, and the outline.
struct Half {
    // The rounded face is one pixel shorter than the box on each axis, so its outline stays inside
    // the half.
    float x, y, w, h;
    // The ends of the face's gradient, laid along the control's axis.
    gp::PointF from, to;
    assets::Picture arrow;
    // The half's full box, where the arrow is centred and where the flat look paints.
    float boxX, boxY, boxW, boxH;
};

// Every picture other than up, left and right, ArrowDown included, points down.
Pointing PointingOf(assets::Picture arrow) {
    switch (arrow) {
        case assets::Picture::ArrowUp:
            return Pointing::Up;
        case assets::Picture::ArrowLeft:
            return Pointing::Left;
        case assets::Picture::ArrowRight:
            return Pointing::Right;
        default:
            return Pointing::Down;
    }
}

// The sheen of the halves: white, or the dark look's own.
COLORREF Sheen() { return LightLook() ? kWhite : CurrentLook().light; }

void PaintHalf(gfx::GfxGraphics& g, const Half& half, bool lit, bool pressed, gp::ARGB plainTop,
               int dpi) {
    const COLORREF accent = ControlSettings().AccentColour;
    const LookColours& look = CurrentLook();
    // Unlit halves run from the caller's top colour to the accent. A lit half is outlined in the
    // accent, and pressing turns its gradient upside down.
    gp::ARGB top = plainTop, bottom = ToArgb(accent, 100);
    gp::ARGB outline = LightLook() ? ToArgb(kBlack, 100) : ToArgb(look.grayInk, 140);
    if (lit) {
        outline = ToArgb(accent, 200);
        top = pressed ? ToArgb(accent, 100) : ToArgb(Sheen(), 100);
        bottom = pressed ? ToArgb(Sheen(), 150) : ToArgb(accent, 150);
    }
    const gfx::GfxPath path = RoundPath(half.x, half.y, half.w, half.h, win::Scale(kCorner, dpi));
    FillGradient(g, path, half.from, half.to, top, bottom);
    const SIZE arrow = PictureSizeAt(half.arrow, dpi);
    // The arrow pictures are dark: the dark look draws its own in the ink.
    if (LightLook())
        DrawPictureAt(g, half.arrow, dpi, half.boxX + (half.boxW - float(arrow.cx)) / 2,
                      half.boxY + (half.boxH - float(arrow.cy)) / 2);
    else
        FlatArrow(g, half.boxX, half.boxY, half.boxW, half.boxH, PointingOf(half.arrow), look.ink);
    Stroke(g, path, outline, float(win::Scale(1, dpi)));
}

// High contrast: the half flat in the face (the highlight under the mouse),
// a line around it, the arrow in the ink.
void PaintFlatHalf(gfx::GfxGraphics& g, const Half& half, bool lit, int dpi) {
    const LookColours& look = CurrentLook();
    const float one = float(win::Scale(1, dpi));
    FlatRect(g, half.boxX, half.boxY, half.boxW, half.boxH, lit ? look.highlight : look.face);
    FlatOutline(g, half.boxX, half.boxY, half.boxW, half.boxH, look.faceInk, one);
    FlatArrow(g, half.boxX + one, half.boxY + one, half.boxW - 2 * one, half.boxH - 2 * one,
              PointingOf(half.arrow), lit ? look.highlightInk : look.faceInk);
}

// True when the position lies in the second half (bottom or right).
bool InSecondHalf(const UpDownRecord& r, LPARAM position) {
    const SIZE s = WindowSize(r.window);
    const POINT at = PointOf(position);
    // The comparison is strict: with a height of 20, y = 10 is still the first half and y = 11 the
    // second.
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
    // Only a hot control lights a half, chosen from the position passed in rather than the one
    // stored.
    const bool secondLit = hot && InSecondHalf(r, position);
    const bool firstLit = hot && !secondLit;
    const bool active = hot || pressed;

    if (FlatLook()) {
        DrawExact(g);
        FlatRect(g, 0, 0, float(W), float(H), CurrentLook().face);
    } else {
        // The backing is one pixel short on each axis, so its anti-aliased edge stays inside the
        // window.
        FillSolid(g, RoundPath(0, 0, float(W) - one, float(H) - one, win::Scale(kCorner, dpi)),
                  ToArgb(Sheen(), 160));
    }
    using assets::Picture;
    const gp::PointF firstTo = horizontal ? gp::PointF{o - one, 0} : gp::PointF{0, p - one};
    const Half first{
        0, 0, o - one, p - one, {0, 0}, firstTo, horizontal ? Picture::ArrowLeft : Picture::ArrowUp,
        0, 0, o,       p};
    const auto paint = [&](const Half& half, bool lit, gp::ARGB plainTop) {
        if (FlatLook())
            PaintFlatHalf(g, half, lit, dpi);
        else
            PaintHalf(g, half, lit, pressed, plainTop, dpi);
    };
    // The first half's plain top is stronger in the vertical layout (alpha 60), while the second
    // half always uses 20.
    paint(first, active && firstLit, ToArgb(Sheen(), horizontal ? 20 : 60));
    const Half second =
        horizontal
            ? Half{o, 0, o - one, p - one, {o - one, 0}, {float(W), 0}, Picture::ArrowRight,
                   o, 0, o,       p}
            : Half{0, p, o - one, p - one, {0, p}, {0, float(H)}, Picture::ArrowDown, 0, p, o, p};
    paint(second, active && secondLit, ToArgb(Sheen(), 20));

    // The canvas covers the whole window rectangle from its origin, so it is copied through the
    // window DC rather than a client DC.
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
        // The skin paints first; DefWindowProcW then validates the update region without drawing.
        case WM_PAINT:
            PaintFromRecord(r);
            result = DefWindowProcW(call.window, msg, wp, lp);
            return true;
        case WM_ERASEBKGND:
            result = KeepBackground(wp);
            return true;
        // Returning 1 draws no system frame around the control.
        case WM_NCPAINT:
            result = 1;
            return true;
        case WM_MOUSEMOVE: {
            const bool entered =
                HoverEntered(call.owner, call.window, call.index, ControlHoverKind::UpDowns);
            const bool second = InSecondHalf(r, lp);
            // Painted when the mouse enters, and as it crosses to the other half.
            if (!entered && second == r.secondHalfLit) return false;
            // Painted with the live position before r.hot is set.
            Paint(r, true, r.pressed, lp);
            r.hot = true;
            HoverSettled(call.owner, ControlHoverKind::UpDowns);
            r.secondHalfLit = second;
            return false;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            // The press or release position is kept because later repaints from the record have no
            // mouse position of their own.
            r.pressed = msg == WM_LBUTTONDOWN;
            r.position = lp;
            return false;
        case WM_MOUSELEAVE:
            // Clears the owner's hover index and repaints unlit, keeping the pressed state.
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
        // A control already in the list is skipped, so repeated calls never take it twice.
        if (rec->UpDowns.IndexOf(c)) return;
        const int index = rec->UpDowns.Register(c);
        UpDownRecord& r = *rec->UpDowns.At(index);
        // The axis is read once, at install.
        r.horizontal = (GetWindowLongPtrW(c, GWL_STYLE) & UDS_HORZ) != 0;
        TakeControl(c, *rec, index, r, UpDownProc);
    });
}

int UpDownHalfAt(HWND updown, LPARAM position) {
    const UpDownRecord* r = FindControlRecord(updown, &WindowSkinRecord::UpDowns);
    // A control without a record counts as the first half.
    return r && InSecondHalf(*r, position) ? 1 : 0;
}

void PaintUpDown(HWND updown, std::optional<bool> hot, std::optional<bool> pressed,
                 std::optional<LPARAM> position) {
    // Without a record nothing is painted; each absent argument falls back to the record's own
    // value.
    if (const UpDownRecord* r = FindControlRecord(updown, &WindowSkinRecord::UpDowns))
        Paint(*r, hot.value_or(r->hot), pressed.value_or(r->pressed),
              position.value_or(r->position));
}

}  // namespace skin
