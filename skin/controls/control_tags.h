#pragma once
// The properties the skin keeps on the controls it took ("Hw_hProc",
// "Hw_lbID", "Hw_FuID", "Kj_Ztys"), mirrored in memory. Reading a window
// property asks the window manager each time (under Wine a round trip to its
// server, several times the cost of copying a control's pixels), and every
// message and paint of a control reads several. The skin writes them only
// through SetPropValue, which keeps the mirror in step, so a later change is
// seen at once; a control is mirrored from the moment the skin tags it until
// its WM_NCDESTROY.
#include <windows.h>

namespace skin {

// Pointer-sized property values as integers (0 when absent).
INT_PTR PropValue(HWND window, const char* tag);
void SetPropValue(HWND window, const char* tag, INT_PTR value);
void RemovePropValue(HWND window, const char* tag);

// The control's mirrored tags are kept from now on (a control the skin takes).
void MirrorTags(HWND control);
// The control is going (WM_NCDESTROY): its mirror goes with it.
void ForgetTags(HWND control);
// Controls whose tags are mirrored (tests: none outlives its control).
int MirroredControlCount();

}  // namespace skin
