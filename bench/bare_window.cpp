// The least a program of the main window's shape does, for the outside
// benchmark to hold the real program against: a plain popup window with a
// static text and a progress bar, a one-second timer that sets the text, and
// a plain second window the size of the settings window, opened when the
// benchmark posts kOpenSecond. Nothing skinned, no GDI+.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr WPARAM kOpenSecond = 0x7001;  // WM_COMMAND from the benchmark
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

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            text = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE, 51, 32, 392, 32, hwnd,
                                   nullptr, nullptr, nullptr);
            bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 120, 72, 336, 24,
                                  hwnd, nullptr, nullptr, nullptr);
            SetTimer(hwnd, kRefreshTimer, 1000, nullptr);
            return 0;
        case WM_TIMER: {
            // What the real refresh does each second: a sample, a bar, a text.
            MEMORYSTATUSEX m{};
            m.dwLength = sizeof m;
            GlobalMemoryStatusEx(&m);
            char line[64];
            std::snprintf(line, sizeof line, "%lu %%", m.dwMemoryLoad);
            SendMessageA(bar, PBM_SETPOS, m.dwMemoryLoad, 0);
            SetWindowTextA(text, line);
            return 0;
        }
        case WM_COMMAND:
            if (wp == kOpenSecond) {
                Popup(kSecondClass, "bare second", 395, 220, hwnd);
                return 0;
            }
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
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
