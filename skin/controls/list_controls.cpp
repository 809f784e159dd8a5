#include "skin/controls/list_controls.h"

#include <commctrl.h>

#include <cstdint>

#include "gfx/gfx.h"
#include "skin/controls/edits.h"
#include "skin/controls/painting.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kKey = 0xFF00FF;  // never copied to the screen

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
    RECT wr{}, cr{};
    GetWindowRect(control, &wr);
    GetClientRect(control, &cr);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    m.width = wr.right - wr.left;
    m.height = wr.bottom - wr.top;
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    m.client = RECT{dx, dy, dx + cr.right, dy + cr.bottom};
    m.inner = m.client;
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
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

void WashWhite(HDC dc, int w, int h) {
    gfx::GfxGraphics g;
    if (!g.CreateFromHDC(dc)) return;
    gfx::GfxSolidBrush white;
    if (white.CreateSolidFill(ToArgb(kWhite, ControlSettings().EditAlpha)))
        g.FillRectangle(white, 0, 0, float(w), float(h));
    g.Flush(gp::FlushIntentionSync);
}

// A memory DC of the client area holding the washed skin background; freed
// with the scope.
class ClientBackground {
  public:
    explicit ClientBackground(HWND control) {
        const ListGeometry m = Measure(control);
        w_ = m.client.right - m.client.left;
        h_ = m.client.bottom - m.client.top;
        dc_ = PaintControlBackground(control, m.client);
        if (dc_) WashWhite(dc_, w_, h_);
    }
    ~ClientBackground() { ReleaseMemoryDC(dc_); }
    ClientBackground(const ClientBackground&) = delete;
    ClientBackground& operator=(const ClientBackground&) = delete;
    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    HDC dc_ = nullptr;
    int w_ = 0, h_ = 0;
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
    if (!under.dc() || !content.dc()) return;
    SetBkColor(content.dc(), kKey);
    PaintContentInto(control, content.dc());
    const int w = under.width(), h = under.height();
    LayOverUnkeyed(under.dc(), content.dc(), w, h, TextColourOf(control));
    BitBlt(target, 0, 0, w, h, under.dc(), 0, 0, SRCCOPY);
}

bool HandleListMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    int slot = 0, index = 0;
    ListRecord* r = FindControlRecord(hwnd, &WindowSkinRecord::ListControls, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!r || !owner) return false;
    const bool seeThrough = SeeThrough();
    switch (msg) {
        case WM_MOVE:
            if (seeThrough) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            r->focused = msg == WM_SETFOCUS ? 1 : 0;
            result = CallPrevious(hwnd, msg, wp, lp);
            if (IsWindow(hwnd)) PaintListFrame(hwnd);
            return true;
        case WM_PAINT: {
            PaintListFrame(hwnd);
            const bool tree = ClassIs(hwnd, WC_TREEVIEWA);
            const bool drawsInto = tree || ClassIs(hwnd, WC_LISTVIEWA) || ClassIs(hwnd, "ListBox");
            if (!seeThrough || wp || !drawsInto) return false;
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(hwnd, &ps)) {
                PaintSeeThrough(hwnd, dc);
                EndPaint(hwnd, &ps);
            }
            if (!IsWindow(hwnd)) return true;
            if (!tree) InvalidateVisibleChildren(hwnd);
            result = DefWindowProcA(hwnd, msg, wp, lp);
            return true;
        }
        case WM_ERASEBKGND: {
            if (!seeThrough) return false;
            auto dc = reinterpret_cast<HDC>(wp);
            const bool scroll = HasScrollBar(hwnd);
            if (ClassIs(hwnd, WC_TREEVIEWA) || ClassIs(hwnd, WC_LISTVIEWA) ||
                (ClassIs(hwnd, "ListBox") && !scroll)) {
                SetBkMode(dc, TRANSPARENT);
                result = 1;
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
        case WM_NCPAINT:
            PaintListFrame(hwnd);
            if (HasScrollBar(hwnd)) {
                win::Region bars = ScrollBarRegion(hwnd);
                result = DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(bars.get()), lp);
            } else {
                // The skinned frame is the whole non-client area.
                result = 0;
            }
            return true;
        case WM_KEYDOWN:
            if (wp == VK_LEFT || wp == VK_UP || wp == VK_RIGHT || wp == VK_DOWN) r->keyHeld = 1;
            return false;
        case WM_KEYUP:
            ReleaseCapture();
            r->keyHeld = 0;
            return false;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
            if (seeThrough) InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_MOUSEMOVE:
            if (index >= 1 && HoverEntered(*owner, hwnd, index, kHoverListControls)) {
                r->hot = 1;
                PaintListFrame(hwnd, 1);
                HoverSettled(slot, kHoverListControls);
            }
            return false;
        case WM_MOUSELEAVE:
            owner->HoverIndex = 0;
            if (index >= 1) {
                r->hot = 0;
                PaintListFrame(hwnd, 0);
            }
            return false;
        case kListRefreshMessage:
            if (seeThrough && r->keyHeld) InvalidateRect(hwnd, nullptr, FALSE);
            return false;
    }
    return false;
}

