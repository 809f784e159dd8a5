#pragma once
// The caption buttons of a skinned window: what one button is, how the strip
// is laid out, and the hover fade. Layout, hit-test, fade and painting live in
// caption_buttons.cpp.
#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace skin {

using Bytes = std::vector<unsigned char>;
// A picture drawn for a scale above 100 %, by the DPI it is drawn for. The
// bytes are not copied: they must last as long as the skin (the program's
// embedded pictures do).
struct LargerPicture {
    int dpi = 0;
    std::span<const unsigned char> bytes;
};

// Of the pictures drawn larger, the one to draw at `dpi` above 96: the
// smallest drawn for that scale or more, else the largest; null for none.
const LargerPicture* LargerForDpi(const std::vector<LargerPicture>& larger, int dpi);

// Called without arguments on the UI thread (help, menu and custom buttons).
using Handler = std::function<void()>;

enum class CaptionButtonKind : int {
    Close = 0,
    Maximize = 1,  // maximize/restore
    Minimize = 2,
    Menu = 3,
    Help = 4,
    Custom = 5,
};

// Picture sizes of the buttons; the close button is wider.
inline constexpr int kCaptionButtonWidth = 26;
inline constexpr int kCloseButtonWidth = 38;
inline constexpr int kCaptionButtonHeight = 18;
// From one button's left edge to the next: a button and a 1-pixel gap.
inline constexpr int kCaptionButtonPitch = kCaptionButtonWidth + 1;
// The close button's hit rectangle reaches the window's rounded corner.
inline constexpr int kCloseHitWidth = 40;
// The strip: the buttons, their gaps and a margin, 22 pixels high.
inline constexpr int kStripHeight = 22;
inline constexpr int kStripMargin = 3;
// Hover fade: 8 steps of 20 ms, alpha 30 per step (up to 240).
inline constexpr int kFadeSteps = 8;
inline constexpr int kFadeAlphaStep = 30;
inline constexpr int kFullHighlightAlpha = kFadeSteps * kFadeAlphaStep;
inline constexpr UINT kFadeMilliseconds = 20;

struct CaptionButton {
    // The size drawn at the window's DPI, from the size at 96 DPI.
    int width = kCaptionButtonWidth;
    int height = kCaptionButtonHeight;
    int width96 = kCaptionButtonWidth;
    // The skin's own pictures, chosen anew for each DPI; false once the
    // program gives its own.
    bool standardPictures = false;
    Bytes image;
    Bytes alternateImage;  // maximize button: the restore picture
    CaptionButtonKind kind = CaptionButtonKind::Custom;
    std::string tooltip;
    Handler handler;  // custom buttons only
    // Left, top, width, height in client coordinates (LayoutCaptionButtons).
    float left = 0, top = 0, rectWidth = 0, rectHeight = 0;
};

// A button whose highlight fades in or out, and the step reached.
struct FadeState {
    int button = 0;  // 1-based caption button, 0: none
    int step = 0;    // 0..kFadeSteps
    bool Running() const { return button > 0 && step < kFadeSteps; }
};

// The animation timer of a window has the window handle as its id.
inline UINT_PTR FadeTimerId(HWND hwnd) { return reinterpret_cast<UINT_PTR>(hwnd); }

}  // namespace skin
