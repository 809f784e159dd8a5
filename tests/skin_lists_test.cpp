// List-type controls, up-down controls and headers under the skin: what is
// registered, what the real controls show (read back from their windows), and
// that their own behaviour still works through the subclass.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "skin/controls/control_records.h"
#include "skin/controls/header.h"
#include "skin/controls/list_controls.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/controls/updown.h"
#include "skin_frame_support.h"
#include "skin_gallery.h"
#include "support/test_support.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using skin_gallery::Gallery;
using skin_gallery::Log;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new skin_testing::SkinEnvironment);

constexpr COLORREF kAccent = 0x00DDCA22;

int Distance(COLORREF a, COLORREF b) {
    return std::abs(int(GetRValue(a)) - GetRValue(b)) + std::abs(int(GetGValue(a)) - GetGValue(b)) +
           std::abs(int(GetBValue(a)) - GetBValue(b));
}
int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// What the control shows at (x, y) of its window rectangle.
COLORREF Shown(HWND control, int x, int y) {
    // The DC covers the whole window rectangle, border included, so x = 0 is the outer border
    // column rather than the first client pixel.
    win::WindowDc dc(control, GetWindowDC(control));
    return GetPixel(dc.get(), x, y);
}

// The skin background under (x, y) of the control's window rectangle.
COLORREF Behind(HWND control, int x, int y) {
    // Looks up the same (x, y) in the owner's BackgroundDC by offsetting it with the control's
    // rectangle inside its skin owner. Comparing Shown with this tells whether the control let the
    // skin show through.
    const RECT at = skin::RectInSkinOwner(control);
    return GetPixel(skin::OwnerOf(control)->BackgroundDC.get(), at.left + x, at.top + y);
}

POINT ClientPointToScreen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

