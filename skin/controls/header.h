#pragma once
// Header controls (the column headers of list views and free-standing
// headers) keep their own logic; the skin repaints each item as a gradient
// cell with its icon and its text, hot under the mouse and pressed while
// clicked.
#include <windows.h>

#include <string>

namespace skin {

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The header children of `parent`, then the header of each of its list views,
// into the slot's ListViews.
void SkinListViewHeaders(int slot, HWND parent);

// The 1-based item whose rectangle, less 5 pixels at either side, holds the
// position's x; 0 when none.
int HeaderItemAt(int slot, int index, LPARAM position);

// Floor of the width of the text in that font, plus 1.
int MeasureTextWidth(const std::string& text, const std::string& family, int size, int style);

// Every item of the header, copied into `dc` (the header's own DC when null).
void PaintHeader(int slot, int index, HDC dc = nullptr);

}  // namespace skin
