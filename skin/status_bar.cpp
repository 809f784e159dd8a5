// The skinned status bar at the bottom of a frame: its layout, its parts and
// their painting. No window of this program has one.
#include <algorithm>

#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/controls/primitives.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"

namespace skin {

// Stores the height and the part widths, then resizes the text list to one entry per width;
// std::vector::resize keeps the texts at existing indexes and adds empty ones. The rectangles are
// recomputed at once, so a part can be painted straight after this call.
void SkinnedFrame::SetStatusBar(int height, const std::vector<int>& widths) {
    StatusBarHeight = height;
    StatusParts = widths;
    StatusPartTexts.resize(widths.size());
    LayoutStatusBar();
}

void SkinnedFrame::LayoutStatusBar() {
    StatusPartRects.clear();
    // A height of zero or less clears the bar and leaves no part rectangles. PaintStatusPart then
    // returns early for every part, even though StatusPartTexts keeps its entries.
    if (StatusBarHeight <= 0) {
        StatusBarRect = RECT{};
        return;
    }
    RECT client{};
    GetClientRect(Window, &client);
    const int b = engine_.ResizeBorder;
    // The bar sits inside the resize border and one pixel above it. For example, a client bottom
    // of 600, a border of 4 and a height of 22 give a top of 573 and a bottom of 595.
    const int top = client.bottom - b - StatusBarHeight - 1;
    StatusBarRect = RECT{b, top, client.right - b, top + StatusBarHeight};
    int x = StatusBarRect.left;
    // Parts run left to right, each starting where the previous one ended. A negative width other
    // than -1 counts as zero, and a part is clipped at the bar's right edge. With the bar spanning
    // 4 to 796 and widths {100, -1}, the parts are 4..104 and 104..796. Any part after a -1 gets
    // zero width at the right edge.
    for (int width : StatusParts) {
        // -1 takes the rest of the bar.
        const int right = width == -1 ? StatusBarRect.right
                                      : std::min<int>(x + std::max(width, 0), StatusBarRect.right);
        StatusPartRects.push_back(RECT{x, StatusBarRect.top, right, StatusBarRect.bottom});
        x = right;
    }
}

// Part numbers start at 1. With noCopy false, the method draws into the background DC through
// `graphics`, first restoring the area behind the part, then copies the part to the screen. With
// noCopy true, it draws on the caller's graphics as they are and copies nothing.
void SkinnedFrame::PaintStatusPart(gfx::GfxGraphics& graphics, bool noCopy, int part) {
    if (part < 1 || part > int(StatusPartRects.size())) return;
    const RECT rc = StatusPartRects[size_t(part - 1)];
    const float x = float(rc.left), y = float(rc.top);
    const float w = float(rc.right - rc.left), h = float(rc.bottom - rc.top);
    if (!noCopy) {
        // Without a background DC, or when graphics cannot be made from it, nothing is painted.
        if (!BackgroundDC.get() || !graphics.CreateFromHDC(BackgroundDC.get())) return;
        RestoreStatusArea(rc);
    }
    gfx::GfxLinearBrush sheen;
    // The sheen is a vertical gradient from white at alpha 110 at the top to alpha 20 at the
    // bottom.
    sheen.Create({x, y}, {x, y + h}, ToArgb(kWhite, 110), ToArgb(kWhite, 20));
    graphics.FillRectangle(sheen, x, y, w, h);

    const std::string& text = StatusPartTexts[size_t(part - 1)];
    if (!text.empty()) {
        gfx::GfxFont font;
        gfx::GfxSolidBrush brush;
        gfx::GfxStringFormat format;
        // The font and brush are made anew on each paint from the frame's current settings, so a
        // style change shows on the next paint.
        font.CreateByName(StatusFont.c_str(), float(StatusFontSize));
        brush.CreateSolidFill(ToArgb(StatusTextColour, 255));
        format.Create();
        format.SetAlign(Gdiplus::StringAlignmentNear);
        format.SetLineAlign(Gdiplus::StringAlignmentCenter);
        // The text is inset by 4 pixels on each side, left-aligned and centred vertically.
        graphics.DrawString(text.c_str(), font, brush, Gdiplus::RectF(x + 4, y, w - 8, h), &format);
    }
    if (!noCopy) {
        // The graphics are released before the copy, so the drawing is finished in the DC when it
        // reaches the screen.
        graphics.DeleteGraphics();
        CopyToScreen(rc, true);
    }
}

int SkinEngine::SetStatusPart(HWND hwnd, int part, std::optional<std::string> text) {
    SkinnedFrame* f = FrameOf(hwnd);
    // Returns 0 for a window without a frame, or for a part outside 1 to the number of texts.
    if (!f || part < 1 || part > int(f->StatusPartTexts.size())) return 0;
    // Without a text, the part is only repainted with the text it already holds.
    if (text) f->StatusPartTexts[size_t(part - 1)] = *text;
    if (f->BackgroundDC.get()) {
        gfx::GfxGraphics graphics;
        f->PaintStatusPart(graphics, false, part);
    }
    return 1;
}

int SkinEngine::SetStatusBarStyle(HWND hwnd, const StatusBarStyle& style) {
    SkinnedFrame* f = FrameOf(hwnd);
    if (!f) return 0;
    // Only the fields the style sets are changed; the others keep their values.
    if (style.textColour) f->StatusTextColour = *style.textColour;
    if (style.font) f->StatusFont = *style.font;
    if (style.size) f->StatusFontSize = *style.size;
    if (f->BackgroundDC.get()) {
        // Each part gets its own graphics object, because PaintStatusPart deletes the graphics
        // after copying.
        for (int part = 1; part <= int(f->StatusPartRects.size()); ++part) {
            gfx::GfxGraphics graphics;
            f->PaintStatusPart(graphics, false, part);
        }
    }
    return 1;
}

}  // namespace skin
