#pragma once
// Display scale. Lengths the program knows at 96 DPI (100 %) are scaled to
// the DPI a window is drawn at. The calls that tell a window's DPI are looked
// up at run time: older systems and Wine builds lack some of them.
#include <windows.h>

namespace win {

inline constexpr int kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// `length` at 96 DPI, at `dpi`: rounded to the nearest pixel (halves away
// from zero), exact at 96.
int Scale(int length, int dpi);
SIZE Scale(SIZE size, int dpi);
// Each edge scaled on its own, so that rectangles that meet still meet.
RECT Scale(RECT rect, int dpi);

// The system's DPI as this process sees it (96 for a process Windows
// stretches).
int SystemDpi();
// The DPI the window is drawn at; the system's where the system cannot tell
// per window, 96 for no window.
int DpiOf(HWND window);
// GetSystemMetrics at `dpi`: the system's own answer where it has one, else
// the 96-DPI metric scaled.
int SystemMetric(int index, int dpi);

}  // namespace win
