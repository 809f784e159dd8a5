#pragma once
// What every control procedure of the skin shares: the record a control's
// properties lead to (found once per message), chaining to the procedure it
// replaced, the paint messages of a control the skin paints whole, the hover
// protocol, and the font and text a control was given.
#include <windows.h>

#include <string>

#include "skin/controls/control_tags.h"
#include "skin/controls/gdiplus_helpers.h"
#include "skin/records.h"

namespace skin {

// The record of `control` in one list of its owner; null unless its tag
// leads to an entry of that list that holds this very control.
template <class T>
T* FindControlRecord(HWND control, ControlList<T> WindowSkinRecord::*list,
                     WindowSkinRecord** owner = nullptr, int* index = nullptr) {
    const ControlTag* tag = TagOf(control);
    if (!tag || !tag->owner) return nullptr;
    T* r = (tag->owner->*list).At(tag->index);
    if (!r || r->window != control) return nullptr;
    if (owner) *owner = tag->owner;
    if (index) *index = tag->index;
    return r;
}

// Hands the message to the procedure the skin replaced (the window's tag).
LRESULT CallPrevious(HWND control, UINT msg, WPARAM wp, LPARAM lp);

// One message to a skinned control, with the record its tag leads to.
template <class T>
struct ControlCall {
    HWND window;
    int index;
    WindowSkinRecord& owner;
    T& record;
    ControlList<T> WindowSkinRecord::*list;

    LRESULT Chain(UINT msg, WPARAM wp, LPARAM lp) const {
        return CallPrevious(window, msg, wp, lp);
    }
    // After anything that may have run other window procedures: false once
    // the control, or the window that owns its record, is gone.
    bool StillLive() const {
        return IsWindow(window) && FindControlRecord(window, list) == &record;
    }
    // The previous procedure first, then `after` over what it drew, while the
    // control still lives.
    template <class F>
    LRESULT ChainThen(UINT msg, WPARAM wp, LPARAM lp, F after) {
        const LRESULT result = Chain(msg, wp, lp);
        if (StillLive()) after();
        return result;
    }
};

// A control's own handling of one message: true when it consumed the message
// and set `result`.
template <class T>
using ControlHandler = bool (*)(ControlCall<T>&, UINT, WPARAM, LPARAM, LRESULT& result);

// The body of a control procedure: the record found once, `handle`, then the
// previous procedure for whatever was not consumed (also for a control whose
// record is gone). Nothing thrown leaves; the message still goes on.
template <class T>
LRESULT DispatchControl(ControlList<T> WindowSkinRecord::*list, ControlHandler<T> handle,
                        HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        WindowSkinRecord* owner = nullptr;
        int index = 0;
        T* record = FindControlRecord(control, list, &owner, &index);
        if (msg == WM_PARENTNOTIFY) NoteChildChange(wp);
        if (record && owner) {
            ControlCall<T> call{control, index, *owner, *record, list};
            LRESULT result = 0;
            if (handle(call, msg, wp, lp, result)) return result;
        }
    } catch (...) {
        // Nothing may leave a window procedure; the message still goes on.
    }
    const LRESULT result = CallPrevious(control, msg, wp, lp);
    if (msg == WM_NCDESTROY) ForgetTags(control);
    return result;
}

// WM_PAINT of a control the skin paints whole: `paint` between BeginPaint
// and EndPaint, then DefWindowProcW's answer.
template <class F>
LRESULT PaintInsidePaintDc(HWND control, WPARAM wp, LPARAM lp, F paint) {
    {
        win::PaintDc dc(control);
        if (dc) paint();
    }
    return DefWindowProcW(control, WM_PAINT, wp, lp);
}
// WM_ERASEBKGND of such a control: nothing is erased, the painter covers all.
LRESULT KeepBackground(WPARAM dc);
// WM_ERASEBKGND of a control with text: transparent text in the control's
// colour; the previous text colour is the answer.
LRESULT TransparentTextColour(HWND control, WPARAM dc);

// Replaces the control's procedure; returns the one it had.
WNDPROC Subclass(HWND control, WNDPROC procedure);
// The control's tag (and "Hw_hProc" for outside readers).
void TagControl(HWND control, WindowSkinRecord& owner, int index, WNDPROC previous);
// Subclasses last and tags it: a control taken twice would chain to itself.
template <class T>
void TakeControl(HWND control, WindowSkinRecord& owner, int index, T& record, WNDPROC procedure) {
    record.previousProc = Subclass(control, procedure);
    TagControl(control, owner, index, record.previousProc);
}

// Hover tracking, first half: asks for WM_MOUSELEAVE unless it is asked for
// already, notes the control under the mouse, and says whether it must be
// painted hot now.
bool HoverEntered(WindowSkinRecord& owner, HWND control, int index, ControlHoverKind kind);
// Second half, after painting: this control is the hot one.
void HoverSettled(WindowSkinRecord& owner, ControlHoverKind kind);

struct ControlFont {
    std::string family;
    int size = 0;
    int style = 0;
    bool own = false;  // the control answered WM_GETFONT with a font
};
ControlFont ReadControlFont(HWND control);
// The font with the default face for an empty family and size.
ControlFont WithDefaultFace(ControlFont font);

bool ClassIs(HWND window, const char* name);
bool HasScrollBar(HWND control);
// Width of the vertical (OBJID_VSCROLL) or height of the horizontal bar, 0
// when the system has none to report.
int ScrollBarExtent(HWND control, LONG object, bool vertical);
// The window text (read as UTF-16, in the program's text).
std::string ControlText(HWND control);

// The record an installer takes children into; null while the controls are
// not skinned or without a parent.
WindowSkinRecord* InstallingInto(WindowSkinRecord& owner, HWND parent);

// The parent's direct children of one class; grandchildren are not visited.
template <class F>
void ForEachChild(HWND parent, const char* cls, F visit) {
    for (HWND c = FindWindowExA(parent, nullptr, cls, nullptr); c;
         c = FindWindowExA(parent, c, cls, nullptr))
        visit(c);
}
// The colour the control's text was given ("Kj_Ztys"), black when none.
COLORREF TextColourOf(HWND control);
void SetTextColourOf(HWND control, COLORREF colour);

}  // namespace skin
