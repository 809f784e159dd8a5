#include "skin/controls/list_controls.h"

#include <commctrl.h>

#include <cstdint>

#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/edits.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr COLORREF kKey = kTransparentKey;

bool SeeThrough() { return ControlSettings().TransparentEdits != 0; }

// Where the client area lies in the window rectangle, and the area inside
// the frame ring (client plus scroll bars).
struct ListGeometry {
    int width = 0, height = 0;
    RECT client{};  // window coordinates
    RECT inner{};   // window coordinates
};

ListGeometry Measure(HWND control) {
    ListGeometry m;
    const SIZE size = WindowSize(control);
    m.width = size.cx;
    m.height = size.cy;
    m.client = ClientInWindow(control);
    m.inner = m.client;
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (style & WS_VSCROLL) m.inner.right += ScrollBarExtent(control, OBJID_VSCROLL, true);
    if (style & WS_HSCROLL) m.inner.bottom += ScrollBarExtent(control, OBJID_HSCROLL, false);
    return m;
}

// The union of the scroll-bar rectangles (screen coordinates).
win::Region ScrollBarRegion(HWND control) {
    win::Region region(CreateRectRgn(0, 0, 0, 0));
    if (!region) return region;
    for (LONG object : {LONG(OBJID_VSCROLL), LONG(OBJID_HSCROLL)}) {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        if (!GetScrollBarInfo(control, object, &info)) continue;
        if (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) continue;
        win::Region part(CreateRectRgnIndirect(&info.rcScrollBar));
        if (part) CombineRgn(region.get(), region.get(), part.get(), RGN_OR);
    }
    return region;
}

// A canvas of the client area holding the washed skin background.
class ClientBackground : public ControlCanvas {
  public:
    explicit ClientBackground(HWND control) : ControlCanvas(control, Measure(control).client) {
        if (*this) {
            Wash();
            Flush();
        }
    }
};

void InvalidateVisibleChildren(HWND control) {
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c)) InvalidateRect(c, nullptr, TRUE);
}

// The control paints its content into `dc` through its own procedure.
void PaintContentInto(HWND control, HDC dc) {
    CallPrevious(control, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

// The 32-bit pixels of the bitmap selected into a memory DC, null when it is
// no such bitmap.
std::uint32_t* PixelsOf(HDC dc, int w, int h) {
    DIBSECTION ds{};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || GetObjectA(bitmap, sizeof ds, &ds) != int(sizeof ds)) return nullptr;
    if (ds.dsBm.bmBitsPixel != 32 || ds.dsBm.bmWidth != w || ds.dsBm.bmHeight != h ||
        ds.dsBm.bmWidthBytes != w * 4)
        return nullptr;
    return static_cast<std::uint32_t*>(ds.dsBm.bmBits);
}

// Lays what the control drew over `under`: key-coloured pixels are left out,
// and the smoothed edges of text drawn on the key colour are blended with
// the skin instead of the key, so no purple fringe shows.
void LayOverUnkeyed(HDC under, HDC content, int w, int h, COLORREF ink) {
    GdiFlush();
    std::uint32_t* dst = PixelsOf(under, w, h);
    const std::uint32_t* src = PixelsOf(content, w, h);
    if (!dst || !src) {
        TransparentBlt(under, 0, 0, w, h, content, 0, 0, w, h, kKey);
        return;
    }
    const int kr = GetRValue(kKey), kg = GetGValue(kKey), kb = GetBValue(kKey);
    const int tr = GetRValue(ink), tg = GetGValue(ink), tb = GetBValue(ink);
    const int dr = kr - tr, dg = kg - tg, db = kb - tb;
    const int span = dr * dr + dg * dg + db * db;
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t c = src[i];
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (r == kr && g == kg && b == kb) continue;
        // How far the pixel lies from the ink towards the key.
        const int t256 = span ? ((r - tr) * dr + (g - tg) * dg + (b - tb) * db) * 256 / span : 0;
        const int er = r - (tr + dr * t256 / 256), eg = g - (tg + dg * t256 / 256),
                  eb = b - (tb + db * t256 / 256);
        if (t256 <= 0 || t256 >= 256 || er * er + eg * eg + eb * eb > 3 * 24 * 24) {
            dst[i] = c | 0xFF000000u;
            continue;
        }
        const std::uint32_t u = dst[i];
        auto mix = [t256](int inkPart, int skin) {
            return std::uint32_t((inkPart * (256 - t256) + skin * t256) / 256);
        };
        dst[i] = 0xFF000000u | mix(tr, int((u >> 16) & 0xFF)) << 16 |
                 mix(tg, int((u >> 8) & 0xFF)) << 8 | mix(tb, int(u & 0xFF));
    }
}

// The control paints over a key-coloured background (a tree view's own
// background colour; the background colour a list box fills its empty rows
// and the rest of its client with); what it leaves in the key colour shows
// the skin instead.
void PaintSeeThrough(HWND control, HDC target) {
    ClientBackground under(control), content(control);
    if (!under || !content) return;
    SetBkColor(content.dc(), kKey);
    PaintContentInto(control, content.dc());
    const int w = under.width(), h = under.height();
    LayOverUnkeyed(under.dc(), content.dc(), w, h, TextColourOf(control));
    BitBlt(target, 0, 0, w, h, under.dc(), 0, 0, SRCCOPY);
}