// The mouse really goes there, so the system's leave tracking agrees.
void MouseTo(HWND control, int x, int y, WPARAM keys = 0) {
    // The real cursor is moved as well as the message being sent. WM_MOUSEMOVE goes by
    // SendMessage, so the control's hover handling has finished when this returns. keys is the
    // message's wParam; pass MK_LBUTTON to move while the button is held.
    const POINT p = ClientPointToScreen(control, x, y);
    SetCursorPos(p.x, p.y);
    SendMessageA(control, WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
}

// Fills the whole window rectangle, border included, straight onto the screen without invalidating
// anything. The control does not know its pixels changed, so the colour stays until something
// makes the control repaint. Tests use this to see whether a later step repainted.
void Paint(HWND control, COLORREF colour) {
    RECT wr{};
    GetWindowRect(control, &wr);
    win::WindowDc dc(control, GetWindowDC(control));
    win::Brush brush(CreateSolidBrush(colour));
    RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    FillRect(dc.get(), &all, brush.get());
}

// Each test builds a fresh gallery window in SetUp and destroys it in TearDown, so no
// registration, hover or press state carries between tests.
class Lists : public ::testing::Test {
  protected:
    void SetUp() override {
        skin::Globals().FirstSizePending = 0;
        // ControlSettings returns the process-wide settings by reference. They are saved here and
        // written back in TearDown, so the editAlpha = 0 set on the next line does not leak into
        // other suites.
        saved_ = skin::ControlSettings();
        // The application's options: see-through, fully transparent wash.
        skin::SkinEngine::Instance()->SetControlOptions({.editAlpha = 0});
        // Building the gallery already sends commands and notifications. The log is cleared so
        // Commanded and Notified only see what a test causes.
        Log() = {};
        g.Build();
        // An ASSERT in SetUp stops the test, so no test body runs against a missing record.
        ASSERT_TRUE(g.record);
        g.Show();
        skin_gallery::Settle(g.window);
    }
    void TearDown() override {
        // One test destroys g.window itself, so IsWindow guards against destroying it twice.
        if (IsWindow(g.window)) DestroyWindow(g.window);
        skin::ControlSettings() = saved_;
    }
    skin::WindowSkinRecord& rec() { return *g.record; }
    // A list view's header is its child window of class SysHeader32. This returns null if there is
    // none.
    HWND HeaderOf(HWND listView) {
        return FindWindowExA(listView, nullptr, "SysHeader32", nullptr);
    }

    Gallery g;

  private:
    skin::ControlSkinSettings saved_;
};

// --- Registration ---

TEST_F(Lists, EveryKindIsInItsListWithItsTagAndProcedure) {
    struct Case {
        const char* what;
        HWND control;
        int index;  // in its list
        WNDPROC procedure;
    };
    auto& r = rec();
    // The indexes are looked up once, when the table is built. The loop requires each to be at
    // least 1, so a control missing from its list fails there. Free headers and list-view headers
    // alike are expected in ListViews.
    const Case cases[] = {
        {"list box", g.listBox, r.ListControls.IndexOf(g.listBox), skin::ListControlProc},
        {"tree view", g.treeView, r.ListControls.IndexOf(g.treeView), skin::ListControlProc},
        {"list view", g.listView, r.ListControls.IndexOf(g.listView), skin::ListControlProc},
        {"list box in the panel", g.panelList, r.ListControls.IndexOf(g.panelList),
         skin::ListControlProc},
        {"up-down", g.upDown, r.UpDowns.IndexOf(g.upDown), skin::UpDownProc},
        {"horizontal up-down", g.horizontalUpDown, r.UpDowns.IndexOf(g.horizontalUpDown),
         skin::UpDownProc},
        {"up-down in the panel", g.panelUpDown, r.UpDowns.IndexOf(g.panelUpDown), skin::UpDownProc},
        {"free header", g.header, r.ListViews.IndexOf(g.header), skin::HeaderProc},
        {"list-view header", HeaderOf(g.listView), r.ListViews.IndexOf(HeaderOf(g.listView)),
         skin::HeaderProc},
        {"list-view header in the panel", HeaderOf(g.panelListView),
         r.ListViews.IndexOf(HeaderOf(g.panelListView)), skin::HeaderProc},
    };
    // For each control, the checks are: the tag points back at the same list slot and record, the
    // previous procedure is stored as a property, and the live window procedure is the skin's
    // procedure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.control);
        EXPECT_GE(c.index, 1);
        ASSERT_TRUE(skin::TagOf(c.control));
        EXPECT_EQ(skin::TagOf(c.control)->index, c.index);
        EXPECT_EQ(skin::TagOf(c.control)->owner, g.record);
        EXPECT_TRUE(GetPropA(c.control, skin::kPropPreviousProc));
        EXPECT_EQ(GetWindowLongPtrW(c.control, GWLP_WNDPROC),
                  reinterpret_cast<LONG_PTR>(c.procedure));
    }
    EXPECT_EQ(r.UpDowns.At(r.UpDowns.IndexOf(g.horizontalUpDown))->horizontal, true);
    EXPECT_EQ(r.UpDowns.At(r.UpDowns.IndexOf(g.upDown))->horizontal, false);
    // See-through: the list view's item text has no background, the tree view
    // paints over the key colour.
    EXPECT_EQ(SendMessageA(g.listView, LVM_GETTEXTBKCOLOR, 0, 0), LRESULT(CLR_NONE));
    // Unlike the list view, whose item text background is CLR_NONE, the tree view's background is
    // the key colour, which the skin is expected to replace when painting. The see-through test
    // checks that it never reaches the screen.
    EXPECT_EQ(SendMessageA(g.treeView, TVM_GETBKCOLOR, 0, 0), LRESULT(RGB(0xFF, 0, 0xFF)));
    // Headers: the button style, and the font only for a list view's header.
    const skin::ListViewRecord* inList = r.ListViews.At(r.ListViews.IndexOf(HeaderOf(g.listView)));
    const skin::ListViewRecord* free = r.ListViews.At(r.ListViews.IndexOf(g.header));
    EXPECT_TRUE(free->buttonStyle);
    EXPECT_TRUE(free->fontFamily.empty());
    EXPECT_FALSE(inList->fontFamily.empty());
    EXPECT_GT(inList->fontSize, 0);
}

TEST_F(Lists, RunningTheInstallersAgainSubclassesNothingTwice) {
    // Counts are taken before the three installers run a second time on the same window. Equal
    // counts afterwards mean no control was registered twice.
    const int lists = rec().ListControls.Count(), ups = rec().UpDowns.Count();
    const int heads = rec().ListViews.Count();
    skin::SkinListControls(*g.record, g.window);
    skin::SkinUpDowns(*g.record, g.window);
    skin::SkinListViewHeaders(*g.record, g.window);
    EXPECT_EQ(rec().ListControls.Count(), lists);
    EXPECT_EQ(rec().UpDowns.Count(), ups);
    EXPECT_EQ(rec().ListViews.Count(), heads);
    // Still chains to the list box's own procedure, not to itself.
    EXPECT_NE(GetPropA(g.listBox, skin::kPropPreviousProc),
              reinterpret_cast<HANDLE>(skin::ListControlProc));
    EXPECT_EQ(SendMessageA(g.listBox, LB_GETCOUNT, 0, 0), 3);
}

// --- List-type controls ---

