// Skinned message-box dialogs, on "#32770" dialogs made here: the record and
// properties the skin gives them, hit testing on the strict edges of the close
// area, the fade-in and what focus does to it, what the paint leaves in the
// back buffer and on the window, the close button's hover, the glowing text,
// no window record or GDI object left behind, and the box at display scales
// above 100 %.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/primitives.h"
#include "skin/dialog.h"
#include "skin/records.h"
#include "skin/static_texts.h"
#include "tests/skin_frame_support.h"
#include "tests/support/test_support.h"
#include "win/dpi.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using skin_testing::SkinEnvironment;
using testing_support::PumpUntil;
namespace gp = Gdiplus;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

constexpr int kTextId = 100;
constexpr int kWidth = 300, kHeight = 150;
constexpr COLORREF kBase = RGB(0x20, 0x60, 0xA0);
constexpr int kPictureWidth = 60, kPictureHeight = 40;
constexpr LRESULT kPassedOn = 0x5A;  // the test dialog's answer to a caption press

// What reached the dialog's own procedure underneath the skin.
struct DialogSeen {
    int closes = 0;
    bool destroyOnClose = false;
    int captionPresses = 0;
    std::vector<int> commands;
};

INT_PTR CALLBACK TestDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* seen = reinterpret_cast<DialogSeen*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dlg, DWLP_USER, lp);
            return TRUE;
        case WM_CLOSE:
            if (seen) ++seen->closes;
            if (seen && seen->destroyOnClose) DestroyWindow(dlg);
            return TRUE;
        case WM_NCLBUTTONDOWN:
            // Counted, and kept from starting the system's move loop; the
            // marker result shows whose answer came back.
            if (seen) ++seen->captionPresses;
            SetWindowLongPtrA(dlg, DWLP_MSGRESULT, kPassedOn);
            return TRUE;
        case WM_COMMAND:
            if (seen) seen->commands.push_back(LOWORD(wp));
            return TRUE;
    }
    return FALSE;
}

// An in-memory dialog template: the dialog class, a caption, a text and an
// OK button, as a message box has.
class Template {
  public:
    Template(const wchar_t* title, DWORD style) {
        Align();
        DLGTEMPLATE head{};
        head.style = style;
        head.cdit = 2;
        head.cx = 200;
        head.cy = 100;
        Put(head);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the dialog class
        String(title);
        Item(WS_CHILD | WS_VISIBLE | SS_LEFT, kTextId, 0x0082, L"保存成功");
        Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 0x0080, L"确定");
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    template <class T>
    void Put(const T& value) {
        const auto* p = reinterpret_cast<const WORD*>(&value);
        words_.insert(words_.end(), p, p + sizeof value / sizeof(WORD));
    }
    void String(const wchar_t* s) {
        for (; *s; ++s) words_.push_back(WORD(*s));
        words_.push_back(0);
    }
    void Align() {
        if (words_.size() % 2) words_.push_back(0);
    }
    void Item(DWORD style, WORD id, WORD cls, const wchar_t* text) {
        Align();
        DLGITEMTEMPLATE item{};
        item.style = style;
        item.cx = 40;
        item.cy = 12;
        item.id = id;
        Put(item);
        words_.push_back(0xFFFF);
        words_.push_back(cls);
        String(text);
        words_.push_back(0);  // no creation data
    }
    std::vector<WORD> words_;
};

// A hidden modeless "#32770" dialog of kWidth x kHeight at (x, y), its text
// and button placed in pixels; destroyed with the object.
class TestDialog {
  public:
    explicit TestDialog(int x = 120, int y = 120, const wchar_t* title = L"提示",
                        DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME) {
        Template t(title, style);
        hwnd = CreateDialogIndirectParamW(GetModuleHandleA(nullptr), t.get(), nullptr,
                                          TestDialogProc, reinterpret_cast<LPARAM>(&seen));
        if (!hwnd) {
            ADD_FAILURE() << "CreateDialogIndirectParamW failed: " << GetLastError();
            return;
        }
        SetWindowPos(hwnd, nullptr, x, y, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        MoveWindow(GetDlgItem(hwnd, kTextId), 60, 30, 150, 20, FALSE);
        MoveWindow(GetDlgItem(hwnd, IDOK), 110, 70, 80, 24, FALSE);
    }
    ~TestDialog() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    TestDialog(const TestDialog&) = delete;
    TestDialog& operator=(const TestDialog&) = delete;

    skin::SkinnedDialog* Record() const {
        return dynamic_cast<skin::SkinnedDialog*>(skin::RecordOfWindow(hwnd));
    }
    int Alpha() const {
        BYTE alpha = 0;
        DWORD flags = 0;
        COLORREF key = 0;
        if (!GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags)) return -1;
        return (flags & LWA_ALPHA) ? alpha : 255;
    }
    // Screen coordinates of a point given relative to the window rectangle.
    LPARAM Screen(int x, int y) const {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return MAKELPARAM(r.left + x, r.top + y);
    }

    DialogSeen seen;
    HWND hwnd = nullptr;
};

