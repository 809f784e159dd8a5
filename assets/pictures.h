#pragma once
// Pictures carried in the program as encoded bytes (PNG, JPEG or ICO).
#include <span>

namespace assets {
extern const std::span<const unsigned char> ImgBackground;       // JPEG 539 x 262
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
extern const std::span<const unsigned char> ImgTrayIcon;         // ICO 16 x 16 and 32 x 32
extern const std::span<const unsigned char> ImgHistoryChart;     // PNG 16 x 16
}  // namespace assets
