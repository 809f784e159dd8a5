/*
 * Implements the typed control handles, each a pointer to its form's ControlSlot, plus timers that
 * go through the form's timer table by index. Every setter returns without effect while the slot
 * has no window, and readers then give empty text, 0 or false. Each write that reaches a window
 * adds one to a counter in the single ControlWrites shared by all forms, so tests can check that a
 * refresh with nothing new writes nothing.
 */
#include "toolkit/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "toolkit/control_slot.h"
#include "toolkit/form.h"
#include "toolkit/guarded.h"
#include "win/text.h"

namespace tk {

namespace detail {

// Forms live on the user-interface thread; so does this count.
ControlWrites& Writes() {
    // A function-local static, shared by every form.
    static ControlWrites writes;
    return writes;
}

// Shows the binding message and ends the process; abort covers a return from FatalAppExitW.
void FailBinding(const BindError& error) noexcept {
    FatalAppExitW(0, win::WideText(error.what()));
    std::abort();
}

}  // namespace detail

// A copy, so callers get a snapshot that later writes do not change.
ControlWrites CountedControlWrites() { return detail::Writes(); }

HWND Control::Window() const { return slot_->hwnd; }

const std::string& Control::Name() const { return slot_->def.name; }

void Control::SetText(const std::string& text) {
    if (!slot_->hwnd) return;
    ++detail::Writes().texts;
    SetWindowTextW(slot_->hwnd, win::WideText(text));
}

std::wstring Control::TextUtf16() const {
    HWND hwnd = slot_->hwnd;
    if (!hwnd) return {};
    const int n = GetWindowTextLengthW(hwnd);
    // One more character for the terminator. The text is then cut to the count GetWindowTextW
    // copied, which can be fewer than the length reported; "abc" gives n 3, a buffer of 4 and a
    // size of 3.
    std::wstring text(size_t(n) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), n + 1)));
    return text;
}

std::string Control::Text() const { return win::Narrow(TextUtf16()); }

void Control::SetTextColour(COLORREF colour) {
    // The same colour again is neither counted nor repainted.
    if (!slot_->hwnd || TextColour() == colour) return;
    ++detail::Writes().repaints;
    // A drawn control repaints what lies beneath it; other controls store the colour for the
    // form's painting and invalidate themselves.
    if (slot_->drawn) {
        slot_->drawn->SetColour(colour);
    } else {
        slot_->colour = colour;
        InvalidateRect(slot_->hwnd, nullptr, TRUE);
    }
}

COLORREF Control::TextColour() const {
    if (!slot_->hwnd) return 0;
    return slot_->drawn ? slot_->drawn->Colour() : slot_->colour;
}

void Control::SetDisabled(bool disabled) {
    if (!slot_->hwnd) return;
    ++detail::Writes().states;
    EnableWindow(slot_->hwnd, !disabled);
}

// With no window it reads as enabled.
bool Control::Disabled() const { return slot_->hwnd && !IsWindowEnabled(slot_->hwnd); }

void Control::BindClick(std::function<void()> clicked) { slot_->clicked = std::move(clicked); }

void CheckBox::SetChecked(bool checked) {
    if (!slot_->hwnd) return;
    ++detail::Writes().states;
    SendMessageW(slot_->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::Checked() const {
    // An indeterminate box reads as unchecked.
    return slot_->hwnd && SendMessageW(slot_->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Edit::OnFocus(std::function<void()> focused) { slot_->focused = std::move(focused); }

void ProgressBar::SetPosition(int position) {
    if (!slot_->hwnd) return;
    ++detail::Writes().positions;
    // The bar then clamps the value again to the range Create gave it.
    SendMessageW(slot_->hwnd, PBM_SETPOS, std::clamp(position, 0, 32767), 0);
}

int ProgressBar::Position() const {
    return slot_->hwnd ? int(SendMessageW(slot_->hwnd, PBM_GETPOS, 0, 0)) : 0;
}

void Timer::SetPeriod(int milliseconds) { form_->SetTimerPeriod(index_, milliseconds); }

// index_ is the one the form gave when it bound this timer.
int Timer::Period() const { return form_->timers_[index_].period; }

void Timer::OnTick(std::function<void()> tick) { form_->timers_[index_].tick = std::move(tick); }

const std::string& Timer::Name() const { return form_->timers_[index_].name; }

}  // namespace tk
