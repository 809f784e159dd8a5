#include "skin/static_texts.h"

#include <algorithm>

#include "skin/colours.h"
#include "skin/controls/control_scale.h"
#include "skin/controls/primitives.h"
#include "skin/controls/see_through.h"
#include "skin/controls/subclass.h"
#include "skin/look.h"
#include "win/dpi.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// How much the text's glow is shrunk to blur it.
constexpr int kGlowFactor = 4;

// Bitmaps, metafiles, user items and simple statics all carry these bits;
// the skin leaves them alone.
bool IsPictureKind(LONG_PTR style) { return (style & SS_USERITEM) == SS_USERITEM; }
// SS_ICON and the kinds that share its bits.
bool IsIconKind(LONG_PTR style) { return (style & SS_ICON) == SS_ICON; }

// The program's colour, black (the default) standing for the look's ink;
// high contrast shows the system's ink whatever the program chose.
COLORREF InkOf(HWND control) {
    const LookColours& look = CurrentLook();
    const COLORREF set = TextColourOf(control);
    return set == kBlack || look.look == Look::HighContrast ? look.ink : set;
}

void Paint(const StaticTextRecord& r) {
    HWND control = r.window;
    RECT client{};
    GetClientRect(control, &client);
    ControlCanvas canvas(control, client);
    if (!canvas) return;
    if (r.kind == StaticTextKind::Text) {
        // Drawn in the control's pixels with the font made for its DPI; only
        // the glow's lengths are scaled here.
        const int dpi = ControlScale::Of(control).dpi();
        const auto px = [dpi](int length) { return float(win::Scale(length, dpi)); };
        // Wider than the control by the glow's reach, so the halo is not cut.
        GlowString(canvas.graphics(), ControlText(control),
                   gp::RectF(-px(2), px(2), float(client.right + r.fontSize) + px(10),
                             float(client.bottom)),
                   InkOf(control), CurrentLook().glow, win::Scale(kGlowFactor, dpi), r.fontFamily,
                   r.fontStyle, r.fontSize, gp::StringAlignmentNear, gp::StringAlignmentNear, dpi);
    } else if (auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0))) {
        canvas.Flush();
        DrawIcon(canvas.dc(), 0, 0, icon);
    }
    ClippedWindowDC dc(control);
    canvas.CopyTo(dc.get());
}

// The control's font, else its parent's, else the skin's.
void ReadStaticFont(StaticTextRecord& r, HWND parent) {
    ControlFont font = ReadControlFont(r.window);
    if (font.family.empty()) font = ReadControlFont(parent);
    font = WithDefaultFace(font);
    r.fontFamily = font.family;
    r.fontSize = font.size;
    r.fontStyle = font.style;
}

bool HandleStaticMessage(ControlCall<StaticTextRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                         LRESULT& result) {
    switch (msg) {
        case WM_DESTROY:
            // The see-through brush handed out for it belongs to its record.
            ForgetSeeThroughBrush(call.window);
            return false;
        case WM_MOVE:
            InvalidateRect(call.window, nullptr, TRUE);
            return false;
        case WM_SETFONT:
            // A new font comes with a new DPI.
            result = call.ChainThen(msg, wp, lp,
                                    [&] { ReadStaticFont(call.record, GetParent(call.window)); });
            return true;
        case WM_SETTEXT:
            // Shown once the new text is stored, so the new text is what shows.
            result = call.ChainThen(msg, wp, lp, [&] { Paint(call.record); });
            return true;
        case WM_PAINT:
            result = PaintInsidePaintDc(call.window, wp, lp, [&] { Paint(call.record); });
            return true;
        case WM_ERASEBKGND:
            result = TransparentTextColour(call.window, wp);
            return true;
        case WM_NCPAINT:
            result = 1;
            return true;
    }
    return false;
}

// A graphics on `bitmap` with the qualities a glow step draws with.
bool GraphicsOn(gfx::GfxGraphics& g, gfx::GfxBitmap& bitmap) {
    if (!g.CreateFromImage(bitmap)) return false;
    g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
    return true;
}

