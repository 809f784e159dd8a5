#pragma once
// Shared by the tests of the skinned controls: one skin engine and GDI+
// session for the test program, a skinned window holding one control of each
// kind the skin paints, and pixel reading from the controls themselves.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "gfx/gfx.h"
#include "skin/controls/buttons.h"
#include "skin/controls/primitives.h"
#include "skin/records.h"
#include "skin/skin_engine.h"
#include "skin_gallery.h"
#include "support/test_support.h"
#include "win/handles.h"

namespace skin_controls {

using namespace std::chrono_literals;

inline constexpr COLORREF kAccent = 0x00C08020;  // distinct from every picture colour

class SkinEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        InitCommonControls();
        engine_ = std::make_unique<skin::SkinEngine>();
        skin::Globals().GdiplusToken = gfx::StartGdiplus();
    }
    void TearDown() override {
        engine_.reset();
        skin::FreeAllRecords();
        skin::FreeMemoryDcRegistry();
    }

  private:
    std::unique_ptr<skin::SkinEngine> engine_;
};

inline skin::SkinEngine& Engine() { return *skin::SkinEngine::Instance(); }

// The program's own settings: see-through edits with a clear wash.
inline void UseProgramSettings() {
    skin::Globals().FirstSizePending = 0;
    skin::ControlSkinSettings& c = skin::ControlSettings();
    c.ControlsSkinEnabled = 1;
    c.EditAlpha = 0;
    c.TransparentEdits = 1;
    c.TrackbarOption = 1;
    c.AccentColour = kAccent;
}

// Clicks and double clicks that reach the parent of its buttons.
struct ParentLog {
    int clicks = 0;
    int doubleClicks = 0;
};
inline ParentLog& Log() {
    static ParentLog log;
    return log;
}

inline LRESULT CALLBACK ShowcaseProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && lp) {
        if (HIWORD(wp) == BN_CLICKED) ++Log().clicks;
        if (HIWORD(wp) == BN_DOUBLECLICKED) ++Log().doubleClicks;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// A picture whose every pixel differs from its neighbours, so a background
// copied from the wrong place shows.
inline skin::Bytes GradientPicture(int w, int h) {
    gfx::GfxBitmap bitmap;
    if (!bitmap.Create(w, h, PixelFormat32bppARGB)) return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y,
                            0xFF000000u | Gdiplus::ARGB((x * 255) / w) << 16 |
                                Gdiplus::ARGB(60 + (y * 150) / h) << 8 | 0x90u);
    return bitmap.SaveToBytes(gfx::kFormatPng);
}

inline HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// A skinned window with one control of each kind; destroyed with the object.
struct Showcase {
    static constexpr int kWidth = 460, kHeight = 300;
    HWND hwnd = nullptr;
    HWND push = nullptr, push2 = nullptr, check = nullptr, radio = nullptr, edit = nullptr;
    HWND dropDown = nullptr, dropDownList = nullptr, bar = nullptr, vbar = nullptr, track = nullptr;

    explicit Showcase(bool show = true) {
        static const bool registered = [] {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = ShowcaseProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            wc.lpszClassName = "SkinControlsShowcase";
            return RegisterClassExA(&wc) != 0;
        }();
        (void)registered;
        hwnd = CreateWindowExA(0, "SkinControlsShowcase", "控件", WS_POPUP, 60, 60, kWidth, kHeight,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!hwnd) {
            ADD_FAILURE() << "CreateWindowExA failed: " << GetLastError();
            return;
        }
        push = Child("BUTTON", "确定", BS_PUSHBUTTON | WS_TABSTOP, 20, 40, 120, 40);
        push2 = Child("BUTTON", "取消", BS_PUSHBUTTON | WS_TABSTOP, 160, 40, 120, 40);
        check = Child("BUTTON", "自动优化", BS_AUTOCHECKBOX | WS_TABSTOP, 20, 95, 110, 24);
        radio = Child("BUTTON", "单选", BS_AUTORADIOBUTTON | WS_TABSTOP, 160, 95, 100, 24);
        // As the program's forms make them: a border outside the client area.
        edit = Child("Edit", "", ES_RIGHT | WS_TABSTOP, 20, 135, 120, 24, WS_EX_CLIENTEDGE);
        dropDown = Child("ComboBox", "", CBS_DROPDOWN | WS_TABSTOP, 160, 135, 120, 200);
        dropDownList = Child("ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 300, 135, 120, 200);
        for (HWND combo : {dropDown, dropDownList}) {
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("第一项"));
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("第二项"));
            SendMessageA(combo, CB_SETCURSEL, 1, 0);
        }
        bar = Child(PROGRESS_CLASSA, "", PBS_SMOOTH, 20, 180, 336, 24);
        SendMessageA(bar, PBM_SETRANGE32, 0, 100);
        SendMessageA(bar, PBM_SETPOS, 50, 0);
        vbar = Child(PROGRESS_CLASSA, "", PBS_SMOOTH | PBS_VERTICAL, 380, 180, 24, 100);
        SendMessageA(vbar, PBM_SETRANGE32, 0, 100);
        SendMessageA(vbar, PBM_SETPOS, 25, 0);
        track = Child(TRACKBAR_CLASSA, "", TBS_AUTOTICKS, 20, 220, 200, 32);
        SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
        SendMessageA(track, TBM_SETPOS, TRUE, 3);
        for (HWND c : {push, push2, radio, edit, dropDown, dropDownList})
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
        // The check box keeps the system font: it has no font of its own.

