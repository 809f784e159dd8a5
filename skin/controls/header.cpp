/*
 * Repaints header controls, free-standing or the column header inside a list view, item by item:
 * each item is drawn into its own ControlCanvas and copied to the header's DC. SkinListViewHeaders
 * registers headers in the owner's ListViews and subclasses them with HeaderProc, which hands
 * messages through DispatchControl to HandleHeaderMessage. That handler keeps the record's hot,
 * pressed and painted item up to date from mouse messages and repaints on paint, move, hover
 * changes and leave. Item numbers in the record count from 1 and become the header's 0-based index
 * only when the control is asked. Flat looks get a plain face with edge lines; other looks get
 * layered gradients.
 */
#include "skin/controls/header.h"

#include <commctrl.h>

#include <cmath>

#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/controls/control_look.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/dpi.h"
#include "win/handles.h"
#include "win/text.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr int kBand = 5;  // no item within this distance of a divider
// A Win32 text buffer of this many bytes holds an item's title.
constexpr int kTitleBuffer = 260;

const ListViewRecord* HeaderRecord(HWND header) {
    return FindControlRecord(header, &WindowSkinRecord::ListViews);
}

struct HeaderItem {
    RECT rect{};
    std::string text;
    int format = 0;
    int image = -1;
};

// i is the header's 0-based index; if HDM_GETITEMW fails the text stays empty, format 0 and image
// -1, so the item draws left-aligned with no icon.
HeaderItem ReadItem(HWND header, int i) {
    HeaderItem item;
    SendMessageW(header, HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item.rect));
    wchar_t buffer[kTitleBuffer] = {};
    HDITEMW hd{};
    hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE;
    hd.pszText = buffer;
    hd.cchTextMax = int(std::size(buffer));
    if (SendMessageW(header, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&hd))) {
        if (hd.pszText && hd.pszText != LPSTR_TEXTCALLBACKW) {
            // Terminates even a buffer the control filled completely; a callback-text item is left
            // with no title.
            buffer[std::size(buffer) - 1] = L'\0';
            item.text = win::Narrow(hd.pszText);
        }
        item.format = hd.fmt;
        item.image = hd.iImage;
    }
    return item;
}

// The last cell runs to the list view's right edge.
RECT CellRect(HWND header, const RECT& item, bool last) {
    RECT R = item;
    HWND parent = GetParent(header);
    RECT client{};
    // Only a header whose parent is a list view is widened, and only when its last column ends
    // short of the list's client edge, so no unpainted strip is left on its right.
    if (last && ClassIs(parent, WC_LISTVIEWA) && GetClientRect(parent, &client) &&
        R.right < client.right)
        R.right = client.right;
    return R;
}

// The wash, the cell's gradient (hot and pressed looks over it) and the
// separator at its right edge.
void PaintCell(gfx::GfxGraphics& g, const ListViewRecord& r, int i, float w, float top, float h) {
    const ControlSkinSettings& cs = ControlSettings();
    const COLORREF accent = cs.AccentColour;
    const gfx::GfxPath cell = RectPath(0, top, w, h);
    const COLORREF sheen = LightLook() ? kWhite : CurrentLook().light;
    FillSolid(g, cell, cs.TransparentEdits ? LookWash(cs.EditAlpha) : LookWash(255));
    const gp::PointF down0{0, 0}, down1{0, top + h};
    // Button-style headers get a light-to-accent gradient; others a faint accent gradient fading
    // downwards.
    if (r.buttonStyle)
        FillGradient(g, cell, down0, down1, ToArgb(sheen, 80), ToArgb(accent, 120));
    else
        FillGradient(g, cell, down0, down1, ToArgb(accent, 60), ToArgb(accent, 10));
    // The hot overlay needs the mouse over this very item; the pressed overlay comes after it, so
    // a pressed item shows pressed.
    if (r.hot && i == r.hotItem && r.buttonStyle)
        FillGradient(g, cell, down0, down1, ToArgb(accent, 60), ToArgb(kBlack, 30));
    if (r.buttonStyle && i == r.pressedItem)
        FillGradient(g, cell, down0, down1, ToArgb(kBlack, 30), ToArgb(sheen, 120));
    // At the window's DPI; an even width lies half a pixel in, on the
    // columns a one-pixel line covers at 96.
    const float one = float(win::Scale(1, ControlScale::Of(r.window).dpi()));
    // With one = 1 the line sits at w - 1; with one = 3 it moves to w - 2, so a thicker pen still
    // ends at the cell's right edge.
    const float x = w - 1 - (one - 1) / 2;
    gfx::GfxLinearBrush line;
    gfx::GfxPen pen;
    if (line.Create({x, top}, {x, top + h}, LightLook() ? ToArgb(kBlack, 60) : ToArgb(sheen, 255),
                    ToArgb(sheen, 50)) &&
        pen.CreateFromBrush(line, one))
        g.DrawLine(pen, x, top, x, top + h);
}

