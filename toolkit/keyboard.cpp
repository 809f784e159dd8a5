#include "toolkit/keyboard.h"

#include <algorithm>

namespace tk {
namespace {

bool IsRadio(HWND control) {
    return (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

bool Checked(HWND control) { return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Tab lands on a group's checked radio button; with none checked, on the
// one the group marks as its stop.
bool IsRadioStop(HWND parent, HWND radio, LONG_PTR style) {
    if (Checked(radio)) return true;
    if (!(style & WS_TABSTOP)) return false;
    for (HWND other = GetNextDlgGroupItem(parent, radio, FALSE); other && other != radio;
         other = GetNextDlgGroupItem(parent, other, FALSE))
        if (IsRadio(other) && Checked(other)) return false;
    return true;
}

struct Stop {
    HWND control;
    POINT at;  // its top left corner in the form
};

void Collect(HWND form, HWND parent, std::vector<Stop>& stops) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c) || !IsWindowEnabled(c)) continue;
        if (GetWindowLongPtrW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            Collect(form, c, stops);
            continue;
        }
        const LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
        const bool stop = IsRadio(c) ? IsRadioStop(parent, c, style) : (style & WS_TABSTOP) != 0;
        if (!stop) continue;
        RECT r;
        GetWindowRect(c, &r);
        POINT at{r.left, r.top};
        ScreenToClient(form, &at);
        stops.push_back({c, at});
    }
}

// The stop that holds `focus`, the focus itself or a window inside it (the
// edit of a combo box).
auto Holding(std::vector<HWND>& stops, HWND focus) {
    return std::find_if(stops.begin(), stops.end(),
                        [&](HWND s) { return s == focus || IsChild(s, focus); });
}

}  // namespace

int ColumnAt(int x, const std::vector<int>& columnStarts) {
    return int(std::count_if(columnStarts.begin(), columnStarts.end(),
                             [x](int start) { return start <= x; }));
}

std::vector<HWND> TabStops(HWND form, const std::vector<int>& columnStarts) {
    std::vector<Stop> stops;
    if (form) Collect(form, form, stops);
    std::stable_sort(stops.begin(), stops.end(), [&](const Stop& a, const Stop& b) {
        const int ca = ColumnAt(a.at.x, columnStarts), cb = ColumnAt(b.at.x, columnStarts);
        if (ca != cb) return ca < cb;
        return a.at.y != b.at.y ? a.at.y < b.at.y : a.at.x < b.at.x;
    });
    std::vector<HWND> order;
    order.reserve(stops.size());
    for (const Stop& s : stops) order.push_back(s.control);
    return order;
}

bool MoveFocusByTab(HWND form, bool back, const std::vector<int>& columnStarts) {
    std::vector<HWND> stops = TabStops(form, columnStarts);
    if (stops.empty()) return false;
    const auto held = Holding(stops, GetFocus());
    const auto n = std::ptrdiff_t(stops.size());
    std::ptrdiff_t i = held == stops.end() ? (back ? 0 : -1) : held - stops.begin();
    i = ((back ? i - 1 : i + 1) % n + n) % n;
    HWND next = stops[size_t(i)];
    // An edit reached by Tab has its text chosen, as in a dialog.
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(next, EM_SETSEL, 0, -1);
    SetFocus(next);
    // Focus rectangles the system draws show from the first key, as in a dialog.
    SendMessageW(form, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return true;
}

bool PressFocusedButton(HWND form) {
    HWND focus = GetFocus();
    if (!focus || !IsChild(form, focus) || !IsWindowEnabled(focus)) return false;
    if (!(SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) return false;
    SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}

}  // namespace tk
