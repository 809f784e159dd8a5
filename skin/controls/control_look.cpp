/*
 * Applies the current look to controls: text ink kept or replaced by contrast, a wash colour, and
 * flat, pixel-exact figures for high contrast. It also snaps rendered pixels to the look's nine
 * colours and supplies the brushes answered to WM_CTLCOLOR messages. The field and window brushes
 * are made on first request and kept with the look generation they were made in. A change of look
 * drops them on the next request.
 */
#include "skin/controls/control_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "skin/controls/gdiplus_helpers.h"
#include "skin/controls/subclass.h"
#include "win/handles.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// The lowest contrast ratio at which the dark look keeps the program's own text colour.
constexpr double kReadable = 4.5;

// The field and window brushes of the look they were made in.
struct LookBrushes {
    std::uint32_t generation = 0;
    win::Brush field, window;
};

LookBrushes& Kept() {
    static LookBrushes kept;
    return kept;
}

// Made on first use with the given colour. Later calls return the kept brush whatever colour they
// pass, so it must be reset when the look changes.
HBRUSH BrushOf(win::Brush& brush, COLORREF colour) {
    if (!brush) brush = win::Brush(CreateSolidBrush(colour));
    return brush.get();
}

// Needs one of the two messages a group box sends, the Button class, and BS_GROUPBOX in the
// style's type bits.
bool IsGroupBox(UINT msg, HWND control) {
    return (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) && ClassIs(control, "Button") &&
           (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

bool OnField(UINT msg, HWND control) {
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) return true;
    // A read-only or disabled edit asks as a static does; it still shows a field.
    return msg == WM_CTLCOLORSTATIC && ClassIs(control, "Edit");
}

}  // namespace

COLORREF InkOver(HWND control, COLORREF behind, COLORREF lookInk) {
    const COLORREF own = TextColourOf(control);
    switch (CurrentLook().look) {
        case Look::Light:
            return own;
        case Look::Dark:
            return ContrastRatio(own, behind) >= kReadable ? own : lookInk;
        case Look::HighContrast:
            break;
    }
    // High contrast falls out of the switch and takes lookInk.
    return lookInk;
}

Gdiplus::ARGB LookWash(int alpha) {
    const LookColours& look = CurrentLook();
    if (look.look == Look::Light) return ToArgb(0xFFFFFF, alpha);
    return ToArgb(look.field, FlatLook() ? 255 : alpha);
}

