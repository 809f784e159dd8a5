// The skin object and the records: a record found from its window, freeing a
// record, skinning a window, handlers and options, and the tooltip.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "skin/controls/control_tags.h"
#include "skin_engine_test_support.h"
#include "support/test_support.h"
#include "win/gdi_count.h"

namespace {

using skin_engine_test::SkinEnvironment;
using skin_engine_test::TestWindow;

// Same static registration of the shared environment as in the other test file.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

int PropInt(HWND hwnd, const char* tag) {
    // The property holds an integer in a handle-sized slot. A missing property reads as 0.
    return int(reinterpret_cast<INT_PTR>(GetPropA(hwnd, tag)));
}

// A record as SkinWindow leaves it, without going through the frame procedure.
skin::SkinnedFrame& AddRecord(HWND hwnd) {
    // Attaches a frame record for the window and gives the window its number property, without
    // subclassing it.
    auto& frame = static_cast<skin::SkinnedFrame&>(
        skin::AttachRecord(std::make_unique<skin::SkinnedFrame>(SkinEnvironment::Engine(), hwnd)));
    skin::NumberWindow(hwnd);
    return frame;
}

// A 30 x 20, 32-bit bitmap: exactly one GDI object.
win::Bitmap NewBitmap() { return win::Bitmap(CreateBitmap(30, 20, 1, 32, nullptr)); }

// Every handle reported by the delete observer, in order and with repeats kept, so a handle freed
// twice shows up twice.
std::vector<const void*> g_deleted;
void RecordDeletion(const void* handle) { g_deleted.push_back(handle); }

class Records : public ::testing::Test {
  protected:
    // Freeing all records after each test keeps records from leaking into later tests.
    void TearDown() override { skin::FreeAllRecords(); }
};

// ----------------------------------------------------------------- window list

TEST_F(Records, ARecordIsFoundFromItsWindowAlone) {
    TestWindow a, b, stranger;
    skin::SkinnedFrame& first = AddRecord(a.hwnd);
    skin::SkinnedFrame& second = AddRecord(b.hwnd);
    EXPECT_EQ(skin::WindowCount(), 2);
    EXPECT_EQ(skin::RecordOfWindow(a.hwnd), &first);
    EXPECT_EQ(skin::RecordOfWindow(b.hwnd), &second);
    EXPECT_EQ(skin::FrameOf(b.hwnd), &second);
    EXPECT_EQ(skin::RecordOfWindow(stranger.hwnd), nullptr);
    EXPECT_EQ(skin::RecordOfWindow(nullptr), nullptr);
    // Outside readers see a number on each skinned window; the skin itself
    // never reads it, so a forged one names nothing.
    EXPECT_NE(PropInt(a.hwnd, skin::kPropWindowNumber), PropInt(b.hwnd, skin::kPropWindowNumber));
    // Copying a's number onto an unskinned window does not make it find a's record. Removing the
    // property from a still finds a's record, so lookup goes by the window handle.
    SetPropA(stranger.hwnd, skin::kPropWindowNumber, GetPropA(a.hwnd, skin::kPropWindowNumber));
    EXPECT_EQ(skin::RecordOfWindow(stranger.hwnd), nullptr);
    RemovePropA(a.hwnd, skin::kPropWindowNumber);
    EXPECT_EQ(skin::RecordOfWindow(a.hwnd), &first);
    // A second record for a window keeps the first.
    EXPECT_EQ(&AddRecord(a.hwnd), &first);
    EXPECT_EQ(skin::WindowCount(), 2);
}

TEST_F(Records, ForgettingOneOfThreeLeavesTheOthersAndFreesEachObjectOnce) {
    const long baseline = win::gdi_count::Live();
    g_deleted.clear();
    // The observer logs every deletion until the previous observer is restored after the block.
    const auto previousObserver = win::gdi_count::SetDeleteObserver(RecordDeletion);
    {
        TestWindow windows[3];
        HWND buttons[3], filled[3];
        std::vector<const void*> firstObjects;
        HBITMAP firstRender = nullptr;
        for (int i = 0; i < 3; ++i) {
            TestWindow& w = windows[i];
            buttons[i] = w.Child("BUTTON", BS_PUSHBUTTON, 10, 10, 60, 20);
            filled[i] = w.Child("Edit", 0, 10, 40, 60, 20);
            skin::SkinnedFrame& r = AddRecord(w.hwnd);
            // Each tag names the owning record, the index returned by registering the control, and
            // the procedure to chain to. Edits are tagged on the Fill layer.
            skin::Tag(buttons[i], &r, r.Buttons.Register(buttons[i]), &DefWindowProcA);
            skin::Tag(filled[i], &r, r.FilledControls.Register(filled[i]), &DefWindowProcA,
                      skin::TagLayer::Fill);
            skin::Tag(w.hwnd, &r, 0, &DefWindowProcA);

            // Two renders, two kept layers and a see-through brush, as a shown window has.
            win::Bitmap render1 = NewBitmap(), render2 = NewBitmap();
            if (i == 0) firstRender = render1.get();
            r.BackgroundDC.Select(std::move(render1));
            // The second render's handle is saved before the bitmap is moved into the back buffer.
            HBITMAP current = render2.get();
            r.BackgroundDC.Select(std::move(render2));
            // A Get with an empty drawing makes each kept layer create its DC and bitmap.
            r.BaseLayer.Get(8, 8, 1, [](HDC, int, int) {});
            r.TitleLayer.Get(8, 8, 1, [](HDC, int, int) {});
            skin::ControlBrush see;
            see.bitmap = NewBitmap();
            see.brush = win::Brush(CreatePatternBrush(see.bitmap.get()));
            SetPropA(filled[i], skin::kPropSeeThroughBrush, see.brush.get());
            SetPropA(filled[i], skin::kPropSeeThroughBitmap, see.bitmap.get());
            if (i == 0) {
                // The first record's eight handles: the back-buffer DC and its current bitmap,
                // each layer's DC and bitmap, and the see-through bitmap and brush.
                firstObjects = {
                    r.BackgroundDC.get(), current,
                    r.BaseLayer.dc(),     GetCurrentObject(r.BaseLayer.dc(), OBJ_BITMAP),
                    r.TitleLayer.dc(),    GetCurrentObject(r.TitleLayer.dc(), OBJ_BITMAP),
                    see.bitmap.get(),     see.brush.get()};
            }
            // Once moved into ControlBrushes, the brush and bitmap belong to the record, so
            // forgetting the record must free them.
            r.ControlBrushes[filled[i]] = std::move(see);
        }
        const long perRecord = (win::gdi_count::Live() - baseline) / 3;
        // The eight objects per record are two for the back buffer, two for each of the two
        // layers, and two for the see-through brush.
        ASSERT_EQ(perRecord, 8);
        // The second render freed the first one's bitmap.
        EXPECT_EQ(std::count(g_deleted.begin(), g_deleted.end(), firstRender), 1);

        skin::ForgetWindow(windows[0].hwnd);

        EXPECT_EQ(skin::WindowCount(), 2);
        EXPECT_EQ(skin::RecordOfWindow(windows[0].hwnd), nullptr);
        for (int i : {1, 2}) {
            skin::WindowSkinRecord* r = skin::RecordOfWindow(windows[i].hwnd);
            ASSERT_TRUE(r) << i;
            EXPECT_EQ(r->Window, windows[i].hwnd);
            // The surviving records keep their tags, so their controls still resolve to them.
            EXPECT_EQ(skin::TagOf(buttons[i])->owner, r) << "its controls still lead to it";
            EXPECT_EQ(skin::TagOf(filled[i], skin::TagLayer::Fill)->owner, r);
        }
        // The forgotten window's controls lead nowhere, and still chain on.
        for (HWND h : {buttons[0], windows[0].hwnd}) {
            ASSERT_TRUE(skin::TagOf(h));
            EXPECT_EQ(skin::TagOf(h)->owner, nullptr);
            // Tags of a forgotten window lose their owner but keep the previous procedure, so
            // messages still chain through.
            EXPECT_EQ(skin::TagOf(h)->previous, &DefWindowProcA);
        }
        EXPECT_EQ(skin::TagOf(filled[0], skin::TagLayer::Fill)->owner, nullptr);

        for (const void* h : firstObjects) {
            EXPECT_EQ(std::count(g_deleted.begin(), g_deleted.end(), h), 1) << h;
            EXPECT_EQ(GetObjectType(HGDIOBJ(h)), 0u) << "still alive: " << h;
        }
        // Only the two surviving records' objects are still alive.
        EXPECT_EQ(win::gdi_count::Live() - baseline, 2 * perRecord);
        // The brush handed to the forgotten window's control is gone for outside readers.
        EXPECT_EQ(GetPropA(filled[0], skin::kPropSeeThroughBrush), nullptr);
        EXPECT_EQ(GetPropA(filled[0], skin::kPropSeeThroughBitmap), nullptr);
        // The survivors' handles are untouched.
        EXPECT_NE(GetObjectType(skin::RecordOfWindow(windows[1].hwnd)->BackgroundDC.bitmap()), 0u);

        skin::ForgetWindow(windows[2].hwnd);
        skin::ForgetWindow(windows[1].hwnd);
        EXPECT_EQ(skin::WindowCount(), 0);
        // Not subclassed here: their WM_NCDESTROY would not reach the skin.
        for (int i = 0; i < 3; ++i)
            for (HWND h : {buttons[i], filled[i], windows[i].hwnd}) skin::ForgetTags(h);
    }
    win::gdi_count::SetDeleteObserver(previousObserver);
    EXPECT_EQ(win::gdi_count::Live(), baseline);
    std::vector<const void*> sorted = g_deleted;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, equal neighbours mean a handle was deleted more than once.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "a handle was deleted twice";
}

TEST_F(Records, ForgettingAnUnknownWindowLeavesTheOthers) {
    TestWindow a, b, stranger;
    skin::SkinnedFrame& first = AddRecord(a.hwnd);
    skin::SkinnedFrame& second = AddRecord(b.hwnd);
    // A null window and an unrecorded one are both ignored, leaving the list as it was.
    skin::ForgetWindow(nullptr);
    skin::ForgetWindow(stranger.hwnd);
    EXPECT_EQ(skin::WindowCount(), 2);
    EXPECT_EQ(skin::RecordOfWindow(a.hwnd), &first);
    EXPECT_EQ(skin::RecordOfWindow(b.hwnd), &second);
}

// The previous procedure must see WM_NCDESTROY even though the record's tooltip
// subclasses the window and the record goes before the message is passed on.
bool g_sawNcDestroy = false;
// The class procedure, last in the chain. It notes whether WM_NCDESTROY reached it.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) g_sawNcDestroy = true;
    return DefWindowProcA(hwnd, msg, wp, lp);
}
LRESULT CALLBACK ForgettingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The previous procedure is read before ForgetWindow runs. The call after it therefore does
    // not depend on the property outliving the record.
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, skin::kPropPreviousProc));
    if (msg == WM_NCDESTROY) skin::ForgetWindow(hwnd);
    return CallWindowProcA(previous, hwnd, msg, wp, lp);
}

