// What a skinned control keeps instead of asking the window manager at every
// message and paint: what the skin knows of it, found from its handle, and
// the windows around it (a foreign surface on the way to its owner, the
// see-through labels over a bar). Whatever the skin changes, and whatever
// happens to the windows around a control, shows at the next paint.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "skin/controls/control_layers.h"
#include "skin/controls/progress.h"
#include "skin/controls/subclass.h"
#include "skin_controls_support.h"

namespace {

using namespace skin_controls;

// Registers SkinEnvironment for this test program too, before any test runs.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

class Cache : public ::testing::Test {
  protected:
    void SetUp() override { UseProgramSettings(); }
};

// ------------------------------------------------------ the skin's own tags

INT_PTR AsSet(HWND window, const char* tag) {
    // Reads a window property as an integer; the result is 0 when the window has no property by
    // that name.
    return reinterpret_cast<INT_PTR>(GetPropA(window, tag));
}

// The least width the frame answers: 200 when it found its record, nothing
// set when the message went by it.
int MinTrackWidth(HWND window) {
    MINMAXINFO limits{};
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    return int(limits.ptMinTrackSize.x);
}

// The properties the skin sets are for readers outside the program: what
// they say afterwards changes nothing for the skin.
constexpr const char* kOutsideTags[] = {skin::kPropPreviousProc, skin::kPropWindowNumber, "Hw_FuID",
                                        skin::kPropTextColour};

TEST_F(Cache, ControlsAreFoundAndChainedWhateverTheirPropertiesSay) {
    Showcase w;
    for (HWND control : {w.push, w.bar, w.edit}) {
        // The previous-procedure property must be present before it is overwritten.
        EXPECT_NE(AsSet(control, skin::kPropPreviousProc), 0) << "set for outside readers";
        for (const char* tag : kOutsideTags) SetPropA(control, tag, HANDLE(INT_PTR(0x1234560)));
    }
    // RepaintButton with true paints the hot look. Column 60 of row 0 must be within 3 per channel
    // of the accent.
    skin::RepaintButton(w.push, 0, true);
    EXPECT_LE(ChannelDistance(ControlPixel(w.push, 60, 0), kAccent), 3) << "painted hot";
    // The value 50 comes from the bar's own procedure, so the skin still chains to it while the
    // property holds junk.
    EXPECT_EQ(SendMessageA(w.bar, PBM_GETPOS, 0, 0), 50) << "chained to the bar's own procedure";
    for (HWND control : {w.push, w.bar, w.edit})
        for (const char* tag : kOutsideTags) RemovePropA(control, tag);
    // After the properties are removed the same checks hold, so the skin never relied on them.
    skin::RepaintButton(w.push, 0, false);
    EXPECT_GT(ChannelDistance(ControlPixel(w.push, 60, 0), kAccent), 3) << "and plain again";
    EXPECT_EQ(SendMessageA(w.bar, PBM_GETPOS, 0, 0), 50);
}

// Counts what reaches it, then hands it on.
WNDPROC gChainedTo = nullptr;
int gSpied = 0;
LRESULT CALLBACK SpyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Only the private message WM_USER + 77 is counted, so other traffic cannot change the count.
    if (msg == WM_USER + 77) ++gSpied;
    return CallWindowProcA(gChainedTo, hwnd, msg, wp, lp);
}

