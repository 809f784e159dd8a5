#pragma once
// Edit boxes keep their own text drawing; the skin draws a flat frame
// (accent-coloured when focused, 2 pixels when the mouse is over it) and, in
// see-through mode, the skin background under a white wash as their
// background.
#include <windows.h>

#include <optional>

// The frame procedure reaches the see-through repaints through this header.
#include "skin/controls/see_through.h"
#include "win/handles.h"

namespace skin {

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Focus and hot state are taken from the record unless given.
struct EditLook {
    std::optional<bool> focused;
    std::optional<bool> hot;
};
void PaintEditFrame(HWND edit, EditLook look = {});
// The see-through client background: into `dc` at (0, 0), or into the
// edit's window DC at the client's place.
void PaintEditBackground(HWND edit, HDC dc, bool intoDc);
// A device-dependent copy of the see-through client background.
win::Bitmap MakeSeeThroughBitmap(HWND edit);

}  // namespace skin
