// Static texts, filled controls, toolbars and registered containers, and the
// gallery window with every control kind the skin paints.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "gfx/gfx.h"

#include "skin/controls/control_records.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/statics_panels.h"
#include "skin_frame_support.h"
#include "skin_gallery.h"
#include "support/test_support.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using skin_gallery::Gallery;
using skin_gallery::Make;

// Registered during static initialisation, like the look tests, so the skin environment is set up
// before any panel test.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new skin_testing::SkinEnvironment);

// The panel colour the tests expect in the panel's record and in the panel's tint.
constexpr COLORREF kPanelColour = RGB(0x30, 0x90, 0xE0);
// The tint expected inside the group box, at alpha 110.
constexpr COLORREF kGroupColour = RGB(0xF0, 0xE0, 0x60);

// Integer luma with weights 3, 6 and 1 out of 10: the test base RGB(0x40, 0x50, 0x60) gives (192 +
// 480 + 96) / 10 = 76.
int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// What the screen shows at (x, y) in the control's window coordinates.
COLORREF Shown(HWND control, int x, int y) {
    win::WindowDc dc(control, GetWindowDC(control));
    return GetPixel(dc.get(), x, y);
}

// The pixel of the skin owner's back buffer at the same spot, offset by the control's rectangle in
// its owner; compared with Shown() it tells what the control drew over.
COLORREF Behind(HWND control, int x, int y) {
    const RECT at = skin::RectInSkinOwner(control);
    return GetPixel(skin::OwnerOf(control)->BackgroundDC.get(), at.left + x, at.top + y);
}

// colour at alpha over background, channel by channel.
COLORREF Over(COLORREF background, COLORREF colour, int alpha) {
    // Integer blending truncates: background 0x40 under colour 0x30 at alpha 70 gives (48 * 70 +
    // 64 * 185) / 255 = 15200 / 255 = 59, which is why the checks allow a few steps.
    auto mix = [alpha](int b, int c) { return (c * alpha + b * (255 - alpha)) / 255; };
    return RGB(mix(GetRValue(background), GetRValue(colour)),
               mix(GetGValue(background), GetGValue(colour)),
               mix(GetBValue(background), GetBValue(colour)));
}

// Each channel must lie within `tolerance` of the other; one channel off is enough to fail.
bool Close(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(int(GetRValue(a)) - GetRValue(b)) <= tolerance &&
           std::abs(int(GetGValue(a)) - GetGValue(b)) <= tolerance &&
           std::abs(int(GetBValue(a)) - GetBValue(b)) <= tolerance;
}

// Reads pixel by pixel through the window DC, so `area` is in the control's window coordinates.
int CountPixels(HWND control, const RECT& area, bool (*test)(COLORREF)) {
    win::WindowDc dc(control, GetWindowDC(control));
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += test(GetPixel(dc.get(), x, y));
    return n;
}

namespace skin_test_png {
// PNG bytes of a w x h picture of one ARGB colour.
skin::Bytes Solid(int w, int h, Gdiplus::ARGB colour) {
    gfx::GfxBitmap bitmap;
    // Returns empty bytes when the bitmap cannot be made.
    if (!bitmap.Create(w, h, PixelFormat32bppARGB)) return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, colour);
    return bitmap.SaveToBytes(gfx::kFormatPng);
}
}  // namespace skin_test_png

// Against the base colour (luma 76): black ink, and a light glow that neither
// the base nor black text can give.
bool Dark(COLORREF c) { return Luma(c) < 40; }
// With the base at luma 76, neither predicate matches the background alone: Dark needs below 40,
// Glowing above 160.
bool Glowing(COLORREF c) { return Luma(c) > 160; }

