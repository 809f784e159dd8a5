#include "skin/controls/geometry.h"

#include "skin/records.h"

namespace skin {
namespace {

// Properties of containers that render their own surface.
constexpr char kPropIsSurface[] = "Wxk_Zpf";
constexpr char kPropSurfaceOf[] = "Mb_zpf";

RECT WindowRectOf(HWND window) {
    RECT r{};
    if (window) GetWindowRect(window, &r);
    return r;
}

RECT Offset(const RECT& r, int dx, int dy) {
    return RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

bool IsSurface(HWND window) {
    return GetPropA(window, kPropIsSurface) == reinterpret_cast<HANDLE>(1);
}

}  // namespace

int FindSkinOwner(HWND window, int& slot, int& panel, HWND& surface, bool surfaces) {
    if (!window) return 0;
    if (surfaces && IsSurface(window)) {
        surface = window;
        return 0;
    }
    if (int s = FindWindowSlot(window)) {
        slot = s;
        return 1;
    }
    for (HWND parent = GetParent(window); parent; parent = GetParent(parent)) {
        if (surfaces && IsSurface(parent)) {
            surface = parent;
            return 0;
        }
        if (int s = FindWindowSlot(parent)) {
            slot = s;
            return 1;
        }
        for (int j = 1; j <= WindowCount(); ++j) {
            if (int k = PanelIndexOf(j, parent)) {
                HANDLE of = surfaces ? GetPropA(parent, kPropSurfaceOf) : nullptr;
                if (of) {
                    surface = static_cast<HWND>(of);
                } else {
                    slot = j;
                    panel = k;
                }
                return 0;
            }
        }
    }
    return 0;
}

RECT RectInSkinOwner(HWND window) {
    if (FindWindowSlot(window)) return RECT{};
    WindowSkinRecord* owner = Record(OwnerSlotOf(window));
    const RECT origin = WindowRectOf(owner ? owner->Window : nullptr);
    return Offset(WindowRectOf(window), origin.left, origin.top);
}

int OwnerSlotOf(HWND window) {
    for (HWND w = window ? GetParent(window) : nullptr; w; w = GetParent(w)) {
        if (int slot = FindWindowSlot(w)) return slot;
    }
    return 0;
}

int PanelIndexOf(int slot, HWND window) {
    WindowSkinRecord* r = Record(slot);
    if (!r || !window) return 0;
    return r->Panels.IndexOf(window);
}

int NearestFilledPanel(int slot, HWND window, HWND stop) {
    WindowSkinRecord* r = Record(slot);
    if (!r) return 0;
    for (HWND w = window ? GetParent(window) : nullptr; w && w != stop; w = GetParent(w)) {
        const int k = r->Panels.IndexOf(w);
        const PanelRecord* panel = r->Panels.At(k);
        if (k && panel && panel->fillFlag) return k;
    }
    return 0;
}

RECT RectRelativeTo(HWND reference, HWND window) {
    const RECT origin = WindowRectOf(reference);
    return Offset(WindowRectOf(window), origin.left, origin.top);
}

RECT RectInRoot(HWND window) {
    return RectRelativeTo(window ? GetAncestor(window, GA_ROOT) : nullptr, window);
}

RECT ClientInWindow(HWND control) {
    RECT wr{}, cr{};
    GetWindowRect(control, &wr);
    GetClientRect(control, &cr);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    return RECT{dx, dy, dx + cr.right, dy + cr.bottom};
}

SIZE WindowSize(HWND window) {
    const RECT r = WindowRectOf(window);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace skin
