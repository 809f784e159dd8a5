#pragma once
// A skin engine for the whole test program, and a bare top-level window that
// records what the frame procedure hands on to it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "gfx/session.h"
#include "skin/records.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"
#include "win/dib.h"

namespace skin_testing {

// One engine and one GDI+ session for every test of the program.
class SkinEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        engine_ = std::make_unique<skin::SkinEngine>();
        skin::Globals().GdiplusToken = gfx::StartGdiplus();
        skin::Globals().AppIcon = win::Icon(static_cast<HICON>(
            LoadImageA(nullptr, MAKEINTRESOURCEA(32512), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    }
    void TearDown() override {
        engine_.reset();
        skin::FreeAllRecords();
    }

  private:
    std::unique_ptr<skin::SkinEngine> engine_;
};

inline skin::SkinEngine& Engine() { return *skin::SkinEngine::Instance(); }

// What reached the window's own procedure, underneath the skin.
struct Seen {
    std::vector<WPARAM> sysCommands;
    int captionPresses = 0;  // WM_NCLBUTTONDOWN with HTCAPTION
    int fadeTimers = 0;      // WM_TIMER whose id is the window
};

inline Seen& SeenBy(HWND hwnd) {
    return *reinterpret_cast<Seen*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Records, and keeps the system's modal loops (moving, closing) out of the
// tests: those messages are only counted.
inline LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_SYSCOMMAND:
            if (seen) seen->sysCommands.push_back(wp & 0xFFF0);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (seen && wp == HTCAPTION) ++seen->captionPresses;
            return 0;
        case WM_TIMER:
            if (seen && UINT_PTR(wp) == reinterpret_cast<UINT_PTR>(hwnd)) ++seen->fadeTimers;
            return 0;
        case WM_NCDESTROY:
            delete seen;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// A borderless window of the given client size (style WS_POPUP plus `style`),
// not yet skinned and not shown.
inline HWND MakeProbeWindow(int w, int h, DWORD style, const char* title = "Probe") {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "SkinProbe";
        registered = RegisterClassExA(&wc) != 0;
    }
    HWND hwnd = CreateWindowExA(0, "SkinProbe", title, WS_POPUP | style, 100, 100, w, h, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!hwnd) ADD_FAILURE() << "CreateWindowExA failed: " << GetLastError();
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Seen));
    return hwnd;
}

// The main window's frame: caption 110, not resizable, help button, title.
inline skin::SkinWindowOptions MainLikeOptions(bool help = true) {
    skin::SkinWindowOptions o;
    o.captionHeight = 110;
    o.frameEnabled = 1;
    o.resizable = 0;
    o.helpButton = help ? 1 : 0;
    o.menuButton = 0;
    o.showTitle = 1;
    o.captionGloss = 0;
    return o;
}

inline skin::SkinnedFrame* RecordFor(HWND hwnd) { return skin::FrameOf(hwnd); }

inline COLORREF BufferPixel(HWND hwnd, int x, int y) {
    skin::WindowSkinRecord* rec = RecordFor(hwnd);
    return rec && rec->BackgroundDC.get() ? GetPixel(rec->BackgroundDC.get(), x, y) : CLR_INVALID;
}

// Sum of channel differences between two captures of the same rectangle.
inline long Distance(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    long d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d += labs(long(GetRValue(a[i])) - GetRValue(b[i])) +
             labs(long(GetGValue(a[i])) - GetGValue(b[i])) +
             labs(long(GetBValue(a[i])) - GetBValue(b[i]));
    return d;
}

inline std::vector<COLORREF> Capture(HDC dc, const RECT& r) {
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
}

