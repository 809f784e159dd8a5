#pragma once
// Buttons of every kind the skin paints: owner-drawn push, image and
// image-set buttons, and the check and radio boxes their own procedure paints.
#include <windows.h>

#include "skin/controls/control_records.h"

namespace skin {

// Owner-draw state bits; ODS_HOTLIGHT stands for the skin's hover.
inline constexpr UINT kStatePressed = ODS_SELECTED;
inline constexpr UINT kStateDisabled = ODS_DISABLED;
inline constexpr UINT kStateFocus = ODS_FOCUS;
inline constexpr UINT kStateHot = ODS_HOTLIGHT;

// Subclass procedure of every control in a window's Buttons list.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// WM_DRAWITEM of a skinned window: paints push, image and image-set buttons
// in their owner's Buttons list; anything else is left to the caller.
void PaintOwnerDrawButton(const DRAWITEMSTRUCT& item);

// Paints the button at once through its own DC, with `state` (hot added when
// asked, disabled when the button is).
void RepaintButton(HWND button, UINT state, bool hot);

// The button's font into its record, the default face where it names none.
void ReadButtonFont(ButtonRecord& record);

// Painters by kind, into `dc` (push, image, image-set) or into a DC of the
// button's own (check and radio boxes).
void PaintPushButton(HWND button, HDC dc, UINT state, const RECT& rect,
                     PaintFrom from = PaintFrom::KeptLayers);
void PaintImageButton(HWND button, HDC dc, UINT state, const RECT& rect);
void PaintImageSetButton(HWND button, HDC dc, UINT state, const RECT& rect);
void PaintCheckBox(HWND button, UINT state);
void PaintRadioButton(HWND button, UINT state);
// A check or radio box into `dc` instead of its own DC.
void PaintBoxInto(HWND button, HDC dc, UINT state, PaintFrom from = PaintFrom::KeptLayers);

}  // namespace skin
