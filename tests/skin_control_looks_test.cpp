// The controls the skin paints in each look, read back from the screen: the
// light look exactly as before any switch, the dark look's faces dark and
// texts readable (WCAG 2 contrast measured from the pixels), high contrast in
// the system's colours alone with the focus shown; and no GDI object left
// behind by switching.
//
// High contrast: the skin's own figures and texts are drawn without
// smoothing, so each of their pixels is exactly one of the look's colours;
// what the system draws itself (an edit's text, a list's rows) may smooth its
// glyphs, so there a pixel may also lie between two of those colours.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "skin/controls/control_look.h"
#include "skin/look.h"
#include "skin_controls_support.h"
#include "win/gdi_count.h"

namespace {

using namespace skin_controls;
using skin::Look;

// This is the same global environment registration as the other control tests, done during static
// initialisation.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

// Every pixel of a control's window as shown, row by row (0x00BBGGRR).
struct Pixels {
    // `at` holds width * height colours row by row. The defaulted == compares both sizes and every
    // colour.
    int width = 0, height = 0;
    std::vector<COLORREF> at;
    // The index is computed in size_t, so y * width is not done in int.
    COLORREF operator()(int x, int y) const { return at[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Pixels&) const = default;
};

// The window DC covers the non-client area as well, so the picture is the control's whole window
// rectangle as it shows on screen.
Pixels Grab(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    Pixels p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    std::uint32_t* bits = nullptr;
    win::MemoryBitmapDc copy = skin::MakePixelDc(p.width, p.height, bits);
    // On failure the sizes are set but `at` stays empty, so later loops over `at` see no pixels.
    if (!copy || !bits) {
        ADD_FAILURE() << "no picture of " << p.width << " x " << p.height;
        return p;
    }
    {
        // The braces release the window DC right after the copy, before the bits are read.
        win::WindowDc dc(control, GetWindowDC(control));
        BitBlt(copy.get(), 0, 0, p.width, p.height, dc.get(), 0, 0, SRCCOPY);
    }
    GdiFlush();
    for (int i = 0; i < p.width * p.height; ++i)
        p.at.push_back(RGB((bits[i] >> 16) & 0xFF, (bits[i] >> 8) & 0xFF, bits[i] & 0xFF));
    return p;
}

// WCAG 2, written here apart from the skin's own.
double Luminance(COLORREF c) {
    // `lin` turns an sRGB channel into linear light: 0 gives 0, and 255 gives 1.0. White against
    // black therefore has a contrast of (1 + 0.05) / (0 + 0.05) = 21.
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
}
double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double MedianLuminance(const Pixels& p) {
    std::vector<double> l;
    for (COLORREF c : p.at) l.push_back(Luminance(c));
    if (l.empty()) return 0;
    // nth_element places the middle value without sorting everything. For an even count this takes
    // the upper of the two middle values. An empty picture gives 0.
    std::nth_element(l.begin(), l.begin() + std::ptrdiff_t(l.size() / 2), l.end());
    return l[l.size() / 2];
}

// A dark picture behind the controls, as the program hands the dark skin one.
skin::Bytes DarkPicture(int w, int h) {
    gfx::GfxBitmap bitmap;
    if (!bitmap.Create(w, h, PixelFormat32bppARGB)) return {};
    // Red runs from 20 to 49 across the width and green from 24 to 43 down the height. Blue stays
    // at 0x30, and every pixel is opaque. For example, at x = 479 of 480 the red is 20 + 14370 /
    // 480 = 49.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y,
                            0xFF000000u | Gdiplus::ARGB(20 + x * 30 / w) << 16 |
                                Gdiplus::ARGB(24 + y * 20 / h) << 8 | 0x30u);
    // The picture goes to the skin as PNG bytes. If the bitmap cannot be created, the result is
    // empty bytes.
    return bitmap.SaveToBytes(gfx::kFormatPng);
}

// The host answers its children's colour requests as the skinned frame does
// once it asks the controls' look first: the look's field and ink outside the
// light look, the system's colours in it.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The range from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC takes in every child colour request.
    // When the look gives no brush, the request falls through to DefWindowProcW.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC)
        if (HBRUSH brush =
                skin::LookControlColour(msg, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
            return reinterpret_cast<LRESULT>(brush);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// One control of every kind the skin paints, on a dark skinned window.
struct Window {
    // The same size is used for the popup window and for the dark picture stretched over it.
    static constexpr int kWidth = 480, kHeight = 410;
    HWND hwnd = nullptr;
    HWND push = nullptr, check = nullptr, radio = nullptr, edit = nullptr, combo = nullptr;
    HWND bar = nullptr, track = nullptr, buddy = nullptr, upDown = nullptr, header = nullptr;
    HWND list = nullptr, imageButton = nullptr, disabled = nullptr, listBox = nullptr;
    HWND tree = nullptr, groupBox = nullptr;
    // The picture is a member, so it lives as long as the window whose image button is given it
    // below.
    const skin::Bytes picture = GradientPicture(16, 16);

    Window() {
        // The class is registered once per process by a static's initialiser, so a second Window
        // reuses it.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = HostProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"SkinControlLooks";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        hwnd = CreateWindowExW(0, L"SkinControlLooks", L"looks", WS_POPUP, 40, 40, kWidth, kHeight,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // If the window cannot be made, every control handle stays null.
        if (!hwnd) {
            ADD_FAILURE() << "CreateWindowExW failed: " << GetLastError();
            return;
        }
        push = Child("BUTTON", "确定", BS_PUSHBUTTON | WS_TABSTOP, 20, 40, 110, 32);
        check = Child("BUTTON", "自动优化", BS_AUTOCHECKBOX | WS_TABSTOP, 150, 40, 110, 24);
        SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
        radio = Child("BUTTON", "单选", BS_AUTORADIOBUTTON | WS_TABSTOP, 280, 40, 100, 24);
        SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
        edit = Child("Edit", "编辑框", WS_TABSTOP, 20, 90, 120, 24, WS_EX_CLIENTEDGE);
        combo = Child("ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 160, 90, 130, 200);
        for (const char* s : {"第一项", "第二项"})
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        bar = Child(PROGRESS_CLASSA, "", PBS_SMOOTH, 20, 130, 260, 20);
        SendMessageA(bar, PBM_SETPOS, 60, 0);
        track = Child(TRACKBAR_CLASSA, "", TBS_NOTICKS | WS_TABSTOP, 20, 160, 260, 30);
        SendMessageA(track, TBM_SETPOS, TRUE, 30);
        buddy = Child("Edit", "5", ES_NUMBER, 310, 90, 50, 24, WS_EX_CLIENTEDGE);
        upDown = Child(UPDOWN_CLASSA, "", UDS_SETBUDDYINT, 362, 90, 18, 26);
        SendMessageA(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        list =
            Child(WC_LISTVIEWA, "", LVS_REPORT | WS_TABSTOP, 20, 200, 260, 100, WS_EX_CLIENTEDGE);
        static const char* const kTitles[] = {"名称", "大小"};
        skin_gallery::AddColumns(list, kTitles, 2, 100);
        skin_gallery::AddListViewRow(list, 0, "记录一");
        // The header is the list view's own child, found once the columns exist.
        header = FindWindowExA(list, nullptr, WC_HEADERA, nullptr);
        listBox = Child("ListBox", "", LBS_NOTIFY | WS_TABSTOP, 20, 310, 120, 80, WS_EX_CLIENTEDGE);
        SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("苹果"));
        tree =
            Child(WC_TREEVIEWA, "", TVS_HASLINES | WS_TABSTOP, 160, 310, 120, 80, WS_EX_CLIENTEDGE);
        skin_gallery::AddTreeItem(tree, TVI_ROOT, "根节点");
        groupBox = Child("BUTTON", "分组", BS_GROUPBOX, 300, 250, 160, 50);
        disabled = Child("BUTTON", "不可用", BS_PUSHBUTTON | WS_DISABLED, 300, 210, 100, 30);
        imageButton = Child("BUTTON", "图片", BS_PUSHBUTTON | WS_TABSTOP, 300, 160, 100, 40);
        // Only these controls get the GUI font. The bar, the trackbar, the up-down and the header
        // are left with their own.
        for (HWND c : {push, check, radio, edit, combo, buddy, list, imageButton, disabled, listBox,
                       tree, groupBox})
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);

        skin::SkinWindowOptions o;
        o.resizable = 0;
        // The window cannot be resized, and its background is the dark picture stretched over the
        // whole client area.
        o.ownBackground = DarkPicture(kWidth, kHeight);
        o.ownBackgroundMode = skin::BackgroundLayout::Stretched;
        Engine().SkinWindow(hwnd, o);
        // The group box is given a translucent tint. The high-contrast test below expects this
        // tint to disappear in that look.
        Engine().RegisterPanelFill(groupBox, {.colour = RGB(0xF0, 0xE0, 0x60), .alpha = 110});
        Engine().SetImageButton(imageButton,
                                {.image = picture, .layout = skin::ImageLayout::Above});
        // The window is shown without taking activation and painted at once. Settle then lets the
        // skin's own painting finish before any pixel is read.
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
        Settle();
    }
    ~Window() {
        // Destroying the top window takes its child controls with it.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The parent is `hwnd`, so children can be made only after the window exists. WS_CHILD and
    // WS_VISIBLE are always added to the style.
    HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
               DWORD ex = 0) {
        return CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // Settle runs the gallery's Settle for the window and then pumps messages for 50 ms.
    void Settle() const {
        skin_gallery::Settle(hwnd);
        testing_support::Pump(std::chrono::milliseconds(50));
    }
    // Everything painted again, as the engine's SetLook does.
    void Repaint() const {
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Settle();
    }
    void Use(Look look) const {
        // The high-contrast setting is forced On or Off to match the look, instead of following
        // the system, before the look is set and everything is repainted.
        skin::SetHighContrastSeam(look == Look::HighContrast ? skin::HighContrastSeam::On
                                                             : skin::HighContrastSeam::Off);
        skin::SetCurrentLook(look);
        Repaint();
    }
};

// How a kind's text is taken away and given back.
using SetText = void (*)(HWND control, bool shown);

void WindowText(HWND c, bool shown, const char* text) { SetWindowTextA(c, shown ? text : ""); }

struct Kind {
    const char* name;
    HWND Window::*control;
    SetText setText;       // null: no text
    bool systemDrawsText;  // its text may be smoothed by the system
    bool focusable;
};

const Kind kKinds[] = {
    {"push button", &Window::push, [](HWND c, bool s) { WindowText(c, s, "确定"); }, false, true},
    {"disabled push button", &Window::disabled, [](HWND c, bool s) { WindowText(c, s, "不可用"); },
     false, false},
    {"check box", &Window::check, [](HWND c, bool s) { WindowText(c, s, "自动优化"); }, false,
     true},
    {"radio box", &Window::radio, [](HWND c, bool s) { WindowText(c, s, "单选"); }, false, true},
    {"edit", &Window::edit, [](HWND c, bool s) { WindowText(c, s, "编辑框"); }, true, true},
    {"drop-down list", &Window::combo,
     [](HWND c, bool s) { SendMessageA(c, CB_SETCURSEL, s ? 0 : WPARAM(-1), 0); }, false, true},
    {"progress bar", &Window::bar, nullptr, false, false},
    {"trackbar", &Window::track, nullptr, false, true},
    {"up-down", &Window::upDown, nullptr, false, false},
    {"header", &Window::header,
     [](HWND c, bool s) {
         HDITEMA item{};
         item.mask = HDI_TEXT;
         item.pszText = const_cast<char*>(s ? "名称" : "");
         // Only item 0's text is replaced. HDI_TEXT leaves every other field of the item alone.
         SendMessageA(c, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
     },
     false, false},
    {"image button", &Window::imageButton, [](HWND c, bool s) { WindowText(c, s, "图片"); }, false,
     true},
    {"list box", &Window::listBox,
     [](HWND c, bool s) {
         // The list box is emptied and, when the text is to show, given its one row again.
         SendMessageA(c, LB_RESETCONTENT, 0, 0);
         if (s) SendMessageA(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("苹果"));
     },
     true, true},
    {"tree view", &Window::tree,
     [](HWND c, bool s) {
         TVITEMA item{};
         item.mask = TVIF_TEXT;
         // The root item is found again each time, so the text change applies to the one item
         // AddTreeItem made.
         item.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(c, TVM_GETNEXTITEM, TVGN_ROOT, 0));
         item.pszText = const_cast<char*>(s ? "根节点" : "");
         SendMessageA(c, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
     },
     true, true},
    {"list view", &Window::list,
     [](HWND c, bool s) {
         LVITEMA item{};
         // The zero-initialised item gives column 0, so the first column of row 0 changes.
         item.pszText = const_cast<char*>(s ? "记录一" : "");
         SendMessageA(c, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
     },
     true, true},
};

class Looks : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts from default control settings with the test accent and the light look.
        skin::Globals().FirstSizePending = 0;
        skin::ControlSettings() = skin::ControlSkinSettings{};
        skin::ControlSettings().AccentColour = kAccent;
        skin::SetCurrentLook(Look::Light);
    }
    void TearDown() override {
        // The high-contrast setting goes back to following the system, so a forced look does not
        // outlast the test.
        skin::SetHighContrastSeam(skin::HighContrastSeam::System);
        skin::SetCurrentLook(Look::Light);
    }
};

// ------------------------------------------------------------------ light

TEST_F(Looks, TheLightLookIsThePixelsItShowedBeforeAnySwitch) {
    Window w;
    std::vector<Pixels> before;
    // The light pictures are grabbed before any switch, so the comparison below is against what
    // the window first showed.
    for (const Kind& k : kKinds) before.push_back(Grab(w.*k.control));
    testing_support::SaveScreenshot(w.hwnd, "skin_control_looks_light.png");
    w.Use(Look::Dark);
    w.Use(Look::HighContrast);
    w.Use(Look::Light);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const Pixels after = Grab(w.*kKinds[i].control);
        // The count of differing pixels is only for the message; the check itself is full
        // equality, sizes included.
        long differing = 0;
        for (size_t p = 0; p < after.at.size() && p < before[i].at.size(); ++p)
            differing += after.at[p] != before[i].at[p];
        EXPECT_TRUE(after == before[i]) << kKinds[i].name << ": " << differing
                                        << " pixels differ after Light, Dark, high contrast, Light";
    }
}

// ------------------------------------------------------------------- dark

// The text's pixels are those that change when the text goes; its ink is the
// one farthest from the face, read against the brightest face under the text.
struct Reading {
    COLORREF ink = 0, face = 0;
    int textPixels = 0;
    double ratio() const { return Contrast(ink, face); }
};

// The text is taken away, settled and grabbed, then given back and settled again. The control ends
// as it began. Callers must pass only kinds whose setText is set.
Reading Read(const Window& w, const Kind& k) {
    HWND c = w.*k.control;
    const Pixels with = Grab(c);
    k.setText(c, false);
    w.Settle();
    const Pixels without = Grab(c);
    k.setText(c, true);
    w.Settle();
    Reading r;
    double farthest = 0, faceLight = -1;
    for (size_t i = 0; i < with.at.size() && i < without.at.size(); ++i) {
        // Pixels the text does not touch are skipped, so the face and ink are read only where the
        // text lies.
        if (with.at[i] == without.at[i]) continue;
        ++r.textPixels;
        if (Luminance(without.at[i]) > faceLight) {
            faceLight = Luminance(without.at[i]);
            r.face = without.at[i];
        }
        // The ink is the text-shown pixel that contrasts most with the same pixel without text.
        // The face is the brightest text-free pixel among those. For example, if text turns face
        // RGB(30, 30, 30) into RGB(230, 230, 230), that white becomes the ink.
        if (const double d = Contrast(with.at[i], without.at[i]); d > farthest) {
            farthest = d;
            r.ink = with.at[i];
        }
    }
    return r;
}

TEST_F(Looks, TheDarkLookHasDarkFacesAndTextsThatRead) {
    Window w;
    w.Use(Look::Dark);
    testing_support::SaveScreenshot(w.hwnd, "skin_control_looks_dark.png");
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        // The median over the whole window must stay under 0.1. For example, RGB(40, 40, 40) has a
        // luminance of about 0.021.
        EXPECT_LT(MedianLuminance(Grab(w.*k.control)), 0.1) << "a dark face";
        if (!k.setText) continue;
        const Reading r = Read(w, k);
        // ASSERT ends the test at the first kind whose text cannot be found, since its ink and
        // face would mean nothing.
        ASSERT_GT(r.textPixels, 10) << "the text shows";
        EXPECT_GT(Luminance(r.ink), Luminance(r.face)) << "light ink on the dark face";
        // A ratio of 4.5 is the WCAG 2 minimum for normal text at level AA.
        EXPECT_GE(r.ratio(), 4.5) << "ink " << std::hex << r.ink << " on " << r.face;
    }
}

TEST_F(Looks, TheDarkCheckBoxIsDrawnInTheFieldAndInkNotPictured) {
    Window w;
    w.Use(Look::Dark);
    const skin::LookColours& look = skin::CurrentLook();
    const Pixels box = Grab(w.check);
    // The 13 x 13 box sits at the left edge, centred vertically. For a 24-pixel window, the top is
    // (24 - 13) / 2 = 5. Of its 169 pixels, more than 60 must be field, more than 10 must be ink,
    // and any others must be the gray ink.
    const int top = (box.height - 13) / 2;
    int field = 0, tick = 0, other = 0;
    for (int y = top; y < top + 13; ++y)
        for (int x = 0; x < 13; ++x) {
            const COLORREF c = box(x, y);
            field += c == look.field;
            tick += c == look.fieldInk;
            other += c != look.field && c != look.fieldInk && c != look.grayInk;
        }
    EXPECT_GT(field, 60) << "the box is the look's field";
    EXPECT_GT(tick, 10) << "the tick is the look's ink";
    EXPECT_EQ(other, 0) << "nothing of the light pictures";
}

// ---------------------------------------------------------- high contrast

// A dark high-contrast scheme for this process while it lives, the system's
// own colours given back after: the light colours Wine starts with would not
// tell the skin's white from the system's window.
class DarkScheme {
  public:
    DarkScheme() {
        // The current colours of the seven elements are saved before the scheme is set, so the
        // destructor can put them back.
        for (size_t i = 0; i < kElements.size(); ++i) saved_[i] = GetSysColor(kElements[i]);
        SetSysColors(int(kElements.size()), kElements.data(), kScheme.data());
    }
    ~DarkScheme() { SetSysColors(int(kElements.size()), kElements.data(), saved_.data()); }
    DarkScheme(const DarkScheme&) = delete;
    DarkScheme& operator=(const DarkScheme&) = delete;

  private:
    // The elements and kScheme pair by index; for example, COLOR_HIGHLIGHT gets RGB(26, 235, 255).
    static constexpr std::array<int, 7> kElements{
        COLOR_WINDOW,    COLOR_WINDOWTEXT,    COLOR_BTNFACE, COLOR_BTNTEXT,
        COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT};
    static constexpr std::array<COLORREF, 7> kScheme{
        RGB(0, 0, 0),      RGB(255, 255, 255), RGB(0, 0, 0),    RGB(255, 255, 255),
        RGB(26, 235, 255), RGB(0, 0, 0),       RGB(63, 242, 63)};
    std::array<COLORREF, 7> saved_{};
};

// The look's colours; a pixel is one of them or, where the system draws the
// text, a blend of two of them.
std::vector<COLORREF> SystemColours() {
    const skin::LookColours& c = skin::CurrentLook();
    // These are the nine colours of the current look, read after Use has made high contrast
    // current.
    return {c.ink,     c.grayInk, c.field,     c.fieldInk,    c.face,
            c.faceInk, c.window,  c.highlight, c.highlightInk};
}

bool BetweenTwo(COLORREF p, const std::vector<COLORREF>& colours) {
    for (COLORREF a : colours)
        for (COLORREF b : colours) {
            if (a == b) continue;
            // `da` runs from a to b, and `pa` runs from a to p.
            const int da[3] = {GetRValue(b) - GetRValue(a), GetGValue(b) - GetGValue(a),
                               GetBValue(b) - GetBValue(a)};
            const int pa[3] = {GetRValue(p) - GetRValue(a), GetGValue(p) - GetGValue(a),
                               GetBValue(p) - GetBValue(a)};
            const int len = da[0] * da[0] + da[1] * da[1] + da[2] * da[2];
            // `t` is p's place along the segment from a to b. The pixel counts only if t lies
            // between 0 and 1 and each channel is within 3 of that point. For example, with black
            // and white, (128, 130, 127) gives t of about 0.503 and a point near 128.3. The
            // channel gaps are -0.3, 1.7 and -1.3, so it passes.
            const double t =
                double(pa[0] * da[0] + pa[1] * da[1] + pa[2] * da[2]) / std::max(len, 1);
            // Every ordered pair is tried, so a blend counts whichever of its two colours comes
            // first in the list.
            if (t < 0 || t > 1) continue;
            bool close = true;
            for (int i = 0; i < 3; ++i) close = close && std::abs(pa[i] - t * da[i]) <= 3;
            if (close) return true;
        }
    return false;
}

TEST_F(Looks, HighContrastDrawsInTheSystemColoursAlone) {
    DarkScheme scheme;
    Window w;
    w.Use(Look::HighContrast);
    testing_support::SaveScreenshot(w.hwnd, "skin_control_looks_high_contrast.png");
    const std::vector<COLORREF> colours = SystemColours();
    for (const Kind& k : kKinds) {
        const Pixels p = Grab(w.*k.control);
        int foreign = 0;
        COLORREF first = 0;
        for (COLORREF c : p.at) {
            // A pixel passes if it is exactly one of the look's colours. For kinds whose text the
            // system draws, it also passes if it is a blend of two of them.
            const bool ok = std::find(colours.begin(), colours.end(), c) != colours.end() ||
                            (k.systemDrawsText && BetweenTwo(c, colours));
            // The post-increment records the first foreign colour only, for the message.
            if (!ok && foreign++ == 0) first = c;
        }
        EXPECT_EQ(foreign, 0) << k.name << ": " << foreign << " pixels of other colours, first "
                              << std::hex << first;
    }
}

TEST_F(Looks, HighContrastShowsTheFocusOnEveryControlThatTakesIt) {
    DarkScheme scheme;
    Window w;
    w.Use(Look::HighContrast);
    const skin::LookColours& look = skin::CurrentLook();
    for (const Kind& k : kKinds) {
        if (!k.focusable) continue;
        SCOPED_TRACE(k.name);
        HWND c = w.*k.control;
        // The focus first goes to another control, the check box when testing the push button and
        // the push button otherwise. This way the unfocused picture truly lacks the focus.
        SetFocus(w.push == c ? w.check : w.push);
        w.Settle();
        const Pixels unfocused = Grab(c);
        SetFocus(c);
        w.Settle();
        const Pixels focused = Grab(c);
        // The mark: pixels that turned to the ink or the highlight.
        int marked = 0;
        // Only changed pixels that became one of these four colours count. At least 8 of them are
        // needed for a visible mark.
        for (size_t i = 0; i < focused.at.size() && i < unfocused.at.size(); ++i)
            marked += focused.at[i] != unfocused.at[i] &&
                      (focused.at[i] == look.ink || focused.at[i] == look.faceInk ||
                       focused.at[i] == look.fieldInk || focused.at[i] == look.highlight);
        EXPECT_GE(marked, 8) << "a focus mark in the ink or the highlight";
    }
}

// A group box is a panel the system draws the frame and caption of, over the
// program's tint: high contrast tints nothing and gives the caption the ink.
TEST_F(Looks, AGroupBoxStepsAsideInHighContrastAndComesBackInTheLightLook) {
    DarkScheme scheme;
    Window w;
    // This is grabbed in the light look before any switch, so it is compared after high contrast
    // and the return to light.
    const Pixels before = Grab(w.groupBox);
    w.Use(Look::HighContrast);
    const std::vector<COLORREF> colours = SystemColours();
    const Pixels flat = Grab(w.groupBox);
    EXPECT_EQ(std::count_if(flat.at.begin(), flat.at.end(),
                            [&](COLORREF c) {
                                return std::find(colours.begin(), colours.end(), c) ==
                                       colours.end();
                            }),
              0)
        << "only the system's colours";
    // More than 10 pixels must be the ink.
    EXPECT_GT(std::count(flat.at.begin(), flat.at.end(), skin::CurrentLook().ink), 10)
        << "the caption and frame in the ink";
    w.Use(Look::Light);
    EXPECT_TRUE(Grab(w.groupBox) == before);
}

// ------------------------------------------------------------- resources

TEST_F(Looks, SwitchingLooksKeepsNoGdiObject) {
    Window w;
    const Look cycle[] = {Look::Dark, Look::HighContrast, Look::Light};
    // One full cycle before the count lets each look create what it makes on first use, so that is
    // part of the baseline.
    for (Look look : cycle) w.Use(look);
    const long live = win::gdi_count::Live();
    // There are 50 switches in turn, ending with the light look like the baseline; afterwards the
    // live GDI count must equal it.
    for (int i = 0; i < 50; ++i) w.Use(cycle[i % 3]);
    w.Use(Look::Light);
    EXPECT_EQ(win::gdi_count::Live(), live);
}

}  // namespace
