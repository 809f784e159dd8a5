// The least a program of the main window's shape does, for the outside
// benchmark to hold the real program against: a plain popup window with a
// static text and a progress bar, a one-second timer that sets the text, a
// plain second window the size of the settings window, opened when the
// benchmark posts kOpenSecond, and a tray icon whose tip it sets each second.
// Minimized, the window goes to the tray (hidden); there the timer sets the
// tip alone. Nothing skinned, no GDI+.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr WPARAM kOpenSecond = 0x7001;  // WM_COMMAND from the benchmark
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kTrayId = 1;
constexpr char kMainClass[] = "BareWindowMain";
constexpr char kSecondClass[] = "BareWindowSecond";
HWND text = nullptr, bar = nullptr;

POINT Centred(int w, int h) {
    return {(GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2};
}

HWND Popup(const char* cls, const char* caption, int w, int h, HWND owner) {
    const POINT at = Centred(w, h);
    return CreateWindowExA(WS_EX_APPWINDOW, cls, caption, WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE,
                           at.x, at.y, w, h, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
}

NOTIFYICONDATAA TrayIcon(HWND hwnd) {
    NOTIFYICONDATAA n{};
    n.cbSize = sizeof n;
    n.hWnd = hwnd;
    n.uID = kTrayId;
    return n;
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            text = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE, 51, 32, 392, 32, hwnd,
                                   nullptr, nullptr, nullptr);
            bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 120, 72, 336, 24,
                                  hwnd, nullptr, nullptr, nullptr);
            NOTIFYICONDATAA n = TrayIcon(hwnd);
            n.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
            n.uCallbackMessage = kTrayMessage;
            n.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
            lstrcpynA(n.szTip, "bare window", sizeof n.szTip);
            Shell_NotifyIconA(NIM_ADD, &n);
            SetTimer(hwnd, kRefreshTimer, 1000, nullptr);
            return 0;
        }
        case WM_TIMER: {
            // What the real refresh does each second: a sample, a bar, a text
            // while the window is shown, and the tray icon's tip.
            MEMORYSTATUSEX m{};
            m.dwLength = sizeof m;
            GlobalMemoryStatusEx(&m);
            char line[64];
            std::snprintf(line, sizeof line, "%lu %%", m.dwMemoryLoad);
            if (IsWindowVisible(hwnd)) {
                SendMessageA(bar, PBM_SETPOS, m.dwMemoryLoad, 0);
                SetWindowTextA(text, line);
            }
            NOTIFYICONDATAA n = TrayIcon(hwnd);
            n.uFlags = NIF_TIP;
            std::snprintf(n.szTip, sizeof n.szTip, "bare window %s", line);
            Shell_NotifyIconA(NIM_MODIFY, &n);
            return 0;
        }
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_MINIMIZE) {
                ShowWindow(hwnd, SW_HIDE);
                return 0;
            }
            break;
        case kTrayMessage:
            if (lp == WM_LBUTTONUP) ShowWindow(hwnd, SW_SHOW);
            return 0;
        case WM_COMMAND:
            if (wp == kOpenSecond) {
                Popup(kSecondClass, "bare second", 395, 220, hwnd);
                return 0;
            }
            break;
        case WM_DESTROY: {
            NOTIFYICONDATAA n = TrayIcon(hwnd);
            Shell_NotifyIconA(NIM_DELETE, &n);
            PostQuitMessage(0);
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    WNDCLASSA wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kSecondClass;
    RegisterClassA(&wc);
    if (!Popup(kMainClass, "bare window", 495, 235, nullptr)) return 1;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
