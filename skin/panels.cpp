#include "skin/controls/control_look.h"
#include "skin/panels.h"

#include <commctrl.h>

#include <cstring>

#include "skin/controls/buttons.h"
#include "skin/controls/installers.h"
#include "skin/controls/primitives.h"
#include "skin/controls/see_through.h"
#include "skin/controls/subclass.h"
#include "skin/filled_controls.h"
#include "skin/skin_engine.h"

namespace skin {
namespace {

constexpr char kPropIsSurface[] = "Wxk_Zpf";
constexpr char kPropSurfaceOf[] = "Mb_zpf";
// BS_GROUPBOX's bit (the radio and three-state kinds share it).
constexpr LONG_PTR kGroupBoxBit = 0x4;

// See-through backgrounds for the children of a container, as the frame gives
// them to the children of a window: list boxes and buttons draw on nothing,
// edits and statics on the skin under a white wash.
HBRUSH ChildColour(WindowSkinRecord& rec, UINT msg, HDC dc, HWND control) {
    const ControlSkinSettings& cs = ControlSettings();
    if (!control || !dc || !cs.ControlsSkinEnabled) return nullptr;
    if (HBRUSH look = LookControlColour(msg, dc, control)) return look;
    if (!cs.TransparentEdits) return nullptr;
    SetTextColor(dc, TextColourOf(control));
    SetBkMode(dc, TRANSPARENT);
    if (msg == WM_CTLCOLORLISTBOX) {
        const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
        if (!ClassIs(control, "ListBox") || (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
            return nullptr;
    }
    if (msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLORBTN)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (msg == WM_CTLCOLOREDIT && ClassIs(GetParent(control), "ComboBox")) return nullptr;
    return HandOutSeeThroughBrush(rec, control);
}

// The container's background (the skin, tinted by its fill), then whatever the
// container draws of its own (a group box's frame and caption), copied around
// its children.
void PaintPanel(HWND hwnd, HDC target) {
    ControlCanvas canvas(hwnd, ClientInWindow(hwnd));
    if (!canvas) return;
    canvas.Flush();
    CallPrevious(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(canvas.dc()), 0);
    ClippedWindowDC dc(hwnd, target);
    canvas.CopyTo(dc.get());
}

bool HandlePanelMessage(ControlCall<PanelRecord>& call, UINT msg, WPARAM wp, LPARAM lp,
                        LRESULT& result) {
    HWND hwnd = call.window;
    // A filled control that is also a container keeps its flat colour.
    const bool filled = IsFilledControl(hwnd);
    switch (msg) {
        case WM_ERASEBKGND:
            if (filled) return false;
            result = 1;
            return true;
        case WM_PAINT: {
            if (filled || wp) return false;
            win::PaintDc dc(hwnd);
            if (dc) PaintPanel(hwnd, dc.get());
            return true;
        }
        case WM_MOVE:
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            return false;
        case WM_DRAWITEM:
            if (lp) {
                DRAWITEMSTRUCT item;
                std::memcpy(&item, reinterpret_cast<const void*>(lp), sizeof item);
                PaintOwnerDrawButton(item);
            }
            return false;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush = ChildColour(call.owner, msg, reinterpret_cast<HDC>(wp),
                                           reinterpret_cast<HWND>(lp))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
            return false;
        case WM_COMMAND:
            RepaintStaleSeeThrough(wp, reinterpret_cast<HWND>(lp));
            return false;
        case WM_NOTIFY:
            RepaintExpandedTree(lp);
            return false;
    }
    return false;
}

HWND NearestSurfaceAncestor(HWND window) {
    for (HWND w = GetParent(window); w; w = GetParent(w))
        if (GetPropA(w, kPropIsSurface) == reinterpret_cast<HANDLE>(1)) return w;
    return nullptr;
}

void ReadGroupBoxFont(PanelRecord& p) {
    const ControlFont font = ReadControlFont(p.window);
    p.fontFamily = font.family;
    p.fontSize = font.size;
    p.fontStyle = font.style;
}

}  // namespace

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchControl(&WindowSkinRecord::Panels, HandlePanelMessage, hwnd, msg, wp, lp);
}

void SkinEngine::RegisterPanelFill(HWND container, const PanelFill& fill) {
    WindowSkinRecord* rec = OwnerOf(container);
    if (!rec || !container || PanelIndexOf(rec, container) >= 1) return;
    const int index = rec->Panels.Register(container);
    {
        PanelRecord& p = *rec->Panels.At(index);
        p.fillColour = fill.colour;
        p.fillAlpha = fill.alpha & 0xFF;
        p.fillFlag = fill.fillFlag;
        if (ClassIs(container, "Button") &&
            (GetWindowLongPtrW(container, GWL_STYLE) & kGroupBoxBit)) {
            p.groupBox = true;
            ReadGroupBoxFont(p);
        }
    }
    InstallControlSkins(*rec, container);
    // The installers may have grown other lists, never this one.
    PanelRecord& p = *rec->Panels.At(index);
    p.subclassed = true;
    TakeControl(container, *rec, index, p, PanelProc);
    SetPropA(container, kPropSurfaceOf, NearestSurfaceAncestor(container));
    InvalidateRect(container, nullptr, TRUE);
}

void SkinEngine::SetPanelAlpha(HWND container, int alpha) {
    WindowSkinRecord* owner = OwnerOf(container);
    const int index = PanelIndexOf(owner, container);
    if (index < 1) return;
    PanelRecord& p = *owner->Panels.At(index);
    if (p.fillColour == 0) return;
    p.fillAlpha = alpha & 0xFF;
    // The controls inside are painted over the panel's tint too.
    RedrawWindow(container, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

}  // namespace skin