COLORREF Rgb(gp::ARGB c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

bool Close(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

int Luminance(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

// `top` laid over `below` with alpha a (0..255), per channel.
COLORREF Over(COLORREF below, COLORREF top, int a) {
    auto mix = [a](int b, int t) { return (t * a + b * (255 - a) + 127) / 255; };
    return RGB(mix(GetRValue(below), GetRValue(top)), mix(GetGValue(below), GetGValue(top)),
               mix(GetBValue(below), GetBValue(top)));
}

bool Reddish(COLORREF c) {
    return GetRValue(c) > GetBValue(c) + 40 && GetRValue(c) > GetGValue(c) + 40;
}

std::vector<COLORREF> Capture(HDC dc, int left, int top, int right, int bottom) {
    std::vector<COLORREF> out;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
}

COLORREF BufferPixel(const TestDialog& d, int x, int y) {
    skin::SkinnedDialog* r = d.Record();
    return r && r->BackgroundDC.get() ? GetPixel(r->BackgroundDC.get(), x, y) : CLR_INVALID;
}

class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = skin::Globals().BackgroundImage;
        savedBase_ = skin::Globals().BaseColour;
        skin::Globals().BaseColour = kBase;
        // An opaque red picture in the top-left corner only: where it ends
        // shows whether it was drawn at its pixel size.
        skin::Globals().BackgroundImage = PictureBytes();
        baseline_ = skin::WindowCount();
    }
    void TearDown() override {
        skin::Globals().BackgroundImage = saved_;
        skin::Globals().BaseColour = savedBase_;
        EXPECT_EQ(skin::WindowCount(), baseline_) << "a dialog record outlived its window";
    }
    static skin::Bytes PictureBytes() {
        gfx::GfxBitmap b;
        if (!b.Create(kPictureWidth, kPictureHeight, PixelFormat32bppARGB)) return {};
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) b.SetPixel(x, y, 0xFFFF0000);
        // A file resolution far from the screen's must not scale it.
        b.SetResolution(300, 300);
        return b.SaveToBytes(gfx::kFormatPng);
    }
    // Skins, shows and pumps until the fade has ended.
    static void ShowFaded(TestDialog& d) {
        skin::SkinMessageBox(d.hwnd);
        ShowWindow(d.hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(d.hwnd);
        ASSERT_TRUE(PumpUntil([&] { return d.Alpha() == 250; }, 30s)) << "alpha " << d.Alpha();
    }

  private:
    skin::Bytes saved_;
    COLORREF savedBase_ = 0;
    int baseline_ = 0;
};

// --- Taking the dialog over. ---

BOOL CALLBACK CountTooltips(HWND hwnd, LPARAM lp) {
    char name[64] = {};
    if (GetClassNameA(hwnd, name, sizeof name) && lstrcmpiA(name, TOOLTIPS_CLASSA) == 0)
        ++*reinterpret_cast<int*>(lp);
    return TRUE;
}

int ThreadTooltips() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountTooltips, reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST_F(Dialogs, SkinningGivesTheRecordRegionLayeredStyleAndProcedure) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    const LONG_PTR original = GetWindowLongPtrW(d.hwnd, GWLP_WNDPROC);
    SetWindowLongPtrA(d.hwnd, GWL_STYLE, GetWindowLongPtrA(d.hwnd, GWL_STYLE) & ~WS_SYSMENU);
    const int tooltips = ThreadTooltips();
    skin::SkinMessageBox(d.hwnd);

    skin::SkinnedDialog* r = d.Record();
    ASSERT_TRUE(r);
    const struct {
        const char* field;
        int value, expected;
    } fields[] = {
        {"CaptionHeight", r->CaptionHeight, 25},
        {"FrameEnabled", r->FrameEnabled, 1},
        {"ShowTitle", r->ShowTitle, 1},
        {"StripX", r->StripX, kWidth - 36},
        {"StripY", r->StripY, 0},
        {"StripWidth", r->StripWidth, 41},
        {"StripHeight", r->StripHeight, 22},
        {"Skinned", r->Skinned, 1},
        {"Dirty", r->Dirty, 1},
        {"buttons", r->ButtonCount(), 1},
        {"DialogCloseHot", r->DialogCloseHot, 0},
        {"DialogFadeStarted", r->DialogFadeStarted, 0},
    };
    for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.field;

    ASSERT_EQ(r->ButtonCount(), 1);
    const skin::CaptionButton& b = *r->Button(1);
    EXPECT_EQ(b.kind, skin::CaptionButtonKind::Close);
    EXPECT_EQ(b.width, 38);
    EXPECT_EQ(b.height, 18);
    EXPECT_EQ(b.tooltip, "关闭");
    EXPECT_TRUE(std::equal(b.image.begin(), b.image.end(), assets::ImgDialogClose.begin(),
                           assets::ImgDialogClose.end()));
    EXPECT_EQ(b.left, float(kWidth - 36));
    EXPECT_EQ(b.top, 0.f);
    EXPECT_EQ(b.rectWidth, 36.f);
    EXPECT_EQ(b.rectHeight, 22.f);
    EXPECT_EQ(ThreadTooltips(), tooltips) << "the dialog's close button has no tooltip";

    // Its button and its text are skinned as on any skinned window; the
    // button is drawn by the dialog from then on.
    HWND ok = GetDlgItem(d.hwnd, IDOK);
    EXPECT_GE(r->Buttons.IndexOf(ok), 1);
    EXPECT_EQ(GetWindowLongPtrA(ok, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_GE(r->StaticTexts.IndexOf(GetDlgItem(d.hwnd, kTextId)), 1);

    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(d.hwnd, skin::kPropPreviousProc)), original);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(r->PreviousProc), original);
    EXPECT_GE(reinterpret_cast<INT_PTR>(GetPropA(d.hwnd, skin::kPropWindowNumber)), 1)
        << "numbered for outside readers";
    EXPECT_EQ(GetWindowLongPtrW(d.hwnd, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(&skin::DialogFrameProc));
    EXPECT_TRUE(GetWindowLongPtrA(d.hwnd, GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(GetWindowLongPtrA(d.hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(d.Alpha(), 0) << "invisible until it fades in";

    // The rounded region cuts the four corners away.
    win::Region region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(d.hwnd, region.get()), ERROR);
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {0, 0, false},
        {kWidth - 1, 0, false},
        {0, kHeight - 1, false},
        {kWidth - 1, kHeight - 1, false},
        {kWidth / 2, 0, true},
        {0, kHeight / 2, true},
        {kWidth - 1, kHeight / 2, true},
        {kWidth / 2, kHeight - 1, true},
    };
    for (const auto& p : points)
        EXPECT_EQ(bool(PtInRegion(region.get(), p.x, p.y)), p.inside) << p.x << "," << p.y;
}

TEST_F(Dialogs, SkinningTwiceKeepsOneRecordAndOneSubclass) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    const HANDLE original = [&] {
        skin::SkinMessageBox(d.hwnd);
        return GetPropA(d.hwnd, skin::kPropPreviousProc);
    }();
    const int count = skin::WindowCount();
    skin::SkinMessageBox(d.hwnd);
    EXPECT_EQ(skin::WindowCount(), count);
    EXPECT_EQ(GetPropA(d.hwnd, skin::kPropPreviousProc), original)
        << "the previous procedure is never the skin's own";
    EXPECT_NE(GetPropA(d.hwnd, skin::kPropPreviousProc),
              reinterpret_cast<HANDLE>(&skin::DialogFrameProc));
}

TEST_F(Dialogs, ActivationRunsItsHandlerOnce) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    int runs = 0;
    skin::SkinMessageBox(d.hwnd, [&runs] { ++runs; });
    EXPECT_EQ(runs, 0) << "skinning alone does not run it";
    for (int i = 0; i < 3; ++i) {
        SendMessageA(d.hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        SendMessageA(d.hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    EXPECT_EQ(runs, 1);
}

// --- Hit testing. ---

TEST_F(Dialogs, CloseAreaHasStrictEdgesAndTheRestIsCaption) {
    // One dialog on the screen and one left of it, where screen x is negative.
    for (const int left : {120, -200}) {
        SCOPED_TRACE(left);
        TestDialog d(left, 90);
        ASSERT_TRUE(d.hwnd);
        skin::SkinMessageBox(d.hwnd);
        const struct {
            int x, y;
            LRESULT code;
        } cases[] = {
            {kWidth - 36, 10, HTCAPTION},  // on StripX itself
            {kWidth - 35, 10, HTCLOSE},           {kWidth - 6, 10, HTCLOSE},
            {kWidth - 5, 10, HTCAPTION},  // the last five pixels
            {kWidth - 20, 3, HTCAPTION},          {kWidth - 20, 4, HTCLOSE},
            {kWidth - 20, 25, HTCLOSE},  // the bottom edge belongs to it
            {kWidth - 20, 26, HTCAPTION},         {10, 10, HTCAPTION},
            {kWidth / 2, kHeight - 5, HTCAPTION},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(skin::HitTestDialog(d.hwnd, d.Screen(c.x, c.y)), c.code) << c.x << "," << c.y;
            EXPECT_EQ(SendMessageA(d.hwnd, WM_NCHITTEST, 0, d.Screen(c.x, c.y)), c.code)
                << "through the window procedure, " << c.x << "," << c.y;
        }
    }
}

TEST_F(Dialogs, ClosePressIsConsumedAndItsReleaseClosesTheDialog) {
    const struct {
        UINT message;
        WPARAM hit;
        int captionPresses, closes;
        LRESULT result;
    } cases[] = {
        {WM_NCLBUTTONDOWN, HTCLOSE, 0, 0, 0},
        // The system's move loop would start: the dialog's own answer comes back.
        {WM_NCLBUTTONDOWN, HTCAPTION, 1, 0, kPassedOn},
        {WM_NCLBUTTONUP, HTCLOSE, 0, 1, 0},
        {WM_NCLBUTTONUP, HTCAPTION, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message == WM_NCLBUTTONDOWN ? "press" : "release");
        SCOPED_TRACE(c.hit);
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        skin::SkinMessageBox(d.hwnd);
        const LRESULT result = SendMessageA(d.hwnd, c.message, c.hit, d.Screen(kWidth - 20, 10));
        EXPECT_EQ(d.seen.captionPresses, c.captionPresses);
        EXPECT_EQ(d.seen.closes, c.closes);
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        }
    }
}

// --- Fading in. ---

TEST_F(Dialogs, FadesInAfterItsFirstPaintAndFocusNeverLowersIt) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    skin::SkinMessageBox(d.hwnd);
    EXPECT_EQ(d.Alpha(), 0);
    // Focus before the first paint, as a box gets it from its activation.
    SendMessageA(d.hwnd, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(d.Alpha(), 0) << "hidden and unpainted, it stays invisible";
    EXPECT_EQ(d.Record()->DialogFadeStarted, 0);

    ShowWindow(d.hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(d.hwnd);
    EXPECT_EQ(d.Record()->DialogFadeStarted, 1) << "the first paint starts the fade";
    std::vector<int> seen{d.Alpha()};
    const bool done = PumpUntil(
        [&] {
            // A focus change at every step, racing the fade.
            SendMessageA(d.hwnd, WM_SETFOCUS, 0, 0);
            const int a = d.Alpha();
            if (a != seen.back()) seen.push_back(a);
            return a == 250;
        },
        30s);
    ASSERT_TRUE(done) << "alpha stopped at " << d.Alpha();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i] % 50, 0) << "steps of 50";
        if (i) {
            EXPECT_GT(seen[i], seen[i - 1]) << "the alpha never goes down";
        }
    }

    // Losing and regaining the focus and the activation leaves it fully shown.
    TestDialog other(500, 300);
    ShowWindow(other.hwnd, SW_SHOW);
    SetActiveWindow(other.hwnd);
    SetFocus(GetDlgItem(other.hwnd, IDOK));
    SetActiveWindow(d.hwnd);
    SetFocus(GetDlgItem(d.hwnd, IDOK));
    SendMessageA(d.hwnd, WM_SETFOCUS, 0, 0);
    InvalidateRect(d.hwnd, nullptr, TRUE);
    UpdateWindow(d.hwnd);
    testing_support::Pump(300ms);
    EXPECT_EQ(d.Alpha(), 250);
    EXPECT_EQ(d.Record()->DialogFadeStep, skin::kDialogFadeSteps) << "the fade ran once";
}

