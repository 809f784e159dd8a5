#pragma once
// See-through children: what the control shows lies over the skin
// background, so it is repainted whenever its content changed or moved, and
// the pattern brushes handed out for it are kept and freed in one place.
#include <windows.h>

#include "skin/records.h"

namespace skin {

// After a command notification `wp` from `control`: when the notification
// scrolled or changed what the control shows under see-through mode, its
// see-through background is stale and the control is repainted.
void RepaintStaleSeeThrough(WPARAM wp, HWND control);
// The same after a WM_NOTIFY (`lp` its NMHDR) of a tree view expanding or
// collapsing an item: the tree is repainted.
void RepaintExpandedTree(LPARAM lp);

// The see-through background of an edit as a pattern brush, kept in the
// owner's record and the edit's "Kj_dxjb" and "Kj_wtjb" (replacing the pair
// handed out before); null when there is nothing to show.
HBRUSH HandOutSeeThroughBrush(WindowSkinRecord& owner, HWND edit);
// Frees the see-through brush and bitmap handed out for `control`, wherever
// they are kept, and removes their properties.
void ForgetSeeThroughBrush(HWND control);

}  // namespace skin
