// Costs of painting a skinned frame, measured in one run and printed as
// ratios against what they are compared with:
//   full render of a main-window-sized frame (render + copy to the screen)
//     against one BitBlt of the same area from a memory DC (goal: at most 3x);
//   one caption-button fade tick (button painted at an alpha and copied to
//     the screen) against the 20 ms period of the fade timer (goal: at most 5 %);
//   one progress-bar repaint, the fill moving as at each one-second refresh,
//     against one BitBlt of the bar's rectangle (goal: at most 3x), and one
//     tick of a release's countdown;
//   one push-button hover repaint (in or out) against one BitBlt of the
//     button's rectangle (goal: at most 3x);
//   with the memory the two controls keep for their layers.
// Run: bash bench/skin_bench.sh
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/buttons.h"
#include "skin/controls/primitives.h"
#include "skin/controls/progress.h"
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

// One BitBlt of a control-sized memory bitmap to the control's DC (its
// window DC when `whole`): what a repaint is measured against.
double BlitOf(HWND control, int w, int h, bool whole) {
    win::Bitmap bits;
    {
        win::WindowDc screen(nullptr);
        bits = win::Bitmap(CreateCompatibleBitmap(screen.get(), w, h));
    }
    win::MemoryBitmapDc memory(nullptr, std::move(bits));
    return PerCall(2000, [&] {
        win::WindowDc dc(control, whole ? GetWindowDC(control) : GetDC(control));
        BitBlt(dc.get(), 0, 0, w, h, memory.get(), 0, 0, SRCCOPY);
    });
}

// Seconds per call of `measured`, each after an unmeasured `before`.
template <class Before, class F>
double PerCallAfter(int n, Before before, F measured) {
    double total = 0;
    for (int i = 0; i < n + 5; ++i) {
        before();
        GdiFlush();
        const double start = Now();
        measured();
        GdiFlush();
        if (i >= 5) total += Now() - start;
    }
    return total / n;
}

// The bar's painter as the one-second refresh moves the fill (a percent up
// or down at each repaint), and as a release's countdown runs it from full
// to empty; the position is set outside the measure (the control repaints
// itself at once, through the same painter).
void MeasureProgress(HWND bar, int slot, int w, int h) {
    const int index = skin::Record(slot)->ProgressBars.IndexOf(bar);
    const auto paint = [&] { skin::PaintProgress(slot, index, nullptr); };
    int step = 0;
    const int wobble[] = {56, 57, 58, 57};
    const double repaint = PerCallAfter(
        1000, [&] { SendMessageA(bar, PBM_SETPOS, WPARAM(wobble[step++ % 4]), 0); }, paint);
    int countdown = 0;
    const double tick = PerCallAfter(
        1010, [&] { SendMessageA(bar, PBM_SETPOS, WPARAM(100 - countdown++ % 101), 0); }, paint);
    const double blit = BlitOf(bar, w, h, true);
    const skin::ProgressRecord* r = skin::Record(slot)->ProgressBars.At(index);
    std::printf("progress repaint:     %8.3f ms\n", repaint * 1e3);
    std::printf("countdown tick:       %8.3f ms\n", tick * 1e3);
    std::printf("BitBlt of the bar:    %8.3f ms\n", blit * 1e3);
    std::printf("ratio bar/BitBlt:     %8.1f x   (goal <= 3 x)\n", repaint / blit);
    std::printf("ratio countdown/BitBlt: %6.1f x\n", tick / blit);
    std::printf("bar's kept layers:    %8zu bytes\n", r ? r->layers.Bytes() : 0);
}

// The mouse going in and out of the button: each repaint changes its look.
void MeasureHover(HWND button, int w, int h) {
    bool hot = false;
    const double hover = PerCall(2000, [&] {
        hot = !hot;
        skin::RepaintButton(button, 0, hot);
    });
    const double blit = BlitOf(button, w, h, false);
    const skin::ButtonRecord* r = nullptr;
    if (skin::WindowSkinRecord* owner = skin::Record(skin::OwnerSlotOf(button)))
        r = owner->Buttons.At(owner->Buttons.IndexOf(button));
    std::printf("button hover repaint: %8.3f ms\n", hover * 1e3);
    std::printf("BitBlt of the button: %8.3f ms\n", blit * 1e3);
    std::printf("ratio hover/BitBlt:   %8.1f x   (goal <= 3 x)\n", hover / blit);
    std::printf("button's kept layers: %8zu bytes\n", r ? r->layers.Bytes() : 0);
}

// Controls on a skinned window of their own, the sizes of the main window's
// bar and release button.
void MeasureControls(skin::SkinEngine& engine, const skin::SkinWindowOptions& o,
                     HINSTANCE instance) {
    InitCommonControls();
    const int W = 495, H = 235;
    HWND panel = CreateWindowExA(0, "SkinBench", "controls", WS_POPUP, 80, 80, W, H, nullptr,
                                 nullptr, instance, nullptr);
    const int barW = 336, barH = 24, buttonW = 144, buttonH = 48;
    HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 120, 72,
                               barW, barH, panel, nullptr, instance, nullptr);
    HWND button = CreateWindowExA(0, "BUTTON", "一键释放", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                  175, 168, buttonW, buttonH, panel, nullptr, instance, nullptr);
    SendMessageA(bar, PBM_SETRANGE32, 0, 100);
    SendMessageA(bar, PBM_SETPOS, 57, 0);
    engine.SkinWindow(panel, o);
    ShowWindow(panel, SW_SHOWNOACTIVATE);
    UpdateWindow(panel);
    MeasureProgress(bar, skin::FindWindowSlot(panel), barW, barH);
    MeasureHover(button, buttonW, buttonH);
    DestroyWindow(panel);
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

    MeasureControls(*engine, o, wc.hInstance);

    DestroyWindow(hwnd);
    engine.reset();
    skin::FreeAllRecords();
    return 0;
}
