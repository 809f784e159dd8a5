#include "skin/filled_controls.h"

#include <commctrl.h>

#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/skin_engine.h"
#include "win/handles.h"

namespace skin {
namespace {

// Properties of a filled control: its index, its window slot ("Kj_FuID",
// records.h) and the procedure it had.
constexpr char kPropFilledIndex[] = "Kj_lbID";
constexpr char kPropFilledProc[] = "Kj_hProc";

const FilledControlRecord* FilledRecordOf(HWND control) {
    WindowSkinRecord* owner = Record(int(PropValue(control, kPropFilledOwnerSlot)));
    const FilledControlRecord* r =
        owner ? owner->FilledControls.At(int(PropValue(control, kPropFilledIndex))) : nullptr;
    return r && r->window == control ? r : nullptr;
}

LRESULT CallFilledPrevious(HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(control, kPropFilledProc));
    if (!previous) return DefWindowProcW(control, msg, wp, lp);
    return CallWindowProcW(previous, control, msg, wp, lp);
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
    const int slot = OwnerSlotOf(control);
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !control || rec->FilledControls.IndexOf(control)) return;
    const int index = rec->FilledControls.Register(control);
    FilledControlRecord& r = *rec->FilledControls.At(index);
    r.fillColour = fill;
    r.previousProc = Subclass(control, FilledControlProc);
    SetPropValue(control, kPropFilledIndex, index);
    SetPropValue(control, kPropFilledOwnerSlot, slot);
    SetPropA(control, kPropFilledProc, reinterpret_cast<HANDLE>(r.previousProc));
    if (GetWindow(control, GW_CHILD))
        SkinEngine::Instance()->RegisterPanelFill(control, 0, panelColour, panelAlpha, {});
    InvalidateRect(control, nullptr, TRUE);
}

void SkinToolbars(int slot, HWND parent) {
    if (!Record(slot) || !parent) return;
    ForEachChild(parent, TOOLBARCLASSNAMEA,
                 [](HWND c) { RegisterFilledControl(c, GetSysColor(COLOR_BTNFACE), 0, 0); });
}

void SkinEngine::AddFilledControl(HWND control, Opt<COLORREF> fill, COLORREF panelColour,
                                  int panelAlpha) {
    RegisterFilledControl(control, fill.present ? fill.value : GetSysColor(COLOR_BTNFACE),
                          panelColour, panelAlpha);
}

}  // namespace skin
