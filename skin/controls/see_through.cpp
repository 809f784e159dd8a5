/*
 * Keeps see-through controls current. Command and tree notifications that change what a control
 * shows invalidate it, so its background is painted again. An edit's pattern brush and bitmap are
 * made and recorded in the owner's ControlBrushes and in the edit's properties. Later they are
 * dropped from every skinned window's record.
 */
#include "skin/controls/see_through.h"

#include <commctrl.h>

#include <cstring>

#include "skin/controls/edits.h"
#include "skin/controls/subclass.h"

namespace skin {

void RepaintExpandedTree(LPARAM lp) {
    if (!lp) return;
    NMHDR header;
    // The header is copied out of the notification before its code is read. Only the NMHDR part is
    // read, whatever larger structure lp points at.
    std::memcpy(&header, reinterpret_cast<const void*>(lp), sizeof header);
    if (header.code == TVN_ITEMEXPANDINGA || header.code == TVN_ITEMEXPANDEDA)
        InvalidateRect(header.hwndFrom, nullptr, TRUE);
}

void RepaintStaleSeeThrough(WPARAM wp, HWND control) {
    const ControlSkinSettings& cs = ControlSettings();
    // Nothing counts as stale unless see-through edits and control skinning are both on.
    if (!control || !cs.TransparentEdits || !cs.ControlsSkinEnabled) return;
    const WORD code = HIWORD(wp);
    bool stale = false;
    if (ClassIs(control, "Edit"))
        stale = code == EN_VSCROLL || code == EN_HSCROLL || code == EN_CHANGE || code == EN_UPDATE;
    else if (ClassIs(control, "ListBox"))
        stale = code == LBN_SELCHANGE || code == LBN_SELCANCEL;
    else if (ClassIs(control, "ComboBox"))
        stale = code == CBN_EDITCHANGE || code == CBN_SELCHANGE;
    if (stale) InvalidateRect(control, nullptr, TRUE);
}

HBRUSH HandOutSeeThroughBrush(WindowSkinRecord& owner, HWND edit) {
    ControlBrush made;
    made.bitmap = MakeSeeThroughBitmap(edit);
    if (made.bitmap) made.brush = win::Brush(CreatePatternBrush(made.bitmap.get()));
    // With no bitmap the brush stays empty, so this one check covers both a failed bitmap and a
    // failed brush.
    if (!made.brush) return nullptr;
    HBRUSH brush = made.brush.get();
    SetPropA(edit, kPropSeeThroughBitmap, made.bitmap.get());
    SetPropValue(edit, kPropSeeThroughBrush, reinterpret_cast<INT_PTR>(brush));
    // Replacing the entry frees the pair handed out before.
    owner.ControlBrushes[edit] = std::move(made);
    return brush;
}

void ForgetSeeThroughBrush(HWND control) {
    if (!control) return;
    // The control's owner is not known here, so each skinned window's record is searched for it.
    for (HWND window : SkinnedWindows()) RecordOfWindow(window)->ControlBrushes.erase(control);
    RemovePropValue(control, kPropSeeThroughBrush);
    RemovePropA(control, kPropSeeThroughBitmap);
}

}  // namespace skin
