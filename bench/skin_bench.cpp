// Costs of painting a skinned frame, measured in one run and printed as
// ratios against what they are compared with:
//   full render of a main-window-sized frame (render + copy to the screen)
//     against one BitBlt of the same area from a memory DC (goal: at most 3x);
//   one caption-button fade tick (button painted at an alpha and copied to
//     the screen) against the 20 ms period of the fade timer (goal: at most 5 %).
// Run: scripts/wine-run build/bench/skin_bench.exe, with DISPLAY set.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/primitives.h"
#include "skin/skin_engine.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// Seconds per call of `f`, over `n` calls after a few unmeasured ones.
template <class F>
double PerCall(int n, F f) {
    for (int i = 0; i < 5; ++i) f();
    GdiFlush();
    const double start = Now();
    for (int i = 0; i < n; ++i) f();
    GdiFlush();
    return (Now() - start) / n;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main() {
    auto engine = std::make_unique<skin::SkinEngine>();
    skin::Globals().GdiplusToken = gfx::StartGdiplus();
    skin::Globals().FirstSizePending = 0;
    engine->SetBackground({}, assets::ImgBackground, {}, (long long)0xF8D976, 3);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SkinBench";
    RegisterClassExA(&wc);
    const int W = 495, H = 235;
    HWND hwnd = CreateWindowExA(0, "SkinBench", "Vantorel 1.0.0", WS_POPUP | WS_MINIMIZEBOX, 50, 50,
                                W, H, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) {
        std::printf("no window (is DISPLAY set?)\n");
        return 1;
    }
    skin::SkinWindowOptions o;
    o.captionHeight = 110;
    o.resizable = 0;
    o.helpButton = 1;
    engine->SkinWindow(hwnd, o);
    const int slot = skin::FindWindowSlot(hwnd);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);

    const double render = PerCall(200, [&] { engine->RenderWindow(slot, true); });

    win::Bitmap bitmap;
    {
        win::WindowDc screen(nullptr);
        bitmap = win::Bitmap(CreateCompatibleBitmap(screen.get(), W, H));
    }
    win::MemoryBitmapDc memory(nullptr, std::move(bitmap));
    const double blit = PerCall(2000, [&] {
        win::WindowDc dc(hwnd);
        BitBlt(dc.get(), 0, 0, W, H, memory.get(), 0, 0, SRCCOPY);
    });

    const double tick = PerCall(500, [&] {
        gfx::GfxGraphics g;
        engine->PaintCaptionButton(slot, 3, g, false, 0, 120);
    });

    const double decode = PerCall(500, [&] {
        gfx::GfxImage picture;
        picture.LoadFromBytes(assets::ImgCaptionClose);
    });
    // What each render and tick would pay without the decoded-picture cache.
    std::printf("decode of a picture:  %8.3f ms\n", decode * 1e3);
    std::printf("full render + copy:   %8.3f ms\n", render * 1e3);
    std::printf("one BitBlt of it:     %8.3f ms\n", blit * 1e3);
    std::printf("ratio render/BitBlt:  %8.1f x   (goal <= 3 x)\n", render / blit);
    std::printf("fade tick:            %8.3f ms\n", tick * 1e3);
    std::printf("tick / 20 ms period:  %8.2f %%   (goal <= 5 %%)\n", tick / 0.020 * 100);

    DestroyWindow(hwnd);
    engine.reset();
    skin::FreeAllRecords();
    return 0;
}
