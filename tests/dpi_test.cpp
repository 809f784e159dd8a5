// Lengths at 96 DPI scaled to a window's DPI, and the DPI a window is told.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/dpi.h"

namespace {

TEST(Scale, RoundsToTheNearestPixelAndIsExactAt96) {
    // Each case is length, DPI and expected pixels: 7 at 120 is 8.75, giving 9; 1 at 144 and -3 at
    // 144 sit at 1.5 and -4.5 and go away from zero, to 2 and -5; a DPI of 0 leaves 17 unchanged.
    struct Case {
        int length, dpi, expected;
    } const cases[] = {
        {0, 144, 0},     {1, 96, 1},    {1, 120, 1},   {1, 144, 2},    {1, 192, 2},
        {7, 120, 9},     {7, 144, 11},  {18, 144, 27}, {25, 120, 31},  {38, 144, 57},
        {495, 192, 990}, {-3, 144, -5}, {17, 0, 17},   {235, 96, 235}, {200, 168, 350},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::Scale(c.length, c.dpi), c.expected) << c.length << " at " << c.dpi;
}

TEST(Scale, RectanglesThatMeetStillMeet) {
    const RECT left{3, 5, 29, 23}, right{29, 5, 67, 23};
    // Both rectangles share the edge 29, so its scaled value must be the same for each, as at 120
    // where 36.25 gives 36.
    for (int dpi : {96, 120, 144, 168, 192}) {
        const RECT a = win::Scale(left, dpi), b = win::Scale(right, dpi);
        EXPECT_EQ(a.right, b.left) << dpi;
        EXPECT_EQ(a.top, b.top) << dpi;
        const SIZE s = win::Scale(SIZE{26, 18}, dpi);
        EXPECT_EQ(s.cx, win::Scale(26, dpi));
        EXPECT_EQ(s.cy, win::Scale(18, dpi));
    }
}

TEST(Dpi, AWindowIsToldItsDpiAndMetricsFollowIt) {
    // A null window reads as the default DPI.
    EXPECT_EQ(win::DpiOf(nullptr), win::kDefaultDpi);
    HWND hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    const int system = win::SystemDpi();
    EXPECT_GE(system, 96);
    // This test program asks for no awareness: its windows are at the system's.
    EXPECT_EQ(win::DpiOf(hwnd), system);
    DestroyWindow(hwnd);
    const int icon96 = win::SystemMetric(SM_CXSMICON, 96);
    EXPECT_GE(icon96, 16);
    // Allows one pixel of difference for rounding at twice the scale.
    EXPECT_NEAR(win::SystemMetric(SM_CXSMICON, 192), 2 * icon96, 1);
}

}  // namespace
