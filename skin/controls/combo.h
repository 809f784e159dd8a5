#pragma once
// Combo boxes: a skinned frame, a drop-down button drawn with a gradient and
// the down arrow, and the text of drop-down lists; the areas of their child
// windows (edit, list) are left to the children.
#include <windows.h>

#include <optional>

namespace skin {

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace skin