TEST_F(Records, ForgettingAtNcDestroyKeepsThePreviousProcedureChained) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VantorelRecordingWindow";
    // If the class already exists, registration fails harmlessly and the existing class, with the
    // same procedure, is used.
    RegisterClassExA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_TRUE(hwnd);
    skin::TooltipObject& tip = AddRecord(hwnd).Tooltip;
    HWND tooltip = tip.TooltipCreate(hwnd, false);
    ASSERT_TRUE(tooltip);
    tip.TooltipAddTool(RECT{0, 0, 50, 20}, "帮助", 1);
    // ForgettingProc goes in on top of the window's procedure, which is stored under the property
    // it chains through.
    SetPropA(hwnd, skin::kPropPreviousProc,
             reinterpret_cast<HANDLE>(SetWindowLongPtrA(
                 hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ForgettingProc))));
    g_sawNcDestroy = false;
    // Destruction frees the record at WM_NCDESTROY. The class procedure must still see that
    // message, and the record's tooltip window must be destroyed with it.
    DestroyWindow(hwnd);
    EXPECT_TRUE(g_sawNcDestroy);
    EXPECT_EQ(skin::WindowCount(), 0);
    EXPECT_FALSE(IsWindow(tooltip)) << "the tooltip went with the record";
}

TEST_F(Records, FreeAllRecordsEmptiesTheListAndFreesTheBackBuffers) {
    const long baseline = win::gdi_count::Live();
    TestWindow a, b;
    for (HWND w : {a.hwnd, b.hwnd}) {
        AddRecord(w).BackgroundDC.Select(NewBitmap());
    }
    // Each record adds its back-buffer DC and its bitmap: 2 objects per record, 4 in all.
    EXPECT_EQ(win::gdi_count::Live(), baseline + 4);
    skin::FreeAllRecords();
    EXPECT_EQ(skin::WindowCount(), 0);
    EXPECT_EQ(win::gdi_count::Live(), baseline);
}

