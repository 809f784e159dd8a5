#include "skin/controls/edits.h"

#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// The background painter takes this size for each scroll bar; the frame
// painter measures them.
constexpr int kFixedScrollSize = 17;

int FixedScrollSize(HWND edit) {
    return win::Scale(kFixedScrollSize, ControlScale::Of(edit).dpi());
}

bool SeeThrough() { return ControlSettings().TransparentEdits != 0; }

int FloorHalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

struct EditGeometry {
    int width = 0, height = 0;     // window
    int x0 = 0, y0 = 0;            // frame offsets
    int inner = 0, innerH = 0;     // client plus scroll bars
    int clientW = 0, clientH = 0;  // client alone
};

EditGeometry Measure(HWND edit, bool fixedScrollSizes) {
    EditGeometry e;
    RECT cr{};
    GetClientRect(edit, &cr);
    const SIZE window = WindowSize(edit);
    e.width = window.cx;
    e.height = window.cy;
    e.clientW = e.inner = cr.right;
    e.clientH = e.innerH = cr.bottom;
    const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
    if (style & WS_VSCROLL)
        e.inner +=
            fixedScrollSizes ? FixedScrollSize(edit) : ScrollBarExtent(edit, OBJID_VSCROLL, true);
    if (style & WS_HSCROLL)
        e.innerH +=
            fixedScrollSizes ? FixedScrollSize(edit) : ScrollBarExtent(edit, OBJID_HSCROLL, false);
    e.x0 = FloorHalf(e.width - e.inner);
    e.y0 = FloorHalf(e.height - e.innerH);
    return e;
}

RECT ClientAtFrameOffsets(HWND edit) {
    const EditGeometry e = Measure(edit, true);
    return RECT{e.x0, e.y0, e.x0 + e.clientW, e.y0 + e.clientH};
}

