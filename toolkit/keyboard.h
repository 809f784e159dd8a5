#pragma once
// Moving around a form without a mouse: Tab and Shift+Tab in reading order,
// Enter on whatever button has the focus. The dialog manager goes by the
// order the windows were made in, which the forms' tables do not promise.
#include <windows.h>

#include <vector>

namespace tk {

// The controls Tab stops at, top to bottom and then left to right by where
// they lie: visible, enabled, WS_TABSTOP, one radio button of each group (the
// checked one). Children of WS_EX_CONTROLPARENT windows count as the form's.
// A form laid out in columns reads each column down before the next:
// `columnStarts` are the client x coordinates where a column begins.
std::vector<HWND> TabStops(HWND form, const std::vector<int>& columnStarts = {});

// The focus to the next stop after the focused control (before it when
// `back`), round from the last to the first; false when the form has none.
bool MoveFocusByTab(HWND form, bool back, const std::vector<int>& columnStarts = {});

// Which column of `columnStarts` (in any order) a point at client x lies in:
// 0 left of them all.
int ColumnAt(int x, const std::vector<int>& columnStarts);

// The form's focused control pressed when it is a button or a box, as a
// click would; false when the focus is elsewhere.
bool PressFocusedButton(HWND form);

}  // namespace tk