TEST_F(Dialogs, ASecondDialogAfterTheFirstFadesInAgain) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        ShowFaded(d);
        testing_support::SaveScreenshot(d.hwnd,
                                        "skin_dialog_faded_" + std::to_string(round) + ".png");
    }
}

// The close area destroys the box while the box's own procedure is still
// handling the click: the record is freed once that call returns, not before
// and not never.
TEST_F(Dialogs, ClosedFromItsOwnCloseAreaMidFadeItIsFreedOnceTheClickReturns) {
    const int windows = skin::WindowCount();
    const long live = win::gdi_count::Live();
    {
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        d.seen.destroyOnClose = true;
        skin::SkinMessageBox(d.hwnd);
        ShowWindow(d.hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(d.hwnd);
        ASSERT_TRUE(d.Record()->DialogFadeStarted);
        ASSERT_LT(d.Alpha(), 250) << "still fading in";
        RECT r{};
        GetWindowRect(d.hwnd, &r);
        const LPARAM at = MAKELPARAM(r.right - 20, r.top + 12);
        ASSERT_EQ(SendMessageA(d.hwnd, WM_NCHITTEST, 0, at), HTCLOSE);
        SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, at);
        EXPECT_EQ(SendMessageA(d.hwnd, WM_NCLBUTTONUP, HTCLOSE, at), 0);
        EXPECT_FALSE(IsWindow(d.hwnd));
        EXPECT_EQ(d.seen.closes, 1);
    }
    EXPECT_EQ(skin::WindowCount(), windows);
    EXPECT_EQ(win::gdi_count::Live(), live) << "the back buffer went with the record";
    // The next box starts its own fade from the beginning.
    TestDialog next;
    ASSERT_TRUE(next.hwnd);
    skin::SkinMessageBox(next.hwnd);
    EXPECT_FALSE(next.Record()->DialogFadeStarted);
    EXPECT_EQ(next.Record()->DialogFadeStep, 0);
}

// --- Painting. ---

TEST_F(Dialogs, PaintLeavesBackgroundBorderIconAndTitleInTheBackBuffer) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    ShowFaded(d);
    testing_support::SaveScreenshot(d.hwnd, "skin_dialog_painted.png");
    skin::SkinnedDialog* r = d.Record();
    ASSERT_TRUE(r && r->BackgroundDC.get());

    // Below the caption band: the base colour washed white, and inside the
    // picture the red showing faintly through the same washes.
    const COLORREF washedBase = Over(Over(kBase, kBase, 220), RGB(255, 255, 255), 100);
    const COLORREF washedRed = Over(Over(RGB(255, 0, 0), kBase, 220), RGB(255, 255, 255), 100);
    EXPECT_TRUE(Close(BufferPixel(d, 20, 34), washedRed, 3))
        << std::hex << BufferPixel(d, 20, 34) << " want " << washedRed;
    EXPECT_TRUE(Close(BufferPixel(d, kPictureWidth + 2, 34), washedBase, 3))
        << "the picture ends at its pixel width: " << std::hex
        << BufferPixel(d, kPictureWidth + 2, 34);
    EXPECT_TRUE(Close(BufferPixel(d, 20, kPictureHeight + 2), washedBase, 3))
        << "and at its pixel height";

    // The caption band, 26 pixels high, darkens steadily from a top lighter
    // than the body below it to a last row darker than it. (How much darker
    // depends on how the GDI+ at hand blends the gradient's alphas.)
    const int body = Luminance(BufferPixel(d, 250, 60));
    EXPECT_GT(Luminance(BufferPixel(d, 250, 4)), body + 20);
    for (int y = 4; y < 20; y += 5)
        EXPECT_GT(Luminance(BufferPixel(d, 250, y)), Luminance(BufferPixel(d, 250, y + 5))) << y;
    EXPECT_LT(Luminance(BufferPixel(d, 250, 25)), body - 5);
    EXPECT_NEAR(Luminance(BufferPixel(d, 250, 26)), body, 3) << "the band ends at 26";

    // The double border: dark outside, light inside, along the bottom edge.
    const int inside = Luminance(BufferPixel(d, kWidth / 2, kHeight - 6));
    EXPECT_LT(Luminance(BufferPixel(d, kWidth / 2, kHeight - 1)), inside - 60);
    EXPECT_GT(Luminance(BufferPixel(d, kWidth / 2, kHeight - 2)), inside + 30);

    // The icon at (5, 5): its 17 x 17 square differs from the band beside it.
    int iconPixels = 0;
    for (int y = 5; y < 22; ++y)
        for (int x = 5; x < 22; ++x)
            iconPixels += !Close(BufferPixel(d, x, y), BufferPixel(d, x + 60, y), 20);
    EXPECT_GT(iconPixels, 40);

    // The title: black ink, and around it a glow lighter than the band.
    int ink = 0, glow = 0;
    for (int y = 0; y < 30; ++y) {
        const int band = Luminance(BufferPixel(d, 120, y));
        for (int x = 25; x < 70; ++x) {
            const COLORREF c = BufferPixel(d, x, y);
            ink += Luminance(c) < 120;
            glow += Luminance(c) > band + 25;
        }
    }
    EXPECT_GT(ink, 15) << "the title's text";
    EXPECT_GT(glow, 15) << "the title's glow";
}

