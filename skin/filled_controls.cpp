/*
 * Registering a control adds it to its owner's list of filled controls with its fill colour,
 * subclasses it with FilledControlProc, and tags it with the owner, its index and the procedure it
 * had. FilledControlProc answers WM_ERASEBKGND by filling the client area with that colour, and
 * passes every other message on to the procedure it had. A control that has children is also given
 * to the engine as a panel fill.
 */
#include "skin/filled_controls.h"

#include <commctrl.h>

#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/skin_engine.h"
#include "win/handles.h"

namespace skin {
namespace {

// The procedure a filled control had, for outside readers.
constexpr char kPropFilledProc[] = "Kj_hProc";

// The tag's index is only trusted when the record there still names this control; otherwise null.
const FilledControlRecord* FilledRecordOf(HWND control) {
    const ControlTag* tag = TagOf(control, TagLayer::Fill);
    const FilledControlRecord* r =
        tag && tag->owner ? tag->owner->FilledControls.At(tag->index) : nullptr;
    return r && r->window == control ? r : nullptr;
}

LRESULT CallFilledPrevious(HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    const ControlTag* tag = TagOf(control, TagLayer::Fill);
    const WNDPROC previous = tag ? tag->previous : nullptr;
    const LRESULT result = previous ? CallWindowProcW(previous, control, msg, wp, lp)
                                    : DefWindowProcW(control, msg, wp, lp);
    // The tags are dropped only after the previous procedure has run, because that procedure is
    // found through the tag.
    if (msg == WM_NCDESTROY) ForgetTags(control);
    return result;
}

void FillFlat(HWND control, HDC dc, COLORREF colour) {
    RECT client{};
    GetClientRect(control, &client);
    win::Brush brush(CreateSolidBrush(colour));
    if (brush) ::FillRect(dc, &client, brush.get());
}

}  // namespace

LRESULT CALLBACK FilledControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        // A null DC gets no fill; the message goes to the previous procedure.
        if (msg == WM_ERASEBKGND && wp) {
            if (const FilledControlRecord* r = FilledRecordOf(hwnd)) {
                FillFlat(hwnd, reinterpret_cast<HDC>(wp), r->fillColour);
                return 1;
            }
        }
    } catch (...) {
        // Nothing may leave a window procedure; the message still goes on.
    }
    return CallFilledPrevious(hwnd, msg, wp, lp);
}

bool IsFilledControl(HWND control) { return FilledRecordOf(control) != nullptr; }

void RegisterFilledControl(HWND control, COLORREF fill, COLORREF panelColour, int panelAlpha) {
    WindowSkinRecord* rec = OwnerOf(control);
    // Does nothing when there is no owner, or when the owner already lists this control.
    if (!rec || !control || rec->FilledControls.IndexOf(control)) return;
    const int index = rec->FilledControls.Register(control);
    FilledControlRecord& r = *rec->FilledControls.At(index);
    r.fillColour = fill;
    r.previousProc = Subclass(control, FilledControlProc);
    // The tag takes the procedure Subclass returned, so it must come after Subclass.
    Tag(control, rec, index, r.previousProc, TagLayer::Fill);
    SetPropA(control, kPropFilledProc, reinterpret_cast<HANDLE>(r.previousProc));
    if (GetWindow(control, GW_CHILD))
        SkinEngine::Instance()->RegisterPanelFill(control, {panelColour, panelAlpha, false});
    // Erases the whole control again so the new fill shows at once.
    InvalidateRect(control, nullptr, TRUE);
}

void SkinToolbars(WindowSkinRecord&, HWND parent) {
    if (!parent) return;
    ForEachChild(parent, TOOLBARCLASSNAMEA,
                 [](HWND c) { RegisterFilledControl(c, GetSysColor(COLOR_BTNFACE), 0, 0); });
}

void SkinEngine::AddFilledControl(HWND control, const FlatFill& fill) {
    // A fill with no colour set uses the button face colour.
    RegisterFilledControl(control, fill.colour.value_or(GetSysColor(COLOR_BTNFACE)),
                          fill.panelColour, fill.panelAlpha);
}

}  // namespace skin
