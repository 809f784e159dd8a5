// The application's windows with the skin switched on: what each frame
// carries, what its caption buttons do, where the background picture lies,
// dragging from the client area, and opening the settings window again and
// again without a GDI object left behind.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/memory.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/kept_layer.h"
#include "skin/controls/primitives.h"
#include "skin/picture_cache.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "tests/skin_controls_support.h"
#include "toolkit/form.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Pump;
using testing_support::PumpUntil;

// The program's skin for the whole test program, as WinMain holds it.
class SessionEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // One skin session for the whole test program, released in TearDown before the process
        // ends.
        session_ = std::make_unique<app::SkinSession>();
        // Tests switch windows often: no flush utility run at each switch.
        skin::SkinEngine::Instance()->SetDeactivationHandler({});
    }
    void TearDown() override { session_.reset(); }

  private:
    std::unique_ptr<app::SkinSession> session_;
};
// Registration runs at static initialisation; gtest owns the environment.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

// Returns null for a window without a frame; the helpers below rely on that.
skin::SkinnedFrame* RecordOf(HWND hwnd) { return skin::FrameOf(hwnd); }

COLORREF BufferPixel(HWND hwnd, int x, int y) {
    skin::SkinnedFrame* r = RecordOf(hwnd);
    // CLR_INVALID when there is no record or back-buffer DC, so comparisons fail instead of
    // dereferencing null.
    return r && r->BackgroundDC.get() ? GetPixel(r->BackgroundDC.get(), x, y) : CLR_INVALID;
}