// The pixels of a rectangle of `source`, 0x00RRGGBB, top row first.
inline std::vector<std::uint32_t> Pixels(HDC source, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::uint32_t* bits = nullptr;
    win::Bitmap bitmap = win::MakeDib32(w, h, bits);
    if (!bitmap || !bits) return {};
    win::MemoryBitmapDc copy(nullptr, std::move(bitmap));
    BitBlt(copy.get(), 0, 0, w, h, source, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::vector<std::uint32_t> out(bits, bits + size_t(w) * h);
    for (auto& c : out) c &= 0xFFFFFF;
    return out;
}

// The largest difference of one channel between two captures.
inline int Worst(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst,
                             std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return worst;
}

inline RECT ClientRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// One frame of a table of cases: its size, buttons and look.
struct FrameCase {
    const char* name;
    int width, height;
    bool help;
    DWORD style;
    bool frame = true;
    bool gloss = false;
    // The settings window's look: its own picture at the top right.
    bool ownPicture = false;
};

// The region's rectangles, as the system hands them out.
inline std::vector<unsigned char> RegionBytes(HRGN region) {
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<unsigned char> bytes(size);
    if (!size || GetRegionData(region, size, reinterpret_cast<RGNDATA*>(bytes.data())) != size)
        return {};
    return bytes;
}

// Where two captures of a rectangle `width` wide differ most, for messages.
inline std::string WorstAt(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                           int width) {
    size_t at = 0;
    int worst = -1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = Worst({a[i]}, {b[i]});
        if (d > worst) worst = d, at = i;
    }
    if (worst < 0 || width <= 0) return "no pixels";
    char text[96];
    std::snprintf(text, sizeof text, "worst at (%d, %d): %06X against %06X", int(at % width),
                  int(at / width), unsigned(a[at]), unsigned(b[at]));
    return text;
}

// Frames on the program's own background, stretched, with its accent: the
// common look is put back after each test, and its windows go.
class ProgramLookFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = skin::Globals().BackgroundImage;
        savedMode_ = skin::Globals().BackgroundMode;
        savedBase_ = skin::Globals().BaseColour;
        savedAccent_ = skin::ControlSettings().AccentColour;
        skin::Globals().FirstSizePending = 0;
        Engine().SetBackground({.bytes = assets::ImgBackground,
                                .accent = 0xF8D976,
                                .layout = skin::BackgroundLayout::Stretched});
    }
    void TearDown() override {
        for (HWND h : windows_)
            if (IsWindow(h)) DestroyWindow(h);
        skin::Globals().BackgroundImage = saved_;
        skin::Globals().BackgroundMode = savedMode_;
        skin::Globals().BaseColour = savedBase_;
        skin::ControlSettings().AccentColour = savedAccent_;
    }
    // A probe window of w x h skinned with `o`, rendered once.
    HWND Skinned(int w, int h, skin::SkinWindowOptions o, DWORD style = WS_MINIMIZEBOX) {
        HWND hwnd = MakeProbeWindow(w, h, style, "Vantorel 1.0.0");
        windows_.push_back(hwnd);
        Engine().SkinWindow(hwnd, o);
        RecordFor(hwnd)->RenderWindow(false);
        return hwnd;
    }
    static std::vector<std::uint32_t> Buffer(HWND hwnd, const RECT& r) {
        return Pixels(RecordFor(hwnd)->BackgroundDC.get(), r);
    }
    // A render from the kept layers looks as one drawn afresh, within
    // `tolerance` per channel.
    static void ExpectLayersAsDrawnAfresh(HWND hwnd, int tolerance) {
        skin::SkinnedFrame& f = *RecordFor(hwnd);
        f.RenderWindow(false);
        const RECT client = ClientRect(hwnd);
        const auto composed = Buffer(hwnd, client);
        f.RenderAfresh();
        const auto fresh = Buffer(hwnd, client);
        EXPECT_LE(Worst(composed, fresh), tolerance) << WorstAt(composed, fresh, client.right);
    }
    std::vector<HWND> windows_;

  private:
    skin::Bytes saved_;
    skin::BackgroundLayout savedMode_{};
    COLORREF savedBase_ = 0, savedAccent_ = 0;
};

}  // namespace skin_testing