// -------------------------------------------------------------- skinning a window

class Skinning : public Records {
  protected:
    // The shared engine owned by the environment, not a fresh one.
    skin::SkinEngine& engine = SkinEnvironment::Engine();
};

TEST_F(Skinning, SkinningTwiceLeavesOneRecordAndOneSubclass) {
    TestWindow w;
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w.hwnd, GWLP_WNDPROC));
    engine.SkinWindow(w.hwnd, {});
    // Skinning a window a second time must not add a record or a second layer of subclassing.
    engine.SkinWindow(w.hwnd, {});
    EXPECT_EQ(skin::WindowCount(), 1);
    // A skinned frame is a Unicode window: its procedure reads back as itself
    // only through the W call.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.hwnd, GWLP_WNDPROC)),
              skin::SkinEngine::FrameProcEntry());
    EXPECT_GE(PropInt(w.hwnd, skin::kPropWindowNumber), 1) << "numbered for outside readers";
    const skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetPropA(w.hwnd, skin::kPropPreviousProc)), r.PreviousProc);
    // Had the second call subclassed again, the stored previous procedure would be the frame entry
    // itself, and the window would chain to itself.
    EXPECT_NE(r.PreviousProc, skin::SkinEngine::FrameProcEntry());
    // Chaining through the stored procedure reaches the window's own procedure.
    EXPECT_EQ(CallWindowProcA(r.PreviousProc, w.hwnd, WM_GETTEXTLENGTH, 0, 0),
              CallWindowProcA(original, w.hwnd, WM_GETTEXTLENGTH, 0, 0));
    // These checks are the defaults a plain SkinWindow call is expected to set.
    EXPECT_TRUE(GetWindowLongPtrA(w.hwnd, GWL_STYLE) & WS_SYSMENU);
    EXPECT_EQ(r.Skinned, 1);
    EXPECT_EQ(r.Dirty, 1);
    EXPECT_EQ(engine.ResizeBorder, 3);
    EXPECT_EQ(r.TitleFont, "宋体");
    EXPECT_EQ(r.TitleColour, 0xFFFFFFu);
    EXPECT_EQ(r.TitleHaloColour, 0x808080u);
    ShowWindow(w.hwnd, SW_SHOWNOACTIVATE);
    testing_support::Pump(std::chrono::milliseconds(100));
    testing_support::SaveScreenshot(w.hwnd, "skin_records_skinned_window.png");
}