class Panels : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared before any gallery is built.
        skin::Globals().FirstSizePending = 0;
        // A copy kept so TearDown can put back the control settings this test changes.
        saved_ = skin::ControlSettings();
        // The edit alpha is set to 0 for every panel test.
        engine().SetControlOptions({.editAlpha = 0});
        // A dark base, so the white glow and the tints are easy to tell apart.
        savedBase_ = std::exchange(skin::Globals().BaseColour, RGB(0x40, 0x50, 0x60));
        // Emptied so Commanded() sees only this test's notifications.
        skin_gallery::Log() = {};
    }
    void TearDown() override {
        // Restores the settings and base colour changed in SetUp, in the reverse order.
        skin::ControlSettings() = saved_;
        skin::Globals().BaseColour = savedBase_;
    }
    static skin::SkinEngine& engine() { return *skin::SkinEngine::Instance(); }

  private:
    skin::ControlSkinSettings saved_;
    COLORREF savedBase_ = 0;
};

class GalleryPanels : public Panels {
  protected:
    void SetUp() override {
        Panels::SetUp();
        // Built and shown in SetUp, then settled, so each test starts with the gallery skinned and
        // painted; a missing record stops the test before it shows.
        g.Build();
        ASSERT_TRUE(g.record);
        g.Show();
        skin_gallery::Settle(g.window);
    }
    skin::WindowSkinRecord& rec() { return *g.record; }
    Gallery g;
};

// --- Static texts ---

TEST_F(GalleryPanels, StaticTextsAreRegisteredWithTheirFontsAndKinds) {
    struct Case {
        const char* what;
        HWND control;
        skin::StaticTextKind kind;
    };
    for (const Case& c : {Case{"text", g.staticText, skin::StaticTextKind::Text},
                          Case{"icon", g.iconStatic, skin::StaticTextKind::Icon},
                          Case{"text in the panel", g.panelStatic, skin::StaticTextKind::Text}}) {
        SCOPED_TRACE(c.what);
        // Index 0 means not registered, as the bitmap check below shows; real entries start at 1.
        const int index = rec().StaticTexts.IndexOf(c.control);
        ASSERT_GE(index, 1);
        const skin::StaticTextRecord& r = *rec().StaticTexts.At(index);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_FALSE(r.fontFamily.empty());
        EXPECT_GT(r.fontSize, 0);
        ASSERT_TRUE(skin::TagOf(c.control));
        // The tag stored on the control points back to the same entry and the same window record.
        EXPECT_EQ(skin::TagOf(c.control)->index, index);
        EXPECT_EQ(skin::TagOf(c.control)->owner, g.record);
        // The control's window procedure has been replaced by the skin's static procedure.
        EXPECT_EQ(GetWindowLongPtrW(c.control, GWLP_WNDPROC),
                  reinterpret_cast<LONG_PTR>(skin::StaticTextProc));
    }
    // A bitmap static is not taken; running again takes nothing twice.
    HWND bitmap = Make("Static", "", SS_BITMAP, 0, 0, 10, 10, g.window);
    // Counted before the second pass, so a duplicate or the bitmap static being taken would raise
    // it.
    const int count = rec().StaticTexts.Count();
    skin::SkinStaticTexts(*g.record, g.window);
    EXPECT_EQ(rec().StaticTexts.IndexOf(bitmap), 0);
    EXPECT_EQ(rec().StaticTexts.Count(), count);
}

