#pragma once
// A form's notification-area icon, its tip and its own balloon. The icon
// reports to its form with kTrayMessage.
#include <windows.h>

#include <span>
#include <string>

#include "win/handles.h"

namespace tk {

// lParam carries the mouse message.
inline constexpr UINT kTrayMessage = WM_APP + 0x51;

// What the user did to the icon.
enum class TrayAction { Click, DoubleClick, Menu };
// The action of the icon's mouse message; false for one that is none.
bool TrayActionOf(LPARAM mouseMessage, TrayAction& action);

// The side of the notification area's icons: the small-icon size at the
// system's DPI, which the taskbar is drawn at (System().TrayIconSide()).
int TrayIconSide();

class TrayIcon {
  public:
    // `owner` is the form's window handle, null while it has none.
    explicit TrayIcon(const HWND& owner) : owner_(owner) {}
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // First call adds, later calls replace, empty bytes remove. The tip is
    // cut to 62 characters.
    void Set(std::span<const unsigned char> icoBytes, const std::string& tip);
    // The same, with an icon drawn by the program, owned from here.
    void SetImage(win::Icon icon, const std::string& tip);
    // Changes the tip of the icon shown; nothing when there is none.
    void SetTip(const std::string& tip);
    void Remove() { Set({}, {}); }
    bool Shown() const { return added_; }
    const std::string& Tip() const { return tip_; }
    // The icon's own balloon, hiding by the system's rule; false when there
    // is no icon. Texts are cut to what the icon takes.
    bool ShowBalloon(const std::string& title, const std::string& text);
    // A new notification area (Explorer restarted) knows no icons.
    void AddAgain();

  private:
    bool Notify(DWORD message, HICON icon);

    const HWND& owner_;
    bool added_ = false;
    win::Icon icon_;
    std::string tip_;  // kept to add the icon again to a new notification area
};

}  // namespace tk
