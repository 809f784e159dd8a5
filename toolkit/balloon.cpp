/*
 * Shows a balloon-style tracking tooltip for an owner window at a screen point, creating the
 * tooltip window on the first Show and reusing it afterwards. Each Show swaps in one tool keyed by
 * the owner handle and turns tracking on; Hide turns tracking off and stops the owner's timer.
 */
#include "toolkit/balloon.h"

#include <commctrl.h>

#include "win/text.h"

namespace tk {

// The data is the Balloon given to SetWindowSubclass, so the Balloon must outlive the tooltip
// window, which the destructor's Destroy keeps true.
LRESULT CALLBACK BalloonSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR data) {
    if (msg == WM_LBUTTONDOWN) {
        reinterpret_cast<Balloon*>(data)->Hide();
        return 0;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, BalloonSubclass, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void Balloon::Show(POINT screen, const std::string& text, BalloonHide hide) {
    // owner_ refers to the form's own handle, so a form with no window yet shows nothing.
    if (!owner_) return;
    if (!window_) {
        window_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                  owner_, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window_) return;
        SendMessageW(window_, TTM_SETMAXTIPWIDTH, 0, 400);
        SetWindowSubclass(window_, BalloonSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    ti.hwnd = owner_;
    ti.uId = reinterpret_cast<UINT_PTR>(owner_);
    std::wstring copy = win::Wide(text);
    ti.lpszText = copy.data();
    SendMessageW(window_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    // Deleting before adding replaces the previous text, so repeated Show calls keep one tool.
    SendMessageW(window_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(window_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageW(window_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    // Never kills a timer left by an earlier automatic Show, so that timeout cannot hide this
    // balloon.
    if (hide == BalloonHide::Automatic)
        SetTimer(owner_, kTimerId, kBalloonMilliseconds, nullptr);
    else
        KillTimer(owner_, kTimerId);
}

void Balloon::Hide() {
    if (!window_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.hwnd = owner_;
    ti.uId = reinterpret_cast<UINT_PTR>(owner_);
    SendMessageW(window_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    KillTimer(owner_, kTimerId);
}

void Balloon::Destroy() {
    if (!window_) return;
    DestroyWindow(window_);
    window_ = nullptr;
}

}  // namespace tk