TEST_F(Lists, TheFrameTurnsAccentWhenFocusedOrHotAndBackWhenLeft) {
    RECT wr{};
    GetWindowRect(g.listBox, &wr);
    // midY is the middle of the left border column (x = 0). The plain border must be more than 40
    // luma darker than the skin behind it.
    const int midY = (wr.bottom - wr.top) / 2;
    const COLORREF plain = Shown(g.listBox, 0, midY);
    EXPECT_LT(Luma(plain), Luma(Behind(g.listBox, 0, midY)) - 40) << "unfocused border is dark";

    // WM_SETFOCUS is sent directly, without a real focus change. The pixel is read right after, so
    // the subclass must repaint the frame synchronously.
    SendMessageA(g.listBox, WM_SETFOCUS, 0, 0);
    const COLORREF focused = Shown(g.listBox, 0, midY);
    // "Accent" means more than 100 closer to kAccent than the plain border was, not an exact
    // match.
    EXPECT_LT(Distance(focused, kAccent), Distance(plain, kAccent) - 100);
    SendMessageA(g.listBox, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Shown(g.listBox, 0, midY), plain);

    // A mouse move inside the client area, with no focus, must also light the frame. WM_MOUSELEAVE
    // is sent by hand rather than waiting for leave tracking.
    MouseTo(g.listBox, 20, 60);
    EXPECT_LT(Distance(Shown(g.listBox, 0, midY), kAccent), Distance(plain, kAccent) - 100);
    testing_support::SaveScreenshot(g.window, "skin_lists_hot_list_box.png");
    SendMessageA(g.listBox, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Shown(g.listBox, 0, midY), plain);
}

