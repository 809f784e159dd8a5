/*
 * Paints a skinned combo box and handles its messages. Paint draws the background, the frame, the
 * drop button and, for a drop-down list, the shown text onto a ControlCanvas. It clears the child
 * edit or list areas to the transparent key, then makes a keyed copy onto the window DC, so the
 * children keep their own painting. HandleComboMessage keeps the focused flag in the ComboRecord
 * and tracks hover through the owner's hover state. It answers paint, erase and non-client paint
 * itself and hands colour messages to the look or to a see-through brush. ComboProc routes each
 * message through DispatchControl, using the owner's Combos list.
 */
#include "skin/controls/combo.h"

#include <string>
#include <vector>

#include "assets/pictures.h"
#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/see_through.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// Widths are in 96-DPI pixels and are scaled by the window's DPI before use. A drop-down list's
// button is one pixel narrower than a drop-down combo's.
constexpr int kListButtonWidth = 17;  // CBS_DROPDOWNLIST
constexpr int kButtonWidth = 18;
constexpr int kButtonInset = 2;
constexpr int kTextHeight = kDefaultFontSize;

// CBS_DROPDOWNLIST is CBS_SIMPLE | CBS_DROPDOWN. A plain bit test would also match the other two
// styles, so the full mask is compared.
bool IsDropDownList(LONG_PTR style) { return (style & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST; }

// The children's areas, relative to the combo's window: every child of a
// simple combo or drop-down list (a list inset by 2 pixels), only the edit
// of a drop-down combo.
std::vector<RECT> ChildAreas(HWND combo, LONG_PTR style) {
    RECT wr{};
    GetWindowRect(combo, &wr);
    std::vector<RECT> areas;
    for (HWND child = FindWindowExA(combo, nullptr, nullptr, nullptr); child;
         child = FindWindowExA(combo, child, nullptr, nullptr)) {
        RECT cr{};
        if (GetWindowRect(child, &cr)) {
            // Makes each rectangle relative to the combo's window corner rather than the screen.
            OffsetRect(&cr, -wr.left, -wr.top);
            if (ClassIs(child, "ComboLBox")) {
                // At 144 DPI, for example, the 2-pixel inset becomes 3.
                const int inset = win::Scale(2, ControlScale::Of(combo).dpi());
                InflateRect(&cr, -inset, -inset);
            }
            areas.push_back(cr);
        }
        // The CBS_SIMPLE bit is set in both simple combos and drop-down lists, so only a drop-down
        // combo stops after its first child.
        if (!(style & CBS_SIMPLE)) break;
    }
    return areas;
}

// Cleared to the transparent key, so the copy leaves the children alone.
void ClearChildAreas(gfx::GfxGraphics& g, const std::vector<RECT>& areas) {
    for (const RECT& a : areas) {
        // Skips empty or inverted rectangles, which would give a zero or negative clip size.
        if (a.right <= a.left || a.bottom <= a.top) continue;
        g.SetClipRectI(a.left, a.top, a.right - a.left, a.bottom - a.top);
        g.Clear(ToArgb(kTransparentKey, 255));
    }
    // Without this reset, all later drawing would stay confined to the last child area.
    g.ResetClip();
}

// Lengths in pixels at the window's DPI.
void PaintDropButton(gfx::GfxGraphics& g, int W, int H, int bw, bool hot, int dpi) {
    const auto px = [dpi](int length) { return win::Scale(length, dpi); };
    const float one = float(px(1));
    const COLORREF accent = ControlSettings().AccentColour;
    // The button's left edge is inset from the right side. For example, W=120 and bw=17 at 96 DPI
    // give x=101.
    const float x = float(W - bw - px(kButtonInset));
    const LookColours& look = CurrentLook();
    if (FlatLook()) {
        DrawExact(g);
        FlatRect(g, x, float(px(2)), float(bw), float(H - px(4)), hot ? look.highlight : look.face);
        FlatOutline(g, x, float(px(2)), float(bw), float(H - px(4)), look.faceInk, one);
        FlatArrow(g, x, float(px(2)), float(bw), float(H - px(4)), Pointing::Down,
                  hot ? look.highlightInk : look.faceInk);
        return;
    }
    const bool light = look.look == Look::Light;
    Stroke(g, RoundPath(x, float(px(2)), float(bw) - one, float(H - px(5)), px(4)),
           hot     ? ToArgb(accent, 200)
           : light ? ToArgb(kBlack, 80)
                   : ToArgb(look.grayInk, 120),
           one);
    // The gradient sits one pixel inside the outline and runs top to bottom. Its colours swap
    // toward a lighter top and stronger accent when hot.
    FillGradient(g, RoundPath(x + one, float(px(3)), float(bw - px(2)), float(H - px(6)), px(1)),
                 {x + one, float(px(2))}, {x + one, float(H - px(4))},
                 hot ? ToArgb(light ? kWhite : look.light, 100) : ToArgb(accent, 30),
                 hot ? ToArgb(accent, 150) : ToArgb(accent, 100));
    // The arrow is centred in the button with integer division, so an odd leftover pixel falls to
    // the right or bottom.
    const SIZE arrow = PictureSizeAt(assets::Picture::ArrowDown, dpi);
    // The arrow picture is dark: the dark look draws its own in the ink.
    if (light)
        DrawPictureAt(g, assets::Picture::ArrowDown, dpi, x + float((bw - arrow.cx) / 2),
                      float(px(2)) + float((H - px(4) - arrow.cy) / 2));
    else
        FlatArrow(g, x, float(px(2)), float(bw), float(H - px(4)), Pointing::Down, look.ink);
}

void Paint(const ComboRecord& r, bool hot, bool focused) {
    HWND combo = r.window;
    const LONG_PTR style = GetWindowLongPtrW(combo, GWL_STYLE);
    const bool dropDownList = IsDropDownList(style);
    const SIZE size = WindowSize(combo);
    const int W = size.cx, H = size.cy;
    // Areas are measured before painting. They are cleared after the background but before the
    // frame, so frame lines that overlap a child area are still drawn.
    const std::vector<RECT> areas = ChildAreas(combo, style);

    ControlCanvas canvas(combo, RECT{0, 0, W, H});
    // If no canvas can be made, nothing is painted at all.
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    if (ControlSettings().TransparentEdits)
        canvas.Wash();
    else
        FillArea(g, 0, 0, float(W), float(H), LookWash(255));
    ClearChildAreas(g, areas);
    const int dpi = ControlScale::Of(combo).dpi();
    const auto px = [dpi](int length) { return win::Scale(length, dpi); };
    {
        // An even width lies half a pixel in, on the columns a one-pixel
        // line covers at 96.
        const float one = float(px(1)), in = (one - 1) / 2;
        gfx::GfxPen frame;
        const COLORREF accent = ControlSettings().AccentColour;
        const LookColours& look = CurrentLook();
        if (FlatLook())
            FlatOutline(g, 0, 0, float(W), float(H), focused ? look.highlight : look.fieldInk,
                        focused ? 2 * one : one);
        else if (frame.Create(hot || focused ? ToArgb(accent, 200)
                              : LightLook()  ? ToArgb(kBlack, 80)
                                             : ToArgb(look.grayInk, 120),
                              one))
            g.DrawRectangle(frame, in, in, float(W) - one - 2 * in, float(H) - one - 2 * in);
    }
    // True for drop-down combos and drop-down lists, not for simple combos.
    if (style & CBS_DROPDOWN)
        PaintDropButton(g, W, H, px(dropDownList ? kListButtonWidth : kButtonWidth), hot, dpi);
    if (dropDownList) {
        TextStyle t;
        t.size = float(px(kTextHeight));
        // A disabled combo takes the gray ink only outside the light look.
        t.colour = IsWindowEnabled(combo) || LightLook()
                       ? InkOver(combo, CurrentLook().field, CurrentLook().fieldInk)
                       : CurrentLook().grayInk;
        t.defaultFormat = true;
        // The text starts two pixels in, is vertically centred on the font height, and stops short
        // of the list button.
        DrawLabel(g, ControlText(combo), t,
                  {float(px(2)), float((H - px(kTextHeight)) / 2), float(W - px(kListButtonWidth)),
                   float(H - px(4))});
    }
    // The window DC covers the whole window including the frame. The keyed copy leaves
    // key-coloured pixels, the child areas, as they are.
    win::WindowDc dc(combo, GetWindowDC(combo));
    canvas.CopyKeyedTo(dc.get());
}

// Painting from the record never shows the hot state; only a mouse move that enters the combo
// does.
void PaintFromRecord(const ComboRecord& r) { Paint(r, false, r.focused); }

// An edit inside the combo changed what it shows over its see-through
// background.
void OnCommand(WPARAM wp, LPARAM lp) {
    const ControlSkinSettings& cs = ControlSettings();
    auto child = reinterpret_cast<HWND>(lp);
    const WORD code = HIWORD(wp);
    // Acts only when see-through edits and control skinning are both on. Invalidating on change or
    // scroll makes the edit repaint its see-through background under the new text.
    if (cs.TransparentEdits && cs.ControlsSkinEnabled && ClassIs(child, "Edit") &&
        (code == EN_CHANGE || code == EN_UPDATE || code == EN_HSCROLL || code == EN_VSCROLL))
        InvalidateRect(child, nullptr, TRUE);
}

// The edit inside paints its text over the see-through background.
HBRUSH OnColourEdit(WindowSkinRecord& owner, HDC dc, HWND edit) {
    SetTextColor(dc, TextColourOf(edit));
    SetBkMode(dc, TRANSPARENT);
    // Forgets any brush kept for this edit before handing one out, so the edit gets a fresh
    // see-through brush on each colour request.
    ForgetSeeThroughBrush(edit);
    return HandOutSeeThroughBrush(owner, edit);
}

// Outside the light look the edit and list inside take the look's field; in
// it, a see-through edit takes the skin.
bool OnControlColour(WindowSkinRecord& owner, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    auto dc = reinterpret_cast<HDC>(wp);
    auto child = reinterpret_cast<HWND>(lp);
    // The look's colour comes first; the see-through edit brush is tried only when the look gives
    // none.
    HBRUSH brush = LookControlColour(msg, dc, child);
    if (!brush && msg == WM_CTLCOLOREDIT && ControlSettings().TransparentEdits)
        brush = OnColourEdit(owner, dc, child);
    if (!brush) return false;
    result = reinterpret_cast<LRESULT>(brush);
    return true;
}

bool HandleComboMessage(ControlCall<ComboRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                        LRESULT& result) {
    ComboRecord& r = call.record;
    switch (msg) {
        case WM_MOVE:
            PaintFromRecord(r);
            return false;
        case WM_SETFOCUS:
            r.focused = true;
            // Gaining focus paints at once. Losing focus only clears the flag, and the next paint
            // draws the unfocused frame.
            Paint(r, false, true);
            return false;
        case WM_KILLFOCUS:
            r.focused = false;
            return false;
        case WM_SETTEXT:
            // Only combos with an edit child are invalidated on a text change.
            if (FindWindowExA(call.window, nullptr, "Edit", nullptr))
                InvalidateRect(call.window, nullptr, TRUE);
            return false;
        case WM_PAINT:
            result = PaintInsidePaintDc(call.window, wp, lp, [&] { PaintFromRecord(r); });
            return true;
        case WM_ERASEBKGND:
            result = KeepBackground(wp);
            return true;
        case WM_NCPAINT:
            PaintFromRecord(r);
            // Nothing of the system's frame goes over the skinned one.
            result = 0;
            return true;
        case WM_COMMAND:
            OnCommand(wp, lp);
            return false;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            return OnControlColour(call.owner, msg, wp, lp, result);
        case WM_MOUSEMOVE:
            // Repaints as hot only when the pointer newly enters this combo.
            if (HoverEntered(call.owner, call.window, call.index, ControlHoverKind::Combos))
                Paint(r, true, r.focused);
            HoverSettled(call.owner, ControlHoverKind::Combos);
            return false;
        case WM_MOUSELEAVE:
            PaintFromRecord(r);
            call.owner.HoverIndex = 0;
            return false;
    }
    return false;
}

}  // namespace

// Subclass procedure for skinned combo boxes; the member pointer selects the owner's Combos
// records.
LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::Combos, HandleComboMessage, hwnd, msg, wp, lp);
}

}  // namespace skin
