// Text with a soft glow: the text in the glow colour, shrunk and stretched
// back to blur it, with the text itself drawn over it. The message boxes'
// title. (The controls' glows are drawn by DrawGlow in controls/primitives,
// a different look: a blurred outline around a shape, not text.)
#include "skin/glow_text.h"

#include <algorithm>

#include "skin/controls/gdiplus_helpers.h"
#include "gfx/gfx.h"
#include "skin/controls/primitives.h"
#include "skin/look.h"
#include "win/dpi.h"

namespace skin {

namespace gp = Gdiplus;

// At 96 DPI: the glow's outline, the halo's stroke around the text, the size
// of a text that names none.
constexpr float kGlowOutline = 1, kHaloStroke = 2;
constexpr int kDefaultSize = 13;

void GlowText(gfx::GfxGraphics& graphics, const std::string& text, const gp::RectF& rect,
              COLORREF textColour, COLORREF glowColour, int factor,
              std::optional<std::string> family, std::optional<int> style,
              std::optional<float> size, gp::StringAlignment alignment,
              gp::StringAlignment lineAlignment, int dpi) {
    const std::string face = family.value_or(FaceOr("宋体"));
    const float em = float(int(size.value_or(float(win::Scale(kDefaultSize, dpi)))));
    const float scale = float(dpi > 0 ? dpi : win::kDefaultDpi) / float(win::kDefaultDpi);
    const int fontStyle = style.value_or(int(gp::FontStyleRegular));
    const int w = int(rect.Width), h = int(rect.Height);
    // A factor below 1 would divide by zero; 1 gives a glow without blur.
    const int c = std::max(factor, 1);
    if (w <= 0 || h <= 0 || text.empty()) return;

    gfx::GfxFontFamily fontFamily;
    if (!fontFamily.CreateFromName(face.c_str())) return;
    gfx::GfxStringFormat format;
    format.Create();
    format.SetAlign(alignment);
    format.SetLineAlign(lineAlignment);
    const gp::RectF layout(0, float(c) / 2, float(w), float(h));
    auto textPath = [&](gfx::GfxPath& path) {
        path.Create();
        path.AddString(text.c_str(), fontFamily, em, layout, fontStyle, &format);
    };

    gfx::GfxBitmap canvas;
    if (!canvas.Create(w, h, PixelFormat32bppARGB)) return;
    {
        gfx::GfxGraphics g;
        if (!g.CreateFromImage(canvas)) return;
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.SetCompositingQuality(gp::CompositingQualityHighQuality);
        g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
        g.SetPixelOffsetMode(gp::PixelOffsetModeNone);

        // High contrast: the text alone.
        const bool glows = CurrentLook().glows;
        // The text in the glow colour, shrunk and stretched back: a soft blur.
        gfx::GfxPath outline;
        textPath(outline);
        gfx::GfxPen glowPen;
        gfx::GfxSolidBrush glowFill;
        if (glows && glowPen.Create(ToArgb(glowColour, 255), kGlowOutline * scale))
            g.DrawPath(glowPen, outline);
        if (glows && glowFill.CreateSolidFill(ToArgb(glowColour, 255)))
            g.FillPath(glowFill, outline);
        const int sw = w / c, sh = h / c;
        gfx::GfxBitmap small;
        if (glows && sw > 0 && sh > 0 && small.Create(sw, sh, PixelFormat32bppARGB)) {
            {
                gfx::GfxGraphics sg;
                if (sg.CreateFromImage(small)) {
                    sg.SetPixelOffsetMode(gp::PixelOffsetModeNone);
                    sg.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
                    sg.DrawImageRect(canvas, 0, 0, float(sw), float(sh));
                }
            }
            g.Clear(0);
            g.DrawImageRect(small, 0, 0, float(w), float(h));
        }

        // The text itself over its glow.
        gfx::GfxPath body;
        textPath(body);
        gfx::GfxPen edge;
        if (glows && edge.Create(ToArgb(glowColour, 120), kHaloStroke * scale))
            g.DrawPath(edge, body);
        gfx::GfxSolidBrush ink;
        if (ink.CreateSolidFill(ToArgb(textColour, 255)))
            for (int k = 0; k < 4; ++k) g.FillPath(ink, body);
    }
    graphics.DrawImageRect(canvas, rect.X, rect.Y, float(w), float(h));
}

}  // namespace skin