// ARGB keeps red in bits 16..23 while COLORREF keeps it in bits 0..7. Alpha is dropped, so
// 0xFF112233 becomes RGB(0x11, 0x22, 0x33).
COLORREF Ref(Gdiplus::ARGB c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// The same per-channel test as in the render tests, but the tolerance must always be given.
bool Close(COLORREF a, COLORREF b, int tolerance) {
    return abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

RECT ClientOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

void PressAt(HWND hwnd, POINT p) {
    // The press may already have destroyed the window, for example on a close button, so the
    // release is sent only while the window still exists.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    if (IsWindow(hwnd)) SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

POINT CentreOf(HWND hwnd, int button) {
    // Buttons are numbered from 1 in CaptionButtons order, so the main window's are 1 help, 2
    // minimize and 3 close. The centre uses integer halves of the button rectangle.
    const skin::CaptionButton& b = *RecordOf(hwnd)->Button(button);
    return POINT{int(b.left + b.rectWidth / 2), int(b.top + b.rectHeight / 2)};
}

class SkinnedApp : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pump lets messages queued during creation run before the test looks at the window.
        ASSERT_TRUE(main.Create());
        Pump(100ms);
    }
    void TearDown() override { main.Destroy(); }
    // Each call makes a new temporary folder, so the settings window starts from a Config.ini that
    // does not yet exist, with both check boxes off.
    std::string Config() { return testing_support::MakeTempDir("vantorel_skin") + "\\Config.ini"; }

    // Declared before `main`, so it is built before the main window and destroyed after it;
    // `system.icons` records tray icons.
    testing_support::FakeSystem system;
    app::MainWindow main;
};

TEST_F(SkinnedApp, BothWindowsCarryTheirFrames) {
    app::SettingsWindow settings(main, Config());
    ASSERT_TRUE(settings.Create(main.Hwnd()));
    // The expected frame of each window: title, caption buttons in order with their tooltips,
    // strip width, whether a help handler is set and whether the frame has a picture of its own.
    const struct {
        const char* what;
        HWND hwnd;
        std::string title;
        std::vector<skin::CaptionButtonKind> kinds;
        std::vector<std::string> tips;
        int stripWidth;
        bool help, ownPicture;
    } cases[] = {
        {"main",
         main.Hwnd(),
         "Vantorel 1.0.0",
         {skin::CaptionButtonKind::Help, skin::CaptionButtonKind::Minimize,
          skin::CaptionButtonKind::Close},
         {"帮助", "最小化", "关闭"},
         95,
         true,
         false},
        {"settings",
         settings.Hwnd(),
         "释放设置",
         {skin::CaptionButtonKind::Close},
         {"关闭"},
         41,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        skin::SkinnedFrame* r = RecordOf(c.hwnd);
        ASSERT_TRUE(r) << "skinned at creation";
        EXPECT_EQ(testing_support::TextOf(c.hwnd), c.title);
        EXPECT_EQ(r->CaptionHeight, 110);
        EXPECT_EQ(r->Resizable, 0);
        EXPECT_EQ(r->ShowTitle, 1);
        std::vector<skin::CaptionButtonKind> kinds;
        std::vector<std::string> tips;
        for (const auto& b : r->CaptionButtons) {
            kinds.push_back(b.kind);
            tips.push_back(b.tooltip);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(tips, c.tips);
        EXPECT_EQ(r->StripWidth, c.stripWidth);
        // The strip ends at the client's right edge. For example, a 495-wide client with a 95-wide
        // strip would give StripX 401.
        EXPECT_EQ(r->StripX, ClientOf(c.hwnd).right - c.stripWidth + 1);
        EXPECT_EQ(bool(r->HelpHandler), c.help);
        EXPECT_EQ(!r->OwnBackgroundImage.empty(), c.ownPicture);
        // The settings picture uses layout 1, top right, as the picture test below checks pixel by
        // pixel.
        if (c.ownPicture) {
            EXPECT_EQ(r->OwnBackgroundMode, skin::BackgroundLayout(1));
        }
        win::Region region(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(c.hwnd, region.get()), ERROR);
        EXPECT_FALSE(PtInRegion(region.get(), 0, 0)) << "the rounded corner";
        // The client area is the frame's own: a press there is not a caption.
        POINT inside{ClientOf(c.hwnd).right / 2, 150};
        ClientToScreen(c.hwnd, &inside);
        EXPECT_EQ(SendMessageA(c.hwnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
    }
    // Process-wide values set by the session: stretched layout for shared pictures and the control
    // look.
    EXPECT_EQ(skin::Globals().BackgroundMode, skin::BackgroundLayout(3));
    EXPECT_EQ(skin::ControlSettings().AccentColour, 0xF8D976u);
    EXPECT_EQ(skin::ControlSettings().TransparentEdits, 1);
    EXPECT_EQ(skin::ControlSettings().EditAlpha, 0);
    // Only the position changes: SWP_NOSIZE keeps the size and SWP_NOACTIVATE leaves activation
    // alone.
    SetWindowPos(settings.Hwnd(), HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    Pump(200ms);
    testing_support::SaveScreenshot(main.Hwnd(), "skin_setup_main.png");
    testing_support::SaveScreenshot(settings.Hwnd(), "skin_setup_settings.png");
}

TEST_F(SkinnedApp, APlainFormStillMovesByItsBackground) {
    tk::FormSpec definition;
    definition.w = 200;
    definition.h = 100;
    tk::Form plain(definition);
    ASSERT_TRUE(plain.Create());
    RECT w;
    GetWindowRect(plain.Hwnd(), &w);
    // The point is the middle of the 200 by 100 form, measured from its window rectangle.
    EXPECT_EQ(SendMessageA(plain.Hwnd(), WM_NCHITTEST, 0, MAKELPARAM(w.left + 100, w.top + 50)),
              HTCAPTION);
}

TEST_F(SkinnedApp, TheMainBackgroundIsThePictureStretched) {
    gfx::GfxBitmap picture;
    // The asset is decoded independently to compute the colour each buffer point should have.
    ASSERT_TRUE(picture.CreateFromBytes(assets::ImgBackground));
    const int w = int(picture.GetImageWidth()), h = int(picture.GetImageHeight());
    const RECT c = ClientOf(main.Hwnd());
    // Points of the back buffer (the background alone), away from the border.
    for (POINT p : {POINT{60, 60}, POINT{250, 150}, POINT{400, 200}, POINT{150, 220}}) {
        // The client point is scaled into picture pixels with integer division. For example, x 250
        // in a 500-wide client over a 1000-wide picture reads picture column 500.
        const COLORREF expected = Ref(picture.GetPixel(p.x * w / c.right, p.y * h / c.bottom));
        EXPECT_TRUE(Close(BufferPixel(main.Hwnd(), p.x, p.y), expected, 40))
            << p.x << "," << p.y << ": " << std::hex << BufferPixel(main.Hwnd(), p.x, p.y)
            << " for " << expected;
    }
}

// The start decodes each picture once: the background's colour, its check and
// the first paint share one decoding.
TEST_F(SkinnedApp, TheStartDecodesEveryPictureOnceTheBackgroundAmongThem) {
    // The fixture's window is destroyed and the cache cleared, so the new window must decode every
    // picture itself.
    main.Destroy();
    skin::ClearPictureCache();
    const long before = gfx::BytesDecoded();
    app::MainWindow again;
    ASSERT_TRUE(again.Create());
    UpdateWindow(again.Hwnd());
    Pump(100ms);
    const long decoded = gfx::BytesDecoded() - before;
    EXPECT_GT(decoded, 0);
    // Each decoding adds one to the counter, so the counter's rise must equal the number of cached
    // pictures; a picture decoded twice would exceed it.
    EXPECT_EQ(std::size_t(decoded), skin::DecodedPictureCount()) << "a picture decoded again";
    ASSERT_TRUE(skin::DecodedPicture(skin::Globals().BackgroundImage));
    // Asking for the background after the start must be served from the cache without another
    // decoding.
    EXPECT_EQ(gfx::BytesDecoded() - before, decoded) << "the background was not among them";
    again.Destroy();
}

TEST_F(SkinnedApp, TheSettingsPictureLiesTopRightWithItsEdgesFaded) {
    app::SettingsWindow settings(main, Config());
    ASSERT_TRUE(settings.Create(main.Hwnd()));
    skin::SkinnedFrame& r = *RecordOf(settings.Hwnd());
    gfx::GfxBitmap faded;
    // The frame's own bytes hold the faded picture exactly as it is drawn.
    ASSERT_TRUE(faded.CreateFromBytes(r.OwnBackgroundImage));
    const int w = int(faded.GetImageWidth());
    const int W = ClientOf(settings.Hwnd()).right;
    // Unscaled, its right edge on the window's.
    for (POINT p : {POINT{W - 60, 60}, POINT{W - 200, 150}, POINT{200, 100}})
        EXPECT_TRUE(Close(BufferPixel(settings.Hwnd(), p.x, p.y),
                          Ref(faded.GetPixel(p.x - (W - w), p.y)), 3))
            << p.x << "," << p.y;
    // The stored picture itself fades to the base colour at its left and bottom.
    const COLORREF base = r.OwnBaseColour & 0xFFFFFF;
    EXPECT_TRUE(Close(Ref(faded.GetPixel(0, 10)), base, 12)) << "left edge";
    EXPECT_TRUE(Close(Ref(faded.GetPixel(w - 5, int(faded.GetImageHeight()) - 1)), base, 12))
        << "bottom edge";
}

TEST_F(SkinnedApp, CaptionButtonsOfTheMainWindow) {
    POINT mouse{};
    GetCursorPos(&mouse);
    PressAt(main.Hwnd(), CentreOf(main.Hwnd(), 1));
    EXPECT_TRUE(main.BalloonVisible()) << "help shows the release balloon";

    PressAt(main.Hwnd(), CentreOf(main.Hwnd(), 2));
    // The window hides asynchronously, so the test waits up to five seconds; the fake system must
    // then hold exactly one tray icon.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(main.Hwnd()); }, 5s))
        << "minimize hides to the tray";
    EXPECT_EQ(system.icons.size(), 1u);
    // The window is shown again so the close button can be pressed next.
    main.ShowMainWindow();
    Pump(100ms);
    EXPECT_TRUE(IsWindowVisible(main.Hwnd()));

    // The handle is kept because, after the close, it is only used to check that both the window
    // and its frame record are gone.
    HWND hwnd = main.Hwnd();
    PressAt(hwnd, CentreOf(hwnd, 3));
    EXPECT_FALSE(IsWindow(hwnd)) << "close closes";
    EXPECT_EQ(skin::RecordOfWindow(hwnd), nullptr);
}

// Messages the move loop sends, seen from outside it.
int g_enteredMove = 0;
// A WH_CALLWNDPROC hook sees messages sent to this thread's windows. WM_ENTERSIZEMOVE marks the
// start of the system's move loop, and the call is always passed on down the chain.
LRESULT CALLBACK WatchMove(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_ENTERSIZEMOVE) ++g_enteredMove;
    return CallNextHookEx(nullptr, code, wp, lp);
}
// Inside the move loop: the mouse goes 30, 20 further, then the button is let go.
HWND g_moving = nullptr;
// A one-shot thread timer: the modal loop dispatches it once, and it moves the cursor 30 right and
// 20 down from where it is.
void CALLBACK MoveMouse(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    POINT p;
    GetCursorPos(&p);
    SetCursorPos(p.x + 30, p.y + 20);
}
// The release is posted in client coordinates, and capture is dropped so the move loop can end.
void CALLBACK LetGo(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(g_moving, &p);
    PostMessageA(g_moving, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    ReleaseCapture();
}

// A move loop that does not end when the button is let go is cancelled after
// a while, instead of holding the test until ctest's timeout. One shot, late:
// a timer ticking inside the loop changes where Wine's loop ends.
bool g_moveCancelled = false;
// The flag is set first, so the test can tell the loop ended only through this cancellation.
void CALLBACK CancelStuckMove(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_moveCancelled = true;
    SendMessageA(g_moving, WM_CANCELMODE, 0, 0);
    PostMessageA(g_moving, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(SkinnedApp, APressOnTheClientAreaDragsTheWindow) {
    HWND hwnd = main.Hwnd();
    // The window is brought to the foreground so the move loop receives the mouse input.
    SetForegroundWindow(hwnd);
    Pump(100ms);
    RECT before;
    GetWindowRect(hwnd, &before);
    const POINT press{300, 150};  // the background between the controls
    POINT screen = press;
    ClientToScreen(hwnd, &screen);
    // The cursor is placed on the pressed point, so the loop measures the 30, 20 movement from
    // there.
    SetCursorPos(screen.x, screen.y);
    Pump(50ms);
    g_enteredMove = 0;
    g_moving = hwnd;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchMove, nullptr, GetCurrentThreadId());
    g_moveCancelled = false;
    // The timers fire at 150 ms and 400 ms, so the mouse moves before the release; the watchdog
    // waits 30 s.
    SetTimer(nullptr, 0, 150, MoveMouse);
    SetTimer(nullptr, 0, 400, LetGo);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 30000, CancelStuckMove);
    // SendMessage returns only when the move loop inside the handler ends, and the timers fire
    // inside that loop.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    // Killed once the loop returns, so a late watchdog cannot reach a later test.
    KillTimer(nullptr, watchdog);
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(g_moveCancelled) << "the move loop did not end when the button was let go";
    EXPECT_EQ(g_enteredMove, 1) << "the system's move loop ran";
    RECT after;
    GetWindowRect(hwnd, &after);
    testing_support::SaveScreenshot(nullptr, "skin_setup_dragged.png");
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 20);
}

// Drives every skinned control of the settings window once: hover, clicks,
// keys and typing.
void UseSettingsControls(app::SettingsWindow& settings) {
    // Each check box receives a hover, a click and a leave, which toggles its state once.
    for (const std::string& name : {app::settings_names::kAuto, app::settings_names::kStartup}) {
        HWND box = settings.Control(name);
        SendMessageA(box, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
        SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        SendMessageA(box, WM_MOUSELEAVE, 0, 0);
    }
    HWND edit = settings.Control(app::settings_names::kInterval);
    // Focus goes to the edit first so the typed character reaches it with its focused look.
    SetFocus(edit);
    SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    SendMessageA(edit, WM_CHAR, '5', 0);
    SendMessageA(edit, WM_MOUSELEAVE, 0, 0);
    HWND save = settings.Control(app::settings_names::kSave);
    SendMessageA(save, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    SendMessageA(save, WM_MOUSELEAVE, 0, 0);
    // The pump lets repaints queued by these messages run while the window still exists.
    Pump(30ms);
}

TEST_F(SkinnedApp, OpeningTheSettingsWindowAgainAndAgainLeavesNothingBehind) {
    const std::string config = Config();
    // Each round builds, skins, drives and destroys one settings window. A failed ASSERT ends only
    // the current round, because it returns from the lambda.
    auto openAndClose = [&] {
        app::SettingsWindow settings(main, config);
        ASSERT_TRUE(settings.Create(main.Hwnd()));
        Pump(30ms);
        ASSERT_TRUE(RecordOf(settings.Hwnd())) << "skinned from scratch";
        ASSERT_GE(RecordOf(settings.Hwnd())
                      ->Edits.IndexOf(settings.Control(app::settings_names::kInterval)),
                  1)
            << "its controls skinned too";
        UseSettingsControls(settings);
        settings.Destroy();
    };
    // First-time caches are not leaks: fonts, classes, and the faces the
    // main window's controls keep for each look they show (focus and the
    // pointer coming back to them can bring a new look in any round, so the
    // objects of layers held are counted apart).
    long perLayer = 0;
    {
        // The objects of a single held layer are measured by creating a 1 by 1 probe, which is
        // freed when the block ends.
        const long before = win::gdi_count::Live();
        skin::KeptLayer probe;
        ASSERT_TRUE(probe.Get(1, 1, 0, [](HDC, int, int) {}));
        perLayer = win::gdi_count::Live() - before;
        ASSERT_GT(perLayer, 0);
    }
    // Live GDI objects minus those of the layers now held. For example, with 3 objects per layer
    // and 4 layers held, 12 are subtracted.
    auto beyondLayers = [perLayer] {
        return win::gdi_count::Live() - perLayer * skin::KeptLayer::Held();
    };
    // Five warm-up rounds fill the first-time caches before the baseline is taken.
    for (int i = 0; i < 5; ++i) openAndClose();
    const long baseline = beyondLayers();
    const long layers = skin::KeptLayer::Held();
    const int windows = skin::WindowCount();
    for (int i = 0; i < 20; ++i) openAndClose();
    EXPECT_EQ(beyondLayers(), baseline);
    // A layer left behind by each opening would add 20.
    EXPECT_LE(skin::KeptLayer::Held() - layers, 10) << "faces are kept per look, a few at most";
    // Every opened window must have left the engine's window list and closed its memory DCs.
    EXPECT_EQ(skin::WindowCount(), windows);
    EXPECT_EQ(skin::MemoryDcCount(), 0);
}

// ------------------------------------------- the program's skinned controls

using skin_controls::BackgroundBehind;
using skin_controls::Blend;
using skin_controls::Brightness;
using skin_controls::ChannelDistance;
using skin_controls::ControlPixel;

// The accent set by the session, 0xF8D976 as the frame test checks.
COLORREF Accent() { return skin::ControlSettings().AccentColour; }

TEST_F(SkinnedApp, TheReleaseButtonIsASkinnedPushButtonThatKeepsTheProgramsTexts) {
    HWND button = main.Control(app::main_names::kRelease);
    skin::SkinnedFrame* r = RecordOf(main.Hwnd());
    ASSERT_TRUE(r);
    // An index of at least 1 means the frame has registered the button.
    const int index = r->Buttons.IndexOf(button);
    ASSERT_GE(index, 1);
    EXPECT_EQ(GetWindowLongPtrA(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    RECT box{};
    GetClientRect(button, &box);
    // After invalidation, the test waits until the corner pixel matches the skin behind it within
    // 3 per channel.
    InvalidateRect(button, nullptr, TRUE);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return ChannelDistance(ControlPixel(button, 0, 0), BackgroundBehind(button, 0, 0)) <= 3;
        },
        5s))
        << "the rounded corner shows the skin";
    // The outline's top middle pixel before any hover, kept to check that the look returns.
    const COLORREF plainTop = ControlPixel(button, box.right / 2, 0);
    SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_LE(ChannelDistance(ControlPixel(button, box.right / 2, 0), Accent()), 3)
        << "under the mouse the outline is the accent";
    SendMessageA(button, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ControlPixel(button, box.right / 2, 0), plainTop) << "and back when it leaves";

    // Read before the 50 ms countdown can finish: no messages pumped.
    SendMessageA(button, BM_CLICK, 0, 0);
    UpdateWindow(button);
    EXPECT_EQ(testing_support::TextOf(button), "正在释放...");
    // The frame's copy of the text must change along with the window text, or the old label would
    // be painted.
    EXPECT_EQ(r->Buttons.At(index)->text, "正在释放...") << "the painted text follows";
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_LE(ChannelDistance(ControlPixel(button, 4, box.bottom / 2), 0xC0C0C0), 3)
        << "disabled while the bar runs down: silver";
    testing_support::SaveScreenshot(main.Hwnd(), "skin_setup_release_running.png");
    // Up to ten seconds for the countdown to end and re-enable the button with its resting text.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(button) != FALSE; }, 10s));
    EXPECT_EQ(r->Buttons.At(index)->text, "一键释放.");
}

// Dark pixels of the percentage label's area, as shown.
int DarkPixelsUnder(HWND label) {
    RECT r{};
    GetClientRect(label, &r);
    // The label's own DC returns the pixels as shown. Three rows are skipped at the top and
    // bottom, and pixels below 200 count as dark.
    HDC dc = GetDC(label);
    int dark = 0;
    for (int y = 3; y < r.bottom - 3; ++y)
        for (int x = 0; x < r.right; ++x) dark += Brightness(GetPixel(dc, x, y)) < 200;
    ReleaseDC(label, dc);
    return dark;
}

TEST_F(SkinnedApp, ThePercentageIsDrawnAgainOverEveryPaintOfTheBar) {
    HWND bar = main.Control(app::main_names::kBar);
    HWND label = main.Control(app::main_names::kPercent);
    ASSERT_GE(RecordOf(main.Hwnd())->ProgressBars.IndexOf(bar), 1);
    main.Bind<tk::Timer>(app::main_names::kRefreshTimer)
        .SetPeriod(0);  // the test sets the bar itself
    for (int position : {50, 20, 80}) {
        SCOPED_TRACE(position);
        SendMessageA(bar, PBM_SETPOS, WPARAM(position), 0);
        UpdateWindow(bar);
        EXPECT_TRUE(PumpUntil([&] { return DarkPixelsUnder(label) > 20; }, 5s))
            << "the label's text over the new bar";
        // The bar's own paint covers the text; the label comes back after it.
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT dirty{};
        EXPECT_TRUE(GetUpdateRect(label, &dirty, FALSE));
        EXPECT_TRUE(PumpUntil([&] { return DarkPixelsUnder(label) > 20; }, 5s));
    }
    // The filled part ends where the formula says: 20 % of 336 is 67 pixels,
    // its rounded rectangle reaching x = 65, well left of the label.
    SendMessageA(bar, PBM_SETPOS, 0, 0);
    UpdateWindow(bar);
    // Row 12 at position 0 is the empty trough; at position 20, any column differing from it by
    // more than 20 belongs to the fill.
    const auto trough = skin_controls::Row(bar, 12);
    SendMessageA(bar, PBM_SETPOS, 20, 0);
    UpdateWindow(bar);
    const auto row = skin_controls::Row(bar, 12);
    ASSERT_EQ(row.size(), trough.size());
    int last = -1;
    for (size_t x = 0; x < row.size(); ++x)
        if (ChannelDistance(row[x], trough[x]) > 20) last = int(x);
    EXPECT_EQ(last, 65);
    testing_support::SaveScreenshot(main.Hwnd(), "skin_setup_bar_20.png");
}

// Where the two check-box pictures differ most (both opaque).
struct TellingPixel {
    int x = 0, y = 0;
    COLORREF off = 0, on = 0;
};
// Compares the 13 by 13 pixels of both check-box pictures where both are opaque. If decoding
// fails, it returns zeros, which the distance check in the test then rejects.
TellingPixel FindTellingPixel() {
    gfx::GfxBitmap off, on;
    TellingPixel best;
    if (!off.CreateFromBytes(assets::ImgCheckOff) || !on.CreateFromBytes(assets::ImgCheckOn))
        return best;
    int most = -1;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            const Gdiplus::ARGB a = off.GetPixel(x, y), b = on.GetPixel(x, y);
            if ((a >> 24) != 0xFF || (b >> 24) != 0xFF) continue;
            const int d = ChannelDistance(Ref(a), Ref(b));
            // The strict comparison keeps the first pixel found, in row order, among equal
            // distances.
            if (d > most) best = {x, y, Ref(a), Ref(b)}, most = d;
        }
    return best;
}

TEST_F(SkinnedApp, TheSettingsCheckBoxesShowTheirStateAfterClicksKeysAndMessages) {
    app::SettingsWindow settings(main, Config());
    ASSERT_TRUE(settings.Create(main.Hwnd()));
    Pump(100ms);
    const TellingPixel p = FindTellingPixel();
    ASSERT_GT(ChannelDistance(p.on, p.off), 60);
    for (const std::string& name : {app::settings_names::kAuto, app::settings_names::kStartup}) {
        SCOPED_TRACE(name);
        HWND box = settings.Control(name);
        ASSERT_GE(RecordOf(settings.Hwnd())->Buttons.IndexOf(box), 1);
        RECT client{};
        GetClientRect(box, &client);
        // The 13-pixel picture is centred vertically; for example, a 20-pixel-high box gives a top
        // offset of 3.
        const int top = (client.bottom - 13) / 2;
        // Waits for the look, with a limit: the repaint comes from the loop.
        auto shows = [&](bool checked) {
            return PumpUntil(
                [&] {
                    const COLORREF c = ControlPixel(box, p.x, top + p.y);
                    return ChannelDistance(c, checked ? p.on : p.off) <= 6;
                },
                5s);
        };
        ASSERT_FALSE(settings.Bind<tk::CheckBox>(name).Checked()) << "a new Config.ini: both off";
        EXPECT_TRUE(shows(false));
        SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        EXPECT_TRUE(settings.Bind<tk::CheckBox>(name).Checked());
        EXPECT_TRUE(shows(true)) << "after a click";
        SetFocus(box);
        // With focus on the box, the space key toggles the check once more, back to off.
        SendMessageA(box, WM_KEYDOWN, VK_SPACE, 0);
        SendMessageA(box, WM_KEYUP, VK_SPACE, 0);
        EXPECT_FALSE(settings.Bind<tk::CheckBox>(name).Checked());
        EXPECT_TRUE(shows(false)) << "after the space key";
        // BM_SETCHECK changes the state without any input, and the look must still follow.
        SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_TRUE(shows(true)) << "after BM_SETCHECK";
        SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
        EXPECT_TRUE(shows(false));
    }
    testing_support::SaveScreenshot(settings.Hwnd(), "skin_setup_settings_boxes.png");
}

// The darkest pixel of the edit's client area: its text.
int DarkestText(HWND edit) {
    RECT wr{}, cr{};
    GetWindowRect(edit, &wr);
    GetClientRect(edit, &cr);
    HDC dc = GetDC(edit);
    // The search starts at 765 and keeps the smallest brightness found; an empty client area
    // returns 765.
    int darkest = 765;
    for (int y = 0; y < cr.bottom; ++y)
        for (int x = 0; x < cr.right; ++x)
            darkest = std::min(darkest, Brightness(GetPixel(dc, x, y)));
    ReleaseDC(edit, dc);
    return darkest;
}

TEST_F(SkinnedApp, TheIntervalEditTakesDigitsShowsTheSkinAndLooksDisabledWhileAutoIsOff) {
    app::SettingsWindow settings(main, Config());
    ASSERT_TRUE(settings.Create(main.Hwnd()));
    Pump(100ms);
    HWND edit = settings.Control(app::settings_names::kInterval);
    HWND save = settings.Control(app::settings_names::kSave);
    ASSERT_GE(RecordOf(settings.Hwnd())->Edits.IndexOf(edit), 1);
    RECT box{};
    GetWindowRect(edit, &box);
    const int mid = (box.right - box.left) / 2;
    // Waits until the top middle pixel equals the given colour blended at `alpha` over the skin
    // behind it.
    auto frameIs = [&](COLORREF colour, int alpha) {
        return PumpUntil(
            [&] {
                return ChannelDistance(ControlPixel(edit, mid, 0),
                                       Blend(colour, alpha, BackgroundBehind(edit, mid, 0))) <= 6;
            },
            5s);
    };

    ASSERT_TRUE(settings.Bind<tk::Control>(app::settings_names::kInterval).Disabled());
    SetWindowTextA(edit, "60");  // a new Config.ini leaves it empty
    EXPECT_TRUE(frameIs(0x000000, 80)) << "a 1-pixel frame of black/80";
    const int disabledText = DarkestText(edit);
    EXPECT_GT(disabledText, 150) << "grey text while 自动优化 is off";
    EXPECT_LT(disabledText, 600) << "but its text all the same";
    HWND autoBox = settings.Control(app::settings_names::kAuto);
    // Turning the auto box on enables the interval edit.
    SendMessageA(autoBox, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(autoBox, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    ASSERT_FALSE(settings.Bind<tk::Control>(app::settings_names::kInterval).Disabled());
    EXPECT_TRUE(PumpUntil([&] { return DarkestText(edit) < 100; }, 5s))
        << "black text once it is on";

    // The client area beside the centred text is the skin seen through.
    RECT client{};
    GetClientRect(edit, &client);
    POINT offset{0, 0};
    MapWindowPoints(edit, nullptr, &offset, 1);
    // The client area's offset inside the window, so client points can be passed in the window
    // coordinates that ControlPixel takes.
    const int fx = offset.x - box.left, fy = offset.y - box.top;
    // Two pixels right of the client's left edge at mid height, left of the centred text.
    EXPECT_LE(ChannelDistance(ControlPixel(edit, fx + 2, fy + client.bottom / 2),
                              BackgroundBehind(edit, fx + 2, fy + client.bottom / 2)),
              6);

    SetFocus(edit);
    EXPECT_TRUE(frameIs(Accent(), 180)) << "focused: the accent";
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // Selecting everything makes the typing replace "60", and the letter is rejected, leaving
    // "125".
    for (char ch : std::string("12a5")) SendMessageA(edit, WM_CHAR, WPARAM(ch), 0);
    EXPECT_EQ(testing_support::TextOf(edit), "125") << "digits only";
    Pump(50ms);  // the edit's own repaint after typing comes first
    SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    // When hot, both of the two top rows show the accent.
    for (int y : {0, 1})
        EXPECT_LE(ChannelDistance(ControlPixel(edit, mid, y),
                                  Blend(Accent(), 180, BackgroundBehind(edit, mid, y))),
                  6)
            << "hot: two pixels of the accent, row " << y;
    SendMessageA(edit, WM_MOUSELEAVE, 0, 0);
    // Moving focus to the save button returns the frame to black at alpha 80.
    SetFocus(save);
    EXPECT_TRUE(frameIs(0x000000, 80));
    testing_support::SaveScreenshot(settings.Hwnd(), "skin_setup_settings_interval.png");
}

}  // namespace
