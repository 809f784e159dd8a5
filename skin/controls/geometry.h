#pragma once
// Where a control lies relative to the skinned window (or container) it
// belongs to: the owner's record and panel, and rectangles between windows.
#include <windows.h>

namespace skin {

class WindowSkinRecord;

// 1 when the nearest skinned ancestor (or the window itself) has a window
// record; owner, panel index and surface are filled as found. With
// `surfaces`, a container that renders its own surface ends the search.
int FindSkinOwner(HWND window, WindowSkinRecord*& owner, int& panel, HWND& surface, bool surfaces);
// The window rectangle relative to the window rectangle of its owning
// top-level window; zero for a window that has a record itself.
RECT RectInSkinOwner(HWND window);
// The record of the nearest ancestor that has one, or null.
WindowSkinRecord* OwnerOf(HWND window);
// Index of the window in the owner's Panels, or 0 (also without an owner).
int PanelIndexOf(const WindowSkinRecord* owner, HWND window);
// The nearest ancestor below `stop` that is a panel of the owner with its
// fill flag set, or 0.
int NearestFilledPanel(const WindowSkinRecord* owner, HWND window, HWND stop);
// The window rectangle minus the reference window's top-left corner.
RECT RectRelativeTo(HWND reference, HWND window);
// The window rectangle relative to its root ancestor.
RECT RectInRoot(HWND window);

// The client area in the control's window coordinates.
RECT ClientInWindow(HWND control);
// Width and height of the window rectangle.
SIZE WindowSize(HWND window);

}  // namespace skin