TEST_F(Skinning, CaptionHeightIsAtLeast25) {
    const struct {
        std::optional<int> given;
        int expected;
    } cases[] = {{{}, 25}, {0, 25}, {-5, 25}, {24, 25}, {25, 25}, {26, 26}, {110, 110}};
    for (const auto& c : cases) {
        TestWindow w;
        skin::SkinWindowOptions o;
        o.captionHeight = c.given;
        engine.SkinWindow(w.hwnd, o);
        ASSERT_TRUE(skin::FrameOf(w.hwnd));
        EXPECT_EQ(skin::FrameOf(w.hwnd)->CaptionHeight, c.expected) << c.given.value_or(-1);
        // Each window is forgotten before its TestWindow goes out of scope, leaving no record
        // behind.
        skin::ForgetWindow(w.hwnd);
    }
}

TEST_F(Skinning, StandardButtonsFollowTheStyleAndSetTheStripWidth) {
    const struct {
        DWORD style;
        int help, menu;
        std::vector<skin::CaptionButtonKind> kinds;
        int stripWidth;
    } cases[] = {
        {WS_POPUP, 0, 0, {skin::CaptionButtonKind::Close}, 38 + 3},
        {WS_POPUP, 1, 0, {skin::CaptionButtonKind::Help, skin::CaptionButtonKind::Close}, 68},
        {WS_POPUP | WS_MINIMIZEBOX,
         1,
         0,
         {skin::CaptionButtonKind::Help, skin::CaptionButtonKind::Minimize,
          skin::CaptionButtonKind::Close},
         95},
        {WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         1,
         0,
         {skin::CaptionButtonKind::Help, skin::CaptionButtonKind::Minimize,
          skin::CaptionButtonKind::Maximize, skin::CaptionButtonKind::Close},
         26 * 3 + 38 + 3 + 3},
        {WS_POPUP | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         1,
         1,
         {skin::CaptionButtonKind::Help, skin::CaptionButtonKind::Menu,
          skin::CaptionButtonKind::Minimize, skin::CaptionButtonKind::Maximize,
          skin::CaptionButtonKind::Close},
         26 * 4 + 38 + 4 + 3},
    };
    for (const auto& c : cases) {
        TestWindow w(c.style);
        skin::SkinWindowOptions o;
        o.helpButton = c.help;
        o.menuButton = c.menu;
        engine.SkinWindow(w.hwnd, o);
        skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
        std::vector<skin::CaptionButtonKind> kinds;
        for (const auto& b : r.CaptionButtons) kinds.push_back(b.kind);
        EXPECT_EQ(kinds, c.kinds) << c.stripWidth;
        EXPECT_EQ(r.StripWidth, c.stripWidth);
        EXPECT_EQ(r.StripHeight, 22);
        EXPECT_EQ(r.CaptionButtons.back().width, 38);
        EXPECT_FALSE(r.CaptionButtons.back().image.empty());
        if (c.style & WS_MAXIMIZEBOX) {
            // The maximise button sits just before close and carries an alternate image as well.
            EXPECT_FALSE(r.CaptionButtons[kinds.size() - 2].alternateImage.empty());
        }
        // One tooltip tool per button.
        ASSERT_TRUE(r.Tooltip.TooltipWindow());
        // The tooltip has one tool for each caption button.
        EXPECT_EQ(SendMessageA(r.Tooltip.TooltipWindow(), TTM_GETTOOLCOUNT, 0, 0),
                  LRESULT(kinds.size()));
        skin::ForgetWindow(w.hwnd);
    }
}

