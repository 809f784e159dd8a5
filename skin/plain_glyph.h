#pragma once
// High contrast shows a button's picture as its shape alone, in one of the
// system's colours: the caption buttons' and the message boxes' glyphs.
#include <windows.h>

#include <span>

#include "gfx/graphics.h"

namespace skin {

// The picture's glyph at w x h, in `colour` with no shade or sheen of its
// own: its light opaque pixels (the skin's pictures draw white glyphs with a
// dark edge), or its opaque ones where none is light.
void DrawPlainGlyph(gfx::GfxGraphics& graphics, std::span<const unsigned char> bytes, int x, int y,
                    int w, int h, COLORREF colour);

}  // namespace skin