// The union of the edit's scroll-bar rectangles (screen coordinates), the
// vertical one reaching down over the corner when both exist.
win::Region ScrollBarRegion(HWND edit) {
    const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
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

// High contrast: the ring in the field, its edge in the ink, or twice as
// wide in the highlight while the edit has the focus (the ink under the mouse).
void DrawFlatFrame(gfx::GfxGraphics& g, float W, float H, float one, bool focused, bool hot) {
    const LookColours& look = CurrentLook();
    DrawExact(g);
    const COLORREF line = focused ? look.highlight : look.fieldInk;
    FlatOutline(g, 0, 0, W, H, line, focused || hot ? 2 * one : one);
}

void PaintFrame(EditRecord& r, EditLook look) {
    HWND edit = r.window;
    const bool focused = look.focused.value_or(r.focused);
    const bool hot = look.hot.value_or(r.hot);
    r.hot = hot;
    const EditGeometry e = Measure(edit, false);
    const float W = float(e.width), H = float(e.height);
    ControlCanvas canvas(edit, RECT{0, 0, e.width, e.height});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    // Only the ring between the window's edge and its client area.
    g.SetClipRectI(0, 0, e.width, e.height);
    g.SetClipRectI(e.x0, e.y0, e.inner, e.innerH, gp::CombineModeXor);
    if (SeeThrough())
        canvas.Wash();
    else
        g.Clear(LookWash(255));
    // The lines at the window's DPI; an even-width one lies half a pixel in,
    // on the columns a one-pixel line covers at 96.
    const float one = float(win::Scale(1, ControlScale::Of(edit).dpi())), in = (one - 1) / 2;
    if (FlatLook()) {
        DrawFlatFrame(g, W, H, one, focused, hot);
    } else {
        const COLORREF accent = ControlSettings().AccentColour;
        const gp::ARGB line = LightLook() ? ToArgb(kBlack, 80) : ToArgb(CurrentLook().grayInk, 120);
        gfx::GfxPen pen;
        if (hot) {
            if (pen.Create(ToArgb(accent, 180), 2 * one))
                g.DrawRectangle(pen, one, one, W - 2 * one, H - 2 * one);
        } else if (pen.Create(focused ? ToArgb(accent, 180) : line, one)) {
            g.DrawRectangle(pen, in, in, W - one - 2 * in, H - one - 2 * in);
        }
    }
    win::WindowDc dc(edit, GetWindowDC(edit));
    if (!dc) return;
    ExcludeClipRect(dc.get(), e.x0, e.y0, e.x0 + e.inner, e.y0 + e.innerH);
    canvas.CopyTo(dc.get());
}

// Text drawn with a transparent background leaves stale pixels behind on
// every key, scroll and drag: the see-through background is drawn afresh.
void Refresh(HWND edit) { InvalidateRect(edit, nullptr, TRUE); }

LRESULT OnNcPaint(EditRecord& r, LPARAM lp) {
    PaintFrame(r, {});
    if (!HasScrollBar(r.window)) {
        // The skinned frame is the whole non-client area: the system border
        // must not be drawn over it.
        return 0;
    }
    win::Region bars = ScrollBarRegion(r.window);
    return DefWindowProcW(r.window, WM_NCPAINT, reinterpret_cast<WPARAM>(bars.get()), lp);
}

void OnMouseMove(ControlCall<EditRecord>& call) {
    EditRecord& r = call.record;
    HWND parent = GetParent(call.window);
    const bool entered =
        HoverEntered(call.owner, call.window, call.index, ControlHoverKind::Edits) ||
        call.owner.HoverParent != parent;
    if (entered) PaintFrame(r, EditLook{std::nullopt, true});
    HoverSettled(call.owner, ControlHoverKind::Edits);
    call.owner.HoverParent = parent;
    if (r.buttonDown && !HasScrollBar(call.window)) Refresh(call.window);
}

bool HandleEditMessage(ControlCall<EditRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                       LRESULT& result) {
    EditRecord& r = call.record;
    HWND hwnd = call.window;
    const bool seeThrough = SeeThrough();
    switch (msg) {
        case WM_DESTROY:
            ForgetSeeThroughBrush(hwnd);
            return false;
        case WM_SETFOCUS:
            r.focused = true;
            // Shown at once, not only at the next paint.
            result = call.ChainThen(msg, wp, lp, [&] { PaintFrame(r, {}); });
            return true;
        case WM_KILLFOCUS:
            r.focused = false;
            if (!ClassIs(GetParent(hwnd), "ComboBox")) Refresh(hwnd);
            return false;
        case WM_PAINT:
            PaintFrame(r, EditLook{std::nullopt, false});
            return false;
        case WM_ERASEBKGND:
            if (!seeThrough) return false;
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            PaintEditBackground(hwnd, reinterpret_cast<HDC>(wp), true);
            result = 1;
            return true;
        case WM_NCPAINT:
            result = OnNcPaint(r, lp);
            return true;
        case WM_MOUSEMOVE:
            OnMouseMove(call);
            return false;
        case WM_LBUTTONDOWN:
            r.buttonDown = true;
            if (seeThrough && !HasScrollBar(hwnd)) Refresh(hwnd);
            return false;
        case WM_LBUTTONUP:
            r.buttonDown = false;
            return false;
        case WM_MOUSELEAVE:
            call.owner.HoverIndex = 0;
            PaintFrame(r, EditLook{std::nullopt, false});
            return false;
        case WM_KEYDOWN:
            if (seeThrough && !HasScrollBar(hwnd)) Refresh(hwnd);
            return false;
        case WM_MOVE:
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (seeThrough) Refresh(hwnd);
            return false;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::Edits, HandleEditMessage, hwnd, msg, wp, lp);
}

void PaintEditFrame(HWND edit, EditLook look) {
    if (EditRecord* r = FindControlRecord(edit, &WindowSkinRecord::Edits)) PaintFrame(*r, look);
}

void PaintEditBackground(HWND edit, HDC dc, bool intoDc) {
    const RECT c = ClientAtFrameOffsets(edit);
    ControlCanvas canvas(edit, c);
    if (!canvas) return;
    canvas.Wash();
    if (intoDc) {
        canvas.CopyTo(dc);
    } else {
        win::WindowDc own(edit, GetWindowDC(edit));
        canvas.CopyTo(own.get(), c.left, c.top);
    }
}

win::Bitmap MakeSeeThroughBitmap(HWND edit) {
    ControlCanvas canvas(edit, ClientAtFrameOffsets(edit));
    if (!canvas) return {};
    canvas.Wash();
    canvas.Flush();
    return DeviceDependentCopy(canvas.dc(), canvas.width(), canvas.height());
}

}  // namespace skin