TEST_F(Dialogs, TheWindowShowsTheBufferOutsideItsControlsAndNothingOutsideTheRegion) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    ShowFaded(d);
    win::WindowDc screen(d.hwnd, GetWindowDC(d.hwnd));
    ASSERT_TRUE(screen);
    // A body point and a caption point read back from the window itself.
    for (const POINT p : {POINT{20, 34}, POINT{250, 60}, POINT{100, 12}})
        EXPECT_TRUE(Close(GetPixel(screen.get(), p.x, p.y), BufferPixel(d, p.x, p.y), 2))
            << p.x << "," << p.y;
    // The corners outside the rounded region are not part of the window:
    // its DC cannot reach them, while a point just inside is visible.
    EXPECT_FALSE(PtVisible(screen.get(), 0, 0));
    EXPECT_FALSE(PtVisible(screen.get(), kWidth - 1, kHeight - 1));
    EXPECT_TRUE(PtVisible(screen.get(), 3, 3));
}

TEST_F(Dialogs, CloseButtonLightsUpOnHoverAndGoesBackWithoutATrace) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    ShowFaded(d);
    HDC buffer = d.Record()->BackgroundDC.get();
    const int x0 = kWidth - 36;

    // Points inside the lit shape's lower half where the close picture is
    // fully transparent, so the fill under it shows.
    gfx::GfxBitmap picture;
    ASSERT_TRUE(picture.CreateFromBytes(assets::ImgDialogClose));
    std::vector<POINT> probes;
    for (int y = 13; y <= 17; ++y)
        for (int x = x0 + 10; x <= x0 + 26; ++x)
            if ((picture.GetPixel(x - x0, y - 3) >> 24) == 0) probes.push_back({x, y});
    ASSERT_GE(probes.size(), 5u);

    const auto rest = Capture(buffer, 0, 0, x0 - 2, 30);  // icon and title
    const auto normal = Capture(buffer, x0, 0, kWidth, 22);
    for (const POINT& p : probes) EXPECT_FALSE(Reddish(GetPixel(buffer, p.x, p.y)));

    const LPARAM over = d.Screen(kWidth - 20, 10);
    EXPECT_EQ(SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, over), 0);
    EXPECT_EQ(d.Record()->DialogCloseHot, 1);
    int lit = 0;
    for (const POINT& p : probes) lit += Reddish(GetPixel(buffer, p.x, p.y));
    EXPECT_EQ(lit, int(probes.size())) << "red at the bottom of the hot button";
    {
        win::WindowDc screen(d.hwnd, GetWindowDC(d.hwnd));
        int shown = 0;
        for (const POINT& p : probes) shown += Reddish(GetPixel(screen.get(), p.x, p.y));
        EXPECT_EQ(shown, int(probes.size())) << "the hot button reaches the window";
    }
    testing_support::SaveScreenshot(d.hwnd, "skin_dialog_close_hot.png");
    EXPECT_EQ(Capture(buffer, 0, 0, x0 - 2, 30), rest) << "icon and title untouched";

    // A second move over the button paints nothing more.
    SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, over);
    const auto hot = Capture(buffer, x0, 0, kWidth, 22);
    SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, over);
    EXPECT_EQ(Capture(buffer, x0, 0, kWidth, 22), hot);

    // Leaving it, by a move elsewhere or straight out of the window.
    const struct {
        const char* how;
        UINT message;
        WPARAM hit;
    } leaves[] = {{"move over the body", WM_NCMOUSEMOVE, HTCAPTION},
                  {"leave the window", WM_NCMOUSELEAVE, 0}};
    for (const auto& leave : leaves) {
        SCOPED_TRACE(leave.how);
        SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, over);
        SendMessageA(d.hwnd, leave.message, leave.hit, d.Screen(50, 50));
        EXPECT_EQ(d.Record()->DialogCloseHot, 0);
        EXPECT_EQ(Capture(buffer, x0, 0, kWidth, 22), normal) << "back to the normal button";
        EXPECT_EQ(Capture(buffer, 0, 0, x0 - 2, 30), rest);
    }

    // A full repaint while the mouse is on the button keeps it lit.
    SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, over);
    InvalidateRect(d.hwnd, nullptr, TRUE);
    UpdateWindow(d.hwnd);
    buffer = d.Record()->BackgroundDC.get();
    lit = 0;
    for (const POINT& p : probes) lit += Reddish(GetPixel(buffer, p.x, p.y));
    EXPECT_EQ(lit, int(probes.size()));
}

TEST_F(Dialogs, TheMessageTextSitsOnTheSkinBackground) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    ShowFaded(d);
    HWND text = GetDlgItem(d.hwnd, kTextId);
    ASSERT_TRUE(text);
    win::WindowDc dc(text);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(d.hwnd, WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc.get()),
                                                             reinterpret_cast<LPARAM>(text)));
    ASSERT_TRUE(brush);
    EXPECT_EQ(GetBkMode(dc.get()), TRANSPARENT);
    EXPECT_EQ(GetPropA(text, skin::kPropSeeThroughBrush), brush);
    // The brush's picture is the back buffer under the control.
    auto bitmap = static_cast<HBITMAP>(GetPropA(text, skin::kPropSeeThroughBitmap));
    ASSERT_TRUE(bitmap);
    RECT tr{}, dr{};
    GetWindowRect(text, &tr);
    GetWindowRect(d.hwnd, &dr);
    win::Dc probe(CreateCompatibleDC(nullptr));
    win::SelectedObject selected(probe.get(), bitmap);
    for (const POINT p : {POINT{0, 0}, POINT{140, 15}, POINT{70, 8}})
        EXPECT_TRUE(Close(GetPixel(probe.get(), p.x, p.y),
                          BufferPixel(d, tr.left - dr.left + p.x, tr.top - dr.top + p.y), 2))
            << p.x << "," << p.y;
}