// Where the icon starts: at the margin, or right-aligned or centred with the
// title when both fit.
int ContentOffset(int format, int w, int iconWidth, int textWidth, int margin) {
    // Example: w 100, icon 16, text 50, margin 6: the sum 72 is below w, so right alignment gives
    // 34 and centring (100-16-6-50)/2 = 14; with text 80 the sum 102 reaches w and the margin 6 is
    // used.
    if (textWidth + iconWidth + margin >= w) return margin;
    if ((format & HDF_JUSTIFYMASK) == HDF_RIGHT) return w - iconWidth - textWidth;
    if ((format & HDF_JUSTIFYMASK) == HDF_CENTER) return (w - iconWidth - margin - textWidth) / 2;
    return margin;
}

// High contrast: the cell flat in the face (pressed: the highlight), its
// edge a line in the ink; the ink its title takes.
COLORREF PaintFlatCell(gfx::GfxGraphics& g, const ListViewRecord& r, int i, float w, float top,
                       float h) {
    const LookColours& look = CurrentLook();
    // Only button-style headers show a pressed cell.
    const bool pressed = r.buttonStyle && i == r.pressedItem;
    const float one = float(win::Scale(1, ControlScale::Of(r.window).dpi()));
    DrawExact(g);
    FlatRect(g, 0, top, w, h, pressed ? look.highlight : look.face);
    // Right and bottom edge lines, each one scaled pixel thick, inside the cell.
    FlatRect(g, w - one, top, one, h, look.faceInk);
    FlatRect(g, 0, top + h - one, w, one, look.faceInk);
    return pressed ? look.highlightInk : look.faceInk;
}

// Black on the light look's cells; the look's ink on the others.
COLORREF TitleInk() {
    const LookColours& look = CurrentLook();
    return look.look == Look::Light ? kBlack : look.faceInk;
}

void DrawTitle(gfx::GfxGraphics& g, const ListViewRecord& r, const std::string& text,
               const gp::RectF& layout, COLORREF ink) {
    if (text.empty()) return;
    gfx::GfxFont font;
    gfx::GfxStringFormat format;
    gfx::GfxSolidBrush brush;
    // Nothing is drawn if the font, format or brush cannot be made; titles too long for the layout
    // end in an ellipsis.
    if (font.CreateByName(r.fontFamily.c_str(), float(r.fontSize), r.fontStyle) &&
        format.Create() && format.SetTrimming(gp::StringTrimmingEllipsisCharacter) &&
        brush.CreateSolidFill(ToArgb(ink, 255)))
        g.DrawString(text.c_str(), font, brush, layout, &format);
}