TEST_F(Lists, AListBoxStillSelectsAndNotifiesThroughTheSubclass) {
    const int itemHeight = int(SendMessageA(g.listBox, LB_GETITEMHEIGHT, 0, 0));
    // The vertical middle of the item at index 1. For example, an item height of 16 gives y = 24.
    const LPARAM second = MAKELPARAM(20, itemHeight + itemHeight / 2);
    SendMessageA(g.listBox, WM_LBUTTONDOWN, MK_LBUTTON, second);
    SendMessageA(g.listBox, WM_LBUTTONUP, 0, second);
    EXPECT_EQ(SendMessageA(g.listBox, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Log().Commanded(LBN_SELCHANGE));
    // The same inside the panel: the panel's own procedure hears it.
    Log() = {};
    // The panel list is clicked at its first item, index 0. Its LBN_SELCHANGE must reach the log
    // through the panel's procedure.
    SendMessageA(g.panelList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, itemHeight / 2));
    SendMessageA(g.panelList, WM_LBUTTONUP, 0, MAKELPARAM(20, itemHeight / 2));
    EXPECT_EQ(SendMessageA(g.panelList, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Log().Commanded(LBN_SELCHANGE));
}

TEST_F(Lists, SeeThroughListsShowTheSkinBetweenTheirItemsAndNeverTheKeyColour) {
    struct Case {
        const char* what;
        HWND control;
    };
    for (const Case& c : {Case{"list box", g.listBox}, Case{"tree view", g.treeView}}) {
        SCOPED_TRACE(c.what);
        RedrawWindow(c.control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        RECT client{};
        GetClientRect(c.control, &client);
        POINT origin{0, 0};
        ClientToScreen(c.control, &origin);
        RECT wr{};
        GetWindowRect(c.control, &wr);
        // dx, dy is the client origin's offset inside the window rectangle, i.e. the border width.
        // Shown and Behind take window coordinates, so every client position is shifted by it.
        const int dx = origin.x - wr.left, dy = origin.y - wr.top;
        // Below the last item, the skin background itself (the wash is clear).
        const int x = dx + client.right - 6, y = dy + client.bottom - 4;
        EXPECT_LE(Distance(Shown(c.control, x, y), Behind(c.control, x, y)), 6)
            << std::hex << Shown(c.control, x, y) << " " << Behind(c.control, x, y) << std::dec
            << " at " << x << "," << y;
        // Every client pixel is read one by one. The test fails if any of them is exactly the key
        // colour RGB(0xFF, 0, 0xFF).
        int keyed = 0;
        for (int py = dy; py < dy + client.bottom; ++py)
            for (int px = dx; px < dx + client.right; ++px)
                keyed += Shown(c.control, px, py) == RGB(0xFF, 0, 0xFF);
        EXPECT_EQ(keyed, 0);
    }
    testing_support::SaveScreenshot(g.window, "skin_lists_see_through.png");
}

// The skin the control lies on at (x, y) of its window rectangle, a panel's
// tint included.
COLORREF SkinUnder(HWND control, int x, int y) {
    // Asks the skin to paint a 1 x 1 background for that one window pixel into a memory DC, so
    // pixel (0, 0) of the DC is the skin at (x, y), panel tint included. A null DC yields
    // CLR_INVALID. The DC is released every time, which RepeatedPaintsLeaveNoObjectBehind relies
    // on.
    HDC dc = skin::PaintControlBackground(control, RECT{x, y, x + 1, y + 1});
    const COLORREF c = dc ? GetPixel(dc, 0, 0) : CLR_INVALID;
    skin::ReleaseMemoryDC(dc);
    return c;
}

// Where the client area's (x, y) lies in the control's window rectangle.
POINT ClientInWindow(HWND control, int x, int y) {
    // Client point to screen, then relative to the window's top-left. For example, a window left
    // of 100 with the client origin at screen x 102 maps client x 5 to window x 7.
    RECT wr{};
    GetWindowRect(control, &wr);
    const POINT p = ClientPointToScreen(control, x, y);
    return POINT{p.x - wr.left, p.y - wr.top};
}

TEST_F(Lists, AChangeAUserMakesRepaintsTheSkinUnderTheWholeSeeThroughControl) {
    // Each change makes the control redraw only part of itself; pixels left
    // over from before (here a green smear drawn straight onto the screen)
    // must give way to the skin everywhere, also far from the change.
    constexpr COLORREF kStale = RGB(0x10, 0xF0, 0x10);
    // FindWindowExA returns the first Edit child in z-order. The text assertion below confirms it
    // is the intended one.
    HWND edit = FindWindowExA(g.window, nullptr, "Edit", nullptr);  // the first one made
    HWND combo = FindWindowExA(g.window, nullptr, "ComboBox", nullptr);
    ASSERT_TRUE(edit && combo);
    ASSERT_EQ(testing_support::TextOf(edit), "编辑框");
    const int itemHeight = int(SendMessageA(g.listBox, LB_GETITEMHEIGHT, 0, 0));
    // Clicks the middle of the given item, using the list box's item height for both lists. For
    // example, item 2 at height 16 is clicked at y = 40.
    auto clickItem = [itemHeight](HWND list, int item) {
        const LPARAM at = MAKELPARAM(20, item * itemHeight + itemHeight / 2);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, 0, at);
    };
    struct Case {
        const char* what;
        HWND control;
        std::function<void()> change;
        POINT probe;  // client coordinates, clear of what the control draws
    };
    RECT editClient{}, listClient{}, treeClient{}, panelListClient{};
    GetClientRect(edit, &editClient);
    GetClientRect(g.listBox, &listClient);
    GetClientRect(g.treeView, &treeClient);
    GetClientRect(g.panelList, &panelListClient);
    // The combo's client rectangle is taken through an immediately invoked lambda so it can be
    // const.
    const RECT comboBox = [&] {
        RECT r{};
        GetClientRect(combo, &r);
        return r;
    }();
    const Case cases[] = {
        {"typing at the end of an edit", edit,
         [&] {
             // A caret offset beyond the text places the caret at the end, so the typed 'x' is
             // appended.
             SendMessageA(edit, EM_SETSEL, 100, 100);
             SendMessageA(edit, WM_CHAR, WPARAM('x'), 0);
         },
         POINT{1, editClient.bottom - 1}},
        {"selecting in a list box", g.listBox, [&] { clickItem(g.listBox, 1); },
         POINT{listClient.right - 6, listClient.bottom - 4}},
        {"selecting in a list box inside the panel", g.panelList,
         [&] { clickItem(g.panelList, 2); },
         POINT{panelListClient.right - 6, panelListClient.bottom - 4}},
        {"choosing the next item of a drop-down list", combo,
         [&] { SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0); },
         POINT{comboBox.right - 30, comboBox.bottom / 2}},
        {"collapsing a tree item", g.treeView,
         [&] {
             auto root = reinterpret_cast<HTREEITEM>(
                 SendMessageA(g.treeView, TVM_GETNEXTITEM, TVGN_ROOT, 0));
             SendMessageA(g.treeView, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
             SendMessageA(g.treeView, WM_KEYDOWN, VK_SUBTRACT, 0);
         },
         POINT{treeClient.right - 6, treeClient.bottom - 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settling first lets any paint already pending run before the smear. Otherwise it could
        // wipe the smear and hide whether the change did.
        skin_gallery::Settle(GetParent(c.control));
        Paint(c.control, kStale);
        const POINT at = ClientInWindow(c.control, c.probe.x, c.probe.y);
        // Without this check, a smear that never landed would let the test pass without proving
        // anything.
        ASSERT_EQ(Shown(c.control, at.x, at.y), kStale) << "the smear is on the screen";
        Log() = {};
        c.change();
        // Polls for up to 3 s until the parent has painted out and the probe pixel is within 6 of
        // the skin's own colour there.
        const bool skinShows = testing_support::PumpUntil(
            [&] {
                return skin_gallery::PaintedOut(GetParent(c.control)) &&
                       Distance(Shown(c.control, at.x, at.y), SkinUnder(c.control, at.x, at.y)) <=
                           6;
            },
            3s);
        EXPECT_TRUE(skinShows) << std::hex << Shown(c.control, at.x, at.y) << " where the skin is "
                               << SkinUnder(c.control, at.x, at.y);
        // The log was cleared just before the change, so a non-empty log means this change
        // produced a command or notification.
        EXPECT_FALSE(Log().commands.empty() && Log().notifications.empty())
            << "the change was one the parent hears of";
    }
    SendMessageA(g.treeView, WM_KEYDOWN, VK_ADD, 0);
    testing_support::SaveScreenshot(g.window, "skin_lists_see_through_after_changes.png");
}

TEST_F(Lists, TheRefreshMessageRedrawsOnlyWhileAnArrowKeyIsHeld) {
    struct Case {
        const char* what;
        bool keyDown;
        bool invalidated;
    };
    for (const Case& c : {Case{"key held", true, true}, Case{"no key", false, false}}) {
        SCOPED_TRACE(c.what);
        // Flushing and then validating empties the update region. Any region found afterwards can
        // only come from the refresh message.
        UpdateWindow(g.listBox);
        ValidateRect(g.listBox, nullptr);
        // The WM_KEYDOWN goes through the subclass, which then counts the arrow key as held when
        // kListRefreshMessage arrives.
        if (c.keyDown) SendMessageA(g.listBox, WM_KEYDOWN, VK_DOWN, 0);
        SendMessageA(g.listBox, skin::kListRefreshMessage, 0, 0);
        RECT update{};
        EXPECT_EQ(GetUpdateRect(g.listBox, &update, FALSE) != 0, c.invalidated);
        // Key up and validation reset the list box so the next case starts with no key held and
        // nothing invalid.
        SendMessageA(g.listBox, WM_KEYUP, VK_DOWN, 0);
        ValidateRect(g.listBox, nullptr);
    }
}

// --- Up-down controls ---

TEST_F(Lists, UpDownHalvesAreFoundOnEitherSideOfTheMiddle) {
    const auto& r = rec();
    const HWND vertical = g.upDown;          // 16 x 24
    const HWND across = g.horizontalUpDown;  // 40 x 18
    ASSERT_GE(r.UpDowns.IndexOf(vertical), 1);
    ASSERT_GE(r.UpDowns.IndexOf(across), 1);
    struct Case {
        HWND control;
        int x, y;
        int half;
    };
    // Half 0 is the top or left half. On the 24-tall vertical control, rows 0–12 give 0 and 13–23
    // give 1, so the middle row 12 belongs to the top. On the 40-wide control, x 0–20 gives 0 and
    // 21–39 gives 1, whatever y is.
    const Case cases[] = {
        {vertical, 8, 0, 0}, {vertical, 8, 12, 0}, {vertical, 8, 13, 1}, {vertical, 8, 23, 1},
        {across, 20, 9, 0},  {across, 21, 9, 1},   {across, 0, 17, 0},   {across, 39, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(skin::UpDownHalfAt(c.control, MAKELPARAM(c.x, c.y)), c.half);
    }
}

TEST_F(Lists, AnUpDownLightsTheHalfUnderTheMouseAndReversesItWhenPressed) {
    ASSERT_GE(rec().UpDowns.IndexOf(g.upDown), 1);
    // Left edge of each half's outline, and inside each face near its top
    // and near its bottom (clear of the arrow).
    struct Look {
        const char* what;
        bool hot, pressed;
        int y;  // mouse y
    };
    // Calls PaintUpDown directly with explicit hot and pressed flags. Only the mouse y picks the
    // half; the "what" field is just a label.
    auto paint = [&](const Look& l) {
        skin::PaintUpDown(g.upDown, l.hot, l.pressed, MAKELPARAM(8, l.y));
    };
    paint({"plain", false, false, 0});
    // x = 0 lies on the outline: y 6 is in the top half and y 18 in the bottom half. (2, 2) is
    // near the top of the top face and (2, 9) near its bottom.
    const COLORREF plainTopEdge = Shown(g.upDown, 0, 6), plainBottomEdge = Shown(g.upDown, 0, 18);
    const COLORREF plainTopFace = Shown(g.upDown, 2, 2);
    EXPECT_NE(plainTopFace, Behind(g.upDown, 2, 2)) << "the control is painted";

    paint({"hot top", true, false, 4});
    const COLORREF litTopEdge = Shown(g.upDown, 0, 6), litTopFace = Shown(g.upDown, 2, 2);
    const COLORREF litTopLow = Shown(g.upDown, 2, 9);
    // The lit outline must be more than 60 closer to kAccent than the plain one, while the bottom
    // outline stays pixel-identical.
    EXPECT_LT(Distance(litTopEdge, kAccent), Distance(plainTopEdge, kAccent) - 60);
    EXPECT_EQ(Shown(g.upDown, 0, 18), plainBottomEdge) << "the other half stays unlit";

    paint({"hot bottom", true, false, 20});
    EXPECT_LT(Distance(Shown(g.upDown, 0, 18), kAccent), Distance(plainBottomEdge, kAccent) - 60);
    EXPECT_EQ(Shown(g.upDown, 0, 6), plainTopEdge);

    paint({"pressed top", true, true, 4});
    testing_support::SaveScreenshot(g.window, "skin_lists_up_down_pressed.png");
    // Reversed gradient: accent at the top of the face, white at its bottom.
    EXPECT_LT(Distance(Shown(g.upDown, 2, 2), kAccent), Distance(litTopFace, kAccent));
    EXPECT_GT(Distance(Shown(g.upDown, 2, 9), kAccent), Distance(litTopLow, kAccent));

    paint({"pressed, not hot", false, true, 4});
    EXPECT_EQ(Shown(g.upDown, 0, 6), plainTopEdge) << "nothing is lit without the mouse";
}

TEST_F(Lists, MovingWithinOneHalfRepaintsNothingAndCrossingRepaintsOnce) {
    constexpr COLORREF kMarker = RGB(0, 0xFF, 0);
    // This move makes the top half hot and paints it. The marker is painted over that afterwards.
    MouseTo(g.upDown, 8, 3);
    ASSERT_NE(Shown(g.upDown, 2, 2), kMarker);
    Paint(g.upDown, kMarker);
    // (9, 5) is still in the top half (rows 0–12). No repaint may happen, so the marker must
    // survive.
    MouseTo(g.upDown, 9, 5);
    EXPECT_EQ(Shown(g.upDown, 2, 2), kMarker) << "same half: not repainted";
    MouseTo(g.upDown, 9, 20);
    EXPECT_NE(Shown(g.upDown, 2, 2), kMarker) << "other half: repainted";
    // After crossing to the bottom half, the bottom outline is nearer the accent than the top one.
    EXPECT_LT(Distance(Shown(g.upDown, 0, 18), kAccent), Distance(Shown(g.upDown, 0, 6), kAccent));
    SendMessageA(g.upDown, WM_MOUSELEAVE, 0, 0);
    // After leave, the record is no longer hot and HoverIndex is 0, so the window tracks no
    // hovered control.
    const skin::UpDownRecord& r = *rec().UpDowns.At(rec().UpDowns.IndexOf(g.upDown));
    EXPECT_FALSE(r.hot);
    EXPECT_EQ(rec().HoverIndex, 0);
}

TEST_F(Lists, AnUpDownStillSpinsItsBuddyAndNotifiesItsParent) {
    struct Case {
        const char* what;
        HWND upDown;
        int y;  // client y of the press
        int before, after;
    };
    // The cases run in order on shared state. The first press raises g.upDown from 5 to 6, and the
    // second lowers it back to 5. The panel up-down starts at 7.
    const Case cases[] = {
        {"up half on the window", g.upDown, 4, 5, 6},
        {"down half on the window", g.upDown, 20, 6, 5},
        {"up half in the panel", g.panelUpDown, 4, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log() = {};
        EXPECT_EQ(SendMessageA(c.upDown, UDM_GETPOS32, 0, 0), c.before);
        SendMessageA(c.upDown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, c.y));
        const auto& r = rec();
        // pressed reads 1 while the button is down in either half, and 0 after release.
        EXPECT_EQ(r.UpDowns.At(r.UpDowns.IndexOf(c.upDown))->pressed, 1);
        SendMessageA(c.upDown, WM_LBUTTONUP, 0, MAKELPARAM(8, c.y));
        EXPECT_EQ(r.UpDowns.At(r.UpDowns.IndexOf(c.upDown))->pressed, 0);
        EXPECT_EQ(SendMessageA(c.upDown, UDM_GETPOS32, 0, 0), c.after);
        EXPECT_TRUE(Log().Notified(UDN_DELTAPOS));
        HWND buddy = reinterpret_cast<HWND>(SendMessageA(c.upDown, UDM_GETBUDDY, 0, 0));
        // The buddy's text must match the new position written in decimal.
        EXPECT_EQ(testing_support::TextOf(buddy), std::to_string(c.after));
    }
}

// --- Headers ---

class Headers : public Lists {
  protected:
    // HDM_GETITEMRECT gives the item in header client coordinates. The tests pass these straight
    // to Shown as window coordinates.
    RECT Item(HWND header, int i) {
        RECT r{};
        SendMessageA(header, HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Counts pixels with luma below 90 in [left, right) x [top, bottom).
    int DarkPixels(HWND header, int left, int right, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Luma(Shown(header, x, y)) < 90;
        return n;
    }
    // The first column with dark grey or black ink (the red test icon is dark
    // too, but it is no text).
    int FirstDarkColumn(HWND header, int left, int right, int top, int bottom) {
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y) {
                const COLORREF c = Shown(header, x, y);
                if (Luma(c) < 90 && GetRValue(c) < GetGValue(c) + 60) return x;
            }
        return -1;
    }
};

TEST_F(Headers, ItemsAreGradientCellsWithTextSeparatorsAndAStretchedLastCell) {
    HWND header = HeaderOf(g.listView);
    ASSERT_GE(rec().ListViews.IndexOf(header), 1);
    // Painting directly means the pixels read below come from the skin's header painting, with no
    // wait for a paint cycle.
    skin::PaintHeader(header);
    const RECT first = Item(header, 0), second = Item(header, 1);
    const int h = first.bottom - first.top;
    ASSERT_GT(h, 8);
    // Button style: white at the top running into the accent at the bottom.
    const int x = second.left + (second.right - second.left) * 3 / 4;
    EXPECT_LT(Distance(Shown(header, x, h - 2), kAccent), Distance(Shown(header, x, 1), kAccent));
    // The title is drawn in the first cell.
    EXPECT_GT(DarkPixels(header, first.left, first.left + 40, 0, h), 5);
    // The separator darkens the cell's last column at its top.
    EXPECT_LT(Luma(Shown(header, first.right - 1, 1)), Luma(Shown(header, first.right - 4, 1)));
    // Columns end at 180 in a list view about 256 wide: the last cell runs to
    // the list view's edge, so no separator stands at the column's own end.
    RECT client{};
    GetClientRect(g.listView, &client);
    // The second column must end more than 10 pixels before the list view's edge, so the stretched
    // last cell is actually visible.
    ASSERT_LT(second.right, client.right - 10);
    // No separator at the second column's own end (equal luma 3 pixels apart), but one at the list
    // view's client edge.
    EXPECT_EQ(Luma(Shown(header, second.right - 1, 1)), Luma(Shown(header, second.right - 4, 1)));
    EXPECT_LT(Luma(Shown(header, client.right - 1, 1)), Luma(Shown(header, client.right - 4, 1)));
}

TEST_F(Headers, HotAndPressedItemsAndClicksStillReachTheParent) {
    HWND header = HeaderOf(g.listView);
    const RECT first = Item(header, 0), second = Item(header, 1);
    const int h = first.bottom - first.top;
    const int x1 = first.left + 70, x2 = second.left + 70;  // clear of the titles
    const COLORREF plainBottom = Shown(header, x1, h - 2), plainTop = Shown(header, x1, 1);

    // hotItem holds the item index plus one, with 0 meaning none: hovering item 0 gives 1, and the
    // divider band gives 0.
    MouseTo(header, first.left + 20, h / 2);
    const auto& r = *rec().ListViews.At(rec().ListViews.IndexOf(header));
    EXPECT_EQ(r.hotItem, 1);
    EXPECT_LT(Luma(Shown(header, x1, h - 2)), Luma(Shown(header, x2, h - 2)))
        << "the hot cell darkens towards its bottom";

    // The 5-pixel band at a divider is no item: the hot look goes.
    MouseTo(header, first.right - 2, h / 2);
    EXPECT_EQ(r.hotItem, 0);
    EXPECT_EQ(Shown(header, x1, h - 2), plainBottom);

    // The mouse is moved back onto the item before the press, so press and hot state start on item
    // 0.
    MouseTo(header, first.left + 20, h / 2);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 20, h / 2));
    EXPECT_EQ(r.pressedItem, 1);
    RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    testing_support::SaveScreenshot(g.window, "skin_lists_header_pressed.png");
    EXPECT_LT(Luma(Shown(header, x1, 1)), Luma(plainTop)) << "pressed: dark at the top";
    // Held: moving to the other item moves neither the hot nor the pressed look.
    MouseTo(header, second.left + 20, h / 2, MK_LBUTTON);
    EXPECT_EQ(r.pressedItem, 1);
    EXPECT_LT(Luma(Shown(header, x1, 1)), Luma(plainTop));
    // Returning onto the first item before release makes the release land on the pressed item,
    // which is what produces the column click.
    MouseTo(header, first.left + 20, h / 2, MK_LBUTTON);
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(first.left + 20, h / 2));
    EXPECT_EQ(r.pressedItem, 0);
    EXPECT_TRUE(Log().Notified(LVN_COLUMNCLICK)) << "the list view's parent hears the click";

    Log() = {};
    const RECT freeFirst = Item(g.header, 0);
    SendMessageA(g.header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(freeFirst.left + 20, 8));
    SendMessageA(g.header, WM_LBUTTONUP, 0, MAKELPARAM(freeFirst.left + 20, 8));
    // The free header may send either the ANSI or the Unicode form of the item-click notification.
    EXPECT_TRUE(Log().Notified(HDN_ITEMCLICKA) || Log().Notified(HDN_ITEMCLICKW));
}

TEST_F(Headers, AnItemWithoutIconStartsAtTheMarginAfterOneWithAnIcon) {
    // This list view is created after the gallery was skinned. Its header is unregistered until
    // SkinListViewHeaders runs on the panel below.
    HWND list = skin_gallery::Make(WC_LISTVIEWA, "", LVS_REPORT, 0, 0, 300, 80, g.panel);
    g.SetFont(list);
    static const char* const kTitles[] = {"有图标", "无图标"};
    skin_gallery::AddColumns(list, kTitles, 2, 120);
    HWND header = HeaderOf(list);
    ASSERT_TRUE(header);
    // Only column 0 gets an image (index 0) and HDF_IMAGE. Column 1 has no image, so its title
    // must not leave room for one.
    SendMessageA(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(g.images));
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    item.fmt = HDF_LEFT | HDF_STRING | HDF_IMAGE;
    item.iImage = 0;
    SendMessageA(header, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    skin::SkinListViewHeaders(*g.record, g.panel);
    const int index = rec().ListViews.IndexOf(header);
    ASSERT_GE(index, 1);
    // The header's record must hold the image list that was set on the header before skinning.
    EXPECT_EQ(rec().ListViews.At(index)->imageList, g.images);
    skin::PaintHeader(header);

    const RECT first = Item(header, 0), second = Item(header, 1);
    const int m = int(SendMessageA(header, HDM_GETBITMAPMARGIN, 0, 0));
    const int h = first.bottom - first.top;
    // The icon sits at the margin of the first cell.
    const COLORREF icon = Shown(header, first.left + m + 8, h / 2);
    EXPECT_GT(GetRValue(icon), 150);
    EXPECT_LT(GetGValue(icon), 90);
    // The second title starts at its margin, not one icon width further.
    const int start = FirstDarkColumn(header, second.left + 1, second.right - 4, 0, h);
    ASSERT_GE(start, 0);
    // The plain title's first ink must lie within m + 4 of the cell's left edge.
    EXPECT_LE(start - second.left, m + 4);
    // The first title follows its icon.
    EXPECT_GE(FirstDarkColumn(header, first.left + 1, first.right - 4, 0, h) - first.left, m + 16);
    DestroyWindow(list);
}

TEST_F(Headers, TheListViewsImageListOutlivesItsSkinnedWindow) {
    HWND header = HeaderOf(g.listView);
    SendMessageA(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(g.images));
    skin::SkinListViewHeaders(*g.record, g.window);  // already skinned: nothing new
    // Destroying the window takes the list view and its header with it. The image list set on the
    // header must survive and still draw.
    DestroyWindow(g.window);
    // Pumping lets the destruction messages finish before the image list is used.
    testing_support::Pump(50ms);
    ASSERT_EQ(ImageList_GetImageCount(g.images), 1);
    win::WindowDc screen(nullptr);
    // A 16 x 16 white bitmap in a memory DC. The image is drawn into it and its centre sampled,
    // which must be red.
    win::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), 16, 16));
    win::Dc dc(CreateCompatibleDC(screen.get()));
    win::SelectedObject selected(dc.get(), bitmap.get());
    PatBlt(dc.get(), 0, 0, 16, 16, WHITENESS);
    EXPECT_TRUE(ImageList_Draw(g.images, 0, dc.get(), 0, 0, ILD_NORMAL));
    const COLORREF drawn = GetPixel(dc.get(), 8, 8);
    EXPECT_GT(GetRValue(drawn), 150);
    EXPECT_LT(GetGValue(drawn), 90);
}

