#include "skin/controls/updown.h"

#include <commctrl.h>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/painting.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr int kFirstHalf = 3;
constexpr int kSecondHalf = 4;

int XOf(LPARAM lp) { return int(short(LOWORD(lp))); }
int YOf(LPARAM lp) { return int(short(HIWORD(lp))); }

SIZE WindowSize(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// One half: its rounded face with the gradient, the arrow over it, and the
// outline.
struct Half {
    float x, y, w, h;
    gp::PointF from, to;
    std::span<const unsigned char> arrow;
    float arrowX, arrowY;  // centre of the arrow's box
    float boxW, boxH;
};

void PaintHalf(gfx::GfxGraphics& g, const Half& half, bool lit, bool pressed, gp::ARGB plainTop) {
    const COLORREF accent = ControlSettings().AccentColour;
    gp::ARGB top = plainTop, bottom = ToArgb(accent, 100), outline = ToArgb(kBlack, 100);
    if (lit) {
        outline = ToArgb(accent, 200);
        top = pressed ? ToArgb(accent, 100) : ToArgb(kWhite, 100);
        bottom = pressed ? ToArgb(kWhite, 150) : ToArgb(accent, 150);
    }
    const gfx::GfxPath path = RoundPath(half.x, half.y, half.w, half.h, 3);
    FillGradient(g, path, half.from, half.to, top, bottom);
    const SIZE arrow = PictureSize(half.arrow);
    DrawPicture(g, half.arrow, half.arrowX + (half.boxW - float(arrow.cx)) / 2,
                half.arrowY + (half.boxH - float(arrow.cy)) / 2);
    Stroke(g, path, outline, 1);
}

bool HandleUpDownMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    int slot = 0, index = 0;
    UpDownRecord* r = FindControlRecord(hwnd, &WindowSkinRecord::UpDowns, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!r || !owner) return false;
    switch (msg) {
        case WM_MOVE:
            PaintUpDown(slot, index);
            return false;
        case WM_PAINT:
            PaintUpDown(slot, index);
            result = DefWindowProcA(hwnd, msg, wp, lp);
            return true;
        case WM_ERASEBKGND:
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            result = 1;
            return true;
        case WM_NCPAINT:
            result = 1;
            return true;
        case WM_MOUSEMOVE: {
            const bool entered = HoverEntered(*owner, hwnd, index, kHoverUpDowns);
            const int half = UpDownHalfAt(slot, index, lp);
            if (!entered && half == r->litHalf) return false;
            if (index > 0) {
                PaintUpDown(slot, index, 1, r->pressed, lp);
                r->hot = 1;
            }
            HoverSettled(slot, kHoverUpDowns);
            r->litHalf = half;
            return false;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            r->pressed = msg == WM_LBUTTONDOWN ? 1 : 0;
            r->position = lp;
            return false;
        case WM_MOUSELEAVE:
            owner->HoverIndex = 0;
            r->hot = 0;
            PaintUpDown(slot, index, 0);
            return false;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleUpDownMessage, hwnd, msg, wp, lp);
}

void SkinUpDowns(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    ForEachChild(parent, UPDOWN_CLASSA, [&](HWND c) {
        if (rec->UpDowns.IndexOf(c)) return;
        const int index = rec->UpDowns.Register(c);
        UpDownRecord& r = *rec->UpDowns.At(index);
        r.horizontal = (GetWindowLongPtrA(c, GWL_STYLE) & UDS_HORZ) ? 1 : 0;
        r.previousProc = Subclass(c, UpDownProc);
        TagControl(c, slot, index, r.previousProc);
    });
}

int UpDownHalfAt(int slot, int index, LPARAM position) {
    WindowSkinRecord* owner = Record(slot);
    const UpDownRecord* r = owner ? owner->UpDowns.At(index) : nullptr;
    if (!r || !r->window) return 0;
    const SIZE s = WindowSize(r->window);
    if (r->horizontal == 0) return s.cy / 2 < YOf(position) ? 1 : 0;
    if (r->horizontal == 1) return s.cx / 2 < XOf(position) ? 1 : 0;
    return 255;
}

void PaintUpDown(int slot, int index, Opt<int> hot, Opt<int> pressed, Opt<LPARAM> position) {
    WindowSkinRecord* owner = Record(slot);
    const UpDownRecord* r = owner ? owner->UpDowns.At(index) : nullptr;
    if (!r || !r->window) return;
    HWND control = r->window;
    const int c = hot.present ? hot.value : r->hot;
    const int d = pressed.present ? pressed.value : r->pressed;
    const LPARAM e = position.present ? position.value : r->position;
    const bool horizontal = r->horizontal == 1;
    const SIZE size = WindowSize(control);
    const int W = size.cx, H = size.cy;
    ControlCanvas canvas(control, RECT{0, 0, W, H});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetCompositingQuality(gp::CompositingQualityHighQuality);

    const int O = horizontal ? W / 2 : W;
    const int P = horizontal ? H : H / 2;
    int lit = 0;
    if (c) lit = (horizontal ? O < XOf(e) : P < YOf(e)) ? kSecondHalf : kFirstHalf;
    const bool active = c || d;
    const float o = float(O), p = float(P);

    FillSolid(g, RoundPath(0, 0, float(W - 1), float(H - 1), 3), ToArgb(kWhite, 160));
    const Half first{0,
                     0,
                     o - 1,
                     p - 1,
                     {0, 0},
                     horizontal ? gp::PointF{o - 1, 0} : gp::PointF{0, p - 1},
                     horizontal ? assets::ImgArrowLeft : assets::ImgArrowUp,
                     0,
                     0,
                     o,
                     p};
    PaintHalf(g, first, active && lit == kFirstHalf, d != 0, ToArgb(kWhite, horizontal ? 20 : 60));
    const Half second =
        horizontal
            ? Half{o, 0, o - 1, p - 1, {o - 1, 0}, {float(W), 0}, assets::ImgArrowRight, o, 0, o, p}
            : Half{0, p, o - 1, p - 1, {0, p}, {0, float(H)}, assets::ImgArrowDown, 0, p, o, p};
    PaintHalf(g, second, active && lit == kSecondHalf, d != 0, ToArgb(kWhite, 20));

    win::WindowDc dc(control, GetWindowDC(control));
    canvas.CopyTo(dc.get());
}

}  // namespace skin
