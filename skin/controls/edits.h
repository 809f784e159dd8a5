#pragma once
// Edit boxes (a flat skinned frame; in see-through mode the skin background
// under a white wash) and combo boxes (frame, drop-down button, and the text
// of drop-down lists). The controls keep their own text drawing.
#include <windows.h>

#include "win/handles.h"

namespace skin {

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Focus and hot state are taken from the record unless given.
struct EditLook {
    int focused = 0;
    bool focusedGiven = false;
    int hot = 0;
    bool hotGiven = false;
};
void PaintEditFrame(HWND edit, EditLook look = {});
// The see-through client background: into `dc` at (0, 0), or into the
// edit's window DC at the client's place.
void PaintEditBackground(HWND edit, HDC dc, bool intoDc);
// A device-dependent copy of the see-through client background.
win::Bitmap MakeSeeThroughBitmap(HWND edit);

// After a command notification `wp` from `control`: when the notification
// scrolled or changed what the control shows under see-through mode, its
// see-through background is stale and the control is repainted.
void RepaintStaleSeeThrough(WPARAM wp, HWND control);
// The same after a WM_NOTIFY (`lp` its NMHDR) of a tree view expanding an
// item: the tree is repainted.
void RepaintExpandedTree(LPARAM lp);

void PaintCombo(int slot, int index, bool hot, int focused, bool focusedGiven);

// Frees the see-through brush and bitmap handed out for `control`, wherever
// they are kept, and removes their properties.
void ForgetSeeThroughBrush(HWND control);

}  // namespace skin