bool LacksBit10(HWND control) { return !(GetWindowLongPtrA(control, GWL_STYLE) & 0x10); }

}  // namespace

LRESULT CALLBACK ListControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleListMessage, hwnd, msg, wp, lp);
}

void SkinListControls(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    auto take = [&](HWND control) {
        if (!control || rec->ListControls.IndexOf(control)) return;
        const int index = rec->ListControls.Register(control);
        if (SeeThrough()) {
            if (ClassIs(control, WC_LISTVIEWA))
                SendMessageA(control, LVM_SETTEXTBKCOLOR, 0, LPARAM(CLR_NONE));
            else if (ClassIs(control, WC_TREEVIEWA))
                SendMessageA(control, TVM_SETBKCOLOR, 0, LPARAM(kKey));
        }
        ListRecord& r = *rec->ListControls.At(index);
        r.previousProc = Subclass(control, ListControlProc);
        TagControl(control, slot, index, r.previousProc);
    };
    ForEachChild(parent, "ListBox", take);
    ForEachChild(parent, "ComboBox", [&](HWND combo) {
        HWND list = FindWindowExA(combo, nullptr, "ComboLBox", nullptr);
        if (list && LacksBit10(list)) take(list);
    });
    ForEachChild(parent, WC_LISTVIEWA, [&](HWND list) {
        if (LacksBit10(list)) take(list);
    });
    ForEachChild(parent, WC_TREEVIEWA, take);
    ForEachChild(parent, WC_IPADDRESSA, take);
    ForEachChild(parent, DATETIMEPICK_CLASSA, take);
}

void PaintListFrame(HWND control, int hot) {
    ListRecord* r = FindControlRecord(control, &WindowSkinRecord::ListControls);
    if (!r) return;
    const bool lit = (hot < 0 ? r->hot != 0 : hot != 0) || r->focused;
    const ListGeometry m = Measure(control);
    const RECT& in = m.inner;
    ControlCanvas canvas(control, RECT{0, 0, m.width, m.height});
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    // Only the ring between the window's edge and the client and scroll bars.
    g.SetClipRectI(0, 0, m.width, m.height);
    g.SetClipRectI(in.left, in.top, in.right - in.left, in.bottom - in.top, gp::CombineModeXor);
    if (SeeThrough()) {
        gfx::GfxSolidBrush white;
        if (white.CreateSolidFill(ToArgb(kWhite, ControlSettings().EditAlpha)))
            g.FillRectangle(white, 0, 0, float(m.width), float(m.height));
    } else {
        g.Clear(ToArgb(kWhite, 255));
    }
    g.ResetClip();
    if (ClassIs(control, "ComboLBox")) {
        const RECT& c = m.client;
        g.SetClipRectI(c.left, c.top, c.right - c.left, c.bottom - c.top);
        g.Clear(ToArgb(kKey, 255));
        g.ResetClip();
    }
    gfx::GfxPen pen;
    if (pen.Create(lit ? ToArgb(ControlSettings().AccentColour, 200) : ToArgb(kBlack, 90), 1))
        g.DrawRectangle(pen, 0, 0, float(m.width - 1), float(m.height - 1));
    g.Flush(gp::FlushIntentionSync);
    win::WindowDc dc(control, GetWindowDC(control));
    if (!dc) return;
    ExcludeClipRect(dc.get(), in.left, in.top, in.right, in.bottom);
    TransparentBlt(dc.get(), 0, 0, m.width, m.height, canvas.dc(), 0, 0, m.width, m.height, kKey);
}

}  // namespace skin
