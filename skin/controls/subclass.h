#pragma once
// What every control procedure of the skin shares: the record a control's
// properties lead to, chaining to the procedure it replaced, the hover
// protocol, and the font and text a control was given.
#include <windows.h>

#include <string>

#include "skin/records.h"

namespace skin {

// Which list the hot control of a window belongs to.
enum HoverKindCode : int {
    kHoverButtons = 0,
    kHoverEdits = 1,
    kHoverTrackbars = 2,
    kHoverCombos = 3,
    kHoverUpDowns = 8,
    kHoverListViews = 9,
};

// Pointer-sized property values as integers (0 when absent).
INT_PTR PropValue(HWND window, const char* tag);
void SetPropValue(HWND window, const char* tag, INT_PTR value);

// The record of `control` in one list of its owner ("Hw_FuID", "Hw_lbID");
// null unless the properties lead back to this very control.
template <class T>
T* FindControlRecord(HWND control, ControlList<T> WindowSkinRecord::*list, int* slot = nullptr,
                     int* index = nullptr) {
    if (!control) return nullptr;
    const int s = int(PropValue(control, kPropOwnerSlot));
    const int i = int(PropValue(control, kPropSlot));
    WindowSkinRecord* owner = Record(s);
    T* r = owner ? (owner->*list).At(i) : nullptr;
    if (!r || r->window != control) return nullptr;
    if (slot) *slot = s;
    if (index) *index = i;
    return r;
}

// The window record named by the control's "Hw_FuID".
WindowSkinRecord* OwnerRecordOf(HWND control);

// Hands the message to the procedure kept in "Hw_hProc".
LRESULT CallPrevious(HWND control, UINT msg, WPARAM wp, LPARAM lp);

// A control's own handling of one message: true when it consumed the message
// and set `result`.
using MessageHandler = bool (*)(HWND, UINT, WPARAM, LPARAM, LRESULT& result);
// The body of a control procedure: `handle`, then CallPrevious for whatever it
// did not consume. Nothing thrown leaves; the message still goes on.
LRESULT HandleOrChain(MessageHandler handle, HWND control, UINT msg, WPARAM wp, LPARAM lp);

// Replaces the control's procedure; returns the one it had.
WNDPROC Subclass(HWND control, WNDPROC procedure);
// "Hw_lbID", "Hw_FuID" and "Hw_hProc".
void TagControl(HWND control, int slot, int index, WNDPROC previous);

// Hover tracking, first half: asks for WM_MOUSELEAVE, notes the control under
// the mouse, and says whether it must be painted hot now.
bool HoverEntered(WindowSkinRecord& owner, HWND control, int index, int kind);
// Second half, after painting: this control is the hot one.
void HoverSettled(int slot, int kind);

struct ControlFont {
    std::string family;
    int size = 0;
    int style = 0;
    bool own = false;  // the control answered WM_GETFONT with a font
};
ControlFont ReadControlFont(HWND control);

bool ClassIs(HWND window, const char* name);
bool HasScrollBar(HWND control);
// Width of the vertical (OBJID_VSCROLL) or height of the horizontal bar, 0
// when the system has none to report.
int ScrollBarExtent(HWND control, LONG object, bool vertical);
std::string ControlText(HWND control);

// The record of the window an installer takes children of; null while the
// controls are not skinned or without a parent.
WindowSkinRecord* InstallingInto(int slot, HWND parent);

// The parent's direct children of one class; grandchildren are not visited.
template <class F>
void ForEachChild(HWND parent, const char* cls, F visit) {
    for (HWND c = FindWindowExA(parent, nullptr, cls, nullptr); c;
         c = FindWindowExA(parent, c, cls, nullptr))
        visit(c);
}
// "Kj_Ztys", black when absent.
COLORREF TextColourOf(HWND control);

}  // namespace skin
