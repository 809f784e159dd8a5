#include "skin/controls/edits.h"

#include <cstring>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "skin/controls/painting.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kKey = 0xFF00FF;  // child areas the combo leaves to its children
constexpr int kFixedScrollSize = 17;

gp::ARGB C(COLORREF colour, int alpha) { return ToArgb(colour, alpha); }
bool SeeThrough() { return ControlSettings().TransparentEdits != 0; }

int FloorHalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

struct EditGeometry {
    int width = 0, height = 0;     // window
    int x0 = 0, y0 = 0;            // frame offsets
    int inner = 0, innerH = 0;     // client plus scroll bars
    int clientW = 0, clientH = 0;  // client alone
    bool scrollBars = false;
};

// The frame painter measures the scroll bars; the background painter takes
// a fixed size for each.
EditGeometry Measure(HWND edit, bool fixedScrollSizes) {
    EditGeometry e;
    RECT wr{}, cr{};
    GetWindowRect(edit, &wr);
    GetClientRect(edit, &cr);
    e.width = wr.right - wr.left;
    e.height = wr.bottom - wr.top;
    e.clientW = e.inner = cr.right;
    e.clientH = e.innerH = cr.bottom;
    const LONG_PTR style = GetWindowLongPtrA(edit, GWL_STYLE);
    if (style & WS_VSCROLL) {
        e.inner += fixedScrollSizes ? kFixedScrollSize : ScrollBarExtent(edit, OBJID_VSCROLL, true);
        e.scrollBars = true;
    }
    if (style & WS_HSCROLL) {
        e.innerH +=
            fixedScrollSizes ? kFixedScrollSize : ScrollBarExtent(edit, OBJID_HSCROLL, false);
        e.scrollBars = true;
    }
    e.x0 = FloorHalf(e.width - e.inner);
    e.y0 = FloorHalf(e.height - e.innerH);
    return e;
}

// The client background behind the edit, washed white, in a canvas.
RECT ClientInWindow(HWND edit) {
    const EditGeometry e = Measure(edit, true);
    return RECT{e.x0, e.y0, e.x0 + e.clientW, e.y0 + e.clientH};
}

void Wash(ControlCanvas& canvas) {
    gfx::GfxSolidBrush white;
    if (white.CreateSolidFill(C(kWhite, ControlSettings().EditAlpha)))
        canvas.graphics().FillRectangle(white, 0, 0, float(canvas.width()), float(canvas.height()));
}

// The union of the edit's scroll-bar rectangles (screen coordinates), the
// vertical one reaching down over the corner when both exist.
win::Region ScrollBarRegion(HWND edit) {
    const LONG_PTR style = GetWindowLongPtrA(edit, GWL_STYLE);
    SCROLLBARINFO v{}, h{};
    v.cbSize = h.cbSize = sizeof(SCROLLBARINFO);
    const bool hasV = (style & WS_VSCROLL) && GetScrollBarInfo(edit, OBJID_VSCROLL, &v);
    const bool hasH = (style & WS_HSCROLL) && GetScrollBarInfo(edit, OBJID_HSCROLL, &h);
    win::Region region(CreateRectRgn(0, 0, 0, 0));
    if (!region) return region;
    if (hasV) {
        RECT r = v.rcScrollBar;
        if (hasH) r.bottom += h.rcScrollBar.bottom - h.rcScrollBar.top;
        win::Region part(CreateRectRgnIndirect(&r));
        if (part) CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
    }
    if (hasH) {
        win::Region part(CreateRectRgnIndirect(&h.rcScrollBar));
        if (part) CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
    }
    return region;
}

void StoreSeeThroughBrush(WindowSkinRecord& owner, HWND edit, ControlBrush made) {
    SetPropA(edit, kPropSeeThroughBitmap, made.bitmap.get());
    SetPropA(edit, kPropSeeThroughBrush, made.brush.get());
    // Replacing the entry frees the pair handed out before.
    owner.ControlBrushes[edit] = std::move(made);
}

