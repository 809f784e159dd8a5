// Controls painted from the layers they keep: the same pixels as painting
// afresh, in every look; layers drawn again exactly when what they show
// changes (text, size, state, the skin behind); no GDI object left behind by
// a thousand repaints, and none left once the control is gone.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <sstream>
#include <string>

#include "skin/controls/buttons.h"
#include "skin/controls/control_layers.h"
#include "skin/controls/progress.h"
#include "skin_controls_support.h"

namespace {

using namespace skin_controls;
using skin::PaintFrom;

// Registering the environment during static initialisation lets gtest set it up before any test in
// this file runs; the pointer is kept only so the call is made.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

class Layers : public ::testing::Test {
  protected:
    // Each test calls UseProgramSettings before it builds its own showcase.
    void SetUp() override { UseProgramSettings(); }
};

// With `whole` set, the size includes the non-client area, since the window rectangle is moved to
// the origin. For example, (100, 50)-(436, 74) becomes 336 x 24. Otherwise the size is the client
// area alone. The progress-bar comparisons below use the whole size.
SIZE SizeOf(HWND h, bool whole) {
    RECT r{};
    if (whole) {
        GetWindowRect(h, &r);
        OffsetRect(&r, -r.left, -r.top);
    } else {
        GetClientRect(h, &r);
    }
    return SIZE{r.right, r.bottom};
}

// Worst channel difference between two pictures of the same size, and where.
struct Comparison {
    int worst = 0;
    int x = -1, y = -1;
    int over = 0;  // pixels off by more than the allowed 2
};

// Rows and columns are walked over `a` while `b` is indexed with its own width, so `b` must be at
// least as large as `a`. GdiFlush first makes GDI finish drawing into both pictures before their
// bits are read.
Comparison Compare(const skin::LayerSurface& a, const skin::LayerSurface& b) {
    GdiFlush();
    Comparison c;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.Pixels()[y * a.width() + x];
            const std::uint32_t q = b.Pixels()[y * b.width() + x];
            int d = 0;
            for (int shift : {0, 8, 16})
                d = std::max(d, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            if (d > 2) ++c.over;
            // The whole record is replaced only on a strictly larger difference, so ties keep the
            // first position. The running count of pixels over 2 is carried into the new record.
            if (d > c.worst) c = {d, x, y, c.over};
        }
    return c;
}

std::string Describe(const Comparison& c) {
    std::ostringstream s;
    s << "worst channel difference " << c.worst << " at (" << c.x << ", " << c.y << "), " << c.over
      << " pixels off by more than 2";
    return s.str();
}

// Both ways into pictures of their own, black to start with.
template <class Paint>
Comparison BothWays(SIZE size, Paint paint) {
    skin::LayerSurface fresh, kept;
    // If either picture cannot be made, the failure is reported and an empty Comparison with worst
    // 0 is returned. The caller's own check then passes, and only this ADD_FAILURE marks the test.
    if (!fresh.Fit(size.cx, size.cy) || !kept.Fit(size.cx, size.cy)) {
        ADD_FAILURE() << "no picture of " << size.cx << " x " << size.cy;
        return {};
    }
    paint(fresh.dc(), PaintFrom::Afresh);
    // Both calls from kept layers paint over the same picture, so Compare sees the second copy
    // laid over the first.
    paint(kept.dc(), PaintFrom::KeptLayers);
    // Kept layers are copied again the second time: the copy must match too.
    paint(kept.dc(), PaintFrom::KeptLayers);
    return Compare(fresh, kept);
}

// ---------------------------------------------------------------- same look

TEST_F(Layers, PushButtonsLookTheSameFromTheirLayersInEveryState) {
    Showcase w;
    // Every state is painted into a rectangle at the origin that covers the button's client area.
    const SIZE size = SizeOf(w.push, false);
    const RECT rect{0, 0, size.cx, size.cy};
    const struct {
        const char* what;
        UINT state;
    } states[] = {
        {"normal", 0},
        {"lit", skin::kStateHot},
        {"pressed", skin::kStatePressed},
        {"lit and pressed", skin::kStateHot | skin::kStatePressed},
        {"focused", skin::kStateFocus},
        {"disabled", skin::kStateDisabled},
    };
    for (const auto& s : states) {
        const Comparison c = BothWays(size, [&](HDC dc, PaintFrom from) {
            skin::PaintPushButton(w.push, dc, s.state, rect, from);
        });
        // Any state whose worst channel differs by more than 2 fails, and the message names the
        // state, where it happened, and how many pixels were off.
        EXPECT_LE(c.worst, 2) << s.what << ": " << Describe(c);
    }
}

TEST_F(Layers, CheckAndRadioBoxesLookTheSameFromTheirLayers) {
    Showcase w;
    const struct {
        const char* what;
        UINT state;
    } looks[] = {{"normal", 0},
                 {"lit", skin::kStateHot},
                 {"disabled", skin::kStateDisabled},
                 {"focused", skin::kStateFocus},
                 {"lit and focused", skin::kStateHot | skin::kStateFocus}};
    // Two boxes, two check states and five looks give 20 comparisons. The check state goes in
    // through BM_SETCHECK, while the look goes in as the state argument.
    for (HWND box : {w.check, w.radio})
        for (WPARAM check : {BST_UNCHECKED, BST_CHECKED})
            for (const auto& look : looks) {
                SendMessageA(box, BM_SETCHECK, check, 0);
                const Comparison c = BothWays(SizeOf(box, false), [&](HDC dc, PaintFrom from) {
                    skin::PaintBoxInto(box, dc, look.state, from);
                });
                EXPECT_LE(c.worst, 2)
                    << (box == w.check ? "check box " : "radio button ")
                    << (check ? "checked, " : "unchecked, ") << look.what << ": " << Describe(c);
            }
}

TEST_F(Layers, ProgressBarsLookTheSameFromTheirLayersAtEveryFill) {
    Showcase w;
    // Every fill: short bars are all end, the fullest end against the
    // trough's rounded end.
    for (HWND bar : {w.bar, w.vbar})
        for (int position = 0; position <= 100; ++position) {
            // Two bars times 101 positions give 202 comparisons. Each is sized to the bar's whole
            // window, not its client area.
            SendMessageA(bar, PBM_SETPOS, WPARAM(position), 0);
            const Comparison c = BothWays(SizeOf(bar, true), [&](HDC dc, PaintFrom from) {
                skin::PaintProgress(bar, dc, from);
            });
            EXPECT_LE(c.worst, 2) << (bar == w.bar ? "bar at " : "vertical bar at ") << position
                                  << " %: " << Describe(c);
        }
}

TEST_F(Layers, TheScreenShowsTheLayeredBarFilledToTheSamePixel) {
    Showcase w;
    SendMessageA(w.bar, PBM_SETPOS, 37, 0);
    // Pixel 121 lies inside the fill, so it must stand apart from the background behind it by more
    // than 30. Pixel 126 lies past the fill's end, so it must match the empty trough sampled at
    // 200.
    EXPECT_TRUE(ShowsSoon(w.bar, [&] {
        // 37 % of 336: the bar's outline ends at x = 124 - 2.
        return ChannelDistance(ControlPixel(w.bar, 121, 12), BackgroundBehind(w.bar, 121, 12)) >
                   30 &&
               ChannelDistance(ControlPixel(w.bar, 126, 12), ControlPixel(w.bar, 200, 12)) <= 30;
    }));
    testing_support::SaveScreenshot(w.hwnd, "skin_layers_bar_37.png");
}

// ------------------------------------------------------------------- redraws

// Layers drawn while `action` runs.
template <class F>
long RedrawsOf(F action) {
    // Redraws is a running count, so only the difference matters. For example, 40 before and 42
    // after means two layers were drawn during `action`.
    const long before = skin::KeptLayer::Redraws();
    action();
    return skin::KeptLayer::Redraws() - before;
}

TEST_F(Layers, AButtonsFacesAreDrawnAgainOnlyWhenWhatTheyShowChanges) {
    Showcase w;
    // The focus goes to the other button and is settled before counting, so no focus change on
    // `push` is counted below.
    SetFocus(w.push2);
    w.Settle();
    // A hover is RepaintButton with `true` and then `false`, which shows the lit face and the
    // plain face in turn.
    auto hover = [&] {
        skin::RepaintButton(w.push, 0, true);
        skin::RepaintButton(w.push, 0, false);
    };
    // This first hover happens outside any count so that both faces exist. Otherwise, drawing them
    // the first time would show up as redraws in the loop.
    hover();
    EXPECT_EQ(RedrawsOf([&] {
                  for (int i = 0; i < 20; ++i) hover();
              }),
              0)
        << "hovering in and out copies the two kept faces";

    EXPECT_EQ(RedrawsOf([&] {
                  SetWindowTextA(w.push, "重新释放");
                  w.Settle();
                  hover();
              }),
              2)
        << "a new text: both faces again, once";
    EXPECT_EQ(RedrawsOf(hover), 0);

    EXPECT_EQ(RedrawsOf([&] {
                  SetWindowPos(w.push, nullptr, 0, 0, 130, 44,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                  w.Settle();
                  hover();
              }),
              2)
        << "a new size: both faces again, once";
    // A client width of 130 confirms that the resize reached the button, so the two redraws above
    // were for that size.
    RECT now{};
    GetClientRect(w.push, &now);
    EXPECT_EQ(now.right, 130);

    const long moved = RedrawsOf([&] {
        SetWindowPos(w.push, nullptr, 40, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        w.Settle();
        hover();
    });
    // Only at least one redraw is required, since how many layers a different skin piece behind
    // brings is not fixed here.
    EXPECT_GE(moved, 1) << "another piece of the skin behind it: drawn again";
    EXPECT_EQ(RedrawsOf(hover), 0);

    EXPECT_EQ(RedrawsOf([&] {
                  EnableWindow(w.push, FALSE);
                  w.Settle();
              }),
              1)
        << "disabled: its own face";
    EXPECT_EQ(RedrawsOf(hover), 0) << "under the mouse or not, the one disabled face";
    EnableWindow(w.push, TRUE);
    w.Settle();
    // Hovering after re-enabling copies both enabled faces without drawing either one.
    EXPECT_EQ(RedrawsOf(hover), 0) << "the enabled faces were kept while it was disabled";
}

TEST_F(Layers, ABoxDrawsEachOfItsFacesOnce) {
    Showcase w;
    // One round shows four faces: checked and unchecked, each lit and then plain.
    auto round = [&] {
        for (WPARAM check : {BST_CHECKED, BST_UNCHECKED}) {
            SendMessageA(w.check, BM_SETCHECK, check, 0);
            skin::RepaintButton(w.check, 0, true);
            skin::RepaintButton(w.check, 0, false);
        }
    };
    // This round is not counted, so all four faces are drawn before the ten counted rounds must
    // copy them.
    round();
    EXPECT_EQ(RedrawsOf([&] {
                  for (int i = 0; i < 10; ++i) round();
              }),
              0);
    SetWindowTextA(w.check, "开机启动");
    w.Settle();
    // A new text needs at least one face drawn again. The round right after must draw none.
    EXPECT_GE(RedrawsOf(round), 1);
    EXPECT_EQ(RedrawsOf(round), 0);
}

TEST_F(Layers, ABarsLayersAreDrawnAgainOnlyForANewSizeOrSkin) {
    Showcase w;
    auto paintAt = [&](int position) {
        SendMessageA(w.bar, PBM_SETPOS, WPARAM(position), 0);
        skin::PaintProgress(w.bar, nullptr);
    };
    // Painting at 50 first builds the trough and bar layers, so the 79 counted fills from 98 down
    // to 20 find them ready.
    paintAt(50);
    EXPECT_EQ(RedrawsOf([&] {
                  for (int p = 98; p >= 20; --p) paintAt(p);
              }),
              0)
        << "every fill but the shortest and the fullest is copied from the same layers";
    // The second paint at 100 copies the end drawn by the first, so two paints cost one redraw.
    EXPECT_EQ(RedrawsOf([&] {
                  paintAt(100);
                  paintAt(100);
              }),
              1)
        << "the full bar's end once, where it lies";
    paintAt(60);
    EXPECT_EQ(RedrawsOf([&] {
                  SetWindowPos(w.bar, nullptr, 0, 0, 300, 24,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                  w.Settle();
              }),
              2)
        << "a new width: trough and bar again, the end of the same height kept";
    // A new fill at the new width is copied from the layers drawn for that width.
    EXPECT_EQ(RedrawsOf([&] { paintAt(61); }), 0);
    const long moved = RedrawsOf([&] {
        SetWindowPos(w.bar, nullptr, 30, 182, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        w.Settle();
    });
    // Moving the bar to another place over the skin must redraw at least the trough and the bar.
    EXPECT_GE(moved, 2) << "another piece of the skin behind: trough and bar again";
    EXPECT_EQ(RedrawsOf([&] { paintAt(61); }), 0);
}

// ------------------------------------------------------------------ GDI count

TEST_F(Layers, AThousandRepaintsAndHoverChangesLeaveNoGdiObjectBehind) {
    Showcase w;
    // The position cycles through 0 to 100. The mouse moving to (6, 6) and then leaving drives the
    // push button's hover in and out through its messages.
    auto repaint = [&](int i) {
        SendMessageA(w.bar, PBM_SETPOS, WPARAM(i % 101), 0);
        skin::PaintProgress(w.bar, nullptr);
        SendMessageA(w.push, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
        SendMessageA(w.push, WM_MOUSELEAVE, 0, 0);
    };
    // One full cycle before counting creates every layer the loop can use, so what is created on
    // first use is part of the baseline and not counted as left behind.
    for (int i = 0; i < 101; ++i) repaint(i);
    const long live = win::gdi_count::Live();
    for (int i = 0; i < 1000; ++i) repaint(i);
    EXPECT_EQ(win::gdi_count::Live(), live);
    // After all the repaints, no memory DC may remain counted as open.
    EXPECT_EQ(skin::MemoryDcCount(), 0);
}

// GDI objects a control's layers hold: a DC and a bitmap each.
long Held(const skin::ButtonLayers& l) {
    // A layer counts as holding its DC and bitmap only when it has a DC, so a layer not yet drawn
    // adds nothing.
    long n = l.behind.dc() ? 2 : 0;
    for (const skin::KeptLayer& f : l.faces) n += f.dc() ? 2 : 0;
    return n;
}
long Held(const skin::ProgressLayers& l) {
    long n = l.behind.dc() ? 2 : 0;
    for (const skin::KeptLayer* k : {&l.trough, &l.bar, &l.cap}) n += k->dc() ? 2 : 0;
    return n;
}

TEST_F(Layers, ALayersObjectsGoWithTheirControl) {
    Showcase w;
    // Each record is looked up by its window's index. The ASSERT below stops the test if either
    // lookup gives null.
    const skin::ButtonRecord* button = w.Record().Buttons.At(w.Record().Buttons.IndexOf(w.push2));
    const skin::ProgressRecord* bar =
        w.Record().ProgressBars.At(w.Record().ProgressBars.IndexOf(w.bar));
    ASSERT_TRUE(button && bar);
    // Both faces and the bar's layers at 37 % are drawn here, so they are held before counting.
    skin::RepaintButton(w.push2, 0, true);
    skin::RepaintButton(w.push2, 0, false);
    SendMessageA(w.bar, PBM_SETPOS, 37, 0);
    skin::PaintProgress(w.bar, nullptr);
    const long held = Held(button->layers) + Held(bar->layers);
    // 2 * 3 + 2 * 4 = 14 objects: three button layers and four bar layers, at two objects each.
    EXPECT_GE(held, 2 * 3 + 2 * 4) << "the skin behind and two faces; trough, bar and end";
    // What a control keeps, for the record.
    std::printf("kept per control: push button %zu bytes, progress bar %zu bytes\n",
                button->layers.Bytes(), bar->layers.Bytes());
    const long before = win::gdi_count::Live();
    DestroyWindow(w.push2);
    DestroyWindow(w.bar);
    // Destroying the two windows must free exactly the objects their layers held, no more and no
    // fewer.
    EXPECT_EQ(before - win::gdi_count::Live(), held);
    EXPECT_EQ(button->layers.Bytes() + bar->layers.Bytes(), 0u)
        << "the records stay; their pictures went";
}

}  // namespace