TEST_F(Dialogs, WindowDcLeavesVisibleChildrenAlone) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    HWND button = GetDlgItem(d.hwnd, IDOK);
    HWND text = GetDlgItem(d.hwnd, kTextId);
    ShowWindow(text, SW_HIDE);
    ShowWindow(d.hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(d.hwnd);
    RECT dr{}, br{}, tr{};
    GetWindowRect(d.hwnd, &dr);
    GetWindowRect(button, &br);
    GetWindowRect(text, &tr);
    const POINT inButton{(br.left + br.right) / 2 - dr.left, (br.top + br.bottom) / 2 - dr.top};
    const POINT inText{tr.left - dr.left + 5, tr.top - dr.top + 5};
    const POINT inFrame{3, 3};
    {
        win::WindowDc all(d.hwnd, GetWindowDC(d.hwnd));
        win::Brush blue(CreateSolidBrush(RGB(0, 0, 255)));
        const RECT whole{0, 0, dr.right - dr.left, dr.bottom - dr.top};
        FillRect(all.get(), &whole, blue.get());
    }
    {
        skin::DialogWindowDC clipped(d.hwnd);
        ASSERT_TRUE(clipped);
        win::Brush red(CreateSolidBrush(RGB(255, 0, 0)));
        const RECT whole{0, 0, dr.right - dr.left, dr.bottom - dr.top};
        FillRect(clipped.get(), &whole, red.get());
    }
    win::WindowDc read(d.hwnd, GetWindowDC(d.hwnd));
    EXPECT_EQ(GetPixel(read.get(), inButton.x, inButton.y), RGB(0, 0, 255)) << "visible child";
    EXPECT_EQ(GetPixel(read.get(), inText.x, inText.y), RGB(255, 0, 0)) << "hidden child";
    EXPECT_EQ(GetPixel(read.get(), inFrame.x, inFrame.y), RGB(255, 0, 0)) << "the frame";
}

// --- Glowing text. ---

struct Ink {
    int dark = 0, glow = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// Sorts a canvas's pixels: dark ink, and light glow (white, partly
// transparent) around it.
Ink InkOf(gfx::GfxBitmap& canvas, int w, int h) {
    Ink ink;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const gp::ARGB c = canvas.GetPixel(x, y);
            const int a = int(c >> 24), lum = Luminance(Rgb(c));
            if (a > 200 && lum < 150) {
                ++ink.dark;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            } else if (a > 10 && lum > 600) {
                ++ink.glow;
            }
        }
    }
    return ink;
}

// Draws the text onto a transparent canvas and sorts its pixels.
Ink DrawGlow(const std::string& text, gp::StringAlignment align, gp::StringAlignment line,
             std::optional<std::string> family = {}, std::optional<float> size = {}, int w = 160,
             int h = 40, gfx::GfxBitmap* keep = nullptr) {
    gfx::GfxBitmap canvas;
    if (!canvas.Create(w, h, PixelFormat32bppARGB)) return {};
    {
        gfx::GfxGraphics g;
        g.CreateFromImage(canvas);
        skin::GlowText(g, text, gp::RectF(0, 0, float(w), float(h)), 0x000000, 0xFFFFFF, 4, family,
                       {}, size, align, line, win::kDefaultDpi);
    }
    const Ink ink = InkOf(canvas, w, h);
    if (keep) *keep = std::move(canvas);
    return ink;
}

TEST(GlowText, DarkTextWithALightGlowWhereTheAlignmentsPutIt) {
    const struct {
        const char* what;
        gp::StringAlignment align, line;
        bool left, right, top, bottom;  // ink within that third of the canvas
    } cases[] = {
        {"near, near", gp::StringAlignmentNear, gp::StringAlignmentNear, true, false, true, false},
        {"far, far", gp::StringAlignmentFar, gp::StringAlignmentFar, false, true, false, true},
        {"centre, centre", gp::StringAlignmentCenter, gp::StringAlignmentCenter, false, false,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ink ink = DrawGlow("确定", c.align, c.line, std::string("黑体"), 14.f);
        ASSERT_GT(ink.dark, 20) << "the text is drawn in its colour";
        EXPECT_GT(ink.glow, ink.dark / 4) << "a glow surrounds it";
        EXPECT_EQ(ink.left < 160 / 3, c.left) << ink.left;
        EXPECT_EQ(ink.right >= 2 * 160 / 3, c.right) << ink.right;
        if (!c.left && !c.right) {
            EXPECT_NEAR((ink.left + ink.right) / 2, 80, 12);
        }
        if (c.top) {
            EXPECT_LT(ink.top, 40 / 3);
        }
        if (c.bottom) {
            EXPECT_GE(ink.bottom, 2 * 40 / 3);
        }
        if (!c.top && !c.bottom) {
            EXPECT_NEAR((ink.top + ink.bottom) / 2, 20 + 2, 6);
        }
    }
}

TEST(GlowText, AbsentFamilyAndSizeAreSongTiAtThirteen) {
    gfx::GfxBitmap absent, given, other;
    DrawGlow("提示", gp::StringAlignmentNear, gp::StringAlignmentNear, {}, {}, 160, 40, &absent);
    DrawGlow("提示", gp::StringAlignmentNear, gp::StringAlignmentNear, std::string("宋体"), 13.f,
             160, 40, &given);
    const Ink larger = DrawGlow("提示", gp::StringAlignmentNear, gp::StringAlignmentNear,
                                std::string("宋体"), 20.f, 160, 40, &other);
    int differ = 0, differLarger = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) {
            differ += absent.GetPixel(x, y) != given.GetPixel(x, y);
            differLarger += absent.GetPixel(x, y) != other.GetPixel(x, y);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(differLarger, 50) << "the size does change the drawing";
    EXPECT_GT(larger.dark, 0);
}

TEST(GlowText, NothingForAnEmptyTextOrRectangleAndNoDivisionByZero) {
    const struct {
        const char* text;
        float w, h;
        int factor;
    } cases[] = {{"", 100, 30, 4}, {"提示", 0, 30, 4}, {"提示", 100, 0, 4}, {"提示", 100, 30, 0}};
    for (const auto& c : cases) {
        gfx::GfxBitmap canvas;
        ASSERT_TRUE(canvas.Create(100, 30, PixelFormat32bppARGB));
        {
            gfx::GfxGraphics g;
            g.CreateFromImage(canvas);
            skin::GlowText(g, c.text, gp::RectF(0, 0, c.w, c.h), 0, 0xFFFFFF, c.factor, {}, {}, {},
                           gp::StringAlignmentNear, gp::StringAlignmentNear, win::kDefaultDpi);
        }
        int painted = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) painted += (canvas.GetPixel(x, y) >> 24) != 0;
        const bool drawable = *c.text && c.w > 0 && c.h > 0;
        EXPECT_EQ(painted > 0, drawable) << c.text << " " << c.w << "x" << c.h << " /" << c.factor;
    }
}

// The halo around the letters is stroked at the window's scale: across an
// upright stroke of the text it reaches twice as far at 200 % as at 100 %.
// No blur (factor 1), so the halo's strokes alone make it.
TEST(GlowText, TheHaloReachesTwiceAsFarAt200Percent) {
    // The light around the ink, in pixels' worth, per row through the
    // middle of the letter's stem.
    auto haloPerRow = [](int dpi) {
        const int w = win::Scale(40, dpi), h = win::Scale(40, dpi);
        gfx::GfxBitmap canvas;
        if (!canvas.Create(w, h, PixelFormat32bppARGB)) return -1.0;
        {
            gfx::GfxGraphics g;
            g.CreateFromImage(canvas);
            skin::GlowText(g, "l", gp::RectF(0, 0, float(w), float(h)), 0x000000, 0xFFFFFF, 1, {},
                           {}, float(win::Scale(24, dpi)), gp::StringAlignmentCenter,
                           gp::StringAlignmentCenter, dpi);
        }
        const Ink ink = InkOf(canvas, w, h);
        if (ink.bottom < ink.top) return -1.0;
        const int third = (ink.bottom - ink.top) / 3;
        double light = 0;
        int rows = 0;
        for (int y = ink.top + third; y <= ink.bottom - third; ++y, ++rows)
            for (int x = 0; x < w; ++x) {
                const gp::ARGB c = canvas.GetPixel(x, y);
                light += double(c >> 24) / 255.0 * Luminance(Rgb(c)) / 765.0;
            }
        return rows ? light / rows : -1.0;
    };
    const double at96 = haloPerRow(96), at192 = haloPerRow(192);
    ASSERT_GT(at96, 1.0) << "a halo on both sides of the stem";
    EXPECT_NEAR(at192 / at96, 2.0, 0.3) << at96 << " at 96 DPI, " << at192 << " at 192";
    const double at144 = haloPerRow(144);
    EXPECT_NEAR(at144 / at96, 1.5, 0.3) << at144 << " at 144 DPI";
}

