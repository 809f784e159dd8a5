/*
 * Paints a window's background. Two vertical gradients meet at bandHeight, a deep blue band over a
 * pale body, inside a one-pixel blue frame, with an optional bold white title drawn in the band.
 * Channels are 16-bit, so 0x2A00 is 0x2A.
 */
#include "app/backdrop.h"

#include "toolkit/handles.h"

namespace app {

void PaintBackdrop(HDC dc, const RECT& client, int bandHeight, const std::string& title) {
    TRIVERTEX v[4] = {
        {0, 0, 0x2A00, 0x7A00, 0xD800, 0},
        {client.right, bandHeight, 0x5C00, 0xA800, 0xF000, 0},
        {0, bandHeight, 0xEE00, 0xF400, 0xFC00, 0},
        {client.right, client.bottom, 0xD600, 0xE600, 0xF800, 0},
    };
    GRADIENT_RECT rects[2] = {{0, 1}, {2, 3}};
    GradientFill(dc, v, 4, rects, 2, GRADIENT_FILL_RECT_V);

    tk::Brush border(CreateSolidBrush(RGB(0x1E, 0x5E, 0xB0)));
    FrameRect(dc, &client, border.get());

    // With no title, no font is created at all.
    if (title.empty()) return;
    tk::Font font(CreateFontA(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, GB2312_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, "微软雅黑"));
    HGDIOBJ old = SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    RECT line{10, 4, client.right - 10, 26};
    DrawTextA(dc, title.c_str(), -1, &line, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The old font goes back in before the wrapper releases the new one.
    SelectObject(dc, old);
}

}  // namespace app