TEST_F(GalleryPanels, AStaticTextIsDrawnBlackWithAWhiteGlowAndAnIconStaticWithItsIcon) {
    // Paints the gallery and all children synchronously before the pixels are counted.
    RedrawWindow(g.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const RECT area{0, 0, 100, 20};
    // The glyphs must give more than 20 dark pixels and the glow more than 5 light ones; the base
    // colour is neither.
    EXPECT_GT(CountPixels(g.staticText, area, Dark), 20) << "the text";
    EXPECT_GT(CountPixels(g.staticText, area, Glowing), 5) << "its glow";

    // Far right of the text there is only background.
    EXPECT_TRUE(Close(Shown(g.staticText, 118, 10), Behind(g.staticText, 118, 10), 6));

    // The icon's pixel at (8, 8) must be strongly red with little green.
    const COLORREF icon = Shown(g.iconStatic, 8, 8);
    EXPECT_GT(GetRValue(icon), 150);
    EXPECT_LT(GetGValue(icon), 90);

    // A new text is the one shown at once.
    SetWindowTextA(g.staticText, "");
    // No redraw is called between the text changes, so the static must repaint itself when its
    // text changes.
    EXPECT_EQ(CountPixels(g.staticText, area, Dark), 0);
    SetWindowTextA(g.staticText, "新的文字");
    EXPECT_GT(CountPixels(g.staticText, area, Dark), 20);
}

TEST_F(Panels, StaticTextsStillDrawAfterAnEarlierWindowIsDestroyed) {
    // The first window is skinned before the second, so the second's record is not the first one
    // made.
    HWND first = skin_gallery::MakeHost(200, 120, "第一个");
    HWND second = skin_gallery::MakeHost(200, 120, "第二个");
    HWND text = Make("Static", "还在", SS_LEFT, 20, 50, 120, 20, second);
    engine().SkinWindow(first, skin_gallery::PlainOptions());
    engine().SkinWindow(second, skin_gallery::PlainOptions());
    skin::WindowSkinRecord* owner = skin::RecordOfWindow(second);
    ASSERT_TRUE(owner);
    skin::SkinStaticTexts(*owner, second);

    DestroyWindow(first);
    // The second window keeps the same record after the first is destroyed.
    EXPECT_EQ(skin::RecordOfWindow(second), owner);
    ASSERT_TRUE(skin::TagOf(text));
    // The text's tag still names the second window's record, not a stale entry.
    EXPECT_EQ(skin::TagOf(text)->owner, owner) << "still its window's";
    ShowWindow(second, SW_SHOWNOACTIVATE);
    UpdateWindow(second);
    // Forces the label to repaint after the earlier window has gone.
    RedrawWindow(text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(CountPixels(text, RECT{0, 0, 60, 20}, Dark), 10);
    testing_support::SaveScreenshot(second, "skin_panels_static_after_forget.png");
    DestroyWindow(second);
}

// --- Containers ---

TEST_F(GalleryPanels, APanelIsRegisteredOnceWithItsFillAndItsControlsAreSkinned) {
    // The same 1-based convention as the static texts: 0 would mean the panel is not registered.
    const int index = skin::PanelIndexOf(g.record, g.panel);
    ASSERT_GE(index, 1);
    const skin::PanelRecord& p = *rec().Panels.At(index);
    EXPECT_EQ(p.fillColour, kPanelColour);
    // 70 is the fill alpha the gallery gives this panel.
    EXPECT_EQ(p.fillAlpha, 70);
    EXPECT_TRUE(p.fillFlag);
    EXPECT_TRUE(p.subclassed);
    EXPECT_FALSE(p.groupBox);
    EXPECT_EQ(GetWindowLongPtrW(g.panel, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(skin::PanelProc));
    ASSERT_TRUE(skin::TagOf(g.panel));
    EXPECT_EQ(skin::TagOf(g.panel)->index, index);
    EXPECT_EQ(skin::TagOf(g.panel)->owner, g.record);
    // The panel's children are registered in the window's own records: its button, list and
    // up-down control.
    EXPECT_GE(rec().Buttons.IndexOf(g.panelButton), 1);
    EXPECT_GE(rec().ListControls.IndexOf(g.panelList), 1);
    EXPECT_GE(rec().UpDowns.IndexOf(g.panelUpDown), 1);

    const int groupIndex = skin::PanelIndexOf(g.record, g.groupBox);
    ASSERT_GE(groupIndex, 1);
    EXPECT_TRUE(rec().Panels.At(groupIndex)->groupBox);

    const int panels = rec().Panels.Count();
    // A second registration with another colour and alpha must add no entry and leave the first
    // fill in place.
    engine().RegisterPanelFill(g.panel, {.colour = RGB(1, 2, 3), .alpha = 10});
    EXPECT_EQ(rec().Panels.Count(), panels);
    EXPECT_EQ(rec().Panels.At(index)->fillColour, kPanelColour);
}

TEST_F(GalleryPanels, AControlInATranslucentPanelGetsTheBackgroundTintedAtThePanelsAlpha) {
    HWND button = g.panelButton;
    // Returns a memory DC holding what the button should paint as its background; it must be
    // released with ReleaseMemoryDC.
    HDC dc = skin::PaintControlBackground(button, RECT{0, 0, 90, 26});
    ASSERT_TRUE(dc);
    // The expected value is the owner's back buffer under the button, tinted with the panel colour
    // at alpha 70.
    const COLORREF expected = Over(Behind(button, 5, 5), kPanelColour, 70);
    EXPECT_TRUE(Close(GetPixel(dc, 5, 5), expected, 3));
    // Released here; the leak test expects MemoryDcCount() to come back to 0.
    skin::ReleaseMemoryDC(dc);
    // The panel's own background is tinted the same way on screen.
    RECT wr{};
    GetWindowRect(g.panel, &wr);
    const int x = 340, y = 280;  // clear of the panel's controls
    // Checks that the sample point is inside the panel, so the screen pixel below is the panel's
    // own.
    ASSERT_LT(y, wr.bottom - wr.top);
    EXPECT_TRUE(Close(Shown(g.panel, x, y), Over(Behind(g.panel, x, y), kPanelColour, 70), 4));
}

TEST_F(GalleryPanels, AGroupBoxIsTintedOnlyInsideTheRoundedRectangleUnderItsCaptionLine) {
    RedrawWindow(g.groupBox, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT wr{};
    GetWindowRect(g.groupBox, &wr);
    // The group box's whole window-sized background as the skin composes it, read at points the
    // group box paints over on screen.
    HDC background = skin::PaintControlBackground(
        g.groupBox, RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top});
    ASSERT_TRUE(background);
    struct Case {
        const char* what;
        int x, y;
        bool tinted;
        bool onScreen;  // else the background alone: the group box draws its frame there
    };
    // The points in the corner rounding are read from the composed background, since the group box
    // draws its frame over them on screen; above the line and deep inside are read from the
    // screen.
    const Case cases[] = {
        {"above the rounded rectangle", 200, 2, false, true},
        {"the corner outside the rounding", 0, 5, false, false},
        {"just inside the corner", 3, 8, true, false},
        {"inside", 200, 60, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const COLORREF behind = Behind(g.groupBox, c.x, c.y);
        const COLORREF shown =
            c.onScreen ? Shown(g.groupBox, c.x, c.y) : GetPixel(background, c.x, c.y);
        // Tinted points must match the group colour at alpha 110 within 4; untinted ones must
        // match the owner's background within 3.
        if (c.tinted)
            EXPECT_TRUE(Close(shown, Over(behind, kGroupColour, 110), 4));
        else
            EXPECT_TRUE(Close(shown, behind, 3));
    }
    // The memory DC is released, like every other taken from PaintControlBackground.
    skin::ReleaseMemoryDC(background);
}

TEST_F(GalleryPanels, SetPanelAlphaRetintsThePanelAndTheControlsInside) {
    const int index = skin::PanelIndexOf(g.record, g.panel);
    const int x = 340, y = 280;
    // Only the low byte is kept: 0x1C8 becomes 0xC8 = 200.
    engine().SetPanelAlpha(g.panel, 0x1C8);  // the low byte counts: 0xC8
    EXPECT_EQ(rec().Panels.At(index)->fillAlpha, 0xC8);
    // The retint may be painted after the call returns, so the test pumps for up to 3 seconds
    // until the gallery has painted and the screen matches alpha 0xC8.
    EXPECT_TRUE(testing_support::PumpUntil(
        [&] {
            return skin_gallery::PaintedOut(g.window) &&
                   Close(Shown(g.panel, x, y), Over(Behind(g.panel, x, y), kPanelColour, 0xC8), 4);
        },
        3s));
    HDC dc = skin::PaintControlBackground(g.panelButton, RECT{0, 0, 90, 26});
    ASSERT_TRUE(dc);
    // Controls inside the panel are tinted at the new alpha as well.
    EXPECT_TRUE(
        Close(GetPixel(dc, 5, 5), Over(Behind(g.panelButton, 5, 5), kPanelColour, 0xC8), 3));
    skin::ReleaseMemoryDC(dc);

    // A container without a fill colour keeps its alpha.
    HWND bare = Make(skin_gallery::PanelClass(), "", 0, 10, 440, 40, 20, g.window);
    // A fill colour of 0 counts as no fill colour here.
    engine().RegisterPanelFill(bare, {.colour = 0, .alpha = 90});
    const int bareIndex = skin::PanelIndexOf(g.record, bare);
    ASSERT_GE(bareIndex, 1);
    // SetPanelAlpha leaves a container without a fill colour at the alpha it was registered with,
    // 90.
    engine().SetPanelAlpha(bare, 20);
    EXPECT_EQ(rec().Panels.At(bareIndex)->fillAlpha, 90);
}

TEST_F(GalleryPanels, ToolbarsAndFilledControlsAreFilledWithTheirColour) {
    const int bar = rec().FilledControls.IndexOf(g.toolbar);
    ASSERT_GE(bar, 1);
    // The toolbar's fill is the system button face colour.
    EXPECT_EQ(rec().FilledControls.At(bar)->fillColour, GetSysColor(COLOR_BTNFACE));
    // Filled controls carry their tag on the Fill layer, apart from the default layer used by
    // containers.
    const skin::ControlTag* fill = skin::TagOf(g.toolbar, skin::TagLayer::Fill);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->index, bar);
    EXPECT_EQ(fill->owner, g.record);
    EXPECT_EQ(skin::TagOf(g.toolbar), nullptr) << "no children: no container";
    EXPECT_EQ(skin::PanelIndexOf(g.record, g.toolbar), 0) << "no children: no container";

    // A filled control with a child becomes a container tinted for its child.
    HWND box = Make(skin_gallery::PanelClass(), "", 0, 10, 440, 60, 24, g.window);
    HWND inner = Make("BUTTON", "内", BS_PUSHBUTTON, 2, 2, 40, 20, box);
    // Passing panel colour and alpha makes the box a container as well as a filled control, since
    // it has a child.
    engine().AddFilledControl(
        box,
        {.colour = RGB(0x20, 0xA0, 0x40), .panelColour = RGB(0x80, 0x10, 0x10), .panelAlpha = 50});
    const int filled = rec().FilledControls.IndexOf(box);
    ASSERT_GE(filled, 1);
    const int asPanel = skin::PanelIndexOf(g.record, box);
    ASSERT_GE(asPanel, 1);
    // As a container it does not fill with the panel tint; it only tints what its children draw
    // behind them.
    EXPECT_FALSE(rec().Panels.At(asPanel)->fillFlag);
    EXPECT_GE(rec().Buttons.IndexOf(inner), 1);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // x = 55 lies right of the inner button, which spans 2 to 42, so the pixel shows the box's own
    // colour.
    EXPECT_TRUE(Close(Shown(box, 55, 12), RGB(0x20, 0xA0, 0x40), 2)) << "its own flat colour";
    // Registering again subclasses nothing twice.
    engine().AddFilledControl(box, {.colour = RGB(1, 1, 1)});
    // The box was registered last, so its 1-based index equals the count; a duplicate would raise
    // the count past it.
    EXPECT_EQ(rec().FilledControls.Count(), filled);
    EXPECT_NE(GetPropA(box, "Kj_hProc"), reinterpret_cast<HANDLE>(skin::FilledControlProc));
}

TEST_F(Panels, ControlsOfAnUnskinnedWindowAreLeftAlone) {
    HWND skinned = skin_gallery::MakeHost(200, 120, "有皮肤");
    engine().SkinWindow(skinned, skin_gallery::PlainOptions());
    HWND plain = skin_gallery::MakeHost(200, 120, "无皮肤");
    HWND box = Make(skin_gallery::PanelClass(), "", 0, 10, 10, 100, 60, plain);
    HWND button = Make("BUTTON", "按钮", BS_PUSHBUTTON, 5, 5, 60, 24, box);
    // The procedures before any skin call; they must be unchanged afterwards.
    const LONG_PTR boxProc = GetWindowLongPtrW(box, GWLP_WNDPROC);
    const LONG_PTR buttonProc = GetWindowLongPtrW(button, GWLP_WNDPROC);
    // The counts of another, skinned window's record, to show that the calls for the unskinned box
    // add nothing anywhere.
    skin::WindowSkinRecord& r = *skin::RecordOfWindow(skinned);
    const int panels = r.Panels.Count(), filled = r.FilledControls.Count();

    // All three calls target a control whose window has no skin record.
    engine().RegisterPanelFill(box, {.colour = RGB(9, 9, 9), .alpha = 100});
    engine().AddFilledControl(
        box, {.colour = RGB(9, 9, 9), .panelColour = RGB(9, 9, 9), .panelAlpha = 100});
    engine().SetPanelAlpha(box, 10);

    EXPECT_EQ(GetWindowLongPtrW(box, GWLP_WNDPROC), boxProc);
    EXPECT_EQ(GetWindowLongPtrW(button, GWLP_WNDPROC), buttonProc);
    EXPECT_FALSE(skin::TagOf(box));
    EXPECT_FALSE(skin::TagOf(box, skin::TagLayer::Fill));
    EXPECT_FALSE(GetPropA(box, skin::kPropPreviousProc));
    EXPECT_EQ(r.Panels.Count(), panels);
    EXPECT_EQ(r.FilledControls.Count(), filled);
    EXPECT_EQ(r.Panels.IndexOf(box), 0);
    // The plain window first, then the skinned one.
    DestroyWindow(plain);
    DestroyWindow(skinned);
}

// --- Image buttons ---

TEST_F(GalleryPanels, ImageButtonsAreOwnerDrawnAndKeepOneRecord) {
    const skin::Bytes red = skin_test_png::Solid(12, 12, 0xFFC02020);
    struct Case {
        const char* what;
        HWND button;
        bool wasSkinned;
    };
    // A button made after the gallery was skinned, so no skin record holds it yet.
    HWND fresh = Make("BUTTON", "图片", BS_PUSHBUTTON, 100, 440, 60, 26, g.window);
    for (const Case& c : {Case{"a button the skin has not seen", fresh, false},
                          Case{"a skinned push button", g.panelButton, true}}) {
        SCOPED_TRACE(c.what);
        const int before = rec().Buttons.IndexOf(c.button);
        EXPECT_EQ(before >= 1, c.wasSkinned);
        const auto previous = GetPropA(c.button, skin::kPropPreviousProc);
        // 1 means the image button was set up.
        EXPECT_EQ(
            engine().SetImageButton(
                c.button, {.image = red, .layout = skin::ImageLayout::Left, .tooltip = "提示"}),
            1);
        const int index = rec().Buttons.IndexOf(c.button);
        ASSERT_GE(index, 1);
        if (c.wasSkinned) {
            EXPECT_EQ(index, before);
            // The previous-procedure property is unchanged, so an already skinned button is not
            // subclassed a second time.
            EXPECT_EQ(GetPropA(c.button, skin::kPropPreviousProc), previous) << "not again";
        }
        const skin::ButtonRecord& r = *rec().Buttons.At(index);
        EXPECT_EQ(r.kind, skin::ButtonKind::Image);
        EXPECT_EQ(r.image, red);
        // ImageLayout::Left is recorded as the image left of the text.
        EXPECT_TRUE(r.imageLeftOfText);
        // The tooltip text given makes a tooltip window for the button.
        EXPECT_TRUE(r.tooltip.TooltipWindow());
        // The button's style type is switched to owner-drawn.
        EXPECT_EQ(GetWindowLongPtrA(c.button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        ASSERT_TRUE(skin::TagOf(c.button));
        EXPECT_EQ(skin::TagOf(c.button)->index, index);
        EXPECT_EQ(skin::TagOf(c.button)->owner, g.record);
        // The stored previous procedure differs from the current one, so the chain cannot call
        // back into itself.
        EXPECT_NE(GetPropA(c.button, skin::kPropPreviousProc),
                  reinterpret_cast<HANDLE>(GetWindowLongPtrW(c.button, GWLP_WNDPROC)));

        // Turning the image button into an image-set button keeps its record index and replaces
        // the kind and the images.
        EXPECT_EQ(engine().SetImageSetButton(c.button, {.normal = red, .hot = red}), 1);
        EXPECT_EQ(rec().Buttons.IndexOf(c.button), index);
        EXPECT_EQ(rec().Buttons.At(index)->kind, skin::ButtonKind::ImageSet);
        EXPECT_EQ(rec().Buttons.At(index)->hotImage, red);
    }
    RedrawWindow(fresh, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The image-set button shows its picture at (2, 2) at its size.
    const COLORREF shown = Shown(fresh, 6, 6);
    EXPECT_GT(GetRValue(shown), 150);
    EXPECT_LT(GetGValue(shown), 90);

    HWND plain = skin_gallery::MakeHost(100, 60, "无皮肤");
    HWND loose = Make("BUTTON", "图片", BS_PUSHBUTTON, 5, 5, 60, 26, plain);
    // Both calls return 0 for a button in an unskinned window, and its style stays a push button.
    EXPECT_EQ(engine().SetImageButton(loose, {.image = red}), 0);
    EXPECT_EQ(engine().SetImageSetButton(loose, {.normal = red}), 0);
    EXPECT_EQ(GetWindowLongPtrA(loose, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    DestroyWindow(plain);
}

// --- The gallery ---

TEST_F(GalleryPanels, TheGalleryShowsEveryKindAndItsPanelKeepsItsChildrensBehaviour) {
    // A full synchronous repaint of frame, background and every child before the screenshot.
    RedrawWindow(g.window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    skin_gallery::Settle(g.window);
    EXPECT_TRUE(testing_support::SaveScreenshot(g.window, "gallery.png"));
    // Clicking the panel's push button reaches the panel's own procedure.
    SendMessageA(g.panelButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(g.panelButton, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(skin_gallery::Log().Commanded(BN_CLICKED));
}

TEST_F(Panels, TwentyGalleriesLeaveNoObjectBehind) {
    auto cycle = [] {
        // Each gallery is built, shown, painted and settled, then goes out of scope when the
        // lambda ends.
        Gallery g;
        g.Build();
        g.Show();
        RedrawWindow(g.window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        skin_gallery::Settle(g.window);
    };
    // One cycle before counting, so objects the system creates on first use are not counted as
    // leaks.
    cycle();  // first-use caches of the system are not ours
    const long live = win::gdi_count::Live();
    // Skinned windows counted before the loop; the twenty galleries must leave none behind.
    const int windows = skin::WindowCount();
    for (int i = 0; i < 20; ++i) cycle();
    // Pumping for 50 ms lets the destroyed windows' pending messages be handled before counting.
    testing_support::Pump(50ms);  // messages of the destroyed windows
    EXPECT_EQ(win::gdi_count::Live(), live);
    EXPECT_EQ(skin::WindowCount(), windows);
    // Every memory DC from PaintControlBackground must have been released.
    EXPECT_EQ(skin::MemoryDcCount(), 0);
}

}  // namespace