// A message box's text as a program writes it: "\r\n" ends a line, and an
// empty line parts two paragraphs.
TEST(MessageText, ACarriageReturnIsNoMarkAndAnEmptyLineIsKept) {
    constexpr int kW = 200, kH = 90;
    const auto draw = [](const std::string& text, gfx::GfxBitmap& canvas) {
        if (!canvas.Create(kW, kH, PixelFormat32bppARGB)) return Ink{};
        {
            gfx::GfxGraphics g;
            g.CreateFromImage(canvas);
            skin::GlowString(g, text, gp::RectF(0, 0, float(kW), float(kH)), 0x000000, 0xFFFFFF, 4);
        }
        return InkOf(canvas, kW, kH);
    };
    const auto same = [](gfx::GfxBitmap& a, gfx::GfxBitmap& b) {
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) differ += a.GetPixel(x, y) != b.GetPixel(x, y);
        return differ;
    };
    gfx::GfxBitmap crlf, lf, one, blankCrlf, blankLf;
    const Ink twoLines = draw("提示\r\n确定", crlf);
    draw("提示\n确定", lf);
    const Ink oneLine = draw("提示", one);
    const Ink parted = draw("提示\r\n\r\n确定", blankCrlf);
    draw("提示\n\n确定", blankLf);
    ASSERT_GT(oneLine.dark, 20);
    EXPECT_EQ(same(crlf, lf), 0) << "a carriage return draws nothing";
    EXPECT_EQ(same(blankCrlf, blankLf), 0);
    EXPECT_GT(twoLines.bottom - oneLine.bottom, 8) << "the second line below the first";
    const int lineStep = twoLines.bottom - oneLine.bottom;
    EXPECT_NEAR(parted.bottom - twoLines.bottom, lineStep, 2) << "an empty line keeps its height";
    EXPECT_EQ(parted.left, twoLines.left);
}

// --- Nothing left behind. ---

// A handle freed a second time: seen going before, and no object any more
// when it goes again. (Handle values come round again, since window DCs are
// cached and a freed object's handle is handed out anew; and a region handed
// to the system with its window may be gone at once.)
std::set<const void*> g_gone;
int g_deadDeletions = 0;
void CheckDeletion(const void* handle) {
    const bool alive = GetObjectType(static_cast<HGDIOBJ>(const_cast<void*>(handle))) != 0;
    if (!g_gone.insert(handle).second && !alive) ++g_deadDeletions;
}

TEST_F(Dialogs, FiftyDialogsLeaveNoRecordMemoryDcOrGdiObjectAndFreeEachOnce) {
    const long live = win::gdi_count::Live();
    const int records = skin::WindowCount();
    g_deadDeletions = 0;
    g_gone.clear();
    const auto previous = win::gdi_count::SetDeleteObserver(CheckDeletion);
    for (int i = 0; i < 50; ++i) {
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        skin::SkinMessageBox(d.hwnd);
        ShowWindow(d.hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(d.hwnd);
        // Children painted over see-through backgrounds, the button lit and
        // put out, a second full paint; then destroyed, some mid-fade.
        PumpUntil([&] { return d.Alpha() >= 50 * (i % 6); }, 30s);
        SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, d.Screen(kWidth - 20, 10));
        SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCAPTION, d.Screen(50, 50));
        InvalidateRect(d.hwnd, nullptr, TRUE);
        UpdateWindow(d.hwnd);
    }
    win::gdi_count::SetDeleteObserver(previous);
    EXPECT_EQ(skin::WindowCount(), records);
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    EXPECT_EQ(win::gdi_count::Live(), live);
    EXPECT_EQ(g_deadDeletions, 0) << "a handle was deleted twice";
}

TEST_F(Dialogs, PaintedFromItsLayersTheBoxLooksAsDrawnAfreshUnlitAndLit) {
    TestDialog d;
    ASSERT_TRUE(d.hwnd);
    ShowFaded(d);
    skin::SkinnedDialog* r = d.Record();
    ASSERT_TRUE(r);
    RECT window{};
    GetWindowRect(d.hwnd, &window);
    const RECT all{0, 0, window.right - window.left, window.bottom - window.top};
    auto buffer = [&] { return skin_testing::Pixels(r->BackgroundDC.get(), all); };

    // Repaints copy the kept frame.
    const long redraws = skin::KeptLayer::Redraws();
    InvalidateRect(d.hwnd, nullptr, TRUE);
    UpdateWindow(d.hwnd);
    EXPECT_EQ(skin::KeptLayer::Redraws(), redraws);
    ASSERT_TRUE(r->Render());
    const auto unlit = buffer();
    ASSERT_TRUE(r->RenderAfresh());
    EXPECT_LE(skin_testing::Worst(unlit, buffer()), 2);

    // The close button lit, then a repaint with the mouse still on it.
    SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, d.Screen(kWidth - 20, 10));
    const auto litOnce = buffer();
    ASSERT_TRUE(r->Render());
    const auto lit = buffer();
    ASSERT_TRUE(r->RenderAfresh());
    EXPECT_LE(skin_testing::Worst(litOnce, buffer()), 2);
    EXPECT_LE(skin_testing::Worst(lit, buffer()), 2);
    EXPECT_GT(skin_testing::Worst(lit, unlit), 40) << "the lit button shows";
    SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCAPTION, d.Screen(50, 50));
    EXPECT_LE(skin_testing::Worst(buffer(), unlit), 2) << "put out without a trace";

    // A new title draws the frame again, once.
    const long before = skin::KeptLayer::Redraws();
    SetWindowTextW(d.hwnd, L"另一个提示");
    ASSERT_TRUE(r->Render());
    ASSERT_TRUE(r->Render());
    EXPECT_EQ(skin::KeptLayer::Redraws(), before + 1);
    const auto retitled = buffer();
    EXPECT_GT(skin_testing::Worst(retitled, unlit), 40);
    ASSERT_TRUE(r->RenderAfresh());
    EXPECT_LE(skin_testing::Worst(retitled, buffer()), 2);
}

// --- At display scales above 100 %. ---

// A WM_DPICHANGED lays the box at the rectangle the system suggests, with its
// close area, border, corners and region at the new scale; the kept layers
// look as a drawing afresh at that scale; back at 96 DPI nothing differs from
// a box that never left it.
constexpr int kDpis[] = {120, 144, 192};

