#pragma once
// Where a control lies relative to the skinned window (or container) it
// belongs to: the owner's slot and panel, and rectangles between windows.
#include <windows.h>

namespace skin {

// 1 when the nearest skinned ancestor (or the window itself) has a window
// record; slot, panel index and surface are filled as found. With
// `surfaces`, a container that renders its own surface ends the search.
int FindSkinOwner(HWND window, int& slot, int& panel, HWND& surface, bool surfaces);
// The window rectangle relative to the window rectangle of its owning
// top-level window; zero for a window that has a record itself.
RECT RectInSkinOwner(HWND window);
// Slot of the nearest ancestor that has a window record, or 0.
int OwnerSlotOf(HWND window);
// Index of the window in the slot's Panels, or 0.
int PanelIndexOf(int slot, HWND window);
// The nearest ancestor below `stop` that is a panel of the slot with its fill
// flag set, or 0.
int NearestFilledPanel(int slot, HWND window, HWND stop);
// The window rectangle minus the reference window's top-left corner.
RECT RectRelativeTo(HWND reference, HWND window);
// The window rectangle relative to its root ancestor.
RECT RectInRoot(HWND window);

// The client area in the control's window coordinates.
RECT ClientInWindow(HWND control);
// Width and height of the window rectangle.
SIZE WindowSize(HWND window);

}  // namespace skin