TEST_F(Lists, RepeatedPaintsLeaveNoObjectBehind) {
    HWND header = HeaderOf(g.listView);
    // One pass forces a full repaint, frame included, then hovers and leaves both up-down halves,
    // the header and the list box, exercising every skin painting path these tests touch.
    auto paintAll = [&] {
        RedrawWindow(g.window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        MouseTo(g.upDown, 8, 3);
        MouseTo(g.upDown, 8, 20);
        SendMessageA(g.upDown, WM_MOUSELEAVE, 0, 0);
        MouseTo(header, 20, 8);
        SendMessageA(header, WM_MOUSELEAVE, 0, 0);
        MouseTo(g.listBox, 20, 20);
        SendMessageA(g.listBox, WM_MOUSELEAVE, 0, 0);
    };
    // A first pass runs before the baseline, so anything created on first paint is already
    // counted.
    paintAll();
    skin_gallery::Settle(g.window);
    const long live = win::gdi_count::Live();
    for (int i = 0; i < 5; ++i) paintAll();
    skin_gallery::Settle(g.window);
    // After five more passes the live GDI object count must equal the baseline. No memory DC from
    // the skin may remain outstanding.
    EXPECT_EQ(win::gdi_count::Live(), live);
    EXPECT_EQ(skin::MemoryDcCount(), 0);
}

}  // namespace
