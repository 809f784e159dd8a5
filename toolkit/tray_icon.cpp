/*
 * Shows one notification-area icon (identifier 1) for the owner window through the overridable
 * services. Set makes an image at the tray's icon side from icon-file bytes and passes it to
 * SetImage, which adds the icon on the first success and modifies it after that. The kept tip and
 * image let AddAgain restore the icon. Notify builds each add, modify and delete request.
 */
#include "toolkit/tray_icon.h"

#include <shellapi.h>

#include <iterator>
#include <utility>

#include "toolkit/icon_file.h"
#include "toolkit/services.h"
#include "toolkit/text_cut.h"
#include "win/dpi.h"

namespace tk {
namespace {

constexpr UINT kTrayId = 1;
// CopyCut is given 63 units, so the tip keeps at most 62 UTF-16 units plus its terminator.
constexpr size_t kTipCharacters = 62;

}  // namespace

bool TrayActionOf(LPARAM mouseMessage, TrayAction& action) {
    // Only the low word is read, so anything in the high word does not change the action.
    switch (LOWORD(mouseMessage)) {
        case WM_LBUTTONUP:
            action = TrayAction::Click;
            return true;
        case WM_LBUTTONDBLCLK:
            action = TrayAction::DoubleClick;
            return true;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            action = TrayAction::Menu;
            return true;
    }
    return false;
}

int TrayIconSide() { return System().TrayIconSide(); }

void TrayIcon::Set(std::span<const unsigned char> icoBytes, const std::string& tip) {
    if (!owner_) return;
    if (icoBytes.empty()) {
        if (added_) Notify(NIM_DELETE, nullptr);
        added_ = false;
        icon_.reset();
        tip_.clear();
        return;
    }
    // The small image of the icon file, as the notification area shows it.
    const int side = TrayIconSide();
    SetImage(IconFromIcoFile(icoBytes, side, side), tip);
}

void TrayIcon::SetImage(win::Icon icon, const std::string& tip) {
    if (!owner_) return;
    tip_ = tip;
    // added_ stays false when the add fails, so the next call tries NIM_ADD again.
    if (Notify(added_ ? NIM_MODIFY : NIM_ADD, icon.get())) added_ = true;
    // The old image goes only once the notification area holds the new one.
    icon_ = std::move(icon);
}

void TrayIcon::SetTip(const std::string& tip) {
    if (!owner_ || !added_ || tip == tip_) return;
    tip_ = tip;
    Notify(NIM_MODIFY, icon_.get());
}

void TrayIcon::AddAgain() {
    if (added_) Notify(NIM_ADD, icon_.get());
}

bool TrayIcon::Notify(DWORD message, HICON icon) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = owner_;
    nid.uID = kTrayId;
    if (message != NIM_DELETE) {
        // Without an icon the flags leave NIF_ICON out, so a modify keeps the image the area
        // already shows.
        nid.uFlags = NIF_MESSAGE | NIF_TIP | (icon ? NIF_ICON : 0);
        nid.uCallbackMessage = kTrayMessage;
        nid.hIcon = icon;
        CopyCut(tip_, nid.szTip, kTipCharacters + 1);
    }
    return System().NotifyIcon(message, nid);
}

bool TrayIcon::ShowBalloon(const std::string& title, const std::string& text) {
    if (!owner_ || !added_) return false;
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = owner_;
    nid.uID = kTrayId;
    nid.uFlags = NIF_INFO;
    nid.dwInfoFlags = NIIF_INFO;
    // Balloon texts are cut to their own fields' sizes, not to the tip's 62 units.
    CopyCut(text, nid.szInfo, std::size(nid.szInfo));
    CopyCut(title, nid.szInfoTitle, std::size(nid.szInfoTitle));
    return System().NotifyIcon(NIM_MODIFY, nid);
}

}  // namespace tk
