/*
 * Places a control relative to the skinned window that owns it. FindSkinOwner and OwnerOf climb
 * the parent chain to the nearest window record, while the owner's Panels list and two window
 * properties mark containers on the way. The rectangle helpers subtract one window rectangle's
 * top-left corner from another's, so results are in owner or root window coordinates, not client
 * coordinates.
 */
#include "skin/controls/geometry.h"

#include "skin/records.h"

namespace skin {
namespace {

// Properties of containers that render their own surface.
constexpr char kPropIsSurface[] = "Wxk_Zpf";
constexpr char kPropSurfaceOf[] = "Mb_zpf";

// A null window gives the zeroed rectangle, so offsetting by it leaves the other rectangle
// unchanged.
RECT WindowRectOf(HWND window) {
    RECT r{};
    if (window) GetWindowRect(window, &r);
    return r;
}

RECT Offset(const RECT& r, int dx, int dy) {
    return RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

bool IsSurface(HWND window) {
    // Only the exact handle value 1 marks a surface; any other value, or no property, is false.
    return GetPropA(window, kPropIsSurface) == reinterpret_cast<HANDLE>(1);
}

}  // namespace

int FindSkinOwner(HWND window, WindowSkinRecord*& owner, int& panel, HWND& surface, bool surfaces) {
    if (!window) return 0;
    // The window itself is checked for a surface and a record, but panels are looked for only
    // among its ancestors.
    if (surfaces && IsSurface(window)) {
        surface = window;
        return 0;
    }
    if (WindowSkinRecord* r = RecordOfWindow(window)) {
        owner = r;
        return 1;
    }
    for (HWND parent = GetParent(window); parent; parent = GetParent(parent)) {
        if (surfaces && IsSurface(parent)) {
            surface = parent;
            return 0;
        }
        if (WindowSkinRecord* r = RecordOfWindow(parent)) {
            owner = r;
            return 1;
        }
        // A registered container: its tag names the window it belongs to.
        WindowSkinRecord* of = OwnerOf(parent);
        // PanelIndexOf gives 0 for a null owner, so an ancestor with no recorded owner above it is
        // passed and the climb goes on.
        if (int k = PanelIndexOf(of, parent)) {
            HANDLE drawnOn = surfaces ? GetPropA(parent, kPropSurfaceOf) : nullptr;
            // A panel drawn on a surface reports the surface instead of owner and panel; both
            // branches return 0, since only a found record returns 1.
            if (drawnOn) {
                surface = static_cast<HWND>(drawnOn);
            } else {
                owner = of;
                panel = k;
            }
            return 0;
        }
    }
    return 0;
}

RECT RectInSkinOwner(HWND window) {
    // Example: a window at screen (110,220) whose owner's rectangle starts at (100,200) yields
    // (10,20,…); with no owner the screen rectangle comes back.
    if (RecordOfWindow(window)) return RECT{};
    WindowSkinRecord* owner = OwnerOf(window);
    const RECT origin = WindowRectOf(owner ? owner->Window : nullptr);
    return Offset(WindowRectOf(window), origin.left, origin.top);
}

WindowSkinRecord* OwnerOf(HWND window) {
    // Starts at the parent, so a window's own record is never returned.
    for (HWND w = window ? GetParent(window) : nullptr; w; w = GetParent(w)) {
        if (WindowSkinRecord* r = RecordOfWindow(w)) return r;
    }
    return nullptr;
}

int PanelIndexOf(const WindowSkinRecord* owner, HWND window) {
    if (!owner || !window) return 0;
    return owner->Panels.IndexOf(window);
}

int NearestFilledPanel(const WindowSkinRecord* r, HWND window, HWND stop) {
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
    // Example: window left 100 and client origin at screen x 103 give dx 3, so a client 200 wide
    // becomes 3..203.
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    return RECT{dx, dy, dx + cr.right, dy + cr.bottom};
}

SIZE WindowSize(HWND window) {
    const RECT r = WindowRectOf(window);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace skin
