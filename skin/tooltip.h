#pragma once
// A window of the system tooltip class that shows names for rectangles of an
// owner window (caption buttons, image buttons).
#include <windows.h>

#include <string>

#include "win/handles.h"

namespace skin {

class TooltipObject {
  public:
    TooltipObject() = default;
    TooltipObject(TooltipObject&&) noexcept = default;
    TooltipObject& operator=(TooltipObject&&) noexcept = default;
    // The tooltip window goes with the object (a record freed frees its tips).
    ~TooltipObject() = default;

    // Creates the tooltip window for `owner`; returns it (null on failure).
    HWND TooltipCreate(HWND owner, bool balloon);
    void TooltipAddTool(const RECT& rect, const char* text, UINT_PTR id);
    void TooltipAddCallbackTool(const RECT& rect, UINT_PTR id);
    void TooltipSetBackColour(COLORREF colour);
    void TooltipSetTextColour(COLORREF colour);
    void TooltipSetMaxWidth(int width);
    void TooltipSetToolRect(UINT_PTR id, const RECT& rect);
    void TooltipSetToolText(UINT_PTR id, const char* text);
    HWND TooltipWindow() const { return window_.get(); }
    HWND Owner() const { return owner_; }

  private:
    win::Window window_;
    HWND owner_ = nullptr;
};

// Every tooltip and balloon the skin made, in the colours of the look in use:
// the system's own tooltip colours in the light look, as before any change.
void ColourTooltipsForLook();

}  // namespace skin
