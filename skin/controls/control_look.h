#pragma once
// How the controls the skin paints follow the look in use: the ink their
// texts take, the flat figures high contrast draws them with, and the colours
// handed to the parts the system draws itself (an edit's text, a list's rows).
#include <windows.h>

#include "gfx/gfx.h"
#include "skin/look.h"
#include "win/contrast.h"

namespace skin {

// High contrast: flat faces and 1-pixel lines in the system's colours, no
// gradients, glows or pictures, every pixel exactly one of those colours.
inline bool FlatLook() { return !CurrentLook().gradients; }
inline bool LightLook() { return CurrentLook().look == Look::Light; }

using win::ContrastRatio;
using win::RelativeLuminance;

// The ink of a control's text drawn over `behind`: the light look keeps the
// colour the program gave the control; the dark look keeps it only while it
// reads against `behind` (4.5:1), else takes `lookInk`; high contrast always
// takes `lookInk`.
COLORREF InkOver(HWND control, COLORREF behind, COLORREF lookInk);

// A wash over the skin (see-through edits and lists, a header's cells):
// white in the light look, the field in the others, so that it darkens; at
// `alpha`, opaque in high contrast.
Gdiplus::ARGB LookWash(int alpha);

// The graphics draws whole pixels of exact colours: no smoothing of figures
// or of text.
void DrawExact(gfx::GfxGraphics& g);
// The pixels of the 32-bit bitmap selected into `dc` each made the nearest
// of the look's colours, in high contrast: GDI+ smooths its text whatever
// it is told, and a smoothed edge would be a colour the user did not choose.
// Fully transparent pixels and the transparent key are left alone. Nothing
// outside high contrast.
void SnapToLook(HDC dc);

// Flat figures in whole pixels: a filled rectangle, its 1-pixel (or `width`)
// outline inside it, a dotted focus rectangle, a filled triangle pointing
// up, down, left or right centred in the box.
void FlatRect(gfx::GfxGraphics& g, float x, float y, float w, float h, COLORREF colour);
void FlatOutline(gfx::GfxGraphics& g, float x, float y, float w, float h, COLORREF colour,
                 float width = 1);
void FocusMark(gfx::GfxGraphics& g, float x, float y, float w, float h, COLORREF colour);
enum class Pointing { Up, Down, Left, Right };
void FlatArrow(gfx::GfxGraphics& g, float x, float y, float w, float h, Pointing to,
               COLORREF colour);

// WM_CTLCOLOREDIT / WM_CTLCOLORLISTBOX / WM_CTLCOLORSTATIC / WM_CTLCOLORBTN
// for a control whose text the system draws, in the dark and high-contrast
// looks: an edit or list box gets the look's field and ink (the brush kept
// per look), a group box's caption the look's ink over its panel. Null in the
// light look, where the caller answers as it always did, and for any other
// control (labels, buttons the skin paints).
HBRUSH LookControlColour(UINT msg, HDC dc, HWND control);
// Frees the brushes kept for the look (end of program; a new look frees them
// by itself).
void FreeLookBrushes();

}  // namespace skin
