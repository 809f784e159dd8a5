#pragma once
// Controls filled with one flat colour (toolbars, and what the program
// registers with AddFilledControl); a filled control with children is a
// container too, so the controls inside are skinned.
#include <windows.h>

namespace skin {

class WindowSkinRecord;

LRESULT CALLBACK FilledControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Every toolbar child of `parent` becomes a control filled with the button
// face colour.
void SkinToolbars(WindowSkinRecord& owner, HWND parent);

// Registers `control` with the fill colour (its children as a container of
// that panel colour and alpha); no effect outside a skinned window or for a
// control registered before.
void RegisterFilledControl(HWND control, COLORREF fill, COLORREF panelColour, int panelAlpha);

// True when the control is registered as a filled control.
bool IsFilledControl(HWND control);

}  // namespace skin