// The item's cell, icon and text into one canvas, copied to `target`.
void PaintItem(const ListViewRecord& r, int i, int count, int margin, HDC target) {
    // Records count items from 1, the header's messages from 0.
    const HeaderItem item = ReadItem(r.window, i - 1);
    win::Icon icon;
    if ((item.format & HDF_IMAGE) && r.imageList)
        icon = win::Icon(ImageList_GetIcon(r.imageList, item.image, ILD_TRANSPARENT));
    const RECT R = CellRect(r.window, item.rect, i == count);
    const int w = R.right - R.left;
    // Zero-width columns and empty rectangles are skipped before a canvas is made.
    if (w <= 0 || R.bottom <= R.top) return;
    ControlCanvas canvas(r.window, R);
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const float top = float(R.top), h = float(R.bottom - R.top);
    // Flat looks replace the title ink with the ink their cell painting returns.
    COLORREF ink = TitleInk();
    if (FlatLook())
        ink = PaintFlatCell(g, r, i, float(w), top, h);
    else
        PaintCell(g, r, i, float(w), top, h);

    // Measured afresh for every item: an item without an icon starts at the
    // margin whatever the item before it showed.
    int bw = 0, bh = 0;
    gfx::GfxBitmap picture;
    if (icon && picture.CreateFromHICON(icon.get())) {
        bw = int(picture.GetImageWidth());
        bh = int(picture.GetImageHeight());
    }
    const int tw = MeasureTextWidth(item.text, r.fontFamily, r.fontSize, r.fontStyle);
    const int offset = ContentOffset(item.format, w, bw, tw, margin);
    if (bw > 0)
        g.DrawImageRect(picture, float(offset), float(h - float(bh)) / 2, float(bw), float(bh));
    // The title starts right after the icon; with no icon bw is 0 and it starts at the offset.
    DrawTitle(g, r, item.text, gp::RectF(float(bw + offset), 0, float(w - bw - 2 * margin), h),
              ink);
    canvas.CopyTo(target, R.left, R.top);
}

void Paint(const ListViewRecord& r, HDC dc) {
    const int n = int(SendMessageW(r.window, HDM_GETITEMCOUNT, 0, 0));
    const int margin = int(SendMessageW(r.window, HDM_GETBITMAPMARGIN, 0, 0));
    win::WindowDc own;
    // With no DC given, the header's own window DC is taken and held by `own` for the paint.
    if (!dc) {
        own = win::WindowDc(r.window);
        dc = own.get();
    }
    if (!dc) return;
    // Every item is repainted each time, so any hover change repaints the whole header.
    for (int i = 1; i <= n; ++i) PaintItem(r, i, n, margin, dc);
}

