#pragma once
// The properties the skin keeps on the windows and controls it took
// ("Hw_hProc", "Hw_lbID", "Hw_FuID", "Kj_Ztys", and the brush a control was
// last handed, "Kj_dxjb"), mirrored in memory. Reading a window property asks
// the window manager each time (under Wine a round trip to its server,
// several times the cost of copying a control's pixels), and every message
// and paint of a skinned window or control reads several. The skin writes
// them only through SetPropValue and RemovePropValue, which keep the mirror in
// step, so a later change is seen at once; a window is mirrored from the
// moment the skin tags it until its WM_NCDESTROY.
#include <windows.h>

namespace skin {

// Pointer-sized property values as integers (0 when absent).
INT_PTR PropValue(HWND window, const char* tag);
void SetPropValue(HWND window, const char* tag, INT_PTR value);
void RemovePropValue(HWND window, const char* tag);

// The window's mirrored tags are kept from now on (a window or control the
// skin takes).
void MirrorTags(HWND control);
// The window is going (WM_NCDESTROY) or left by the skin: its mirror goes.
void ForgetTags(HWND control);
// Windows and controls whose tags are mirrored (tests: none outlives its
// window).
int MirroredControlCount();

}  // namespace skin