namespace {

int Distance(COLORREF a, int r, int g, int b) {
    const int dr = GetRValue(a) - r, dg = GetGValue(a) - g, db = GetBValue(a) - b;
    return dr * dr + dg * dg + db * db;
}

// Ties keep the earlier colour, because only a strictly smaller distance replaces it.
COLORREF Nearest(const std::array<COLORREF, 9>& colours, int r, int g, int b) {
    COLORREF best = colours[0];
    int bestDistance = Distance(best, r, g, b);
    for (COLORREF c : colours)
        if (const int d = Distance(c, r, g, b); d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    return best;
}

}  // namespace

void SnapToLook(HDC dc) {
    if (!FlatLook() || !dc) return;
    // Pending GDI drawing must land before the bits are rewritten.
    GdiFlush();
    DIBSECTION ds{};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    // Only a 32-bit DIB section with reachable bits is changed. A device-dependent bitmap does not
    // fill a whole DIBSECTION.
    if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != int(sizeof ds) ||
        ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits)
        return;
    const LookColours& look = CurrentLook();
    const std::array<COLORREF, 9> colours{look.ink,      look.grayInk,   look.field,
                                          look.fieldInk, look.face,      look.faceInk,
                                          look.window,   look.highlight, look.highlightInk};
    auto* pixels = static_cast<std::uint32_t*>(ds.dsBm.bmBits);
    const std::size_t count = std::size_t(ds.dsBm.bmWidthBytes / 4) * std::size_t(ds.dsBm.bmHeight);
    constexpr std::uint32_t kKey = 0xFF00FF;  // kTransparentKey as stored (BGR)
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        // Pixels of 0 and of the key colour keep their value. Every other pixel keeps its alpha
        // and has its RGB replaced.
        if (p == 0 || (p & 0xFFFFFF) == kKey) continue;
        // Red is in bits 16-23 and blue in the low byte. E.g. 0xFF336699 reads as r=0x33, g=0x66,
        // b=0x99.
        const COLORREF c =
            Nearest(colours, int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
        pixels[i] = (p & 0xFF000000u) | std::uint32_t(GetRValue(c)) << 16 |
                    std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
}

void DrawExact(gfx::GfxGraphics& g) {
    g.SetSmoothingMode(gp::SmoothingModeNone);
    g.SetPixelOffsetMode(gp::PixelOffsetModeNone);
    g.SetTextRenderingHint(gp::TextRenderingHintSingleBitPerPixelGridFit);
}

void FlatRect(gfx::GfxGraphics& g, float x, float y, float w, float h, COLORREF colour) {
    if (w > 0 && h > 0) FillArea(g, x, y, w, h, ToArgb(colour, 255));
}

// The top and bottom bars span the full width, and the sides fill only between them, so no corner
// is drawn twice. E.g. w=10, h=6, width=1 gives 10x1 bars at y and y+5 and 1x4 sides from y+1.
void FlatOutline(gfx::GfxGraphics& g, float x, float y, float w, float h, COLORREF colour,
                 float width) {
    FlatRect(g, x, y, w, width, colour);
    FlatRect(g, x, y + h - width, w, width, colour);
    FlatRect(g, x, y + width, width, h - 2 * width, colour);
    FlatRect(g, x + w - width, y + width, width, h - 2 * width, colour);
}

// Dots start at the top-left corner and fall on even offsets. The bottom and right dots sit on
// rows H-1 and columns W-1.
void FocusMark(gfx::GfxGraphics& g, float x, float y, float w, float h, COLORREF colour) {
    const int W = int(w), H = int(h);
    if (W <= 0 || H <= 0) return;
    // Every other pixel along the edge, as the system draws a focus rectangle.
    for (int i = 0; i < W; i += 2) {
        FlatRect(g, x + float(i), y, 1, 1, colour);
        FlatRect(g, x + float(i), y + float(H - 1), 1, 1, colour);
    }
    for (int i = 0; i < H; i += 2) {
        FlatRect(g, x, y + float(i), 1, 1, colour);
        FlatRect(g, x + float(W - 1), y + float(i), 1, 1, colour);
    }
}

// E.g. w=9, h=5 pointing down: base = (min(9, 10) / 2) | 1 = 5 and depth = 3. With a0 = 2 and d0 =
// 1, the rows are 5 long at (2, 1), 3 at (3, 2) and 1 at (4, 3), so the tip is at the bottom.
void FlatArrow(gfx::GfxGraphics& g, float x, float y, float w, float h, Pointing to,
               COLORREF colour) {
    // Rows (or columns) of whole pixels, each two shorter than the one before.
    const bool across = to == Pointing::Up || to == Pointing::Down;
    const float along = across ? w : h, deep = across ? h : w;
    const int base = (int(std::min(along, 2 * deep)) / 2) | 1;
    const int depth = (base + 1) / 2;
    const float a0 = std::floor((along - float(base)) / 2);
    const float d0 = std::floor((deep - float(depth)) / 2);
    for (int i = 0; i < depth; ++i) {
        const bool tipFirst = to == Pointing::Up || to == Pointing::Left;
        const float d = d0 + float(tipFirst ? depth - 1 - i : i);
        const float a = a0 + float(i), length = float(base - 2 * i);
        if (across)
            FlatRect(g, x + a, y + d, length, 1, colour);
        else
            FlatRect(g, x + d, y + a, 1, length, colour);
    }
}

HBRUSH LookControlColour(UINT msg, HDC dc, HWND control) {
    const LookColours& look = CurrentLook();
    if (look.look == Look::Light || !dc || !control) return nullptr;
    const bool groupBox = IsGroupBox(msg, control);
    if (!groupBox && !OnField(msg, control)) return nullptr;
    LookBrushes& kept = Kept();
    // A new look shows as a new generation. The kept brushes are freed and remade in the new
    // colours.
    if (kept.generation != LookGeneration()) {
        kept = LookBrushes{};
        kept.generation = LookGeneration();
    }
    // A group box's caption stands on the look's window, which cuts the
    // frame's line; edits and lists are fields.
    const COLORREF back = groupBox ? look.window : look.field;
    const COLORREF ink = groupBox ? look.ink : look.fieldInk;
    // A disabled control takes the look's gray ink whatever its contrast.
    SetTextColor(dc, IsWindowEnabled(control) ? InkOver(control, back, ink) : look.grayInk);
    SetBkColor(dc, back);
    // An opaque mode makes the system paint `back` behind the text.
    SetBkMode(dc, OPAQUE);
    return BrushOf(groupBox ? kept.window : kept.field, back);
}

// Replaces the kept brushes with empty ones, freeing both.
void FreeLookBrushes() { Kept() = LookBrushes{}; }

}  // namespace skin