TEST_F(Cache, MessagesGoOnToTheProcedureInTheTag) {
    Showcase w;
    const struct {
        const char* what;
        HWND window;
        // The window's own procedure, behind the skin's, still answers.
        std::function<bool()> ownAnswers;
    } cases[] = {
        {"a bar", w.bar, [&] { return SendMessageA(w.bar, PBM_GETPOS, 0, 0) == 50; }},
        {"the skinned window", w.hwnd,
         [&] {
             const int clicks = Log().clicks;
             SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                          reinterpret_cast<LPARAM>(w.push));
             return Log().clicks == clicks + 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The tag holds the procedure behind the skin's. Swapping it for SpyProc shows the skin
        // forwards to whatever the tag holds at that moment, not to a copy taken at subclassing.
        skin::ControlTag* tag = skin::TagOf(c.window);
        ASSERT_TRUE(tag);
        gChainedTo = tag->previous;
        ASSERT_NE(gChainedTo, nullptr);
        gSpied = 0;
        tag->previous = &SpyProc;
        SendMessageA(c.window, WM_USER + 77, 0, 0);
        EXPECT_EQ(gSpied, 1);
        EXPECT_TRUE(c.ownAnswers()) << "and on to the window's own";
        // Putting the saved procedure back takes the spy out, so the second send below leaves the
        // count at 1.
        tag->previous = gChainedTo;
        SendMessageA(c.window, WM_USER + 77, 0, 0);
        EXPECT_EQ(gSpied, 1) << "the spy is out of the chain again";
        EXPECT_TRUE(c.ownAnswers());
    }
}

TEST_F(Cache, ANewTextColourShowsAtTheNextPaint) {
    Showcase w;
    for (HWND control : {w.push, w.check}) {
        SCOPED_TRACE(control == w.push ? "push button" : "check box");
        // Captures the button before the change, with the default black text.
        skin::RepaintButton(control, 0, false);
        const auto black = Shot(control);
        // 0x000000E0 is a COLORREF with red 0xE0 only. RepaintButton follows so the new colour
        // shows.
        Engine().SetControlTextColour(control, 0x000000E0);
        skin::RepaintButton(control, 0, false);
        const auto red = Shot(control);
        EXPECT_GT(Difference(black, red), 1000) << "the text in the new colour";
        // Counts pixels whose red grew by more than 40 over the black capture. More than 10 such
        // pixels means the text itself changed.
        long redder = 0;  // the text's pixels turned towards red
        for (size_t i = 0; i < red.size() && i < black.size(); ++i)
            redder += GetRValue(red[i]) > GetRValue(black[i]) + 40;
        EXPECT_GT(redder, 10);
        // Colour 0 brings back exactly the earlier pixels, with a difference of 0.
        Engine().SetControlTextColour(control, 0);
        skin::RepaintButton(control, 0, false);
        EXPECT_EQ(Difference(Shot(control), black), 0) << "and black again";
    }
}

TEST_F(Cache, AControlIsFoundAfterTheWindowsBeforeItsOwnAreGone) {
    // The first showcase is made before the second, so destroying it removes windows created ahead
    // of the second's.
    auto first = std::make_unique<Showcase>();
    Showcase second;
    // The button's record address is taken now, to show the same record is found after the first
    // showcase is gone.
    const int index = second.Record().Buttons.IndexOf(second.push);
    const skin::ButtonRecord* record = second.Record().Buttons.At(index);
    skin::RepaintButton(second.push, 0, false);
    ASSERT_EQ(MinTrackWidth(second.hwnd), 200);
    const auto normal = Shot(second.push);
    // The window number the skin set, read before the first showcase is destroyed.
    const INT_PTR number = AsSet(second.hwnd, skin::kPropWindowNumber);
    first.reset();
    EXPECT_EQ(skin::FindControlRecord(second.push, &skin::WindowSkinRecord::Buttons), record);
    skin::RepaintButton(second.push, 0, true);
    EXPECT_GT(Difference(normal, Shot(second.push)), 2000) << "painted hot as before";
    EXPECT_EQ(SendMessageA(second.bar, PBM_GETPOS, 0, 0), 50);
    // And the window itself; outside readers see the number it had.
    EXPECT_EQ(AsSet(second.hwnd, skin::kPropWindowNumber), number);
    EXPECT_EQ(skin::RecordOfWindow(second.hwnd), &second.Record());
    EXPECT_EQ(MinTrackWidth(second.hwnd), 200) << "the frame still handles its messages";
}

TEST_F(Cache, NoControlStaysTaggedOnceItIsGone) {
    // The count of tagged windows before the showcase, which must be reached again once it is
    // gone.
    const int before = skin::TaggedWindowCount();
    {
        Showcase w;
        skin::RepaintButton(w.push, 0, true);
        EXPECT_GT(skin::TaggedWindowCount(), before);
        ASSERT_TRUE(skin::TagOf(w.push));
        // Destroying the button alone removes its tag at once, not only when the whole showcase
        // goes.
        DestroyWindow(w.push);
        EXPECT_EQ(skin::TagOf(w.push), nullptr) << "a gone control has no tag";
    }
    EXPECT_EQ(skin::TaggedWindowCount(), before);
}

// ------------------------------------------------ the skinned window's own tags

TEST_F(Cache, AWindowIsFoundAndChainedWhateverItsPropertiesSay) {
    Showcase w;
    ASSERT_EQ(MinTrackWidth(w.hwnd), 200);
    // Junk value 7 in every property: the frame still finds its record, and the click still
    // reaches the window's own procedure.
    for (const char* tag : kOutsideTags) SetPropA(w.hwnd, tag, HANDLE(INT_PTR(7)));
    EXPECT_EQ(MinTrackWidth(w.hwnd), 200) << "its record, whatever the properties say";
    const int clicks = Log().clicks;
    SendMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(w.push));
    EXPECT_EQ(Log().clicks, clicks + 1) << "and on to its own procedure";
    for (const char* tag : kOutsideTags) RemovePropA(w.hwnd, tag);
    EXPECT_EQ(MinTrackWidth(w.hwnd), 200) << "nor without them";
}

