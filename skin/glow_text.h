#pragma once
// Text with a soft glow around it (the message boxes' title).
#include <windows.h>

#include <optional>
#include <string>

#include "gfx/graphics.h"

namespace skin {

// Draws at (rect.X, rect.Y); the glow is the text shrunk by `factor` and
// stretched back. Family "宋体" and size 13 at 96 DPI when absent. The halo's
// strokes are those of 96 DPI at `dpi`, the window's; `rect`, `factor` and
// `size` are the caller's, already at it.
void GlowText(gfx::GfxGraphics& graphics, const std::string& text, const Gdiplus::RectF& rect,
              COLORREF textColour, COLORREF glowColour, int factor,
              std::optional<std::string> family, std::optional<int> style,
              std::optional<float> size, Gdiplus::StringAlignment alignment,
              Gdiplus::StringAlignment lineAlignment, int dpi);

}  // namespace skin
