#pragma once
// Records of the skinned controls of one window, a list per kind. A list is
// 1-based, starts with one blank entry and never moves an entry once it is
// handed out, so the index a control carries in its properties stays valid
// for as long as the window lives.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/tooltip.h"

namespace skin {

using Bytes = std::vector<unsigned char>;

// What every record starts with: the control and the procedure it had before
// the skin took it.
struct ControlRecord {
    HWND window = nullptr;
    WNDPROC previousProc = nullptr;
};

enum ButtonKind : int {
    kPushButton = 0,
    kImageButton = 1,
    kImageSetButton = 3,
    kRadioButton = 4,
    kCheckBox = 5,
};

struct ButtonRecord : ControlRecord {
    int kind = kPushButton;
    Bytes image;  // image button: its picture; image-set button: the normal state
    Bytes hotImage;
    Bytes pressedImage;
    Bytes disabledImage;
    int layout = 0;  // image button: nonzero puts the picture left of the text
    std::string text;
    int focused = 0;
    int checked = 0;  // check and radio boxes: checked when registered
    HWND parent = nullptr;
    TooltipObject tooltip;
    std::string fontFamily;
    int fontSize = 0;   // pixels
    int fontStyle = 0;  // GDI+ style bits
};

struct EditRecord : ControlRecord {
    int focused = 0;
    int hot = 0;
    int buttonDown = 0;  // left button held inside the edit
};

struct ComboRecord : ControlRecord {
    int focused = 0;
    int hot = 0;
};

struct ListRecord : ControlRecord {
    int focused = 0;
    int hot = 0;
    int keyHeld = 0;  // an arrow key is down
};

struct TrackbarRecord : ControlRecord {
    int vertical = 0;
    int tickPlacement = 0;  // 0 top, 1 bottom, 2 both, 3 none
    int hot = 0;
    int selectionRange = 0;
};

struct ProgressRecord : ControlRecord {
    int vertical = 0;
};

struct UpDownRecord : ControlRecord {
    int hot = 0;
    int litHalf = 0;  // the half under the mouse at the last hot paint
    int pressed = 0;
    int horizontal = 0;
    LPARAM position = 0;  // of the last press or release
};

// One per header control of a list view.
struct ListViewRecord : ControlRecord {
    int hot = 0;
    int hotItem = 0;      // 1-based item under the mouse, 0: none
    int paintedItem = 0;  // the item last painted hot
    int buttonStyle = 0;
    int pressedItem = 0;
    int buttonDown = 0;
    std::string fontFamily;
    int fontStyle = 0;
    int fontSize = 0;
    // Belongs to the header's owner: read, never destroyed here.
    HIMAGELIST imageList = nullptr;
};

enum StaticTextKind : int {
    kStaticText = 1,
    kStaticIcon = 2,
};

struct StaticTextRecord : ControlRecord {
    std::string fontFamily;
    int kind = kStaticText;
    int fontSize = 12;
    int fontStyle = 0;
};

// A control whose background is one flat colour.
struct FilledControlRecord : ControlRecord {
    COLORREF fillColour = 0;
};

// A registered container window (window and previous procedure as above).
struct PanelRecord : ControlRecord {
    COLORREF fillColour = 0;  // 0: no fill
    int fillAlpha = 255;
    INT_PTR extra = 0;
    int subclassed = 0;
    int groupBox = 0;  // filled as a rounded rectangle under its caption line
    int fillFlag = 1;
    std::string fontFamily;  // group-box caption
    int fontSize = 0;
    int fontStyle = 0;
    std::vector<HWND> rows;
};

template <class T>
class ControlList {
  public:
    ControlList() { entries_.push_back(std::make_unique<T>()); }
    ControlList(const ControlList&) = delete;
    ControlList& operator=(const ControlList&) = delete;

    // Entries, the blank first one included.
    int Count() const { return int(entries_.size()); }
    // Null outside 1..Count().
    T* At(int index) const {
        return index >= 1 && index <= Count() ? entries_[size_t(index - 1)].get() : nullptr;
    }
    // The first entry of `window`, 0 when none (and for a null window).
    int IndexOf(HWND window) const {
        if (!window) return 0;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]->window == window) return int(i + 1);
        return 0;
    }
    // Takes the blank first entry while it is the only one and unused, else
    // appends a blank entry; fills in the window and returns the index.
    int Register(HWND window) {
        if (!(entries_.size() == 1 && !entries_[0]->window))
            entries_.push_back(std::make_unique<T>());
        entries_.back()->window = window;
        return Count();
    }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<std::unique_ptr<T>> entries_;
};

}  // namespace skin