bool HandleEditMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    int slot = 0, index = 0;
    EditRecord* r = FindControlRecord(hwnd, &WindowSkinRecord::Edits, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!r || !owner) return false;
    const bool seeThrough = SeeThrough();
    switch (msg) {
        case WM_DESTROY:
            ForgetSeeThroughBrush(hwnd);
            return false;
        case WM_MOVE:
            if (seeThrough) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_SETFOCUS:
            r->focused = 1;
            // Shown at once, not only at the next paint.
            result = CallPrevious(hwnd, msg, wp, lp);
            if (IsWindow(hwnd)) PaintEditFrame(hwnd);
            return true;
        case WM_KILLFOCUS:
            r->focused = 0;
            if (!ClassIs(GetParent(hwnd), "ComboBox")) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_PAINT:
            PaintEditFrame(hwnd, EditLook{0, false, 0, true});
            return false;
        case WM_ERASEBKGND:
            if (!seeThrough) return false;
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            PaintEditBackground(hwnd, reinterpret_cast<HDC>(wp), true);
            result = 1;
            return true;
        case WM_NCPAINT:
            PaintEditFrame(hwnd);
            if (HasScrollBar(hwnd)) {
                win::Region bars = ScrollBarRegion(hwnd);
                result = DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(bars.get()), lp);
            } else {
                // The skinned frame is the whole non-client area: the system
                // border must not be drawn over it.
                result = 0;
            }
            return true;
        case WM_KEYDOWN:
            if (seeThrough && !HasScrollBar(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (seeThrough) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_MOUSEMOVE: {
            HWND parent = GetParent(hwnd);
            const bool entered =
                HoverEntered(*owner, hwnd, index, kHoverEdits) || owner->HoverParent != parent;
            if (entered) PaintEditFrame(hwnd, EditLook{0, false, 1, true});
            HoverSettled(slot, kHoverEdits);
            if (WindowSkinRecord* again = Record(slot)) again->HoverParent = parent;
            if (r->buttonDown && !HasScrollBar(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        }
        case WM_LBUTTONDOWN:
            r->buttonDown = 1;
            if (seeThrough && !HasScrollBar(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_LBUTTONUP:
            r->buttonDown = 0;
            return false;
        case WM_MOUSELEAVE:
            owner->HoverIndex = 0;
            PaintEditFrame(hwnd, EditLook{0, false, 0, true});
            return false;
    }
    return false;
}

bool ComboHasEdit(HWND combo) { return FindWindowExA(combo, nullptr, "Edit", nullptr) != nullptr; }

bool HandleComboMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    int slot = 0, index = 0;
    ComboRecord* r = FindControlRecord(hwnd, &WindowSkinRecord::Combos, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!r || !owner) return false;
    const ControlSkinSettings& cs = ControlSettings();
    switch (msg) {
        case WM_MOVE:
            PaintCombo(slot, index, false, 0, false);
            return false;
        case WM_SETFOCUS:
            r->focused = 1;
            PaintCombo(slot, index, false, 1, true);
            return false;
        case WM_KILLFOCUS:
            r->focused = 0;
            return false;
        case WM_SETTEXT:
            if (ComboHasEdit(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            PaintCombo(slot, index, false, 0, false);
            EndPaint(hwnd, &ps);
            result = DefWindowProcA(hwnd, msg, wp, lp);
            return true;
        }
        case WM_ERASEBKGND:
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            result = 1;
            return true;
        case WM_NCPAINT:
            PaintCombo(slot, index, false, 0, false);
            // Nothing of the system's frame goes over the skinned one.
            result = 0;
            return true;
        case WM_COMMAND: {
            auto child = reinterpret_cast<HWND>(lp);
            const WORD code = HIWORD(wp);
            if (cs.TransparentEdits && cs.ControlsSkinEnabled && ClassIs(child, "Edit") &&
                (code == EN_CHANGE || code == EN_UPDATE || code == EN_HSCROLL ||
                 code == EN_VSCROLL))
                InvalidateRect(child, nullptr, TRUE);
            return false;
        }
        case WM_CTLCOLOREDIT: {
            if (!cs.TransparentEdits) return false;
            auto dc = reinterpret_cast<HDC>(wp);
            auto edit = reinterpret_cast<HWND>(lp);
            SetTextColor(dc, TextColourOf(edit));
            SetBkMode(dc, TRANSPARENT);
            ForgetSeeThroughBrush(edit);
            ControlBrush made;
            made.bitmap = MakeSeeThroughBitmap(edit);
            if (made.bitmap) made.brush = win::Brush(CreatePatternBrush(made.bitmap.get()));
            if (!made.brush) return false;
            HBRUSH brush = made.brush.get();
            StoreSeeThroughBrush(*owner, edit, std::move(made));
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        case WM_MOUSEMOVE:
            if (HoverEntered(*owner, hwnd, index, kHoverCombos) && index > 0)
                PaintCombo(slot, index, true, 0, false);
            HoverSettled(slot, kHoverCombos);
            return false;
        case WM_MOUSELEAVE:
            PaintCombo(slot, index, false, 0, false);
            owner->HoverIndex = 0;
            return false;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleEditMessage, hwnd, msg, wp, lp);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleComboMessage, hwnd, msg, wp, lp);
}

void PaintEditFrame(HWND edit, EditLook look) {
    EditRecord* r = FindControlRecord(edit, &WindowSkinRecord::Edits);
    if (!r) return;
    const bool focused = look.focusedGiven ? look.focused != 0 : r->focused != 0;
    const bool hot = look.hotGiven ? look.hot != 0 : r->hot != 0;
    r->hot = hot ? 1 : 0;
    const EditGeometry e = Measure(edit, false);
    const float W = float(e.width), H = float(e.height);
    ControlCanvas canvas(edit, RECT{0, 0, e.width, e.height});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    // Only the ring between the window's edge and its client area.
    g.SetClipRectI(0, 0, e.width, e.height);
    g.SetClipRectI(e.x0, e.y0, e.inner, e.innerH, gp::CombineModeXor);
    if (SeeThrough()) {
        gfx::GfxSolidBrush white;
        if (white.CreateSolidFill(C(kWhite, ControlSettings().EditAlpha)))
            g.FillRectangle(white, 0, 0, W, H);
    } else {
        g.Clear(C(kWhite, 255));
    }
    const COLORREF accent = ControlSettings().AccentColour;
    gfx::GfxPen pen;
    if (hot) {
        if (pen.Create(C(accent, 180), 2)) g.DrawRectangle(pen, 1, 1, W - 2, H - 2);
    } else if (pen.Create(focused ? C(accent, 180) : C(kBlack, 80), 1)) {
        g.DrawRectangle(pen, 0, 0, W - 1, H - 1);
    }
    win::WindowDc dc(edit, GetWindowDC(edit));
    if (!dc) return;
    ExcludeClipRect(dc.get(), e.x0, e.y0, e.x0 + e.inner, e.y0 + e.innerH);
    canvas.CopyTo(dc.get());
}

void PaintEditBackground(HWND edit, HDC dc, bool intoDc) {
    const RECT c = ClientInWindow(edit);
    ControlCanvas canvas(edit, c);
    if (!canvas) return;
    Wash(canvas);
    if (intoDc) {
        canvas.CopyTo(dc);
    } else {
        win::WindowDc own(edit, GetWindowDC(edit));
        canvas.CopyTo(own.get(), c.left, c.top);
    }
}

win::Bitmap MakeSeeThroughBitmap(HWND edit) {
    const RECT c = ClientInWindow(edit);
    ControlCanvas canvas(edit, c);
    if (!canvas) return {};
    Wash(canvas);
    // Device-dependent: pattern brushes of DIB sections are not honoured by
    // every control.
    win::Bitmap bitmap;
    {
        win::WindowDc screen(nullptr);
        bitmap = win::Bitmap(CreateCompatibleBitmap(screen.get(), canvas.width(), canvas.height()));
    }
    if (!bitmap) return {};
    win::Dc copy(CreateCompatibleDC(nullptr));
    win::SelectedObject selected(copy.get(), bitmap.get());
    canvas.CopyTo(copy.get());
    return bitmap;
}

void RepaintExpandedTree(LPARAM lp) {
    if (!lp) return;
    // Tree-view item expanding and expanded.
    constexpr UINT kTreeItemExpanding = UINT(-405);
    constexpr UINT kTreeItemExpanded = UINT(-406);
    NMHDR header;
    std::memcpy(&header, reinterpret_cast<const void*>(lp), sizeof header);
    if (header.code == kTreeItemExpanding || header.code == kTreeItemExpanded)
        InvalidateRect(header.hwndFrom, nullptr, TRUE);
}

void RepaintStaleSeeThrough(WPARAM wp, HWND control) {
    const ControlSkinSettings& cs = ControlSettings();
    if (!control || !cs.TransparentEdits || !cs.ControlsSkinEnabled) return;
    const WORD code = HIWORD(wp);
    bool stale = false;
    if (ClassIs(control, "Edit"))
        stale = code == EN_VSCROLL || code == EN_HSCROLL || code == EN_CHANGE || code == EN_UPDATE;
    else if (ClassIs(control, "ListBox"))
        stale = code == LBN_SELCHANGE || code == LBN_SELCANCEL;
    else if (ClassIs(control, "ComboBox"))
        stale = code == CBN_EDITCHANGE || code == CBN_SELCHANGE;
    if (stale) InvalidateRect(control, nullptr, TRUE);
}

void ForgetSeeThroughBrush(HWND control) {
    if (!control) return;
    for (int slot = 1; slot <= WindowCount(); ++slot)
        if (WindowSkinRecord* r = Record(slot)) r->ControlBrushes.erase(control);
    RemovePropA(control, kPropSeeThroughBrush);
    RemovePropA(control, kPropSeeThroughBitmap);
}

void PaintCombo(int slot, int index, bool hot, int focused, bool focusedGiven) {
    WindowSkinRecord* owner = Record(slot);
    const ComboRecord* r = owner ? owner->Combos.At(index) : nullptr;
    if (!r || !r->window) return;
    HWND combo = r->window;
    const bool F = focusedGiven ? focused != 0 : r->focused != 0;
    const LONG_PTR S = GetWindowLongPtrA(combo, GWL_STYLE);
    const bool dropDownList = (S & 3) == CBS_DROPDOWNLIST;
    RECT wr{};
    GetWindowRect(combo, &wr);
    const int W = wr.right - wr.left, H = wr.bottom - wr.top;
    const int bw = dropDownList ? 17 : 18;
    const int bx = W - bw - 2;
    const std::string text = dropDownList ? ControlText(combo) : std::string();
    const COLORREF textColour = TextColourOf(combo);

    // The children's areas, relative to the combo's window.
    std::vector<RECT> childAreas;
    for (HWND child = FindWindowExA(combo, nullptr, nullptr, nullptr); child;
         child = FindWindowExA(combo, child, nullptr, nullptr)) {
        RECT cr{};
        if (GetWindowRect(child, &cr)) {
            OffsetRect(&cr, -wr.left, -wr.top);
            if (ClassIs(child, "ComboLBox")) InflateRect(&cr, -2, -2);
            childAreas.push_back(cr);
        }
        if (!(S & 1)) break;  // a drop-down combo leaves only its edit alone
    }

    ControlCanvas canvas(combo, RECT{0, 0, W, H});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const COLORREF accent = ControlSettings().AccentColour;
    {
        gfx::GfxSolidBrush white;
        if (white.CreateSolidFill(SeeThrough() ? C(kWhite, ControlSettings().EditAlpha)
                                               : C(kWhite, 255)))
            g.FillRectangle(white, 0, 0, float(W), float(H));
    }
    for (const RECT& a : childAreas) {
        if (a.right <= a.left || a.bottom <= a.top) continue;
        g.SetClipRectI(a.left, a.top, a.right - a.left, a.bottom - a.top);
        g.Clear(C(kKey, 255));
    }
    g.ResetClip();
    {
        gfx::GfxPen frame;
        if (frame.Create(hot || F ? C(accent, 200) : C(kBlack, 80), 1))
            g.DrawRectangle(frame, 0, 0, float(W - 1), float(H - 1));
    }
    if (S & 2) {
        const float x = float(bx);
        Stroke(g, RoundPath(x, 2, float(bw - 1), float(H - 5), 4),
               hot ? C(accent, 200) : C(kBlack, 80));
        FillGradient(g, RoundPath(x + 1, 3, float(bw - 2), float(H - 6), 1), {x + 1, 2},
                     {x + 1, float(H - 4)}, hot ? C(kWhite, 100) : C(accent, 30),
                     hot ? C(accent, 150) : C(accent, 100));
        const SIZE arrow = PictureSize(assets::ImgArrowDown);
        DrawPicture(g, assets::ImgArrowDown, x + float((bw - arrow.cx) / 2),
                    2 + float((H - 4 - arrow.cy) / 2));
    }
    if (dropDownList) {
        TextStyle t;
        t.family = "宋体";
        t.size = 12;
        t.colour = textColour;
        t.defaultFormat = true;
        DrawLabel(g, text, t, {2, float((H - 12) / 2), float(W - 17), float(H - 4)});
    }
    g.Flush(gp::FlushIntentionSync);
    win::WindowDc dc(combo, GetWindowDC(combo));
    if (dc) TransparentBlt(dc.get(), 0, 0, W, H, canvas.dc(), 0, 0, W, H, kKey);
}

}  // namespace skin
