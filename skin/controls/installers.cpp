/*
 * Registers standard Win32 controls under a parent in the owner's per-kind lists and subclasses
 * each with its skin's window procedure. Each installer asks InstallingInto for the record to use
 * and returns when it gets null, then walks the parent's children of one class, skips a control
 * already in its list, registers it, fills the new record from the control's style bits, text or
 * font and calls TakeControl with the record's index. InstallControlSkins runs them in a fixed
 * order, list view headers last.
 */
#include "skin/controls/installers.h"

#include <commctrl.h>

#include <string>

#include "skin/controls/buttons.h"
#include "skin/controls/combo.h"
#include "skin/controls/edits.h"
#include "skin/controls/header.h"
#include "skin/controls/list_controls.h"
#include "skin/controls/progress.h"
#include "skin/controls/subclass.h"
#include "skin/controls/trackbar.h"
#include "skin/controls/updown.h"

namespace skin {
namespace {

// BS_TYPEMASK keeps only the button's type bits, dropping its other style flags.
LONG_PTR ButtonType(HWND button) { return GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK; }

// Push buttons the skin takes over and makes owner-drawn.
bool IsPushButton(LONG_PTR type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON;
}
// BS_PUSHBOX shares the check box's bits and is taken as one.
bool IsCheckBox(LONG_PTR type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_PUSHBOX;
}

void RegisterEdit(WindowSkinRecord& rec, HWND edit) {
    // Already registered edits are skipped, so repeated installs leave one record per edit.
    if (rec.Edits.IndexOf(edit)) return;
    const int index = rec.Edits.Register(edit);
    TakeControl(edit, rec, index, *rec.Edits.At(index), EditProc);
    SetTextColourOf(edit, 0);
}

// The selected item's text becomes the combo's window text.
void ShowSelectedText(HWND combo) {
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // A negative result means nothing is selected or the call failed; the window text is then left
    // as it is.
    if (selected < 0) return;
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(selected), 0);
    if (length < 0) return;
    // One extra character for the terminator CB_GETLBTEXT writes: a 5-character item needs 6.
    std::wstring text(size_t(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text.data()));
    SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

TickPlacement TicksOf(LONG_PTR style) {
    // Tested in this order, so TBS_NOTICKS wins over any placement and TBS_TOP over TBS_BOTH.
    if (style & TBS_NOTICKS) return TickPlacement::None;
    if (style & TBS_TOP) return TickPlacement::Top;
    if (style & TBS_BOTH) return TickPlacement::Both;
    return TickPlacement::Bottom;
}

}  // namespace

void SkinPushButtons(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    ForEachChild(parent, "BUTTON", [&](HWND button) {
        // Only push-type buttons; check boxes and radios are left to SkinCheckAndRadioButtons.
        if (!IsPushButton(ButtonType(button)) || rec->Buttons.IndexOf(button)) return;
        const int index = rec->Buttons.Register(button);
        ButtonRecord& r = *rec->Buttons.At(index);
        r.text = ControlText(button);
        r.kind = ButtonKind::Push;
        // From now on the parent paints it through WM_DRAWITEM.
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        SetWindowLongPtrW(button, GWL_STYLE, style | BS_OWNERDRAW);
        ReadButtonFont(r);
        TakeControl(button, *rec, index, r, ButtonProc);
        // Invalidated so the owner-drawn look replaces the old one at once.
        InvalidateRect(button, nullptr, TRUE);
    });
}

void SkinCheckAndRadioButtons(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    ForEachChild(parent, "BUTTON", [&](HWND button) {
        const LONG_PTR type = ButtonType(button);
        const bool checkBox = IsCheckBox(type);
        // Among radios only BS_AUTORADIOBUTTON is taken; other button types are left alone.
        if (!(checkBox || type == BS_AUTORADIOBUTTON) || rec->Buttons.IndexOf(button)) return;
        const int index = rec->Buttons.Register(button);
        ButtonRecord& r = *rec->Buttons.At(index);
        r.text = ControlText(button);
        // BST_INDETERMINATE counts as unchecked.
        r.checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        r.parent = parent;
        r.kind = checkBox ? ButtonKind::CheckBox : ButtonKind::Radio;
        const ControlFont font = ReadControlFont(button);
        if (font.own) {
            r.fontFamily = font.family;
            r.fontSize = font.size;
            r.fontStyle = font.style;
        } else {
            // No font of its own: the push buttons' default, so the label shows.
            r.fontFamily = FaceOr(kDefaultFontFamily);
            r.fontSize = kDefaultFontSize;
        }
        TakeControl(button, *rec, index, r, ButtonProc);
        InvalidateRect(button, nullptr, TRUE);
    });
}

void SkinEditsAndCombos(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    ForEachChild(parent, "Edit", [&](HWND edit) { RegisterEdit(*rec, edit); });
    ForEachChild(parent, "ComboBox", [&](HWND combo) {
        if (rec->Combos.IndexOf(combo)) return;
        const int index = rec->Combos.Register(combo);
        // Done before subclassing, so the combo's window text already holds the selection when its
        // skin takes over.
        ShowSelectedText(combo);
        TakeControl(combo, *rec, index, *rec->Combos.At(index), ComboProc);
        // Only when edits are drawn transparent is the combo's own edit child registered as an
        // edit too.
        if (ControlSettings().TransparentEdits)
            if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr))
                RegisterEdit(*rec, edit);
    });
}

void SkinTrackbars(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    ForEachChild(parent, TRACKBAR_CLASSA, [&](HWND track) {
        if (rec->Trackbars.IndexOf(track)) return;
        const LONG_PTR style = GetWindowLongPtrW(track, GWL_STYLE);
        const int index = rec->Trackbars.Register(track);
        TrackbarRecord& r = *rec->Trackbars.At(index);
        r.vertical = (style & TBS_VERT) != 0;
        r.ticks = TicksOf(style);
        r.selectionRange = (style & TBS_ENABLESELRANGE) != 0;
        TakeControl(track, *rec, index, r, TrackbarProc);
    });
}

void SkinProgressBars(WindowSkinRecord& owner, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(owner, parent);
    if (!rec) return;
    ForEachChild(parent, PROGRESS_CLASSA, [&](HWND bar) {
        if (rec->ProgressBars.IndexOf(bar)) return;
        const int index = rec->ProgressBars.Register(bar);
        ProgressRecord& r = *rec->ProgressBars.At(index);
        r.vertical = (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_VERTICAL) != 0;
        TakeControl(bar, *rec, index, r, ProgressProc);
    });
}

void InstallControlSkins(WindowSkinRecord& owner, HWND parent) {
    // Push buttons go before check and radio buttons; the two pick disjoint button types, so no
    // button is taken twice.
    SkinPushButtons(owner, parent);
    SkinCheckAndRadioButtons(owner, parent);
    SkinEditsAndCombos(owner, parent);
    SkinTrackbars(owner, parent);
    SkinProgressBars(owner, parent);
    SkinListControls(owner, parent);
    SkinUpDowns(owner, parent);
    SkinListViewHeaders(owner, parent);
}

}  // namespace skin