class DialogsAtDpi : public Dialogs {
  protected:
    // What the system sends: the new DPI, and the box's rectangle at it.
    static void ChangeDpi(HWND hwnd, int dpi, RECT suggested) {
        SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
    }
    static RECT WindowRect(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    // The 96-DPI rectangle scaled about its top-left corner.
    static RECT ScaledFrom(const RECT& at96, int dpi) {
        return {at96.left, at96.top, at96.left + win::Scale(at96.right - at96.left, dpi),
                at96.top + win::Scale(at96.bottom - at96.top, dpi)};
    }
    static std::vector<std::uint32_t> Buffer(const TestDialog& d) {
        const RECT r = WindowRect(d.hwnd);
        return skin_testing::Pixels(d.Record()->BackgroundDC.get(),
                                    RECT{0, 0, r.right - r.left, r.bottom - r.top});
    }
};

TEST_F(DialogsAtDpi, TheBoxTakesTheSuggestedRectangleAndItsCloseAreaIsHitAtItsScaledPlace) {
    for (int dpi : kDpis) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        skin::SkinMessageBox(d.hwnd);
        // Moved as well as scaled: the box goes where it is told.
        RECT suggested = ScaledFrom(WindowRect(d.hwnd), dpi);
        OffsetRect(&suggested, 17, 9);
        ChangeDpi(d.hwnd, dpi, suggested);
        const RECT now = WindowRect(d.hwnd);
        EXPECT_TRUE(EqualRect(&now, &suggested))
            << now.left << "," << now.top << " " << now.right << "," << now.bottom;
        skin::SkinnedDialog* r = d.Record();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Dpi, dpi);
        const int W = now.right - now.left;
        auto px = [dpi](int length) { return win::Scale(length, dpi); };
        ASSERT_EQ(r->ButtonCount(), 1);
        const skin::CaptionButton& b = *r->Button(1);
        EXPECT_EQ(b.width, px(38));
        EXPECT_EQ(b.height, px(18));
        EXPECT_EQ(b.left, float(W - px(36)));
        EXPECT_EQ(b.rectWidth, float(px(36)));
        EXPECT_EQ(b.rectHeight, float(px(22)));

        // The 96-DPI area (StripX, W - 5) x (3, 25] at the new scale: its
        // centre, each edge and the pixel beyond it.
        const int centreX = W - px(20), centreY = px(14);
        const struct {
            int x, y;
            LRESULT code;
        } cases[] = {
            {centreX, centreY, HTCLOSE},        {W - px(36), centreY, HTCAPTION},
            {W - px(36) + 1, centreY, HTCLOSE}, {W - px(5) - 1, centreY, HTCLOSE},
            {W - px(5), centreY, HTCAPTION},    {centreX, px(3), HTCAPTION},
            {centreX, px(3) + 1, HTCLOSE},      {centreX, px(25), HTCLOSE},
            {centreX, px(25) + 1, HTCAPTION},   {px(10), px(10), HTCAPTION},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(SendMessageA(d.hwnd, WM_NCHITTEST, 0, d.Screen(c.x, c.y)), c.code)
                << c.x << "," << c.y << " of " << W;
            EXPECT_EQ(skin::HitTestDialog(d.hwnd, d.Screen(c.x, c.y)), c.code)
                << c.x << "," << c.y << " of " << W;
        }
        // A release at the scaled centre closes the box.
        SendMessageA(d.hwnd, WM_NCLBUTTONUP, HTCLOSE, d.Screen(centreX, centreY));
        EXPECT_EQ(d.seen.closes, 1);
    }
}

TEST_F(DialogsAtDpi, TheRegionBorderAndCornersAreScaled) {
    // On the plain base colour, so that a line's pixels are the same wherever
    // it lies.
    skin::Globals().BackgroundImage.clear();
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        skin::SkinMessageBox(d.hwnd);
        ChangeDpi(d.hwnd, dpi, ScaledFrom(WindowRect(d.hwnd), dpi));
        ASSERT_TRUE(d.Record()->Render());
        const RECT now = WindowRect(d.hwnd);
        const int W = now.right - now.left, H = now.bottom - now.top;
        win::Region shown(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(d.hwnd, shown.get()), ERROR);
        const int corner = win::Scale(5, dpi);
        win::Region expected(CreateRoundRectRgn(0, 0, W + 1, H + 1, corner, corner));
        win::Region window(CreateRectRgn(0, 0, W, H));
        CombineRgn(expected.get(), expected.get(), window.get(), RGN_AND);
        EXPECT_EQ(skin_testing::RegionBytes(shown.get()),
                  skin_testing::RegionBytes(expected.get()));

        // Half way down the left edge: the dark line, then the light one, each
        // as wide as the scale makes a pixel, then the body.
        const int line = win::Scale(1, dpi), y = H / 2;
        const auto row =
            skin_testing::Pixels(d.Record()->BackgroundDC.get(), RECT{0, y, 3 * line + 1, y + 1});
        ASSERT_EQ(row.size(), size_t(3 * line + 1));
        for (int x = 0; x < line; ++x) {
            EXPECT_EQ(row[size_t(x)], row[0]) << "dark line, column " << x;
            EXPECT_EQ(row[size_t(line + x)], row[size_t(line)]) << "light line, column " << x;
        }
        EXPECT_LT(Luminance(row[0]), Luminance(row[size_t(line)]) - 60) << "dark outside";
        EXPECT_NE(row[size_t(2 * line)], row[size_t(line)]) << "the border ends after two lines";
    }
}

// Where the close picture leaves a mark on the button, relative to the
// button's top-left corner: the box drawn with and without it.
RECT ClosePictureInk(TestDialog& d) {
    skin::SkinnedDialog& r = *d.Record();
    RECT window{};
    GetWindowRect(d.hwnd, &window);
    const RECT all{0, 0, window.right - window.left, window.bottom - window.top};
    r.RenderAfresh();
    const auto with = skin_testing::Pixels(r.BackgroundDC.get(), all);
    const skin::Bytes picture = std::exchange(r.CaptionButtons[0].image, {});
    r.RenderAfresh();
    const auto without = skin_testing::Pixels(r.BackgroundDC.get(), all);
    r.CaptionButtons[0].image = picture;
    RECT ink{all.right, all.bottom, -1, -1};
    for (int y = 0; y < all.bottom; ++y)
        for (int x = 0; x < all.right; ++x) {
            const size_t i = size_t(y) * all.right + x;
            if (skin_testing::Worst({with[i]}, {without[i]}) <= 24) continue;
            ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                   std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
        }
    const skin::CaptionButton& b = *r.Button(1);
    OffsetRect(&ink, -int(b.left), -int(b.top));
    return ink;
}

TEST_F(DialogsAtDpi, TheClosePictureIsDrawnAtItsScaledSize) {
    TestDialog plain;
    ASSERT_TRUE(plain.hwnd);
    skin::SkinMessageBox(plain.hwnd);
    const RECT at96 = ClosePictureInk(plain);
    ASSERT_GT(at96.right - at96.left, 10) << "the picture leaves a mark";
    ASSERT_GT(at96.bottom - at96.top, 5);
    for (int dpi : kDpis) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        skin::SkinMessageBox(d.hwnd);
        ChangeDpi(d.hwnd, dpi, ScaledFrom(WindowRect(d.hwnd), dpi));
        const RECT ink = ClosePictureInk(d);
        // Resampling softens an edge by a pixel or so.
        EXPECT_NEAR(ink.left, win::Scale(at96.left, dpi), 2);
        EXPECT_NEAR(ink.top, win::Scale(at96.top, dpi), 2);
        EXPECT_NEAR(ink.right, win::Scale(at96.right, dpi), 2);
        EXPECT_NEAR(ink.bottom, win::Scale(at96.bottom, dpi), 2);
    }
}