// The text in the glow colour, shrunk by `c` and stretched back (a blur),
// with a thin halo of the text a pixel off on each side.
bool DrawBlurredGlow(gfx::GfxBitmap& blurred, const std::string& text, const gfx::GfxFont& font,
                     const gfx::GfxStringFormat& format, COLORREF glow, int w, int h, int c,
                     float pixel) {
    const float half = float(c / 2), fw = float(w), fh = float(h);
    gfx::GfxBitmap sharp, small;
    if (!sharp.Create(w, h, PixelFormat32bppARGB)) return false;
    {
        gfx::GfxGraphics g;
        gfx::GfxSolidBrush brush;
        if (!GraphicsOn(g, sharp) || !brush.CreateSolidFill(ToArgb(glow, 255))) return false;
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.SetCompositingQuality(gp::CompositingQualityGammaCorrected);
        g.SetPixelOffsetMode(gp::PixelOffsetModeNone);
        g.DrawString(text.c_str(), font, brush, gp::RectF(half, half, half + fw, half + fh),
                     &format);
    }
    const int sw = std::max(w / c, 1), sh = std::max(h / c, 1);
    if (!small.Create(sw, sh, PixelFormat32bppARGB)) return false;
    {
        gfx::GfxGraphics g;
        if (!GraphicsOn(g, small)) return false;
        g.SetCompositingQuality(gp::CompositingQualityHighQuality);
        g.SetPixelOffsetMode(gp::PixelOffsetModeNone);
        g.DrawImageRect(sharp, 0, 0, float(sw), float(sh));
    }
    if (!blurred.Create(w, h, PixelFormat32bppARGB)) return false;
    gfx::GfxGraphics g;
    gfx::GfxSolidBrush halo;
    if (!g.CreateFromImage(blurred) || !halo.CreateSolidFill(ToArgb(glow, 60))) return false;
    g.SetCompositingQuality(gp::CompositingQualityGammaCorrected);
    g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.DrawImageRect(small, 0, 0, fw, fh);
    const float y = 0.7f * float(c);
    for (const gp::PointF& at : {gp::PointF{half - pixel, y}, gp::PointF{half + pixel, y},
                                 gp::PointF{half, y - pixel}, gp::PointF{half, y + pixel}})
        g.DrawString(text.c_str(), font, halo, gp::RectF(at.X, at.Y, fw, fh), &format);
    return true;
}

// Lines end in "\n" alone, and an empty line holds a space: GDI+ on some
// systems draws the "\r" of a "\r\n", the way a program writes its message
// texts, as a mark, and lets an empty line between paragraphs collapse.
std::string WithPlainLineEnds(const std::string& text) {
    std::string lines;
    lines.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineEnd = text[i] == '\n' || text[i] == '\r';
        if (lineEnd && (lines.empty() || lines.back() == '\n')) lines += ' ';
        if (text[i] != '\r') {
            lines += text[i];
        } else if (i + 1 == text.size() || text[i + 1] != '\n') {
            lines += '\n';
        }
    }
    return lines;
}

}  // namespace

LRESULT CALLBACK StaticTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::StaticTexts, HandleStaticMessage, hwnd, msg, wp, lp);
}

void SkinStaticTexts(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    ForEachChild(parent, "Static", [&](HWND c) {
        const LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
        if (rec->StaticTexts.IndexOf(c) || IsPictureKind(style)) return;
        const int index = rec->StaticTexts.Register(c);
        StaticTextRecord& r = *rec->StaticTexts.At(index);
        ReadStaticFont(r, parent);
        if (IsIconKind(style)) {
            r.kind = StaticTextKind::Icon;
        } else {
            r.kind = StaticTextKind::Text;
            // Moved onto itself, so that it is laid out and painted afresh.
            RECT at{};
            GetWindowRect(c, &at);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&at), 2);
            SetWindowPos(c, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                         SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        TakeControl(c, *rec, index, r, StaticTextProc);
    });
}

void GlowString(gfx::GfxGraphics& graphics, const std::string& written, const gp::RectF& rect,
                COLORREF textColour, COLORREF glow, int factor, std::optional<std::string> family,
                std::optional<int> style, std::optional<int> size, gp::StringAlignment align,
                gp::StringAlignment lineAlign, int dpi) {
    const int w = int(rect.Width), h = int(rect.Height);
    const int c = std::max(factor, 1);
    const std::string text = WithPlainLineEnds(written);
    if (text.empty() || w <= 0 || h <= 0) return;
    const std::string face = family.value_or(FaceOr(kDefaultFontFamily));
    gfx::GfxFont font;
    gfx::GfxStringFormat format;
    if (!font.CreateByName(face.c_str(), float(size.value_or(kDefaultFontSize)),
                           style.value_or(0)) ||
        !format.Create())
        return;
    format.SetAlign(align);
    format.SetLineAlign(lineAlign);
    gfx::GfxBitmap blurred;
    const float pixel = float(dpi) / float(USER_DEFAULT_SCREEN_DPI);
    // High contrast: the text alone.
    const bool glows = CurrentLook().glows;
    if (glows && !DrawBlurredGlow(blurred, text, font, format, glow, w, h, c, pixel)) return;
    gfx::GfxSolidBrush ink;
    if (!ink.CreateSolidFill(ToArgb(textColour, 255))) return;
    const float fw = float(w), fh = float(h);
    graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    if (glows)
        graphics.DrawImageRect(blurred, rect.X - float(c / 2), rect.Y - 0.6f * float(c), fw, fh);
    graphics.DrawString(text.c_str(), font, ink, gp::RectF(rect.X, rect.Y, fw, fh), &format);
}

}  // namespace skin
