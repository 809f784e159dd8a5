// The embedded data blocks are generated into the build folder; see CMakeLists.txt.
#include <array>

#include "assets/pictures.h"

namespace assets {

// Only PictureFor hands these out, so that no caller picks a scale by name.
extern const std::span<const unsigned char> ImgBackground150, ImgBackground200;
// Each Picture has a 150 and a 200 span here, and its 100 % span is declared in pictures.h;
// ScalesOf takes the address of all three, so a picture added to the enumeration needs every one
// of them.
extern const std::span<const unsigned char> ImgBackgroundDark150, ImgBackgroundDark200;
extern const std::span<const unsigned char> ImgCaptionBubble150, ImgCaptionBubble200;
extern const std::span<const unsigned char> ImgCaptionMenu150, ImgCaptionMenu200;
extern const std::span<const unsigned char> ImgCaptionMinimize150, ImgCaptionMinimize200;
extern const std::span<const unsigned char> ImgCaptionMaximize150, ImgCaptionMaximize200;
extern const std::span<const unsigned char> ImgCaptionRestore150, ImgCaptionRestore200;
extern const std::span<const unsigned char> ImgCaptionClose150, ImgCaptionClose200;
extern const std::span<const unsigned char> ImgDialogClose150, ImgDialogClose200;
extern const std::span<const unsigned char> ImgCheckOff150, ImgCheckOff200;
extern const std::span<const unsigned char> ImgCheckOn150, ImgCheckOn200;
extern const std::span<const unsigned char> ImgArrowDown150, ImgArrowDown200;
extern const std::span<const unsigned char> ImgArrowUp150, ImgArrowUp200;
extern const std::span<const unsigned char> ImgArrowLeft150, ImgArrowLeft200;
extern const std::span<const unsigned char> ImgArrowRight150, ImgArrowRight200;
extern const std::span<const unsigned char> ImgSettingsGear150, ImgSettingsGear200;
extern const std::span<const unsigned char> ImgHistoryChart150, ImgHistoryChart200;

namespace {

using Bytes = std::span<const unsigned char>;

// The DPI each scale is drawn for, ascending and in the same order as the pointers ScalesOf
// returns: index 0 is the 100 % span, 1 the 150 %, 2 the 200 %. PictureFor takes the first entry
// that covers the asked-for DPI, so this ascending order is what makes it pick the smallest
// fitting scale.
constexpr std::array<int, 3> kScaleDpi = {96, 144, 192};
using Scales = std::array<const Bytes*, kScaleDpi.size()>;

// Pointers, not copies: the spans are read when asked for, whatever the order in which
// the program's constants were set up.
Scales ScalesOf(Picture picture) {
    // Each case lists its pointers in kScaleDpi's order. Swapping two would hand out a picture of
    // the wrong size with no other sign.
    switch (picture) {
        case Picture::Background:
            return {&ImgBackground, &ImgBackground150, &ImgBackground200};
        case Picture::BackgroundDark:
            return {&ImgBackgroundDark, &ImgBackgroundDark150, &ImgBackgroundDark200};
        case Picture::CaptionBubble:
            return {&ImgCaptionBubble, &ImgCaptionBubble150, &ImgCaptionBubble200};
        case Picture::CaptionMenu:
            return {&ImgCaptionMenu, &ImgCaptionMenu150, &ImgCaptionMenu200};
        case Picture::CaptionMinimize:
            return {&ImgCaptionMinimize, &ImgCaptionMinimize150, &ImgCaptionMinimize200};
        case Picture::CaptionMaximize:
            return {&ImgCaptionMaximize, &ImgCaptionMaximize150, &ImgCaptionMaximize200};
        case Picture::CaptionRestore:
            return {&ImgCaptionRestore, &ImgCaptionRestore150, &ImgCaptionRestore200};
        case Picture::CaptionClose:
            return {&ImgCaptionClose, &ImgCaptionClose150, &ImgCaptionClose200};
        case Picture::DialogClose:
            return {&ImgDialogClose, &ImgDialogClose150, &ImgDialogClose200};
        case Picture::CheckOff:
            return {&ImgCheckOff, &ImgCheckOff150, &ImgCheckOff200};
        case Picture::CheckOn:
            return {&ImgCheckOn, &ImgCheckOn150, &ImgCheckOn200};
        case Picture::ArrowDown:
            return {&ImgArrowDown, &ImgArrowDown150, &ImgArrowDown200};
        case Picture::ArrowUp:
            return {&ImgArrowUp, &ImgArrowUp150, &ImgArrowUp200};
        case Picture::ArrowLeft:
            return {&ImgArrowLeft, &ImgArrowLeft150, &ImgArrowLeft200};
        case Picture::ArrowRight:
            return {&ImgArrowRight, &ImgArrowRight150, &ImgArrowRight200};
        case Picture::SettingsGear:
            return {&ImgSettingsGear, &ImgSettingsGear150, &ImgSettingsGear200};
        case Picture::HistoryChart:
            return {&ImgHistoryChart, &ImgHistoryChart150, &ImgHistoryChart200};
    }
    // Here all three pointers are null. PictureFor then returns an empty span for any dpi instead
    // of reading through one.
    return {};  // a value outside the enumeration
}

}  // namespace

// For example, dpi 120 passes 96, stops at 144 and gives the 150 % bytes. A dpi of 96, or of zero
// and below, gives the 100 % bytes. A dpi of 240 matches no entry, keeps index 2 and gives the 200
// % bytes.
std::span<const unsigned char> PictureFor(Picture picture, int dpi) {
    const Scales scales = ScalesOf(picture);
    std::size_t scale = scales.size() - 1;  // above the largest: it is drawn down
    for (std::size_t i = 0; i < kScaleDpi.size(); ++i)
        if (dpi <= kScaleDpi[i]) {
            scale = i;
            break;
        }
    // Only the out-of-range case in ScalesOf leaves a null pointer here, because the address of a
    // declared span is never null.
    return scales[scale] ? *scales[scale] : Bytes{};
}

}  // namespace assets