TEST_F(Skinning, AddedButtonsGoInFrontOfTheOthers) {
    TestWindow w, stranger;
    engine.SkinWindow(w.hwnd, {});
    skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    const int width = r.StripWidth;
    int clicked = 0;
    EXPECT_EQ(
        engine.AddCaptionButton(w.hwnd, assets::ImgCaptionMenu, "first", [&] { clicked = 1; }), 1);
    EXPECT_EQ(
        engine.AddCaptionButton(w.hwnd, assets::ImgCaptionMenu, "second", [&] { clicked = 2; }), 1);
    EXPECT_EQ(engine.AddCaptionButton(stranger.hwnd, assets::ImgCaptionMenu, "x", nullptr), 0);
    // The default frame has two buttons, so the two added ones make four. The last one added ends
    // up leftmost.
    ASSERT_EQ(r.ButtonCount(), 4);
    EXPECT_EQ(r.Button(1)->tooltip, "second");
    EXPECT_EQ(r.Button(2)->tooltip, "first");
    EXPECT_EQ(r.Button(1)->kind, skin::CaptionButtonKind::Custom);
    EXPECT_LT(r.Button(1)->left, r.Button(2)->left);
    // Each added button widens the strip by 27, the same step as the standard buttons.
    EXPECT_EQ(r.StripWidth, width + 2 * 27);
    EXPECT_EQ(SendMessageA(r.Tooltip.TooltipWindow(), TTM_GETTOOLCOUNT, 0, 0), 4);
    r.Button(1)->handler();
    EXPECT_EQ(clicked, 2);
}

TEST_F(Skinning, HandlersAreKeptOnlyForSkinnedWindows) {
    TestWindow skinned, plain;
    engine.SkinWindow(skinned.hwnd, {});
    int calls = 0;
    // Handlers given for an unskinned window are dropped, and no record is created for it.
    engine.SetHelpHandler(plain.hwnd, [&] { calls += 10; });
    engine.SetMenuHandler(plain.hwnd, [&] { calls += 10; });
    EXPECT_EQ(skin::WindowCount(), 1);
    EXPECT_FALSE(skin::FrameOf(skinned.hwnd)->HelpHandler);
    EXPECT_FALSE(skin::FrameOf(skinned.hwnd)->MenuHandler);
    engine.SetHelpHandler(skinned.hwnd, [&] { calls += 1; });
    engine.SetMenuHandler(skinned.hwnd, [&] { calls += 2; });
    skin::FrameOf(skinned.hwnd)->HelpHandler();
    skin::FrameOf(skinned.hwnd)->MenuHandler();
    EXPECT_EQ(calls, 3);
}

TEST_F(Skinning, OperationsOnUnskinnedWindowsDoNothing) {
    TestWindow plain;
    // Each call returns 0 for an unskinned window, and none of them creates a record.
    EXPECT_EQ(engine.SetTitleStyle(plain.hwnd, {.font = "黑体", .size = 14}), 0);
    EXPECT_EQ(engine.SetCaptionButtonImages(plain.hwnd, {.close = skin::Bytes{1}}), 0);
    EXPECT_EQ(engine.SetStatusPart(plain.hwnd, 1, std::string("x")), 0);
    EXPECT_EQ(engine.SetStatusBarStyle(plain.hwnd, {.textColour = 0x123456u}), 0);
    EXPECT_EQ(skin::WindowCount(), 0);
}

