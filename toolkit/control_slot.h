#pragma once
// A form's record of one control of its table: made with the form object,
// holding its window while the form has one. Inside the toolkit only.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "toolkit/controls.h"
#include "toolkit/drawn_control.h"
#include "toolkit/form_table.h"
#include "win/handles.h"

namespace tk::detail {

ControlWrites& Writes();

struct ControlSlot {
    ControlSpec def;
    int id = 0;
    HWND hwnd = nullptr;
    win::Font font;
    COLORREF colour = 0;                  // an edit's text; a drawn control keeps its own
    std::unique_ptr<DrawnControl> drawn;  // labels and picture buttons, while made
    std::unique_ptr<LabelsAbove> labelsAbove;
    std::function<void()> clicked, focused;

    // Makes the control's window in `parent`, at `dpi`; false when it could not.
    bool Create(HWND parent, int dpi);
    // New place, font and (but for an edit) text, from another table.
    void Redefine(const ControlSpec& d, int dpi);
    // Its place, font and picture at another DPI.
    void Rescale(int dpi);
    // Where the table puts it, at `dpi`.
    RECT PlaceAt(int dpi) const;
    // The window has gone: what was made with it goes too.
    void Release();

    // The handlers run on copies: one may end the form, or bind anew.
    void Click() const {
        if (const std::function<void()> f = clicked) f();
    }
    void Focus() const {
        if (const std::function<void()> f = focused) f();
    }
};

struct TimerSlot {
    std::string name;
    int period = 0;
    std::function<void()> tick;
};

}  // namespace tk::detail