        skin::SkinWindowOptions o;
        o.resizable = 0;
        o.ownBackground = GradientPicture(kWidth, kHeight);
        o.ownBackgroundMode = skin::BackgroundLayout::Stretched;
        Engine().SkinWindow(hwnd, o);
        if (show) {
            ShowWindow(hwnd, SW_SHOWNOACTIVATE);
            UpdateWindow(hwnd);
            Settle();
        }
    }
    ~Showcase() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    Showcase(const Showcase&) = delete;
    Showcase& operator=(const Showcase&) = delete;

    HWND Child(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
               DWORD ex = 0) {
        return CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    skin::WindowSkinRecord& Record() const { return *skin::RecordOfWindow(hwnd); }
    // Until nothing of the window waits to be painted.
    void Settle() const;
};

using skin_gallery::PaintedOut;

inline void Showcase::Settle() const { skin_gallery::Settle(hwnd); }

// A screenshot for people to look at: the screen lags behind what the
// windows hold until the messages have run a while.
inline void SaveShot(HWND window, const std::string& fileName) {
    skin_gallery::Settle(window);
    testing_support::Pump(100ms);
    testing_support::SaveScreenshot(window, fileName);
}

// Pumps until the control (and its parent) is painted out and `shows` holds,
// so what the system paints later comes first; false after the limit.
inline bool ShowsSoon(HWND control, const std::function<bool()>& shows) {
    return testing_support::PumpUntil([&] { return PaintedOut(GetParent(control)) && shows(); },
                                      3s);
}

// A pixel of the control's window (window coordinates), as shown.
inline COLORREF ControlPixel(HWND control, int x, int y) {
    win::WindowDc dc(control, GetWindowDC(control));
    return GetPixel(dc.get(), x, y);
}

// The skin background behind a control's window pixel.
inline COLORREF BackgroundBehind(HWND control, int x, int y) {
    HWND top = GetAncestor(control, GA_ROOT);
    skin::WindowSkinRecord* r = skin::RecordOfWindow(top);
    RECT cr{}, tr{};
    GetWindowRect(control, &cr);
    GetWindowRect(top, &tr);
    return r ? GetPixel(r->BackgroundDC.get(), cr.left - tr.left + x, cr.top - tr.top + y)
             : CLR_INVALID;
}

inline int ChannelDistance(COLORREF a, COLORREF b) {
    return std::abs(int(GetRValue(a)) - GetRValue(b)) + std::abs(int(GetGValue(a)) - GetGValue(b)) +
           std::abs(int(GetBValue(a)) - GetBValue(b));
}

inline int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

// `over` laid over `under` at `alpha` (0-255), as GDI+ composes it.
inline COLORREF Blend(COLORREF over, int alpha, COLORREF under) {
    auto mix = [alpha](int o, int u) { return (o * alpha + u * (255 - alpha)) / 255; };
    return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
               mix(GetBValue(over), GetBValue(under)));
}

// Every pixel of a row of the control's window, as shown.
inline std::vector<COLORREF> Row(HWND control, int y) {
    RECT r{};
    GetWindowRect(control, &r);
    std::vector<COLORREF> row;
    win::WindowDc dc(control, GetWindowDC(control));
    for (int x = 0; x < r.right - r.left; ++x) row.push_back(GetPixel(dc.get(), x, y));
    return row;
}

inline std::vector<COLORREF> Column(HWND control, int x) {
    RECT r{};
    GetWindowRect(control, &r);
    std::vector<COLORREF> column;
    win::WindowDc dc(control, GetWindowDC(control));
    for (int y = 0; y < r.bottom - r.top; ++y) column.push_back(GetPixel(dc.get(), x, y));
    return column;
}

// The whole control as shown, row by row.
inline std::vector<COLORREF> Shot(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    std::vector<COLORREF> all;
    for (int y = 0; y < r.bottom - r.top; ++y) {
        const auto row = Row(control, y);
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

inline long Difference(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    long d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d += ChannelDistance(a[i], b[i]);
    return d;
}

}  // namespace skin_controls
