#include "skin/controls/header.h"

#include <commctrl.h>

#include <cmath>

#include "gfx/gfx.h"
#include "skin/controls/painting.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "win/handles.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr int kBand = 5;  // no item within this distance of a divider

ListViewRecord* HeaderRecord(int slot, int index) {
    WindowSkinRecord* owner = Record(slot);
    ListViewRecord* r = owner ? owner->ListViews.At(index) : nullptr;
    return r && r->window ? r : nullptr;
}

void FillCell(gfx::GfxGraphics& g, float x, float y, float w, float h, gp::PointF from,
              gp::PointF to, gp::ARGB c1, gp::ARGB c2) {
    FillGradient(g, RectPath(x, y, w, h), from, to, c1, c2);
}

struct HeaderItem {
    RECT rect{};
    std::string text;
    int format = 0;
    int image = -1;
};

HeaderItem ReadItem(HWND header, int i) {
    HeaderItem item;
    SendMessageA(header, HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item.rect));
    char buffer[260] = {};
    HDITEMA hd{};
    hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_IMAGE;
    hd.pszText = buffer;
    hd.cchTextMax = sizeof buffer;
    if (SendMessageA(header, HDM_GETITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&hd))) {
        if (hd.pszText && hd.pszText != LPSTR_TEXTCALLBACKA) {
            buffer[sizeof buffer - 1] = '\0';
            item.text = hd.pszText == buffer ? std::string(buffer) : std::string(hd.pszText);
        }
        item.format = hd.fmt;
        item.image = hd.iImage;
    }
    return item;
}

// The item's cell, icon and text into one canvas, copied to `target`.
void PaintItem(const ListViewRecord& r, HWND header, int i, int count, int margin, HDC target) {
    const ControlSkinSettings& cs = ControlSettings();
    const COLORREF accent = cs.AccentColour;
    const HeaderItem item = ReadItem(header, i - 1);
    RECT R = item.rect;

    win::Icon icon;
    if ((item.format & HDF_IMAGE) && r.imageList)
        icon = win::Icon(ImageList_GetIcon(r.imageList, item.image, ILD_TRANSPARENT));

    const float top = float(R.top), h = float(R.bottom - R.top);
    int w = R.right - R.left;
    if (i == count) {
        // The last cell runs to the list view's right edge.
        HWND parent = GetParent(header);
        RECT client{};
        if (ClassIs(parent, WC_LISTVIEWA) && GetClientRect(parent, &client) &&
            R.right < client.right) {
            w = client.right - R.left;
            R.right = R.left + w;
        }
    }
    if (w <= 0 || R.bottom <= R.top) return;
    ControlCanvas canvas(header, R);
    if (!canvas) return;
    gfx::GfxGraphics& g = canvas.graphics();
    const float fw = float(w);

    FillSolid(g, RectPath(0, top, fw, h),
              cs.TransparentEdits ? ToArgb(kWhite, cs.EditAlpha) : ToArgb(kWhite, 255));
    const gp::PointF down0{0, 0}, down1{0, top + h};
    if (r.buttonStyle == 1)
        FillCell(g, 0, top, fw, h, down0, down1, ToArgb(kWhite, 80), ToArgb(accent, 120));
    else
        FillCell(g, 0, top, fw, h, down0, down1, ToArgb(accent, 60), ToArgb(accent, 10));
    if (r.hot == 1 && i == r.hotItem && r.buttonStyle == 1)
        FillCell(g, 0, top, fw, h, down0, down1, ToArgb(accent, 60), ToArgb(kBlack, 30));
    if (r.buttonStyle == 1 && i == r.pressedItem)
        FillCell(g, 0, top, fw, h, down0, down1, ToArgb(kBlack, 30), ToArgb(kWhite, 120));
    {
        const float x = fw - 1;
        gfx::GfxLinearBrush line;
        gfx::GfxPen pen;
        if (line.Create({x, top}, {x, top + h}, ToArgb(kBlack, 60), ToArgb(kWhite, 50)) &&
            pen.CreateFromBrush(line, 1))
            g.DrawLine(pen, x, top, x, top + h);
    }

    // Measured afresh for every item: an item without an icon starts at the
    // margin whatever the item before it showed.
    int bw = 0, bh = 0;
    gfx::GfxBitmap picture;
    if (icon && picture.CreateFromHICON(icon.get())) {
        bw = int(picture.GetImageWidth());
        bh = int(picture.GetImageHeight());
    }
    const int tw = MeasureTextWidth(item.text, r.fontFamily, r.fontSize, r.fontStyle);
    int offset = margin;
    const bool crowded = tw + bw + margin >= w;
    if ((item.format & HDF_JUSTIFYMASK) == HDF_RIGHT && !crowded)
        offset = w - bw - tw;
    else if ((item.format & HDF_JUSTIFYMASK) == HDF_CENTER && !crowded)
        offset = (w - bw - margin - tw) / 2;
    if (bw > 0)
        g.DrawImageRect(picture, float(offset), float(h - float(bh)) / 2, float(bw), float(bh));

    if (!item.text.empty()) {
        gfx::GfxFont font;
        gfx::GfxStringFormat format;
        gfx::GfxSolidBrush black;
        if (font.CreateByName(r.fontFamily.c_str(), float(r.fontSize), r.fontStyle) &&
            format.Create() && format.SetTrimming(gp::StringTrimmingEllipsisCharacter) &&
            black.CreateSolidFill(ToArgb(kBlack, 255)))
            g.DrawString(item.text.c_str(), font, black,
                         gp::RectF(float(bw + offset), 0, float(w - bw - 2 * margin), h), &format);
    }
    canvas.CopyTo(target, R.left, R.top);
}