TEST_F(Cache, AButtonAskingForItsColoursIsHandedTheNullBrushOnItsProperty) {
    // Each case starts a fresh showcase and sends the listed messages first. WM_CTLCOLORBTN must
    // then answer the stock null brush, whatever came before.
    const auto none = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    const struct {
        const char* what;
        std::vector<UINT> before;
    } cases[] = {
        {"the first request", {}},
        {"asked again", {WM_CTLCOLORBTN, WM_CTLCOLORBTN}},
        {"handed a see-through brush before", {WM_CTLCOLORSTATIC}},
        {"see-through, none, see-through again",
         {WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLORSTATIC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Showcase w;
        // The button's own DC goes in wParam and the button in lParam, and the message goes to the
        // parent window.
        win::WindowDc dc(w.push);
        const auto ask = [&](UINT msg) {
            return SendMessageA(w.hwnd, msg, reinterpret_cast<WPARAM>(dc.get()),
                                reinterpret_cast<LPARAM>(w.push));
        };
        for (UINT msg : c.before) {
            const LRESULT brush = ask(msg);
            // A static-colour request gives a real brush made from the skin behind the button,
            // stored in a property along with its bitmap.
            if (msg == WM_CTLCOLORSTATIC) {
                EXPECT_NE(brush, 0);
                EXPECT_NE(brush, none) << "a brush of the skin behind it";
                EXPECT_EQ(AsSet(w.push, skin::kPropSeeThroughBrush), brush);
                EXPECT_NE(GetPropA(w.push, skin::kPropSeeThroughBitmap), nullptr);
            }
        }
        // After the button request, the brush property names the null brush, the bitmap property
        // is gone, and the record's see-through brush and bitmap are freed or absent.
        EXPECT_EQ(ask(WM_CTLCOLORBTN), none);
        EXPECT_EQ(AsSet(w.push, skin::kPropSeeThroughBrush), none) << "others still see it";
        EXPECT_EQ(GetPropA(w.push, skin::kPropSeeThroughBitmap), nullptr)
            << "no freed bitmap left named";
        const auto kept = w.Record().ControlBrushes.find(w.push);
        EXPECT_TRUE(kept == w.Record().ControlBrushes.end() ||
                    (!kept->second.brush && !kept->second.bitmap))
            << "the see-through pair freed";
    }
}

TEST_F(Cache, NoWindowStaysTaggedOnceItIsGone) {
    // Three ways the skin's hold can end before destruction: nothing, ForgetWindow, or
    // FreeAllRecords. In every case the count returns to where it was and the destroyed handle has
    // no tag.
    const struct {
        const char* what;
        std::function<void(HWND)> before;
    } cases[] = {
        {"destroyed", [](HWND) {}},
        {"let go by the skin, then destroyed", [](HWND hwnd) { skin::ForgetWindow(hwnd); }},
        {"the skin's records freed, then destroyed", [](HWND) { skin::FreeAllRecords(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = skin::TaggedWindowCount();
        HWND hwnd = CreateWindowExA(0, "Static", "空", WS_POPUP, 60, 60, 240, 160, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        Engine().SkinWindow(hwnd, skin::SkinWindowOptions{});
        ASSERT_TRUE(skin::RecordOfWindow(hwnd));
        // A plain static window has no skinned controls, so skinning it adds exactly one tag.
        EXPECT_EQ(skin::TaggedWindowCount(), before + 1) << "the window's own tag";
        c.before(hwnd);
        DestroyWindow(hwnd);
        EXPECT_EQ(skin::TaggedWindowCount(), before);
        EXPECT_EQ(skin::TagOf(hwnd), nullptr) << "a gone window has no tag";
    }
}

// ------------------------------------------------------------ the mouse

// Where leave tracking stands for the thread.
TRACKMOUSEEVENT Tracked() {
    // TME_QUERY fills the struct with the thread's current tracking, including the tracked window
    // and its flags.
    TRACKMOUSEEVENT q{};
    q.cbSize = sizeof q;
    q.dwFlags = TME_QUERY;
    TrackMouseEvent(&q);
    return q;
}

// The pointer really over (or away from) the control, and a move reported.
void MouseOver(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // The cursor really moves to the control's centre, so the system sees it inside. The move
    // message is then sent directly, so the control hears a move at once.
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
}

TEST_F(Cache, AButtonStillHearsTheMouseLeaveWhoeverAskedForTrackingLast) {
    Showcase w;
    SetForegroundWindow(w.hwnd);
    // The look with nothing hot, repainted and captured once before the cases run.
    const auto unlit = [&] {
        skin::RepaintButton(w.push, 0, false);
        return Shot(w.push);
    }();
    const struct {
        const char* what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"moved about inside it", [&] { MouseOver(w.push); }},
        {"another window asked for tracking between two moves",
         [&] {
             TRACKMOUSEEVENT other{};
             other.cbSize = sizeof other;
             other.dwFlags = TME_LEAVE;
             // Another button asks for leave tracking, taking it from the first. The next move
             // over the first button must claim it back.
             other.hwndTrack = w.push2;
             TrackMouseEvent(&other);
             MouseOver(w.push);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MouseOver(w.push);
        c.meanwhile();
        // Tracking must end up on the button with TME_LEAVE set, whoever asked last.
        const TRACKMOUSEEVENT now = Tracked();
        EXPECT_EQ(now.hwndTrack, w.push);
        EXPECT_TRUE(now.dwFlags & TME_LEAVE);
        EXPECT_GT(Difference(Shot(w.push), unlit), 2000) << "lit";
        // The cursor goes to screen point (5, 5), away from the window. Within 3 s the button must
        // look exactly unlit again.
        SetCursorPos(5, 5);  // off the window
        EXPECT_TRUE(
            testing_support::PumpUntil([&] { return Difference(Shot(w.push), unlit) == 0; }, 3s))
            << "unlit once the mouse left";
    }
}

// ------------------------------------------------- see-through labels over a bar

HWND Label(HWND parent, int x, int y, DWORD ex = WS_EX_TRANSPARENT) {
    // A 56 x 24 label, see-through by default and opaque when ex is 0.
    return CreateWindowExA(ex, "Static", "50 %", WS_CHILD | WS_VISIBLE, x, y, 56, 24, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The bar moved to a new position, painted through its own procedure.
void PaintBar(HWND bar) {
    // The position is shared across every call and test. Toggling between 40 and 60 makes each
    // call a real change, and UpdateWindow paints it at once.
    static int position = 40;
    position = position == 40 ? 60 : 40;
    SendMessageA(bar, PBM_SETPOS, WPARAM(position), 0);
    UpdateWindow(bar);
}

bool Dirty(HWND window) {
    RECT dirty{};
    // True while the window has an update region.
    return GetUpdateRect(window, &dirty, FALSE) != FALSE;
}

// The bar lies at (20, 180), 336 x 24; these places are over it and away.
constexpr POINT kOver{140, 180};
constexpr POINT kAway{20, 10};

TEST_F(Cache, TheNextBarPaintRedrawsTheSeeThroughLabelsOverItWhateverHappenedToThem) {
    struct Case {
        const char* what;
        // Sets the scene around a bar painted once; returns the label to look at.
        std::function<HWND(Showcase&)> scene;
        bool redrawn;
    };
    const Case cases[] = {
        {"made over the bar after its first paint",
         [](Showcase& w) { return Label(w.hwnd, kOver.x, kOver.y); }, true},
        {"made beside the bar", [](Showcase& w) { return Label(w.hwnd, kAway.x, kAway.y); }, false},
        {"moved onto the bar",
         [](Showcase& w) {
             HWND label = Label(w.hwnd, kAway.x, kAway.y);
             PaintBar(w.bar);
             SetWindowPos(label, nullptr, kOver.x, kOver.y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             return label;
         },
         true},
        {"moved off the bar",
         [](Showcase& w) {
             HWND label = Label(w.hwnd, kOver.x, kOver.y);
             PaintBar(w.bar);
             SetWindowPos(label, nullptr, kAway.x, kAway.y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             return label;
         },
         false},
        {"hidden at the bar's paint, shown since",
         [](Showcase& w) {
             HWND label = Label(w.hwnd, kOver.x, kOver.y);
             ShowWindow(label, SW_HIDE);
             PaintBar(w.bar);
             ShowWindow(label, SW_SHOWNA);
             return label;
         },
         true},
        {"destroyed, another made in its place",
         [](Showcase& w) {
             // A new handle in the same place, so the skin must not keep relying on the destroyed
             // one.
             DestroyWindow(Label(w.hwnd, kOver.x, kOver.y));
             PaintBar(w.bar);
             return Label(w.hwnd, kOver.x, kOver.y);
         },
         true},
        {"made see-through after the bar's paint",
         [](Showcase& w) {
             // Made opaque over the bar; its extended style is changed only after the bar's paint.
             HWND label = Label(w.hwnd, kOver.x, kOver.y, 0);
             PaintBar(w.bar);
             SetWindowLongPtrA(label, GWL_EXSTYLE,
                               GetWindowLongPtrA(label, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
             return label;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Showcase w;
        // Each case paints the bar once, sets the scene, settles, then clears the label's update
        // region so only the next bar paint can mark it. A label is expected to be marked only if,
        // at that paint, it is visible, see-through and over the bar.
        PaintBar(w.bar);  // the first paint, before the label
        HWND label = c.scene(w);
        w.Settle();
        ValidateRect(label, nullptr);
        PaintBar(w.bar);
        EXPECT_EQ(Dirty(label), c.redrawn);
    }
}

// -------------------------------------------------- a foreign surface

// A picture unlike the skin's gradient.
win::Bitmap Stripes(int w, int h) {
    win::Bitmap bits;
    {
        win::WindowDc screen(nullptr);
        // Made compatible with the screen DC, which is released before drawing. The rows then
        // alternate red and blue every two lines.
        bits = win::Bitmap(CreateCompatibleBitmap(screen.get(), w, h));
    }
    win::Dc dc(CreateCompatibleDC(nullptr));
    win::SelectedObject keep(dc.get(), bits.get());
    for (int y = 0; y < h; ++y) {
        win::Brush brush(CreateSolidBrush(y % 4 < 2 ? RGB(250, 20, 20) : RGB(20, 20, 250)));
        RECT row{0, y, w, y + 1};
        FillRect(dc.get(), &row, brush.get());
    }
    return bits;
}

// The bar painted into a picture of its own, from its layers or afresh.
std::vector<std::uint32_t> BarPicture(Showcase& w, skin::PaintFrom from) {
    RECT box{};
    GetWindowRect(w.bar, &box);
    skin::LayerSurface picture;
    // A failed Fit gives an empty picture, which WorstChannel counts as wholly different.
    if (!picture.Fit(box.right - box.left, box.bottom - box.top)) return {};
    skin::PaintProgress(w.bar, picture.dc(), from);
    // GdiFlush makes sure queued drawing is in the pixels before they are copied.
    GdiFlush();
    // Bytes() / 4 gives the number of 32-bit pixels.
    return {picture.Pixels(), picture.Pixels() + picture.Bytes() / 4};
}

int WorstChannel(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Pictures of different sizes start at 255. Otherwise the result is the largest difference in
    // the low three bytes of any pixel, with alpha ignored.
    int worst = a.size() == b.size() ? 0 : 255;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst,
                             std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return worst;
}

TEST_F(Cache, AForeignSurfaceIsHonouredFromTheNextChangeAroundTheControl) {
    const struct {
        const char* what;
        std::function<void(Showcase&)> change;
    } changes[] = {
        {"a child made beside it", [](Showcase& w) { Label(w.hwnd, kAway.x, kAway.y); }},
        {"the bar moved",
         [](Showcase& w) {
             SetWindowPos(w.bar, nullptr, 22, 180, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
    };
    // Each change around the bar must make painting from kept layers show the striped surface. The
    // result must match a paint looked up afresh within 2 and differ from the skin-only paint by
    // more than 60.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        Showcase w;
        // The bar painted from kept layers before any surface is set, kept for comparison at the
        // end.
        const auto skinOnly = BarPicture(w, skin::PaintFrom::KeptLayers);
        win::MemoryBitmapDc surface(nullptr, Stripes(Showcase::kWidth, Showcase::kHeight));
        SetPropA(w.hwnd, "Wxk_Zpf", reinterpret_cast<HANDLE>(1));
        // The second property carries the surface's DC handle.
        SetPropA(w.hwnd, "Wxk_Cj", surface.get());
        c.change(w);
        const auto onSurface = BarPicture(w, skin::PaintFrom::KeptLayers);
        EXPECT_LE(WorstChannel(onSurface, BarPicture(w, skin::PaintFrom::Afresh)), 2)
            << "the same pixels as looked up afresh";
        EXPECT_GT(WorstChannel(onSurface, skinOnly), 60) << "the surface shows behind the bar";
        RemovePropA(w.hwnd, "Wxk_Zpf");
        RemovePropA(w.hwnd, "Wxk_Cj");
        // Moving the bar back is itself a change around it, so the kept layers then drop the
        // surface again.
        SetWindowPos(w.bar, nullptr, 20, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_LE(WorstChannel(BarPicture(w, skin::PaintFrom::KeptLayers), skinOnly), 2)
            << "the skin behind again";
    }
}

}  // namespace
