#pragma once
// The second group of registrations: static texts painted with a soft glow
// over the skin, toolbars and other controls filled with a flat colour, and
// registered containers (panels, group boxes) whose controls are skinned too.
// The public operations (RegisterPanelFill, SetPanelAlpha, AddFilledControl,
// SetImageButton, SetImageSetButton) are members of SkinEngine.
#include <windows.h>

#include <string>

#include "gfx/gfx.h"
#include "skin/records.h"

namespace skin {

LRESULT CALLBACK StaticTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK FilledControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The "Static" children of `parent` (not bitmaps, metafiles, user items or
// simple statics) into the slot's StaticTexts.
void SkinStaticTexts(int slot, HWND parent);
void PaintStaticText(int slot, int index);

// Every toolbar child of `parent` becomes a control filled with the button
// face colour.
void SkinToolbars(int slot, HWND parent);

// The text with a blurred halo of `glow` behind it, drawn at `rect`'s corner.
void GlowString(gfx::GfxGraphics& graphics, const std::string& text, const Gdiplus::RectF& rect,
                COLORREF textColour, COLORREF glow, int factor, Opt<std::string> family = {},
                Opt<int> style = {}, Opt<int> size = {},
                Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear,
                Gdiplus::StringAlignment lineAlign = Gdiplus::StringAlignmentNear);

}  // namespace skin