bool DrawsIntoGivenDc(HWND control) {
    return ClassIs(control, WC_TREEVIEWA) || ClassIs(control, WC_LISTVIEWA) ||
           ClassIs(control, "ListBox");
}

void PaintFrame(const ListRecord& r, std::optional<bool> hot) {
    HWND control = r.window;
    const bool lit = hot.value_or(r.hot) || r.focused;
    const ListGeometry m = Measure(control);
    const RECT& in = m.inner;
    ControlCanvas canvas(control, RECT{0, 0, m.width, m.height});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    // Only the ring between the window's edge and the client and scroll bars.
    g.SetClipRectI(0, 0, m.width, m.height);
    g.SetClipRectI(in.left, in.top, in.right - in.left, in.bottom - in.top, gp::CombineModeXor);
    if (SeeThrough())
        canvas.Wash();
    else
        g.Clear(LookWash(255));
    g.ResetClip();
    if (ClassIs(control, "ComboLBox")) {
        const RECT& c = m.client;
        g.SetClipRectI(c.left, c.top, c.right - c.left, c.bottom - c.top);
        g.Clear(ToArgb(kKey, 255));
        g.ResetClip();
    }
    gfx::GfxPen pen;
    // At the window's DPI; an even width lies half a pixel in, on the
    // columns a one-pixel line covers at 96.
    const float one = float(win::Scale(1, ControlScale::Of(control).dpi())), edge = (one - 1) / 2;
    const LookColours& look = CurrentLook();
    if (FlatLook()) {
        DrawExact(g);
        FlatOutline(g, 0, 0, float(m.width), float(m.height), lit ? look.highlight : look.fieldInk,
                    one);
    } else if (pen.Create(lit           ? ToArgb(ControlSettings().AccentColour, 200)
                          : LightLook() ? ToArgb(kBlack, 90)
                                        : ToArgb(look.grayInk, 120),
                          one)) {
        g.DrawRectangle(pen, edge, edge, float(m.width) - one - 2 * edge,
                        float(m.height) - one - 2 * edge);
    }
    win::WindowDc dc(control, GetWindowDC(control));
    if (!dc) return;
    ExcludeClipRect(dc.get(), in.left, in.top, in.right, in.bottom);
    canvas.CopyKeyedTo(dc.get());
}

ListColours ReadColours(HWND control) {
    ListColours c;
    if (ClassIs(control, WC_LISTVIEWA)) {
        c.back = COLORREF(SendMessageW(control, LVM_GETBKCOLOR, 0, 0));
        c.text = COLORREF(SendMessageW(control, LVM_GETTEXTCOLOR, 0, 0));
        c.textBack = COLORREF(SendMessageW(control, LVM_GETTEXTBKCOLOR, 0, 0));
    } else {
        c.back = COLORREF(SendMessageW(control, TVM_GETBKCOLOR, 0, 0));
        c.text = COLORREF(SendMessageW(control, TVM_GETTEXTCOLOR, 0, 0));
    }
    return c;
}

void WriteColours(HWND control, const ListColours& c) {
    if (ClassIs(control, WC_LISTVIEWA)) {
        SendMessageW(control, LVM_SETBKCOLOR, 0, LPARAM(c.back));
        SendMessageW(control, LVM_SETTEXTCOLOR, 0, LPARAM(c.text));
        SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, LPARAM(c.textBack));
    } else {
        SendMessageW(control, TVM_SETBKCOLOR, 0, LPARAM(c.back));
        SendMessageW(control, TVM_SETTEXTCOLOR, 0, LPARAM(c.text));
    }
}

// List and tree views draw their rows in colours of their own: the look's
// field and ink outside the light look (a see-through one keeps showing the
// skin), their own colours back in it.
void FollowLook(ListRecord& r) {
    if (r.lookGeneration == LookGeneration()) return;
    r.lookGeneration = LookGeneration();
    HWND control = r.window;
    if (!ClassIs(control, WC_LISTVIEWA) && !ClassIs(control, WC_TREEVIEWA)) return;
    if (!r.own) {
        if (LightLook()) return;
        r.own = ReadColours(control);
    }
    ListColours c = *r.own;
    if (!LightLook()) {
        const LookColours& look = CurrentLook();
        c.text = InkOver(control, look.field, look.fieldInk);
        if (!SeeThrough()) c.back = c.textBack = look.field;
    }
    WriteColours(control, c);
}

// In see-through mode the control paints over the skin (PaintSeeThrough);
// false leaves WM_PAINT to the control's own procedure.
bool OnPaint(ControlCall<ListRecord>& call, WPARAM wp, LPARAM lp, LRESULT& result) {
    HWND hwnd = call.window;
    PaintFrame(call.record, std::nullopt);
    if (!SeeThrough() || wp || !DrawsIntoGivenDc(hwnd)) return false;
    {
        win::PaintDc dc(hwnd);
        if (dc) PaintSeeThrough(hwnd, dc.get());
    }
    if (!call.StillLive()) return true;
    if (!ClassIs(hwnd, WC_TREEVIEWA)) InvalidateVisibleChildren(hwnd);
    result = DefWindowProcW(hwnd, WM_PAINT, wp, lp);
    return true;
}

