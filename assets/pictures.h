#pragma once
// Pictures carried in the program as encoded bytes (PNG, JPEG or ICO).
#include <span>

namespace assets {
// The 100 % pictures; sizes are in assets/make_pictures.py.
extern const std::span<const unsigned char> ImgBackground;       // JPEG 539 x 262
extern const std::span<const unsigned char> ImgBackgroundDark;   // JPEG 539 x 262, the night sky
extern const std::span<const unsigned char> ImgCaptionBubble;    // PNG
extern const std::span<const unsigned char> ImgCaptionMenu;      // PNG
extern const std::span<const unsigned char> ImgCaptionMinimize;  // PNG
extern const std::span<const unsigned char> ImgCaptionMaximize;  // PNG
extern const std::span<const unsigned char> ImgCaptionRestore;   // PNG
extern const std::span<const unsigned char> ImgCaptionClose;     // PNG
extern const std::span<const unsigned char> ImgDialogClose;      // PNG
extern const std::span<const unsigned char> ImgCheckOff;         // PNG
extern const std::span<const unsigned char> ImgCheckOn;          // PNG
extern const std::span<const unsigned char> ImgArrowDown;        // PNG
extern const std::span<const unsigned char> ImgArrowUp;          // PNG
extern const std::span<const unsigned char> ImgArrowLeft;        // PNG
extern const std::span<const unsigned char> ImgArrowRight;       // PNG
extern const std::span<const unsigned char> ImgSettingsGear;     // PNG 16 x 16
extern const std::span<const unsigned char> ImgTrayIcon;         // ICO 16, 20, 24, 32, 40, 48
extern const std::span<const unsigned char> ImgHistoryChart;     // PNG 16 x 16

// Each picture is drawn at 100 %, 150 % and 200 % (96, 144 and 192 DPI).
enum class Picture {
    Background,
    BackgroundDark,
    CaptionBubble,
    CaptionMenu,
    CaptionMinimize,
    CaptionMaximize,
    CaptionRestore,
    CaptionClose,
    DialogClose,
    CheckOff,
    CheckOn,
    ArrowDown,
    ArrowUp,
    ArrowLeft,
    ArrowRight,
    SettingsGear,
    HistoryChart,
};

// The bytes of `picture` for a display of `dpi`: at 96 or below the 100 % picture (the
// ImgXxx span itself), else the smallest scale drawn for at least `dpi`, and the 200 %
// one above 192. Between two scales the caller draws the larger one down, which keeps
// edges sharper than drawing the smaller one up.
std::span<const unsigned char> PictureFor(Picture picture, int dpi);
}  // namespace assets
