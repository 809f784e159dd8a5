#pragma once
// A DC for copying a back buffer onto a window without painting over the
// window's controls.
#include <windows.h>

#include "win/handles.h"

namespace skin {

// The given DC, or the window's own, with every visible direct child that is
// not WS_EX_TRANSPARENT clipped out. A given DC gets its clipping back when
// this goes.
class ClippedWindowDC {
  public:
    ClippedWindowDC(HWND window, HDC given = nullptr);
    ~ClippedWindowDC();
    ClippedWindowDC(const ClippedWindowDC&) = delete;
    ClippedWindowDC& operator=(const ClippedWindowDC&) = delete;
    HDC get() const { return given_ ? given_ : own_.get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    HDC given_ = nullptr;
    win::WindowDc own_;
    int savedState_ = 0;
};

}  // namespace skin
