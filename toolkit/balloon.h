#pragma once
// A form's balloon tip at a screen point, hiding by itself or not; a click
// on it puts it away.
#include <windows.h>

#include <string>

namespace tk {

enum class BalloonHide { Automatic, Never };
// An automatic balloon goes after this long.
inline constexpr UINT kBalloonMilliseconds = 5000;

class Balloon {
  public:
    // The form's timer of this id hides the balloon (Hide).
    static constexpr UINT_PTR kTimerId = 0x53FF;

    // `owner` is the form's window handle, null while it has none.
    explicit Balloon(const HWND& owner) : owner_(owner) {}
    ~Balloon() { Destroy(); }
    Balloon(const Balloon&) = delete;
    Balloon& operator=(const Balloon&) = delete;

    // No icon.
    void Show(POINT screen, const std::string& text, BalloonHide hide);
    void Hide();
    bool Visible() const { return window_ && IsWindowVisible(window_); }
    // Before the form's window goes.
    void Destroy();

  private:
    const HWND& owner_;
    HWND window_ = nullptr;
};

}  // namespace tk