int ItemAt(const ListViewRecord& r, LPARAM position) {
    const double x = double(PointOf(position).x);
    // Each item's hit zone shrinks by a DPI-scaled band at both ends: with a 5-pixel band, an item
    // spanning 0..100 is hit for x from 5 to 95, and positions near a divider hit no item.
    const int band = win::Scale(kBand, ControlScale::Of(r.window).dpi());
    const int n = int(SendMessageW(r.window, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 1; i <= n; ++i) {
        RECT R{};
        SendMessageW(r.window, HDM_GETITEMRECT, WPARAM(i - 1), reinterpret_cast<LPARAM>(&R));
        if (x >= double(R.left + band) - 1e-7 && x <= double(R.right - band) + 1e-7) return i;
    }
    return 0;
}

// Repaints when the mouse moves onto another item, and while it is over no
// item (the band at a divider, or past the last item) with the hot look gone.
void OnMouseMove(ControlCall<ListViewRecord>& call, LPARAM lp) {
    ListViewRecord& r = call.record;
    HoverEntered(call.owner, call.window, call.index, ControlHoverKind::ListViews);
    r.hot = true;
    r.hotItem = ItemAt(r, lp);
    call.owner.HoverKind = ControlHoverKind::ListViews;
    // Repaints only when a different item becomes hot and no button is held, so moving within one
    // item or dragging does not repaint.
    if (r.hotItem >= 1 && r.hotItem != r.paintedItem && !r.buttonDown) {
        Paint(r, nullptr);
        r.paintedItem = r.hotItem;
    } else if (r.hotItem == 0) {
        r.paintedItem = r.hotItem = 0;
        r.hot = false;
        Paint(r, nullptr);
    }
    call.owner.HoverIndex = call.owner.MouseIndex;
}

void ReadHeaderFont(ListViewRecord& r) {
    const ControlFont font = ReadControlFont(r.window);
    r.fontFamily = font.family;
    r.fontStyle = font.style;
    r.fontSize = font.size;
}

bool HandleHeaderMessage(ControlCall<ListViewRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                         LRESULT& result) {
    ListViewRecord& r = call.record;
    switch (msg) {
        case WM_MOVE:
            Paint(r, nullptr);
            return false;
        case WM_PAINT:
            // Paint gets no DC here and takes the header's window DC itself.
            result = PaintInsidePaintDc(call.window, wp, lp, [&] { Paint(r, nullptr); });
            return true;
        case WM_ERASEBKGND:
            result = KeepBackground(wp);
            return true;
        case WM_NCDESTROY:
            // The image list belongs to the list view or its creator.
            r.imageList = nullptr;
            return false;
        case WM_MOUSEMOVE:
            OnMouseMove(call, lp);
            return false;
        case WM_LBUTTONDOWN:
            r.buttonDown = true;
            // A press over no item (hotItem 0) leaves pressedItem as it was.
            if (r.hotItem > 0) r.pressedItem = r.hotItem;
            return false;
        case WM_LBUTTONUP:
            r.buttonDown = false;
            r.pressedItem = 0;
            return false;
        case WM_SETFONT:
            // The list's new font, for a new DPI: the titles are drawn in it.
            if (!r.fontFamily.empty())
                result = call.ChainThen(msg, wp, lp, [&] { ReadHeaderFont(call.record); });
            else
                result = call.Chain(msg, wp, lp);
            return true;
        case WM_MOUSELEAVE:
            call.owner.HoverIndex = 0;
            // Leaving clears all hover state, so the next move onto any item repaints.
            r.paintedItem = r.hotItem = 0;
            r.hot = false;
            Paint(r, nullptr);
            return false;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::ListViews, HandleHeaderMessage, hwnd, msg, wp, lp);
}

void SkinListViewHeaders(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    auto take = [&](HWND header, bool ofListView) {
        // A header already in ListViews is skipped, so repeated installs, or a header reached as a
        // child and again inside a list view, register it once.
        if (!header || rec->ListViews.IndexOf(header)) return;
        const int index = rec->ListViews.Register(header);
        ListViewRecord& r = *rec->ListViews.At(index);
        r.buttonStyle = (GetWindowLongPtrW(header, GWL_STYLE) & HDS_BUTTONS) != 0;
        // A free-standing header keeps an empty font family, which also keeps WM_SETFONT from
        // re-reading its font.
        if (ofListView) ReadHeaderFont(r);
        // The image list is read once at install; a list set later is not seen.
        r.imageList = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0));
        TakeControl(header, *rec, index, r, HeaderProc);
    };
    ForEachChild(parent, WC_HEADERA, [&](HWND header) { take(header, false); });
    ForEachChild(parent, WC_LISTVIEWA,
                 [&](HWND list) { take(FindWindowExA(list, nullptr, WC_HEADERA, nullptr), true); });
}

int MeasureTextWidth(const std::string& text, const std::string& family, int size, int style) {
    win::Dc dc(CreateCompatibleDC(nullptr));
    gfx::GfxGraphics g;
    gfx::GfxFont font;
    gp::RectF bounds{};
    if (dc && g.CreateFromHDC(dc.get()) && font.CreateByName(family.c_str(), float(size), style))
        g.MeasureString(text.c_str(), font, gp::RectF(0, 0, 0, 0), nullptr, bounds);
    // Example: a measured width of 42.6 gives 43; if the DC, graphics or font fails the width
    // stays 0 and 1 is returned.
    return int(std::floor(bounds.Width)) + 1;
}

void PaintHeader(HWND header, HDC dc) {
    // A header in no record is left unpainted.
    if (const ListViewRecord* r = HeaderRecord(header)) Paint(*r, dc);
}

}  // namespace skin
