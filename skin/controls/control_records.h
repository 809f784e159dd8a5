#pragma once
// Records of the skinned controls of one window, a list per kind. A list is
// 1-based, starts with one blank entry and never moves an entry once it is
// handed out, so the index a control carries in its properties stays valid
// for as long as the window lives.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skin/controls/control_layers.h"
#include "skin/tooltip.h"

namespace skin {

using Bytes = std::vector<unsigned char>;

// Which list the hot control of a window belongs to (the record's HoverKind).
enum class ControlHoverKind : int {
    Buttons = 0,
    Edits = 1,
    Trackbars = 2,
    Combos = 3,
    ListControls = 4,
    UpDowns = 8,
    ListViews = 9,
};

// What every record starts with: the control and the procedure it had before
// the skin took it.
struct ControlRecord {
    HWND window = nullptr;
    WNDPROC previousProc = nullptr;
};

enum class ButtonKind : int {
    Push = 0,
    Image = 1,
    ImageSet = 3,
    Radio = 4,
    CheckBox = 5,
};

struct ButtonRecord : ControlRecord {
    ButtonKind kind = ButtonKind::Push;
    Bytes image;  // image button: its picture; image-set button: the normal state
    Bytes hotImage;
    Bytes pressedImage;
    Bytes disabledImage;
    bool imageLeftOfText = false;  // image button; else the picture is above the text
    std::string text;
    bool focused = false;
    bool checked = false;  // check and radio boxes: checked when registered
    HWND parent = nullptr;
    TooltipObject tooltip;
    std::string fontFamily;
    int fontSize = 0;   // pixels
    int fontStyle = 0;  // GDI+ style bits
    // Push, check and radio boxes: what paints copy; freed with the control.
    mutable ButtonLayers layers;
};

struct EditRecord : ControlRecord {
    bool focused = false;
    bool hot = false;
    bool buttonDown = false;  // left button held inside the edit
};

struct ComboRecord : ControlRecord {
    bool focused = false;
    bool hot = false;
};

// The colours a list or tree view had before a look gave it others.
struct ListColours {
    COLORREF back = CLR_DEFAULT, text = CLR_DEFAULT, textBack = CLR_DEFAULT;
};

struct ListRecord : ControlRecord {
    bool focused = false;
    bool hot = false;
    bool keyHeld = false;  // an arrow key is down
    // The look its colours were last set for (0: never), and its own.
    std::uint32_t lookGeneration = 0;
    std::optional<ListColours> own;
};

enum class TickPlacement : int { Top = 0, Bottom = 1, Both = 2, None = 3 };

struct TrackbarRecord : ControlRecord {
    bool vertical = false;
    TickPlacement ticks = TickPlacement::Top;
    bool hot = false;
    bool selectionRange = false;
};

struct ProgressRecord : ControlRecord {
    bool vertical = false;
    mutable ProgressLayers layers;  // freed with the control
};

struct UpDownRecord : ControlRecord {
    bool hot = false;
    bool secondHalfLit = false;  // the half under the mouse at the last hot paint
    bool pressed = false;
    bool horizontal = false;
    LPARAM position = 0;  // of the last press or release
};

// One per header control of a list view.
struct ListViewRecord : ControlRecord {
    bool hot = false;
    int hotItem = 0;      // 1-based item under the mouse, 0: none
    int paintedItem = 0;  // the item last painted hot
    bool buttonStyle = false;
    int pressedItem = 0;
    bool buttonDown = false;
    std::string fontFamily;
    int fontStyle = 0;
    int fontSize = 0;
    // Belongs to the header's owner: read, never destroyed here.
    HIMAGELIST imageList = nullptr;
};

enum class StaticTextKind : int {
    Text = 1,
    Icon = 2,
};

struct StaticTextRecord : ControlRecord {
    std::string fontFamily;
    StaticTextKind kind = StaticTextKind::Text;
    int fontSize = 12;  // pixels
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
    bool subclassed = false;
    bool groupBox = false;  // filled as a rounded rectangle under its caption line
    bool fillFlag = true;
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
