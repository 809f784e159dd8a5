#pragma once
// Static texts over the skin: the "Static" children of a skinned window
// (message boxes' text and icon) painted with their text in a soft white glow,
// or their icon, over the skin background.
#include <windows.h>

#include <optional>
#include <string>

#include "gfx/gfx.h"

namespace skin {

class WindowSkinRecord;

LRESULT CALLBACK StaticTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The "Static" children of `parent` (not bitmaps, metafiles, user items or
// simple statics) into the owner's StaticTexts.
void SkinStaticTexts(WindowSkinRecord& owner, HWND parent);

// The text with a blurred halo of `glow` behind it, drawn at `rect`'s corner.
// Lengths are pixels; the halo's one-pixel offsets are taken at `dpi`.
void GlowString(gfx::GfxGraphics& graphics, const std::string& text, const Gdiplus::RectF& rect,
                COLORREF textColour, COLORREF glow, int factor,
                std::optional<std::string> family = {}, std::optional<int> style = {},
                std::optional<int> size = {},
                Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear,
                Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentNear,
                int dpi = USER_DEFAULT_SCREEN_DPI);

}  // namespace skin
