#pragma once
// Shared by the tests of the skin engine's records, backgrounds and primitives:
// one GDI+ session and one skin object for the whole test program, plain test
// windows, and pictures made on the spot.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "gfx/gfx.h"
#include "skin/records.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"

namespace skin_engine_test {

class SkinEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        skin::Globals().GdiplusToken = gfx::StartGdiplus();
        Holder() = std::make_unique<skin::SkinEngine>();
    }
    void TearDown() override {
        skin::FreeAllRecords();
        Holder().reset();
    }
    static skin::SkinEngine& Engine() { return *skin::SkinEngine::Instance(); }
    // A new instance becomes the one that skinned frames reach; the session stays open.
    static void Renew() {
        const ULONG_PTR token = std::exchange(skin::Globals().GdiplusToken, 0);
        Holder() = std::make_unique<skin::SkinEngine>();
        skin::Globals().GdiplusToken = token;
    }

  private:
    static std::unique_ptr<skin::SkinEngine>& Holder() {
        static std::unique_ptr<skin::SkinEngine> engine;
        return engine;
    }
};

inline const char* TestClass() {
    static const char* name = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "VantorelSkinEngineTestWindow";
        RegisterClassExA(&wc);
        return "VantorelSkinEngineTestWindow";
    }();
    return name;
}

// A borderless top-level window like the toolkit's forms; destroyed with the object.
struct TestWindow {
    HWND hwnd = nullptr;
    explicit TestWindow(DWORD style = WS_POPUP | WS_MINIMIZEBOX, int x = 100, int y = 100,
                        int w = 300, int h = 200) {
        hwnd = CreateWindowExA(0, TestClass(), "测试窗口", style, x, y, w, h, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    ~TestWindow() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    // A visible child of `parent` (the window itself when null).
    HWND Child(const char* cls, DWORD style, int x, int y, int w, int h,
               HWND parent = nullptr) const {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                               parent ? parent : hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
};

// PNG bytes of a w x h picture whose pixel (x, y) is pixel(x, y) (ARGB).
inline skin::Bytes MakePng(int w, int h, const std::function<Gdiplus::ARGB(int, int)>& pixel) {
    gfx::GfxBitmap bitmap;
    if (!bitmap.Create(w, h, PixelFormat32bppARGB)) return {};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, pixel(x, y));
    }
    return bitmap.SaveToBytes(gfx::kFormatPng);
}

inline skin::Bytes SolidPng(int w, int h, Gdiplus::ARGB colour) {
    return MakePng(w, h, [colour](int, int) { return colour; });
}

// Every channel, alpha included, within `tolerance`.
inline bool Near(Gdiplus::ARGB a, Gdiplus::ARGB b, int tolerance) {
    for (int shift : {0, 8, 16, 24}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

}  // namespace skin_engine_test