struct BoxSize {
    const char* name;
    int width, height;
};
const BoxSize kBoxSizes[] = {{"message box", kWidth, kHeight}, {"odd size", 333, 171}};

TEST_F(DialogsAtDpi, TheLayersLookAsDrawnAfreshAtEveryScaleUnlitAndLit) {
    for (const BoxSize& size : kBoxSizes) {
        for (int dpi : kDpis) {
            SCOPED_TRACE(testing::Message() << size.name << ", " << dpi << " DPI");
            TestDialog d;
            ASSERT_TRUE(d.hwnd);
            SetWindowPos(d.hwnd, nullptr, 0, 0, size.width, size.height,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            skin::SkinMessageBox(d.hwnd);
            ShowWindow(d.hwnd, SW_SHOWNOACTIVATE);
            const RECT suggested = ScaledFrom(WindowRect(d.hwnd), dpi);
            ChangeDpi(d.hwnd, dpi, suggested);
            UpdateWindow(d.hwnd);
            skin::SkinnedDialog* r = d.Record();
            ASSERT_TRUE(r);
            const int W = suggested.right - suggested.left;

            ASSERT_TRUE(r->Render());
            const auto unlit = Buffer(d);
            ASSERT_TRUE(r->RenderAfresh());
            EXPECT_LE(skin_testing::Worst(unlit, Buffer(d)), 2)
                << skin_testing::WorstAt(unlit, Buffer(d), W);

            const LPARAM over = d.Screen(W - win::Scale(20, dpi), win::Scale(14, dpi));
            ASSERT_EQ(SendMessageA(d.hwnd, WM_NCHITTEST, 0, over), HTCLOSE);
            SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, over);
            ASSERT_TRUE(r->DialogCloseHot);
            const auto litOnce = Buffer(d);
            ASSERT_TRUE(r->Render());
            const auto lit = Buffer(d);
            ASSERT_TRUE(r->RenderAfresh());
            const auto fresh = Buffer(d);
            EXPECT_LE(skin_testing::Worst(litOnce, fresh), 2)
                << skin_testing::WorstAt(litOnce, fresh, W);
            EXPECT_LE(skin_testing::Worst(lit, fresh), 2) << skin_testing::WorstAt(lit, fresh, W);
            EXPECT_GT(skin_testing::Worst(lit, unlit), 40) << "the lit button shows";
            SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCAPTION, d.Screen(50, 50));
            EXPECT_LE(skin_testing::Worst(Buffer(d), unlit), 2) << "put out without a trace";
            testing_support::SaveScreenshot(d.hwnd, "skin_dialog_" + std::to_string(dpi) + "dpi_" +
                                                        std::to_string(size.width) + ".png");
        }
    }
}

TEST_F(DialogsAtDpi, BackAt96DpiTheBoxIsPixelForPixelOneThatNeverLeftIt) {
    TestDialog stayed, travelled;
    ASSERT_TRUE(stayed.hwnd && travelled.hwnd);
    skin::SkinMessageBox(stayed.hwnd);
    skin::SkinMessageBox(travelled.hwnd);
    const RECT at96 = WindowRect(travelled.hwnd);
    for (int dpi : {192, 144, 120}) {
        ChangeDpi(travelled.hwnd, dpi, ScaledFrom(at96, dpi));
        ASSERT_TRUE(travelled.Record()->Render());
        // A lit button kept at that scale too.
        SendMessageA(travelled.hwnd, WM_NCMOUSEMOVE, HTCLOSE,
                     travelled.Screen(win::Scale(kWidth - 20, dpi), win::Scale(14, dpi)));
        SendMessageA(travelled.hwnd, WM_NCMOUSEMOVE, HTCAPTION, travelled.Screen(50, 50));
    }
    ChangeDpi(travelled.hwnd, 96, at96);
    const RECT back = WindowRect(travelled.hwnd);
    EXPECT_TRUE(EqualRect(&back, &at96));

    skin::SkinnedDialog& a = *stayed.Record();
    skin::SkinnedDialog& b = *travelled.Record();
    const struct {
        const char* field;
        int stayed, travelled;
    } fields[] = {
        {"Dpi", a.Dpi, b.Dpi},
        {"StripX", a.StripX, b.StripX},
        {"StripWidth", a.StripWidth, b.StripWidth},
        {"StripHeight", a.StripHeight, b.StripHeight},
        {"button width", a.Button(1)->width, b.Button(1)->width},
        {"button height", a.Button(1)->height, b.Button(1)->height},
        {"area left", int(a.Button(1)->left), int(b.Button(1)->left)},
        {"area width", int(a.Button(1)->rectWidth), int(b.Button(1)->rectWidth)},
        {"area height", int(a.Button(1)->rectHeight), int(b.Button(1)->rectHeight)},
    };
    for (const auto& f : fields) EXPECT_EQ(f.stayed, f.travelled) << f.field;

    win::Region one(CreateRectRgn(0, 0, 0, 0)), other(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(stayed.hwnd, one.get()), ERROR);
    ASSERT_NE(GetWindowRgn(travelled.hwnd, other.get()), ERROR);
    EXPECT_EQ(skin_testing::RegionBytes(one.get()), skin_testing::RegionBytes(other.get()));

    // Unlit, then lit.
    for (bool hot : {false, true}) {
        SCOPED_TRACE(hot ? "lit" : "unlit");
        if (hot)
            for (const TestDialog* d : {&stayed, &travelled})
                SendMessageA(d->hwnd, WM_NCMOUSEMOVE, HTCLOSE, d->Screen(kWidth - 20, 14));
        ASSERT_TRUE(a.Render());
        ASSERT_TRUE(b.Render());
        const auto pa = Buffer(stayed), pb = Buffer(travelled);
        EXPECT_EQ(skin_testing::Worst(pa, pb), 0) << skin_testing::WorstAt(pa, pb, kWidth);
    }
}

TEST_F(DialogsAtDpi, ScaleChangesLeaveTheGdiCountWhereItWasOnceTheBoxGoes) {
    const long baseline = win::gdi_count::Live();
    {
        TestDialog d;
        ASSERT_TRUE(d.hwnd);
        skin::SkinMessageBox(d.hwnd);
        ShowWindow(d.hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(d.hwnd);
        const RECT at96 = WindowRect(d.hwnd);
        for (int round = 0; round < 5; ++round)
            for (int dpi : {192, 120, 144, 96}) {
                ChangeDpi(d.hwnd, dpi, ScaledFrom(at96, dpi));
                UpdateWindow(d.hwnd);
                // Both kept layers drawn at each scale.
                const LPARAM over = d.Screen(win::Scale(kWidth - 20, dpi), win::Scale(14, dpi));
                SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCLOSE, over);
                ASSERT_TRUE(d.Record()->Render());
                SendMessageA(d.hwnd, WM_NCMOUSEMOVE, HTCAPTION, d.Screen(50, 50));
            }
    }
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    EXPECT_EQ(win::gdi_count::Live(), baseline);
}
}  // namespace
