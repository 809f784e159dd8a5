#pragma once
// The declarative table a form is made from: its window and its controls,
// each under the name that binds it.
#include <windows.h>
#include <commctrl.h>

#include <span>
#include <string>
#include <vector>

namespace tk {

enum class Kind { Label, PushButton, CheckBox, Edit, Progress, PictureButton, Radio };
enum class Align { Left, Centre, Right };

struct FontSpec {
    std::string face;  // empty: the toolkit's default, 9-point 宋体
    int height = 14;   // character height in pixels
    int weight = FW_NORMAL;
    BYTE charset = GB2312_CHARSET;
};

// A picture drawn for a scale above 100 %, by the DPI it is drawn for.
struct ScaledPicture {
    int dpi;
    std::span<const unsigned char> png;
};

// Positions, sizes and font heights are at 96 DPI (100 %): the form scales
// them to the DPI its window is drawn at.
struct ControlSpec {
    std::string name;
    Kind kind;
    int x, y, w, h;
    std::string text;
    FontSpec font{};
    COLORREF colour = 0;             // label text, edit text
    COLORREF background = CLR_NONE;  // edit background
    Align align = Align::Left;
    bool numberOnly = false;                      // edit: digits only
    bool multiLine = false;                       // edit: lines, with a vertical scroll bar
    bool groupStart = false;                      // radio: the first of its group
    int rangeMax = 100;                           // progress bar: 0..rangeMax
    std::span<const unsigned char> picture{};     // picture button: PNG bytes
    std::vector<ScaledPicture> largerPictures{};  // picture button: the same, larger
    // Above 100 %, each edge moved out by this much (96-DPI pixels): glyphs
    // hinted at larger sizes run wider than the scale, and a text that just
    // fits at 96 DPI would be cut there. Nothing moves at 96.
    RECT roomAbove96{};
    // label: a wash of this colour under the text, where the picture behind
    // it is too busy to read on (CLR_NONE: none); 0..255.
    COLORREF plate = CLR_NONE;
    BYTE plateAlpha = 0;
};

struct MenuItemSpec {
    UINT id;           // 0 for a separator
    std::string text;  // "&" marks the access key
};

struct FormSpec {
    std::string caption;
    int x = 0, y = 0, w = 300, h = 200;
    bool ownBorder = false;  // false: WS_POPUP, the frame is drawn by someone else
    bool minimizeBox = false;
    bool inTaskbar = true;
    bool escCloses = false;
    bool centred = true;
    COLORREF background = RGB(0xF4, 0xF7, 0xFB);
    std::vector<ControlSpec> controls;
    std::vector<std::string> timers;
    std::vector<MenuItemSpec> menu;
    // Where a column of controls begins (x, 96 DPI), for a form laid out in
    // columns: Tab reads each column down before the next.
    std::vector<int> readingColumns;
};

}  // namespace tk
