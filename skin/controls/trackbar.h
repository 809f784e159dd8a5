#pragma once
// Trackbars keep their own logic and are only repainted by the skin: a
// trough, a sunken channel (with the selection in the accent colour) and a
// white thumb, outlined in the accent colour while the mouse is over it.
#include <windows.h>

namespace skin {

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace skin
