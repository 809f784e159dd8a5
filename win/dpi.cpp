/*
 * Scales lengths from the default DPI and finds the DPI of the system or of a window. Newer user32
 * routines are looked up by name once each and kept in statics. Where one is absent or answers 0,
 * the code falls back to the screen's logical pixels per inch, then to kDefaultDpi.
 */
#include "win/dpi.h"

namespace win {
namespace {

// An exported routine is reached through its address, which GetProcAddress
// hands out untyped. user32 is in every GUI process: looked up, never loaded.
template <class Function>
Function User32(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

using DpiForWindow = UINT(WINAPI*)(HWND);
using DpiForSystem = UINT(WINAPI*)();
using MetricsForDpi = int(WINAPI*)(int, UINT);

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace

int Scale(int length, int dpi) {
    // MulDiv multiplies in 64 bits and rounds, so length * dpi cannot overflow before the
    // division.
    if (dpi == kDefaultDpi || dpi <= 0) return length;
    return MulDiv(length, dpi, kDefaultDpi);
}

SIZE Scale(SIZE size, int dpi) { return {Scale(size.cx, dpi), Scale(size.cy, dpi)}; }

RECT Scale(RECT r, int dpi) {
    return {Scale(r.left, dpi), Scale(r.top, dpi), Scale(r.right, dpi), Scale(r.bottom, dpi)};
}

int SystemDpi() {
    static const DpiForSystem forSystem = User32<DpiForSystem>("GetDpiForSystem");
    if (forSystem) {
        const UINT dpi = forSystem();
        if (dpi > 0) return int(dpi);
    }
    return ScreenDpi();
}

int DpiOf(HWND window) {
    if (!window) return kDefaultDpi;
    static const DpiForWindow forWindow = User32<DpiForWindow>("GetDpiForWindow");
    if (forWindow) {
        const UINT dpi = forWindow(window);
        if (dpi > 0) return int(dpi);
    }
    // A window whose DPI comes back as 0 falls back to the system DPI.
    return SystemDpi();
}

int SystemMetric(int index, int dpi) {
    static const MetricsForDpi forDpi = User32<MetricsForDpi>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, UINT(dpi));
    const int system = SystemDpi();
    // Without the per-DPI routine, the metric at system DPI is rescaled: 16 at system 96 and dpi
    // 144 gives 24. A dpi of 0 or less keeps it.
    return MulDiv(GetSystemMetrics(index), dpi > 0 ? dpi : system, system);
}

}  // namespace win