TEST_F(Skinning, TitleStyleChangesOnlyWhatIsGiven) {
    TestWindow w;
    engine.SkinWindow(w.hwnd, {});
    // Only the fields given change. The size stays 12 and the halo colour keeps its default.
    EXPECT_EQ(engine.SetTitleStyle(w.hwnd, {.font = "黑体", .colour = 0x0000FFu, .bold = false}),
              1);
    const skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    EXPECT_EQ(r.TitleFont, "黑体");
    EXPECT_EQ(r.TitleFontSize, 12);
    EXPECT_EQ(r.TitleColour, 0x0000FFu);
    EXPECT_EQ(r.TitleHaloColour, 0x808080u);
    EXPECT_EQ(r.TitleBold, 0);
}

TEST_F(Skinning, StatusBarSitsAboveTheBottomBorderAndSplitsIntoParts) {
    TestWindow w;
    skin::SkinWindowOptions o;
    o.statusBarHeight = 20;
    o.statusPartWidths = std::vector<int>{50, -1};
    engine.SkinWindow(w.hwnd, o);
    skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    RECT client{};
    GetClientRect(w.hwnd, &client);
    // The bar sits 3 (the border) plus 1 above the client bottom and is 20 high. On a 200-high
    // client its top is 200 - 24 = 176.
    const int top = client.bottom - 3 - 20 - 1;
    EXPECT_EQ(r.StatusBarRect.left, 3);
    EXPECT_EQ(r.StatusBarRect.top, top);
    EXPECT_EQ(r.StatusBarRect.right, client.right - 3);
    EXPECT_EQ(r.StatusBarRect.bottom, top + 20);
    ASSERT_EQ(r.StatusPartRects.size(), 2u);
    EXPECT_EQ(r.StatusPartRects[0].left, 3);
    // The part widths {50, -1} give a first part from 3 to 53. The -1 part takes the rest, up to
    // the right border.
    EXPECT_EQ(r.StatusPartRects[0].right, 53);
    EXPECT_EQ(r.StatusPartRects[1].left, 53);
    EXPECT_EQ(r.StatusPartRects[1].right, client.right - 3);
    EXPECT_EQ(r.StatusTextColour, 0xFFFFFFu);

    // Part numbers start at 1, so part 2 is StatusPartTexts[1]. Numbers 0 and 3 are outside the
    // two parts and are refused with 0.
    EXPECT_EQ(engine.SetStatusPart(w.hwnd, 2, std::string("就绪")), 1);
    EXPECT_EQ(r.StatusPartTexts[1], "就绪");
    EXPECT_EQ(engine.SetStatusPart(w.hwnd, 0, std::string("x")), 0);
    EXPECT_EQ(engine.SetStatusPart(w.hwnd, 3, std::string("x")), 0);
    EXPECT_EQ(engine.SetStatusBarStyle(w.hwnd, {.textColour = 0x00112233u, .font = "黑体"}), 1);
    EXPECT_EQ(r.StatusTextColour, 0x00112233u);
    EXPECT_EQ(r.StatusFont, "黑体");
    EXPECT_EQ(r.StatusFontSize, 12);

    // The bar follows a resize.
    SetWindowPos(w.hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // LayoutStatusBar is called by hand here, recomputing the rectangles from the new client size.
    r.LayoutStatusBar();
    GetClientRect(w.hwnd, &client);
    EXPECT_EQ(r.StatusBarRect.top, client.bottom - 24);
    EXPECT_EQ(r.StatusPartRects[1].right, client.right - 3);
}

TEST_F(Skinning, AStatusPartIsPaintedWithAWhiteSheenAndCopiedToTheWindow) {
    TestWindow w;
    skin::SkinWindowOptions o;
    o.statusBarHeight = 20;
    o.statusPartWidths = std::vector<int>{-1};
    engine.SkinWindow(w.hwnd, o);
    skin::SkinnedFrame& r = *skin::FrameOf(w.hwnd);
    RECT client{};
    GetClientRect(w.hwnd, &client);
    {
        win::WindowDc screen(nullptr);
        // The back buffer gets a screen-compatible bitmap the size of the client area and is
        // blackened, so anything painted on it stands out.
        r.BackgroundDC.Select(
            win::Bitmap(CreateCompatibleBitmap(screen.get(), client.right, client.bottom)));
    }
    PatBlt(r.BackgroundDC.get(), 0, 0, client.right, client.bottom, BLACKNESS);
    const long live = win::gdi_count::Live();
    gfx::GfxGraphics graphics;
    // Painting a part must leave the GDI object count where it was.
    r.PaintStatusPart(graphics, false, 1);
    EXPECT_EQ(win::gdi_count::Live(), live);
    const RECT part = r.StatusPartRects[0];
    const COLORREF inside = GetPixel(r.BackgroundDC.get(), part.left + 2, part.top + 1);
    EXPECT_GT(GetRValue(inside), 40) << std::hex << inside;
    // A sheen with red above 40 and red equal to blue has no hue.
    EXPECT_EQ(GetRValue(inside), GetBValue(inside)) << "a white sheen has no hue";
    EXPECT_EQ(GetPixel(r.BackgroundDC.get(), part.left + 2, part.top - 2), 0u)
        << "nothing is painted above the bar";
}

TEST_F(Skinning, ControlOptions) {
    const struct {
        skin::ControlOptions given;
        int enable, editAlpha, transparent, trackbarOption;
    } cases[] = {
        {{}, 1, 160, 0, 1},
        {{.editAlpha = 0}, 1, 0, 1, 1},
        {{.enabled = false, .editAlpha = 200, .trackbarOption = 3}, 0, 200, 1, 3},
        {{.trackbarOption = 0}, 1, 160, 0, 0},
    };
    for (const auto& c : cases) {
        engine.SetControlOptions(c.given);
        const skin::ControlSkinSettings& s = skin::ControlSettings();
        EXPECT_EQ(s.ControlsSkinEnabled, c.enable);
        EXPECT_EQ(s.EditAlpha, c.editAlpha);
        EXPECT_EQ(s.TransparentEdits, c.transparent);
        EXPECT_EQ(s.TrackbarOption, c.trackbarOption);
    }
    // The settings are global, so they are put back to their defaults for later tests.
    engine.SetControlOptions({});
}

TEST_F(Skinning, ControlTextColourGoesToTheEditOfACombo) {
    TestWindow w;
    HWND edit = w.Child("Edit", 0, 10, 10, 80, 20);
    HWND combo = w.Child("ComboBox", CBS_DROPDOWN, 10, 40, 80, 100);
    HWND list = w.Child("ComboBox", CBS_DROPDOWNLIST, 10, 80, 80, 100);
    HWND comboEdit = FindWindowExA(combo, nullptr, "Edit", nullptr);
    ASSERT_TRUE(comboEdit);
    // The colour goes on an edit directly and on a drop-down combo's inner edit. A drop-down list,
    // which has no edit, gets nothing, and a null window is ignored.
    engine.SetControlTextColour(edit, 0x00123456);
    engine.SetControlTextColour(combo, 0x00654321);
    engine.SetControlTextColour(list, 0x00111111);
    engine.SetControlTextColour(nullptr, 0x00222222);
    EXPECT_EQ(PropInt(edit, skin::kPropTextColour), 0x00123456);
    EXPECT_EQ(PropInt(comboEdit, skin::kPropTextColour), 0x00654321);
    EXPECT_EQ(GetPropA(combo, skin::kPropTextColour), nullptr);
    EXPECT_EQ(GetPropA(list, skin::kPropTextColour), nullptr);
}

TEST_F(Skinning, BaseColourStartsAsTheSystemFaceColour) {
    // A fresh engine, so earlier tests cannot have changed the base colour.
    SkinEnvironment::Renew();
    EXPECT_EQ(SkinEnvironment::Engine().GetBaseColour(), GetSysColor(COLOR_BTNFACE));
}

// ------------------------------------------------------------- the skin object

std::vector<ULONG_PTR> g_shutdowns;
// Logs the token, then really shuts the session down so no GDI+ session is left open.
void WINGDIPAPI RecordShutdown(ULONG_PTR token) {
    g_shutdowns.push_back(token);
    Gdiplus::GdiplusShutdown(token);
}

int g_previousCalls = 0;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // A private message that returns the running count, showing that a call reached this
    // procedure.
    if (msg == WM_USER + 7) return ++g_previousCalls;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(Records, EngineEndClosesItsSessionAndIconAndLeavesFramesOnTheirOldProcedure) {
    // The main session's token is taken out and left as 0, so the engine under test can only shut
    // down its own session.
    const ULONG_PTR mainToken = std::exchange(skin::Globals().GdiplusToken, 0);
    const ULONG_PTR own = gfx::StartGdiplus();
    ASSERT_NE(own, 0u);
    TestWindow w;
    const auto realShutdown = gfx::sessionCalls().shutdown;
    // Shutdowns are routed through RecordShutdown while the engine lives. The real function is put
    // back before any check can fail.
    gfx::sessionCalls().shutdown = RecordShutdown;
    g_shutdowns.clear();
    {
        skin::SkinEngine engine;
        EXPECT_EQ(skin::SkinEngine::Instance(), &engine);
        skin::Globals().GdiplusToken = own;
        skin::Globals().AppIcon.reset(CopyIcon(LoadIcon(nullptr, IDI_APPLICATION)));
        ASSERT_TRUE(skin::Globals().AppIcon);
    }
    gfx::sessionCalls().shutdown = realShutdown;
    // Destroying the engine shuts down its session exactly once, frees the application icon and
    // clears the instance.
    EXPECT_EQ(g_shutdowns, std::vector<ULONG_PTR>{own});
    EXPECT_FALSE(skin::Globals().AppIcon);
    EXPECT_EQ(skin::SkinEngine::Instance(), nullptr);

    // Without an instance a skinned frame still reaches its previous procedure.
    skin::Tag(w.hwnd, nullptr, 0, &CountingProc);
    WNDPROC entry = skin::SkinEngine::FrameProcEntry();
    g_previousCalls = 0;
    EXPECT_EQ(CallWindowProcW(entry, w.hwnd, WM_USER + 7, 0, 0), 1);
    skin::ForgetTags(w.hwnd);
    // The entry is a Unicode procedure: the length counts UTF-16 units.
    EXPECT_EQ(CallWindowProcW(entry, w.hwnd, WM_GETTEXTLENGTH, 0, 0), LRESULT(wcslen(L"测试窗口")));

    // The token is cleared before Renew and the main one restored after, leaving the shared
    // session as it was before this test.
    skin::Globals().GdiplusToken = 0;
    SkinEnvironment::Renew();
    skin::Globals().GdiplusToken = mainToken;
}

// --------------------------------------------------------------------- tooltip

TEST(Tooltip, HasNoWindowUntilCreatedAndDestroysItWithTheObject) {
    TestWindow owner;
    HWND window = nullptr;
    {
        skin::TooltipObject tip;
        EXPECT_EQ(tip.TooltipWindow(), nullptr);
        // With no window yet, setting a tool's text does nothing.
        tip.TooltipSetToolText(1, "ignored");  // no window: nothing happens
        window = tip.TooltipCreate(owner.hwnd, false);
        ASSERT_TRUE(window);
        EXPECT_EQ(tip.TooltipWindow(), window);
        EXPECT_EQ(tip.Owner(), owner.hwnd);
        char cls[64] = {};
        GetClassNameA(window, cls, sizeof cls);
        EXPECT_STRCASEEQ(cls, "tooltips_class32");
        EXPECT_TRUE(GetWindowLongPtrA(window, GWL_STYLE) & TTS_ALWAYSTIP);
        EXPECT_FALSE(GetWindowLongPtrA(window, GWL_STYLE) & TTS_BALLOON);

        tip.TooltipAddTool(RECT{0, 0, 10, 10}, "最小化", 1);
        tip.TooltipAddTool(RECT{10, 0, 20, 10}, "关闭", 2);
        EXPECT_EQ(SendMessageA(window, TTM_GETTOOLCOUNT, 0, 0), 2);
        tip.TooltipSetToolText(2, "退出");
        tip.TooltipSetToolRect(2, RECT{30, 0, 50, 18});
        char text[80] = {};
        TOOLINFOA info{};
        // The version 1 size is the smallest one the common controls accept. Tools are identified
        // by the owner window together with uId.
        info.cbSize = TTTOOLINFOA_V1_SIZE;
        info.hwnd = owner.hwnd;
        info.uId = 2;
        info.lpszText = text;
        // TTM_GETTEXTA fills the buffer named in lpszText, with wParam giving its size.
        SendMessageA(window, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
        EXPECT_STREQ(text, "退出");
        // The same TOOLINFOA is reused; TTM_GETTOOLINFOA fills its rect with the tool's current
        // rectangle.
        ASSERT_TRUE(SendMessageA(window, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(info.rect.left, 30);
        EXPECT_EQ(info.rect.bottom, 18);

        // After the move, the source has no window and the tooltip stays alive. It is destroyed
        // when the moved-to object leaves scope.
        skin::TooltipObject moved = std::move(tip);
        EXPECT_EQ(tip.TooltipWindow(), nullptr);
        EXPECT_EQ(moved.TooltipWindow(), window);
        EXPECT_TRUE(IsWindow(window));
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST(Tooltip, BalloonStyleOnRequest) {
    TestWindow owner;
    skin::TooltipObject tip;
    // Passing true asks for the balloon style.
    HWND window = tip.TooltipCreate(owner.hwnd, true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_STYLE) & TTS_BALLOON);
}

}  // namespace
