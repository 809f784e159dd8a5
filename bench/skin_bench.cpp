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
//     button's rectangle (goal: at most 3x), with the memory the two
//     controls keep for their layers;
//   the release chart's one-second update (a full hour of samples and a
//     release a minute; brought up to date in its back buffer and copied to
//     the screen) against one BitBlt of its area (goal: at most 3x), with the
//     cost of one full drawing beside it;
//   the same control repaints caused through the window manager, of the
//     skinned controls and of unskinned ones (what no skin can go below
//     there), with the calls a repaint might make timed one by one.
// The frame's layers are measured against their own references (see
// MeasureFrameLayers), with a full render at a new size step by step.
// Run: bash bench/skin_bench.sh
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

#include "bench/chart_measure.h"
#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/buttons.h"
#include "skin/controls/primitives.h"
#include "skin/controls/progress.h"
#include "skin/controls/subclass.h"
#include "skin/picture_cache.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"

namespace {

using bench::Now;
using bench::PerCall;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void MeasureReleaseChart(HWND window) {
    const bench::ChartFigures f = bench::MeasureReleaseChart(window);
    std::printf("release chart second: %8.3f ms   (drawn in %ld of %ld seconds, %ld in full)\n",
                f.second * 1e3, f.drawn, f.seconds, f.drawnInFull);
    std::printf("chart full drawing:   %8.3f ms   (%ld full of 55)\n", f.full * 1e3, f.fullOfFifty);
    std::printf("BitBlt of the chart:  %8.3f ms\n", f.blit * 1e3);
    std::printf("ratio full/BitBlt:    %8.1f x\n", f.full / f.blit);
    std::printf("ratio chart/BitBlt:   %8.1f x   (goal <= 3 x)\n", f.second / f.blit);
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

void Ratio(const char* what, double seconds, const char* against, double reference, double goal) {
    std::printf("%-34s %8.3f ms  against %-30s %8.3f ms  = %6.2f x  (goal <= %.1f x)%s\n", what,
                seconds * 1e3, against, reference * 1e3, seconds / reference, goal,
                seconds / reference <= goal ? "" : "  NOT MET");
}

// The frame painted from its kept layers (main window's size and look):
//   a full render at a new size against one GDI+ draw of the background
//     picture scaled to the window;
//   a repaint after a change that keeps the size against one BitBlt of the
//     window: a render at the same size (restored, activated), a new title;
//   a caption-button fade tick against one BitBlt of the button;
// and the bytes of the window's kept layers.
void MeasureFrameLayers(HWND hwnd, int W, int H) {
    skin::SkinnedFrame* frame = skin::FrameOf(hwnd);
    if (!frame) return;
    std::printf("\n-- frame layers --\n");

    // Every render at a size of its own: the layers are drawn again each time.
    int n = 0;
    double renderSeconds = 0;
    for (int i = 0; i < 60; ++i) {
        const int w = W + (i % 2), h = H + (i % 2);
        SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GdiFlush();
        const double start = Now();
        frame->RenderWindow(true);
        GdiFlush();
        if (i >= 4) renderSeconds += Now() - start, ++n;
    }
    renderSeconds /= n;
    SetWindowPos(hwnd, nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RenderWindow(true);

    const skin::SkinGlobals& g = skin::Globals();
    const std::shared_ptr<gfx::GfxImage> picture = skin::DecodedPicture(g.BackgroundImage);
    win::Bitmap canvasBits = skin::MakeBufferBitmap(W, H);
    win::MemoryBitmapDc canvas(nullptr, std::move(canvasBits));
    const double pictureDraw = PerCall(60, [&] {
        gfx::GfxGraphics graphics;
        graphics.CreateFromHDC(canvas.get());
        if (picture) graphics.DrawImageRect(*picture, 0, 0, float(W), float(H));
    });
    Ratio("full render at a new size", renderSeconds, "one GDI+ draw of the picture", pictureDraw,
          2);

    const double windowBlit = BlitOf(hwnd, W, H, false);
    const double sameSize = PerCall(300, [&] { frame->RenderWindow(true); });
    Ratio("render at the same size", sameSize, "one BitBlt of the window", windowBlit, 3);
    int k = 0;
    const double retitle = PerCall(
        100, [&] { SetWindowTextA(hwnd, (k++ % 2) ? "Vantorel 1.0.0" : "Vantorel 1.0.1"); });
    Ratio("new title (text drawn)", retitle, "one BitBlt of the window", windowBlit, 3);
    // Where a new title goes: the window's own keeping of its text (a plain
    // window), the title layer laid and shown with the text's ink kept, and
    // the rest, the text drawn (two passes of GDI+ text and a font).
    HWND plain = CreateWindowExA(0, "SkinBench", "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    const double plainText = PerCall(
        100, [&] { SetWindowTextA(plain, (k++ % 2) ? "Vantorel 1.0.0" : "Vantorel 1.0.1"); });
    DestroyWindow(plain);
    const double laid = PerCall(100, [&] {
        frame->TitleLayer.Invalidate();
        frame->ComposeTitle(nullptr, true);
    });
    std::printf(
        "  of which the window's own text  %8.3f ms, the title laid and shown  %8.3f ms, "
        "the text drawn  %8.3f ms\n",
        plainText * 1e3, laid * 1e3, (retitle - plainText - laid) * 1e3);

    const skin::CaptionButton* close = frame->Button(frame->ButtonCount());
    int step = 0;
    for (int a = 0; a <= skin::kFullHighlightAlpha; a += skin::kFadeAlphaStep)
        frame->ComposeCaptionButton(frame->ButtonCount(), a, false);
    const double tick = PerCall(2000, [&] {
        frame->ComposeCaptionButton(frame->ButtonCount(),
                                    skin::kFadeAlphaStep * (1 + step++ % skin::kFadeSteps), true);
    });
    const double buttonBlit = BlitOf(hwnd, close->width, close->height, false);
    Ratio("caption-button fade tick", tick, "one BitBlt of the button", buttonBlit, 3);

    for (int i = 1; i <= frame->ButtonCount(); ++i)
        for (int a = 0; a <= skin::kFullHighlightAlpha; a += skin::kFadeAlphaStep)
            frame->ComposeCaptionButton(i, a, false);
    std::printf("kept layers of a %d x %d window: %zu bytes (back buffer %d bytes besides)\n", W, H,
                frame->LayerBytes(), W * H * 4);
}

// Where a full render at a new size goes, step by step (each step timed
// alone at alternating sizes, as a render at a new size meets it).
void MeasureNewSizeSteps(HWND hwnd, int W, int H) {
    skin::SkinnedFrame* frame = skin::FrameOf(hwnd);
    if (!frame) return;
    struct Step {
        const char* what;
        double seconds = 0;
    };
    Step region{"window region"}, base{"background, picture, border"}, title{"icon and title"},
        faces{"caption-button faces"}, copy{"copy to the screen"}, children{"children invalidated"};
    auto timed = [](Step& step, auto&& f) {
        GdiFlush();
        const double start = Now();
        f();
        GdiFlush();
        step.seconds += Now() - start;
    };
    constexpr int kRounds = 40;
    for (int i = 0; i < kRounds; ++i) {
        const int w = W + (i % 2), h = H + (i % 2);
        SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        frame->RenderWindow(false);
        const RECT r{0, 0, w, h};
        timed(region, [&] { skin::SetRoundRegion(hwnd, r); });
        std::uint32_t* bits = nullptr;
        win::MemoryBitmapDc layer = skin::MakePixelDc(w, h, bits);
        timed(base, [&] { frame->PaintBaseLayer(layer.get(), w, h); });
        frame->TitleLayer.Invalidate();
        timed(title, [&] { frame->ComposeTitle(nullptr, false); });
        for (auto& f : frame->CaptionFaces) f.layer.Invalidate();
        timed(faces, [&] {
            for (int b = 1; b <= frame->ButtonCount(); ++b)
                frame->ComposeCaptionButton(b, std::nullopt, false);
        });
        timed(copy, [&] { frame->CopyToScreen(r, true); });
        timed(children, [&] { frame->InvalidateSkinnedChildren(); });
    }
    SetWindowPos(hwnd, nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RenderWindow(true);
    std::printf("new-size render, step by step:\n");
    for (const Step* s : {&region, &base, &title, &faces, &copy, &children})
        std::printf("  %-26s %8.3f ms\n", s->what, s->seconds / kRounds * 1e3);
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
void MeasureProgress(HWND bar, int w, int h) {
    const auto paint = [&] { skin::PaintProgress(bar, nullptr); };
    int step = 0;
    const int wobble[] = {56, 57, 58, 57};
    const double repaint = PerCallAfter(
        1000, [&] { SendMessageA(bar, PBM_SETPOS, WPARAM(wobble[step++ % 4]), 0); }, paint);
    int countdown = 0;
    const double tick = PerCallAfter(
        1010, [&] { SendMessageA(bar, PBM_SETPOS, WPARAM(100 - countdown++ % 101), 0); }, paint);
    const double blit = BlitOf(bar, w, h, true);
    const skin::ProgressRecord* r =
        skin::FindControlRecord(bar, &skin::WindowSkinRecord::ProgressBars);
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
    const skin::ButtonRecord* r = skin::FindControlRecord(button, &skin::WindowSkinRecord::Buttons);
    std::printf("button hover repaint: %8.3f ms\n", hover * 1e3);
    std::printf("BitBlt of the button: %8.3f ms\n", blit * 1e3);
    std::printf("ratio hover/BitBlt:   %8.1f x   (goal <= 3 x)\n", hover / blit);
    std::printf("button's kept layers: %8zu bytes\n", r ? r->layers.Bytes() : 0);
}

// What a control repaint cannot go below under this window manager: the same
// repaints of an unskinned progress bar and push button, each caused through
// the window manager (InvalidateRect + UpdateWindow) as the skinned ones are
// here too, against one BitBlt of the control; and what the calls a repaint
// might make cost one by one, so that a profile can be read against them.
// The skinned repaints without their copy to the screen: the composition in
// memory, all that is left above the reference's own copy.
void MeasureComposedInMemory(HWND bar, HWND button, const RECT& buttonBox, double barBlit,
                             double buttonBlit) {
    RECT barBox{};
    GetWindowRect(bar, &barBox);
    const int barW = barBox.right - barBox.left, barH = barBox.bottom - barBox.top;
    const int buttonH = buttonBox.bottom;
    const int wobble[] = {56, 57, 58, 57};
    win::Bitmap bits;
    {
        win::WindowDc screen(nullptr);
        bits = win::Bitmap(CreateCompatibleBitmap(screen.get(), barW, barH + buttonH));
    }
    win::MemoryBitmapDc memory(nullptr, std::move(bits));
    int step = 0;
    const double composed = PerCallAfter(
        1000, [&] { SendMessageA(bar, PBM_SETPOS, WPARAM(wobble[step++ % 4]), 0); },
        [&] { skin::PaintProgress(bar, memory.get()); });
    bool lit = false;
    const double face = PerCall(2000, [&] {
        lit = !lit;
        skin::PaintPushButton(button, memory.get(), lit ? skin::kStateHot : 0, buttonBox);
    });
    std::printf("  %-34s %8.4f ms  = %5.2f x one BitBlt of the bar\n", "bar composed in memory",
                composed * 1e3, composed / barBlit);
    std::printf("  %-34s %8.4f ms  = %5.2f x one BitBlt of the button\n",
                "button face composed in memory", face * 1e3, face / buttonBlit);
}

// The calls a repaint might make one by one, on the skinned bar and its window.
void MeasureCallsOneByOne(HWND bar, HWND button, HWND plainBar, double barBlit) {
    HWND parent = GetParent(bar);
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(bar, "Hw_hProc"));
    const struct {
        const char* what;
        double seconds;
    } calls[] = {
        {"GetPropA, present", PerCall(2000, [&] { GetPropA(bar, "Hw_lbID"); })},
        {"GetPropA, absent", PerCall(2000, [&] { GetPropA(bar, "Wxk_Zpf"); })},
        {"GetWindow GW_HWNDNEXT", PerCall(2000, [&] { GetWindow(bar, GW_HWNDNEXT); })},
        {"GetWindowRect", PerCall(2000,
                                  [&] {
                                      RECT r;
                                      GetWindowRect(bar, &r);
                                  })},
        {"GetParent", PerCall(2000, [&] { GetParent(bar); })},
        {"IsWindowVisible", PerCall(2000, [&] { IsWindowVisible(bar); })},
        {"GetWindowLongPtrA", PerCall(2000, [&] { GetWindowLongPtrA(bar, GWL_EXSTYLE); })},
        {"GetWindowDC + ReleaseDC", PerCall(2000, [&] { ReleaseDC(bar, GetWindowDC(bar)); })},
        {"CallWindowProcA PBM_GETPOS",
         PerCall(2000, [&] { CallWindowProcA(previous, bar, PBM_GETPOS, 0, 0); })},
        {"SendMessageA WM_NULL, skinned", PerCall(2000, [&] { SendMessageA(bar, WM_NULL, 0, 0); })},
        {"SendMessageA WM_NULL, plain",
         PerCall(2000, [&] { SendMessageA(plainBar, WM_NULL, 0, 0); })},
        {"InvalidateRect of a child", PerCall(2000, [&] { InvalidateRect(bar, nullptr, FALSE); })},
        {"GetWindow GW_CHILD of the window", PerCall(2000, [&] { GetWindow(parent, GW_CHILD); })},
        // What every mouse move over a skinned control asks for.
        {"TrackMouseEvent TME_LEAVE", PerCall(2000,
                                              [&] {
                                                  TRACKMOUSEEVENT tme{};
                                                  tme.cbSize = sizeof tme;
                                                  tme.dwFlags = TME_LEAVE;
                                                  tme.hwndTrack = button;
                                                  TrackMouseEvent(&tme);
                                              })},
        {"TrackMouseEvent TME_QUERY", PerCall(2000,
                                              [&] {
                                                  TRACKMOUSEEVENT tme{};
                                                  tme.cbSize = sizeof tme;
                                                  tme.dwFlags = TME_QUERY;
                                                  TrackMouseEvent(&tme);
                                              })},
    };
    // The pointer is elsewhere: each request above posted a WM_MOUSELEAVE.
    MSG drained;
    while (PeekMessageA(&drained, button, WM_MOUSELEAVE, WM_MOUSELEAVE, PM_REMOVE)) {
    }
    ValidateRect(bar, nullptr);
    for (const auto& c : calls)
        std::printf("  %-34s %8.4f ms  = %5.2f x one BitBlt of the bar\n", c.what, c.seconds * 1e3,
                    c.seconds / barBlit);
}

void MeasureControlFloor(HWND bar, HWND button, HINSTANCE instance) {
    std::printf("\n-- control repaints through the window manager --\n");
    RECT barBox{}, buttonBox{};
    GetWindowRect(bar, &barBox);
    GetClientRect(button, &buttonBox);
    const int barW = barBox.right - barBox.left, barH = barBox.bottom - barBox.top;
    const int buttonW = buttonBox.right, buttonH = buttonBox.bottom;
    HWND plain = CreateWindowExA(0, "SkinBench", "plain", WS_POPUP, 600, 80, 495, 235, nullptr,
                                 nullptr, instance, nullptr);
    HWND plainBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 120,
                                    72, barW, barH, plain, nullptr, instance, nullptr);
    HWND plainButton =
        CreateWindowExA(0, "BUTTON", "一键释放", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 175, 168,
                        buttonW, buttonH, plain, nullptr, instance, nullptr);
    SendMessageA(plainBar, PBM_SETRANGE32, 0, 100);
    ShowWindow(plain, SW_SHOWNOACTIVATE);
    UpdateWindow(plain);

    const int wobble[] = {56, 57, 58, 57};
    // The control repaints itself when its position is set; UpdateWindow
    // makes sure the repaint is over before the clock stops.
    const auto setPosRepaint = [&](HWND which) {
        int step = 0;
        return PerCall(1000, [&] {
            SendMessageA(which, PBM_SETPOS, WPARAM(wobble[step++ % 4]), 0);
            UpdateWindow(which);
        });
    };
    const auto invalidateRepaint = [&](HWND which) {
        return PerCall(1000, [&] {
            InvalidateRect(which, nullptr, FALSE);
            UpdateWindow(which);
        });
    };
    const double barBlit = BlitOf(bar, barW, barH, true);
    const double buttonBlit = BlitOf(button, buttonW, buttonH, false);
    Ratio("skinned bar: PBM_SETPOS", setPosRepaint(bar), "one BitBlt of the bar", barBlit, 3);
    Ratio("plain bar: PBM_SETPOS", setPosRepaint(plainBar), "one BitBlt of the bar", barBlit, 3);
    Ratio("skinned button: invalidate+update", invalidateRepaint(button),
          "one BitBlt of the button", buttonBlit, 3);
    Ratio("plain button: invalidate+update", invalidateRepaint(plainButton),
          "one BitBlt of the button", buttonBlit, 3);
    bool hot = false;
    const double hoverByMessage = PerCall(1000, [&] {
        hot = !hot;
        if (hot)
            SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
        else
            SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    });
    Ratio("skinned button: mouse in/out msg", hoverByMessage, "one BitBlt of the button",
          buttonBlit, 3);

    MeasureComposedInMemory(bar, button, buttonBox, barBlit, buttonBlit);
    MeasureCallsOneByOne(bar, button, plainBar, barBlit);
    DestroyWindow(plain);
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
    MeasureProgress(bar, barW, barH);
    MeasureHover(button, buttonW, buttonH);
    MeasureControlFloor(bar, button, instance);
    DestroyWindow(panel);
}

}  // namespace

int main() {
    auto engine = std::make_unique<skin::SkinEngine>();
    skin::Globals().GdiplusToken = gfx::StartGdiplus();
    skin::Globals().FirstSizePending = 0;
    engine->SetBackground({.bytes = assets::ImgBackground,
                           .accent = 0xF8D976,
                           .layout = skin::BackgroundLayout::Stretched});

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
    skin::SkinnedFrame& frame = *skin::FrameOf(hwnd);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);

    MeasureFrameLayers(hwnd, W, H);
    MeasureNewSizeSteps(hwnd, W, H);

    const double render = PerCall(200, [&] { frame.RenderWindow(true); });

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
        frame.PaintCaptionButton(3, g, false, false, 120);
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

    MeasureReleaseChart(hwnd);

    DestroyWindow(hwnd);
    engine.reset();
    skin::FreeAllRecords();
    return 0;
}
