// Controls the skin draws, at display scales above 100 %: once their window
// is told a new DPI and they are laid out and given fonts for it, they show
// what they show at 96 DPI drawn at the scale (lines, corners, boxes and text
// grown with it), not their 96-DPI figures in a larger rectangle.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "skin/controls/buttons.h"
#include "skin/controls/control_layers.h"
#include "skin/controls/progress.h"
#include "skin_controls_support.h"
#include "win/dpi.h"

namespace {

using namespace skin_controls;
using skin::PaintFrom;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

constexpr int kScaled = 192;

HFONT MakeFont(int height) {
    return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0,
                       ANTIALIASED_QUALITY, 0, L"SimSun");
}

struct Control {
    const char* name;
    HWND Showcase::*window;
    // Paints the control's whole client area into `dc`.
    void (*paint)(HWND control, HDC dc, PaintFrom from);
    // The mean channel difference allowed. Drawn at 192 with its 96-DPI
    // lengths, each control was further off: 3.5, 7.0, 4.1 and 4.2.
    double bound;
};

void PaintPush(HWND c, HDC dc, PaintFrom from) {
    RECT r{};
    GetClientRect(c, &r);
    skin::PaintPushButton(c, dc, 0, r, from);
}
void PaintBox(HWND c, HDC dc, PaintFrom from) { skin::PaintBoxInto(c, dc, 0, from); }
void PaintBar(HWND c, HDC dc, PaintFrom from) { skin::PaintProgress(c, dc, from); }

const Control kControls[] = {
    {"push button", &Showcase::push, PaintPush, 2.5},
    {"check box", &Showcase::check, PaintBox, 1.0},
    {"radio box", &Showcase::radio, PaintBox, 2.8},
    {"progress bar", &Showcase::bar, PaintBar, 3.2},
};

SIZE ClientSize(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return {r.right, r.bottom};
}

bool PaintInto(skin::LayerSurface& s, const Control& c, HWND h, PaintFrom from) {
    const SIZE size = ClientSize(h);
    if (!s.Fit(size.cx, size.cy)) return false;
    c.paint(h, s.dc(), from);
    GdiFlush();
    return true;
}

int Channel(std::uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// The mean channel difference between the 96-DPI picture and the scaled one
// brought down to its size (each block of pixels averaged).
double MeanDifference(const skin::LayerSurface& small, const skin::LayerSurface& large, int k) {
    long long total = 0;
    const int w = std::min(small.width(), large.width() / k);
    const int h = std::min(small.height(), large.height() / k);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int shift : {0, 8, 16}) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        sum += Channel(large.Pixels()[(y * k + dy) * large.width() + x * k + dx],
                                       shift);
                total +=
                    std::abs(sum / (k * k) - Channel(small.Pixels()[y * small.width() + x], shift));
            }
    return double(total) / double(3LL * w * h);
}

// The showcase told `dpi`, every control laid out at it and given `font`.
void ScaleShowcase(Showcase& w, int dpi, HFONT font) {
    RECT at{};
    GetWindowRect(w.hwnd, &at);
    RECT suggested{at.left, at.top, at.left + win::Scale(Showcase::kWidth, dpi),
                   at.top + win::Scale(Showcase::kHeight, dpi)};
    SendMessageA(w.hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    for (const Control& c : kControls) {
        HWND h = w.*c.window;
        RECT r{};
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, w.hwnd, reinterpret_cast<POINT*>(&r), 2);
        const RECT scaled = win::Scale(r, dpi);
        SetWindowPos(h, nullptr, scaled.left, scaled.top, scaled.right - scaled.left,
                     scaled.bottom - scaled.top, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    w.Settle();
}

TEST(ControlsAtDpi, At192DpiEachControlIsItsLookAt96DrawnTwiceAsLarge) {
    UseProgramSettings();
    const win::Font small(MakeFont(12)), large(MakeFont(24));
    Showcase w;
    // Without their texts: a face renders otherwise at twice the size, and
    // the figures are what is measured.
    for (const Control& c : kControls) {
        SendMessageA(w.*c.window, WM_SETFONT, reinterpret_cast<WPARAM>(small.get()), FALSE);
        SetWindowTextA(w.*c.window, "");
    }
    w.Settle();
    skin::LayerSurface at96[std::size(kControls)];
    for (size_t i = 0; i < std::size(kControls); ++i)
        ASSERT_TRUE(PaintInto(at96[i], kControls[i], w.*kControls[i].window, PaintFrom::Afresh));

    ScaleShowcase(w, kScaled, large.get());
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const Control& c = kControls[i];
        skin::LayerSurface fresh, kept;
        ASSERT_TRUE(PaintInto(fresh, c, w.*c.window, PaintFrom::Afresh));
        ASSERT_TRUE(PaintInto(kept, c, w.*c.window, PaintFrom::KeptLayers));
        EXPECT_EQ(fresh.width(), 2 * at96[i].width()) << c.name;
        const double mean = MeanDifference(at96[i], fresh, 2);
        std::printf("%s: mean difference from its 96-DPI look %.2f\n", c.name, mean);
        EXPECT_LT(mean, c.bound) << c.name;
        // The kept layers are drawn at the scale too.
        EXPECT_LT(MeanDifference(fresh, kept, 1), 0.5) << c.name;
    }
}

}  // namespace
