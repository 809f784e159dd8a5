// Frames painted from kept layers: each layer-painted element looks as it does
// drawn afresh, layers are drawn again only when what they show changes, and
// fades copy kept faces without leaking GDI objects.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/kept_layer.h"
#include "skin_frame_support.h"
#include "support/test_support.h"
#include "win/gdi_count.h"

namespace {

using namespace skin_testing;
using skin::KeptLayer;

// gtest takes ownership of the environment and runs its SetUp before the first test; the pointer
// is kept only so that the registration happens during static initialisation.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

// The main window's client size; tests resize relative to it, so kMainWidth + 40 by kMainHeight +
// 20 is 535 x 255.
constexpr int kMainWidth = 495, kMainHeight = 235;
// Channel difference a layer may make against drawing afresh (rounding).
constexpr int kTolerance = 2;

// The program's look, as the main window has it.
class Layers : public ProgramLookFrames {};

// Members follow FrameCase: name, client width and height, help button, window style, then frame,
// gloss and own picture. Trailing members that are left out take their defaults (frame on, no
// gloss, no own picture). So "no frame" turns only the frame off, and "own picture at the top
// right" keeps the frame and sets ownPicture.
const FrameCase kFrames[] = {
    {"main window", kMainWidth, kMainHeight, true, WS_MINIMIZEBOX},
    {"resizable, maximize box", 320, 200, false, WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
    {"odd size, larger", 777, 433, true, WS_MINIMIZEBOX},
    {"the smallest size a frame takes", 200, 150, false, WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
    {"own picture at the top right", 420, 310, false, 0, true, false, true},
    {"caption gloss", 401, 203, true, WS_MINIMIZEBOX, true, true},
    {"no frame", 300, 180, false, 0, false},
};

// Three captures are compared: the buffer from Skinned's first render, a second render at the same
// size that must reuse the kept layers, and a reference render that does not use them.
TEST_F(Layers, AFullRenderFromTheLayersLooksAsOneDrawnAfresh) {
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.name);
        skin::SkinWindowOptions o = MainLikeOptions(c.help);
        // Only cases whose style has a maximize box become resizable frames.
        o.resizable = c.style & WS_MAXIMIZEBOX ? 1 : 0;
        o.frameEnabled = c.frame;
        o.captionGloss = c.gloss;
        // The own-picture case takes the shared background picture, faded in at the top right, as
        // its window's own background.
        if (c.ownPicture) {
            o.ownBackground =
                skin::Bytes(assets::ImgBackground.begin(), assets::ImgBackground.end());
            o.ownBackgroundMode = skin::BackgroundLayout::TopRightFaded;
        }
        // Skinned has already rendered once, so the layers exist before the redraw counter is
        // read.
        HWND hwnd = Skinned(c.width, c.height, o, c.style);
        skin::SkinnedFrame& f = *RecordFor(hwnd);
        const RECT client = ClientRect(hwnd);
        const auto firstDrawn = Buffer(hwnd, client);
        // The counter is global to KeptLayer; any layer drawn again by the following render would
        // raise it.
        const long redraws = KeptLayer::Redraws();
        f.RenderWindow(false);
        EXPECT_EQ(KeptLayer::Redraws(), redraws) << "the same size and look draws nothing";
        const auto composed = Buffer(hwnd, client);
        // RenderAfresh paints without the layers and serves as the reference for both earlier
        // captures.
        f.RenderAfresh();
        const auto fresh = Buffer(hwnd, client);
        // WorstAt uses client.right as the row width to turn the worst pixel's index back into (x,
        // y).
        EXPECT_LE(Worst(firstDrawn, fresh), kTolerance) << WorstAt(firstDrawn, fresh, client.right);
        EXPECT_LE(Worst(composed, fresh), kTolerance) << WorstAt(composed, fresh, client.right);
    }
}

// For every caption button at three alphas, the face copied from its layer is compared with the
// face painted directly at the same alpha onto the same freshly rendered buffer.
TEST_F(Layers, EachCaptionButtonFaceFromItsLayerLooksAsPaintedAfresh) {
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    skin::SkinnedFrame& f = *RecordFor(hwnd);
    // Main-like options with the help button and WS_MINIMIZEBOX give three buttons: help, minimize
    // and close.
    ASSERT_EQ(f.ButtonCount(), 3);
    // Buttons are numbered from 1, as FaceRect, ComposeCaptionButton and PaintCaptionButton take
    // them.
    for (int i = 1; i <= f.ButtonCount(); ++i) {
        std::vector<std::uint32_t> unlit, lit;
        // Unlit as a fade leaves it, half way, fully lit.
        for (int alpha : {0, 120, 240}) {
            SCOPED_TRACE(testing::Message() << "button " << i << ", alpha " << alpha);
            const RECT face = f.FaceRect(i);
            // Each render puts the plain buffer back, so each compose or paint starts from the
            // same background.
            f.RenderWindow(false);
            // The first compose may draw the face into its layer. After another render, the second
            // compose must only copy it, which the unchanged counter shows.
            ASSERT_TRUE(f.ComposeCaptionButton(i, alpha, false));  // drawn and kept
            f.RenderWindow(false);
            const long redraws = KeptLayer::Redraws();
            ASSERT_TRUE(f.ComposeCaptionButton(i, alpha, false));  // copied
            EXPECT_EQ(KeptLayer::Redraws(), redraws);
            const auto kept = Buffer(hwnd, face);

            // The buffer is reset before the direct paint, so the paint does not land on top of
            // the kept face.
            f.RenderWindow(false);
            gfx::GfxGraphics g;
            f.PaintCaptionButton(i, g, false, false, alpha);
            const auto fresh = Buffer(hwnd, face);
            EXPECT_LE(Worst(kept, fresh), kTolerance);
            if (alpha == 0) unlit = kept;
            if (alpha == 240) lit = kept;
        }
        // Without this check the per-alpha comparisons could pass between two identical plain
        // faces.
        EXPECT_GT(Worst(unlit, lit), 40) << "the lit face shows the highlight";
    }
}

TEST_F(Layers, ATitleOrSizeChangeRedrawsItsLayersAndNothingElseDoes) {
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    // Shown and painted, so that repaint and activation messages reach a live frame.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    skin::SkinnedFrame& f = *RecordFor(hwnd);
    const RECT client = ClientRect(hwnd);
    // RenderWindow(true) also puts the render on the window. `before` is the buffer while active.
    f.RenderWindow(true);
    const auto before = Buffer(hwnd, client);
    long redraws = KeptLayer::Redraws();

    // Activation, a repaint and a render at the same size: all copies.
    HWND other = MakeProbeWindow(100, 100, 0, "other");
    windows_.push_back(other);
    ShowWindow(other, SW_SHOW);
    SetActiveWindow(other);
    // The deactivation is both performed and sent to the frame. The buffer must then match the
    // active capture exactly, with no tolerance.
    SendMessageA(hwnd, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    f.RenderWindow(true);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(Worst(Buffer(hwnd, client), before), 0) << "inactive looks as active";
    SetActiveWindow(hwnd);
    SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    f.RenderWindow(true);
    // Through deactivation, an invalidated repaint, reactivation and two renders, the counter has
    // not moved, so every step reused the layers.
    EXPECT_EQ(KeptLayer::Redraws(), redraws);
    EXPECT_EQ(Worst(Buffer(hwnd, client), before), 0);

    // A new title: the title layer alone.
    SetWindowTextA(hwnd, "Vantorel 内存 2.0");
    EXPECT_EQ(KeptLayer::Redraws(), redraws + 1);
    const auto retitled = Buffer(hwnd, client);
    EXPECT_GT(Worst(retitled, before), 40) << "the new title shows";
    // A later render at the same size must not draw the title a second time.
    f.RenderWindow(false);
    EXPECT_EQ(KeptLayer::Redraws(), redraws + 1);
    f.RenderAfresh();
    const auto afresh = Buffer(hwnd, client);
    EXPECT_LE(Worst(retitled, afresh), kTolerance) << WorstAt(retitled, afresh, client.right);

    // A new size: background, title and every button's faces.
    f.RenderWindow(false);
    redraws = KeptLayer::Redraws();
    SetWindowPos(hwnd, nullptr, 0, 0, kMainWidth + 40, kMainHeight + 20,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    f.RenderWindow(false);
    // For the three buttons of the main-like frame this expects 2 + 3 = 5 layers drawn again.
    EXPECT_EQ(KeptLayer::Redraws(), redraws + 2 + f.ButtonCount());
    const RECT bigger = ClientRect(hwnd);
    const auto resized = Buffer(hwnd, bigger);
    f.RenderAfresh();
    EXPECT_LE(Worst(resized, Buffer(hwnd, bigger)), kTolerance);

    // A new picture for the window: the background again.
    f.RenderWindow(false);
    redraws = KeptLayer::Redraws();
    // SetWindowBackground reports success as 1. EXPECT_GE allows more than the background layer to
    // be redrawn.
    ASSERT_EQ(Engine().SetWindowBackground(hwnd, assets::ImgBackground,
                                           skin::BackgroundLayout::TopRightFaded),
              1);
    f.RenderWindow(false);
    EXPECT_GE(KeptLayer::Redraws(), redraws + 1);
}

// The size list ends with the starting size twice, so the last step resizes to the size the window
// already has.
TEST_F(Layers, AtEveryNewSizeTheRegionIsTheRoundedClientAndTheWindowShowsTheRender) {
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    skin::SkinnedFrame& f = *RecordFor(hwnd);
    const SIZE sizes[] = {{kMainWidth + 40, kMainHeight + 20},
                          {320, 200},
                          {777, 433},
                          {kMainWidth, kMainHeight},
                          {kMainWidth, kMainHeight}};
    for (const SIZE& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // RenderWindow(true) is the call that sets the window's region and shows the render.
        f.RenderWindow(true);
        // GetWindowRgn copies into an existing region, hence the empty one. ERROR means the window
        // has no region.
        win::Region shown(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(hwnd, shown.get()), ERROR);
        // The rounded rectangle as the skin has always made it, cut to the
        // window as the system keeps it.
        win::Region expected(CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, 5, 5));
        win::Region window(CreateRectRgn(0, 0, size.cx, size.cy));
        CombineRgn(expected.get(), expected.get(), window.get(), RGN_AND);
        // Comparing raw RGNDATA bytes checks the exact list of rectangles, not only the covered
        // area.
        const auto bytes = RegionBytes(shown.get());
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, RegionBytes(expected.get()));
        // Inside the corners, the window shows what was rendered, newly
        // uncovered parts included.
        const RECT inner{8, 8, size.cx - 8, size.cy - 8};
        win::WindowDc screen(hwnd);
        EXPECT_LE(Worst(Pixels(screen.get(), inner), Buffer(hwnd, inner)), kTolerance);
    }
}

TEST_F(Layers, ATitleLooksAsDrawnAfreshWhenANewWidthCutsItOrGivesItRoom) {
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    SetWindowTextA(hwnd, "Vantorel 内存整理 - 一个相当长的标题 ABCDEFGHIJ");
    // Room to spare, then too narrow for the text on one line, then room
    // again. (Narrower still, the text runs past the title's rectangle, which
    // a drawing afresh under Wine does not cut and the title layer does.)
    for (int width : {kMainWidth + 60, kMainWidth, 330, kMainWidth + 60, 330}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        SetWindowPos(hwnd, nullptr, 0, 0, width, kMainHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // At each width, the layered render is compared with one drawn afresh within kTolerance.
        ExpectLayersAsDrawnAfresh(hwnd, kTolerance);
    }
}

// Each step draws straight onto the buffer, outside the layers. The same-size render after it must
// restore the composed image byte for byte, so the render lays every layer back instead of keeping
// what was drawn in between.
TEST_F(Layers, ARenderAtTheSameSizeLaysBackWhateverWasDrawnOverTheCaption) {
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    skin::SkinnedFrame& f = *RecordFor(hwnd);
    const RECT client = ClientRect(hwnd);
    f.RenderWindow(false);
    const auto composed = Buffer(hwnd, client);
    const struct {
        const char* what;
        std::function<void()> draw;
    } steps[] = {
        {"a lit caption button", [&] { f.ComposeCaptionButton(1, 240, false); }},
        {"a half-lit button painted afresh",
         [&] {
             gfx::GfxGraphics g;
             f.PaintCaptionButton(2, g, false, false, 120);
         }},
        {"a pressed close button",
         [&] {
             gfx::GfxGraphics g;
             f.PaintCaptionButton(3, g, false, true);
         }},
        {"a title painted afresh",
         [&] {
             gfx::GfxGraphics g;
             // A title other than the window's own. The next render must put back the title kept
             // in the layer.
             f.PaintTitle(g, false, "另一个标题");
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.draw();
        // Asserting first that the step changed the buffer by more than 40 makes the exact restore
        // below meaningful.
        ASSERT_GT(Worst(Buffer(hwnd, client), composed), 40) << "the step drew over the buffer";
        f.RenderWindow(false);
        const auto again = Buffer(hwnd, client);
        EXPECT_EQ(Worst(again, composed), 0) << WorstAt(again, composed, client.right);
    }
}

// A child that paints itself one colour, and one that paints nothing and lets
// its parent show through.
constexpr COLORREF kChildColour = RGB(0, 200, 0);

// WM_ERASEBKGND returns 1 so that nothing is erased. A WS_EX_TRANSPARENT child paints nothing at
// all, so whatever its parent put beneath it stays visible.
LRESULT CALLBACK SolidChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        win::PaintDc paint(hwnd);
        if (!(GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) {
            RECT r{};
            GetClientRect(hwnd, &r);
            win::Brush brush(CreateSolidBrush(kChildColour));
            FillRect(paint.get(), &r, brush.get());
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// The class is registered once through a static initialiser, and each call reports a failed
// registration through EXPECT_TRUE.
HWND MakeChild(HWND parent, DWORD exStyle, const RECT& r) {
    static const bool registered = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = SolidChildProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "FrameLayersChild";
        return RegisterClassExA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExA(exStyle, "FrameLayersChild", "", WS_CHILD | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

TEST_F(Layers, ARenderCopiedToTheScreenLeavesOpaqueChildrenAloneAndShowsUnderSeeThroughOnes) {
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    // Both children lie at y 130..160, below the 110-pixel caption, side by side in the client
    // area.
    const RECT opaqueAt{100, 130, 160, 160}, seeThroughAt{220, 130, 280, 160};
    HWND opaque = MakeChild(hwnd, 0, opaqueAt);
    HWND seeThrough = MakeChild(hwnd, WS_EX_TRANSPARENT, seeThroughAt);
    ASSERT_TRUE(opaque && seeThrough);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    // The opaque child is painted so that its green is on screen before any render is copied.
    UpdateWindow(opaque);
    skin::SkinnedFrame& f = *RecordFor(hwnd);
    for (bool sameSize : {false, true}) {
        SCOPED_TRACE(sameSize ? "at the same size" : "at a new size");
        // The first pass grows the window by 10 each way. The second pass keeps that size.
        if (!sameSize)
            SetWindowPos(hwnd, nullptr, 0, 0, kMainWidth + 10, kMainHeight + 10,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Validating the parent keeps a pending WM_PAINT from repainting it between these steps.
        // The opaque child is repainted so that its pixels are current just before the render.
        ValidateRect(hwnd, nullptr);
        InvalidateRect(opaque, nullptr, FALSE);
        UpdateWindow(opaque);
        f.RenderWindow(true);
        // GdiFlush completes batched GDI calls before the screen is read back.
        GdiFlush();
        win::WindowDc screen(hwnd);
        const auto shownOpaque = Pixels(screen.get(), opaqueAt);
        const auto bufferOpaque = Buffer(hwnd, opaqueAt);
        ASSERT_FALSE(shownOpaque.empty());
        EXPECT_TRUE(std::all_of(shownOpaque.begin(), shownOpaque.end(), [](std::uint32_t p) {
            // 0x00C800 is kChildColour, RGB(0, 200, 0), in the 0x00RRGGBB order that Pixels
            // returns.
            return p == 0x00C800;
        })) << "the opaque child keeps its own pixels";
        // Because the render differs there, the green must have survived the copy rather than
        // matching by chance.
        EXPECT_GT(Worst(bufferOpaque, shownOpaque), 40) << "the render differs there";
        EXPECT_LE(Worst(Pixels(screen.get(), seeThroughAt), Buffer(hwnd, seeThroughAt)), kTolerance)
            << "the render shows under the see-through child";
    }
}

TEST_F(Layers, AThousandFadeTicksLeaveTheGdiCountFlat) {
    // Taken before the window exists, for the final check after it is destroyed.
    const long baseline = win::gdi_count::Live();
    HWND hwnd = Skinned(kMainWidth, kMainHeight, MainLikeOptions());
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    skin::SkinnedFrame& f = *RecordFor(hwnd);
    // The centre of button i's hit rectangle, packed as a WM_MOUSEMOVE lParam in client
    // coordinates.
    auto centre = [&f](int i) {
        const skin::CaptionButton& b = *f.Button(i);
        return MAKELPARAM(int(b.left + b.rectWidth / 2), int(b.top + b.rectHeight / 2));
    };
    auto run = [&](int ticks) {
        for (int t = 0; t < ticks; ++t) {
            // Over a button for ten ticks, then the next one: fades in and out.
            if (t % 10 == 0) SendMessageA(hwnd, WM_MOUSEMOVE, 0, centre(1 + (t / 10) % 3));
            // The timer message is sent directly with the frame's fade-timer id, so no real timer
            // or message pump is involved.
            SendMessageA(hwnd, WM_TIMER, WPARAM(skin::FadeTimerId(hwnd)), 0);
        }
    };
    // Sixty ticks run the cycle twice, so each face the fades show has been kept before the counts
    // are taken.
    run(60);  // every face of every button drawn once
    const long live = win::gdi_count::Live();
    const long redraws = KeptLayer::Redraws();
    // A thousand more ticks must neither create GDI objects nor draw any layer again.
    run(1000);
    EXPECT_EQ(win::gdi_count::Live(), live);
    EXPECT_EQ(KeptLayer::Redraws(), redraws) << "ticks copy kept faces";
    // The flat counts hold while the layers still keep bytes.
    EXPECT_GT(f.LayerBytes(), 0u);
    DestroyWindow(hwnd);
    EXPECT_EQ(win::gdi_count::Live(), baseline) << "the layers go with the window";
}

}  // namespace
