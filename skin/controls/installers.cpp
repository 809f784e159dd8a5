#include "skin/controls/installers.h"

#include <commctrl.h>

#include <string>

#include "skin/controls/buttons.h"
#include "skin/controls/edits.h"
#include "skin/controls/header.h"
#include "skin/controls/list_controls.h"
#include "skin/controls/progress.h"
#include "skin/controls/subclass.h"
#include "skin/controls/updown.h"

namespace skin {
namespace {

constexpr LONG_PTR kOwnerDraw = BS_OWNERDRAW;  // 0xB

bool IsOwnerDraw(LONG_PTR style) { return (style | kOwnerDraw) == style; }

// Subclasses last and tags it: a control taken twice would chain to itself.
template <class T>
void Take(HWND control, int slot, int index, T& record, WNDPROC procedure) {
    record.previousProc = Subclass(control, procedure);
    TagControl(control, slot, index, record.previousProc);
}

void RegisterEdit(WindowSkinRecord& rec, int slot, HWND edit) {
    if (rec.Edits.IndexOf(edit)) return;
    const int index = rec.Edits.Register(edit);
    SetPropValue(edit, kPropTextColour, 0);
    Take(edit, slot, index, *rec.Edits.At(index), EditProc);
}

}  // namespace

void SkinPushButtons(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    ForEachChild(parent, "BUTTON", [&](HWND button) {
        const LONG_PTR style = GetWindowLongPtrA(button, GWL_STYLE);
        if (IsOwnerDraw(style) || (style & 0x2) || (style & 0x4) || (style & 0x9) == 0x9 ||
            rec->Buttons.IndexOf(button))
            return;
        const int index = rec->Buttons.Register(button);
        ButtonRecord& r = *rec->Buttons.At(index);
        r.text = ControlText(button);
        r.kind = kPushButton;
        // From now on the parent paints it through WM_DRAWITEM.
        SetWindowLongPtrA(button, GWL_STYLE, style | kOwnerDraw);
        const ControlFont font = ReadControlFont(button);
        r.fontFamily = font.family.empty() ? "宋体" : font.family;
        r.fontSize = font.size ? font.size : 12;
        r.fontStyle = font.style;
        r.previousProc = Subclass(button, ButtonProc);
        TagControl(button, slot, index, r.previousProc);
        InvalidateRect(button, nullptr, TRUE);
    });
}

void SkinCheckAndRadioButtons(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    ForEachChild(parent, "BUTTON", [&](HWND button) {
        const LONG_PTR style = GetWindowLongPtrA(button, GWL_STYLE);
        const bool checkBox = (style & 0x2) && !(style & 0x4);
        const bool radio = (style & 0x1) && (style & 0x8) && !(style & 0x2) && !(style & 0x4);
        if (IsOwnerDraw(style) || !(checkBox || radio) || rec->Buttons.IndexOf(button)) return;
        const int index = rec->Buttons.Register(button);
        ButtonRecord& r = *rec->Buttons.At(index);
        r.text = ControlText(button);
        r.checked = SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        r.parent = parent;
        r.kind = checkBox ? kCheckBox : kRadioButton;
        const ControlFont font = ReadControlFont(button);
        if (font.own) {
            r.fontFamily = font.family;
            r.fontSize = font.size;
            r.fontStyle = font.style;
        } else {
            // No font of its own: the push buttons' default, so the label shows.
            r.fontFamily = "宋体";
            r.fontSize = 12;
        }
        Take(button, slot, index, r, ButtonProc);
        InvalidateRect(button, nullptr, TRUE);
    });
}

void SkinEditsAndCombos(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    ForEachChild(parent, "Edit", [&](HWND edit) { RegisterEdit(*rec, slot, edit); });
    ForEachChild(parent, "ComboBox", [&](HWND combo) {
        if (rec->Combos.IndexOf(combo)) return;
        const int index = rec->Combos.Register(combo);
        const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (selected >= 0) {
            const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, WPARAM(selected), 0);
            if (length >= 0) {
                std::string text(size_t(length) + 1, '\0');
                SendMessageA(combo, CB_GETLBTEXT, WPARAM(selected),
                             reinterpret_cast<LPARAM>(text.data()));
                SendMessageA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
        }
        Take(combo, slot, index, *rec->Combos.At(index), ComboProc);
        if (ControlSettings().TransparentEdits)
            if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr))
                RegisterEdit(*rec, slot, edit);
    });
}

void SkinTrackbars(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    ForEachChild(parent, TRACKBAR_CLASSA, [&](HWND track) {
        if (rec->Trackbars.IndexOf(track)) return;
        const LONG_PTR style = GetWindowLongPtrA(track, GWL_STYLE);
        const int index = rec->Trackbars.Register(track);
        TrackbarRecord& r = *rec->Trackbars.At(index);
        r.vertical = (style & TBS_VERT) ? 1 : 0;
        r.tickPlacement = (style & TBS_NOTICKS) ? 3
                          : (style & TBS_TOP)   ? 0
                          : (style & TBS_BOTH)  ? 2
                                                : 1;
        r.selectionRange = (style & TBS_ENABLESELRANGE) ? 1 : 0;
        Take(track, slot, index, r, TrackbarProc);
    });
}

void SkinProgressBars(int slot, HWND parent) {
    WindowSkinRecord* rec = InstallingInto(slot, parent);
    if (!rec) return;
    ForEachChild(parent, PROGRESS_CLASSA, [&](HWND bar) {
        if (rec->ProgressBars.IndexOf(bar)) return;
        const int index = rec->ProgressBars.Register(bar);
        ProgressRecord& r = *rec->ProgressBars.At(index);
        r.vertical = (GetWindowLongPtrA(bar, GWL_STYLE) & PBS_VERTICAL) ? 1 : 0;
        Take(bar, slot, index, r, ProgressProc);
    });
}

void InstallControlSkins(int slot, HWND parent) {
    SkinPushButtons(slot, parent);
    SkinCheckAndRadioButtons(slot, parent);
    SkinEditsAndCombos(slot, parent);
    SkinTrackbars(slot, parent);
    SkinProgressBars(slot, parent);
    SkinListControls(slot, parent);
    SkinUpDowns(slot, parent);
    SkinListViewHeaders(slot, parent);
}

}  // namespace skin
