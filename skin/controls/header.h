#pragma once
// Header controls (the column headers of list views and free-standing
// headers) keep their own logic; the skin repaints each item as a gradient
// cell with its icon and its text, hot under the mouse and pressed while
// clicked.
#include <windows.h>

#include <string>

namespace skin {

class WindowSkinRecord;

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The header children of `parent`, then the header of each of its list views,
// into the owner's ListViews.
void SkinListViewHeaders(WindowSkinRecord& owner, HWND parent);

// Floor of the width of the text in that font, plus 1.
int MeasureTextWidth(const std::string& text, const std::string& family, int size, int style);

// Every item of the header, copied into `dc` (the header's own DC when null).
void PaintHeader(HWND header, HDC dc = nullptr);

}  // namespace skin