bool HandleHeaderMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    int slot = 0, index = 0;
    ListViewRecord* r = FindControlRecord(hwnd, &WindowSkinRecord::ListViews, &slot, &index);
    WindowSkinRecord* owner = Record(slot);
    if (!r || !owner) return false;
    switch (msg) {
        case WM_MOVE:
            PaintHeader(slot, index);
            return false;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(hwnd, &ps)) {
                PaintHeader(slot, index);
                EndPaint(hwnd, &ps);
            }
            result = DefWindowProcA(hwnd, msg, wp, lp);
            return true;
        }
        case WM_ERASEBKGND:
            SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
            result = 1;
            return true;
        case WM_NCDESTROY:
            // The image list belongs to the list view or its creator.
            r->imageList = nullptr;
            return false;
        case WM_MOUSEMOVE:
            HoverEntered(*owner, hwnd, index, kHoverListViews);
            r->hot = 1;
            r->hotItem = HeaderItemAt(slot, index, lp);
            owner->HoverKind = kHoverListViews;
            if (r->hotItem >= 1 && r->hotItem != r->paintedItem && !r->buttonDown) {
                PaintHeader(slot, index);
                r->paintedItem = r->hotItem;
            } else if (r->hotItem == 0) {
                r->paintedItem = r->hotItem = r->hot = 0;
                PaintHeader(slot, index);
            }
            owner->HoverIndex = owner->MouseIndex;
            return false;
        case WM_LBUTTONDOWN:
            r->buttonDown = 1;
            if (r->hotItem > 0) r->pressedItem = r->hotItem;
            return false;
        case WM_LBUTTONUP:
            r->buttonDown = 0;
            r->pressedItem = 0;
            return false;
        case WM_MOUSELEAVE:
            owner->HoverIndex = 0;
            r->paintedItem = r->hotItem = r->hot = 0;
            PaintHeader(slot, index);
            return false;
    }
    return false;
}

}  // namespace

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return HandleOrChain(HandleHeaderMessage, hwnd, msg, wp, lp);
}

void SkinListViewHeaders(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    auto take = [&](HWND header, bool ofListView) {
        if (!header || rec->ListViews.IndexOf(header)) return;
        const int index = rec->ListViews.Register(header);
        ListViewRecord& r = *rec->ListViews.At(index);
        r.buttonStyle = (GetWindowLongPtrA(header, GWL_STYLE) & HDS_BUTTONS) ? 1 : 0;
        if (ofListView) {
            const ControlFont font = ReadControlFont(header);
            r.fontFamily = font.family;
            r.fontStyle = font.style;
            r.fontSize = font.size;
        }
        r.imageList = reinterpret_cast<HIMAGELIST>(SendMessageA(header, HDM_GETIMAGELIST, 0, 0));
        r.previousProc = Subclass(header, HeaderProc);
        TagControl(header, slot, index, r.previousProc);
    };
    ForEachChild(parent, WC_HEADERA, [&](HWND header) { take(header, false); });
    ForEachChild(parent, WC_LISTVIEWA,
                 [&](HWND list) { take(FindWindowExA(list, nullptr, WC_HEADERA, nullptr), true); });
}

int HeaderItemAt(int slot, int index, LPARAM position) {
    const ListViewRecord* r = HeaderRecord(slot, index);
    if (!r) return 0;
    const double x = double(short(LOWORD(position)));
    const int n = int(SendMessageA(r->window, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 1; i <= n; ++i) {
        RECT R{};
        SendMessageA(r->window, HDM_GETITEMRECT, WPARAM(i - 1), reinterpret_cast<LPARAM>(&R));
        if (x >= double(R.left + kBand) - 1e-7 && x <= double(R.right - kBand) + 1e-7) return i;
    }
    return 0;
}

int MeasureTextWidth(const std::string& text, const std::string& family, int size, int style) {
    win::Dc dc(CreateCompatibleDC(nullptr));
    gfx::GfxGraphics g;
    gfx::GfxFont font;
    gp::RectF bounds{};
    if (dc && g.CreateFromHDC(dc.get()) && font.CreateByName(family.c_str(), float(size), style))
        g.MeasureString(text.c_str(), font, gp::RectF(0, 0, 0, 0), nullptr, bounds);
    return int(std::floor(bounds.Width)) + 1;
}

void PaintHeader(int slot, int index, HDC dc) {
    const ListViewRecord* r = HeaderRecord(slot, index);
    if (!r) return;
    HWND header = r->window;
    const int n = int(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    const int margin = int(SendMessageA(header, HDM_GETBITMAPMARGIN, 0, 0));
    win::WindowDc own;
    if (!dc) {
        own = win::WindowDc(header);
        dc = own.get();
    }
    if (!dc) return;
    for (int i = 1; i <= n; ++i) PaintItem(*r, header, i, n, margin, dc);
}

}  // namespace skin