// See-through lists draw their own background over the skin; a combo's
// drop-down list gets the washed skin.
bool OnEraseBackground(HWND hwnd, HDC dc, LRESULT& result) {
    if (!SeeThrough()) return false;
    const bool scroll = HasScrollBar(hwnd);
    if (ClassIs(hwnd, WC_TREEVIEWA) || ClassIs(hwnd, WC_LISTVIEWA) ||
        (ClassIs(hwnd, "ListBox") && !scroll)) {
        result = KeepBackground(reinterpret_cast<WPARAM>(dc));
        return true;
    }
    if (ClassIs(hwnd, "ComboLBox") && !scroll) {
        SetBkMode(dc, TRANSPARENT);
        PaintEditBackground(hwnd, dc, true);
        result = LRESULT(SetTextColor(dc, TextColourOf(hwnd)));
        return true;
    }
    return false;
}

LRESULT OnNcPaint(const ListRecord& r, LPARAM lp) {
    PaintFrame(r, std::nullopt);
    // Without scroll bars the skinned frame is the whole non-client area.
    if (!HasScrollBar(r.window)) return 0;
    win::Region bars = ScrollBarRegion(r.window);
    return DefWindowProcW(r.window, WM_NCPAINT, reinterpret_cast<WPARAM>(bars.get()), lp);
}

bool IsArrowKey(WPARAM key) {
    return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

bool HandleListMessage(ControlCall<ListRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                       LRESULT& result) {
    ListRecord& r = call.record;
    HWND hwnd = call.window;
    const bool seeThrough = SeeThrough();
    switch (msg) {
        case WM_MOVE:
            if (seeThrough) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            r.focused = msg == WM_SETFOCUS;
            result = call.ChainThen(msg, wp, lp, [&] { PaintFrame(r, std::nullopt); });
            return true;
        case WM_PAINT:
            FollowLook(r);
            return OnPaint(call, wp, lp, result);
        case WM_ERASEBKGND:
            return OnEraseBackground(hwnd, reinterpret_cast<HDC>(wp), result);
        case WM_NCPAINT:
            FollowLook(r);
            result = OnNcPaint(r, lp);
            return true;
        case WM_KEYDOWN:
            if (IsArrowKey(wp)) r.keyHeld = true;
            return false;
        case WM_KEYUP:
            ReleaseCapture();
            r.keyHeld = false;
            return false;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
            if (seeThrough) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_MOUSEMOVE:
            if (HoverEntered(call.owner, hwnd, call.index, ControlHoverKind::ListControls)) {
                r.hot = true;
                PaintFrame(r, true);
                HoverSettled(call.owner, ControlHoverKind::ListControls);
            }
            return false;
        case WM_MOUSELEAVE:
            call.owner.HoverIndex = 0;
            r.hot = false;
            PaintFrame(r, false);
            return false;
        case kListRefreshMessage:
            if (seeThrough && r.keyHeld) InvalidateRect(hwnd, nullptr, FALSE);
            return false;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK ListControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::ListControls, HandleListMessage, hwnd, msg, wp, lp);
}

void SkinListControls(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    auto take = [&](HWND control) {
        if (!control || rec->ListControls.IndexOf(control)) return;
        const int index = rec->ListControls.Register(control);
        if (SeeThrough()) {
            if (ClassIs(control, WC_LISTVIEWA))
                SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, LPARAM(CLR_NONE));
            else if (ClassIs(control, WC_TREEVIEWA))
                SendMessageW(control, TVM_SETBKCOLOR, 0, LPARAM(kKey));
        }
        TakeControl(control, *rec, index, *rec->ListControls.At(index), ListControlProc);
    };
    auto style = [](HWND c) { return GetWindowLongPtrW(c, GWL_STYLE); };
    ForEachChild(parent, "ListBox", take);
    // Owner-drawn drop-down lists, and list views that sort, are left alone.
    ForEachChild(parent, "ComboBox", [&](HWND combo) {
        HWND list = FindWindowExA(combo, nullptr, "ComboLBox", nullptr);
        if (list && !(style(list) & LBS_OWNERDRAWFIXED)) take(list);
    });
    ForEachChild(parent, WC_LISTVIEWA, [&](HWND list) {
        if (!(style(list) & LVS_SORTASCENDING)) take(list);
    });
    ForEachChild(parent, WC_TREEVIEWA, take);
    ForEachChild(parent, WC_IPADDRESSA, take);
    ForEachChild(parent, DATETIMEPICK_CLASSA, take);
}

void PaintListFrame(HWND control, std::optional<bool> hot) {
    if (const ListRecord* r = FindControlRecord(control, &WindowSkinRecord::ListControls))
        PaintFrame(*r, hot);
}

}  // namespace skin
