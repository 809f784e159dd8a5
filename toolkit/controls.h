#pragma once
// Typed handles to a form's controls and timers. A form binds each one by
// its name in the table once, when it is made; a name the table does not
// hold, or a control of another kind, fails that binding with BindError.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "toolkit/form_table.h"

namespace tk {

class Form;
namespace detail {
struct ControlSlot;
}

// Thrown by Form::Bind, never from inside a window procedure; the message
// names the control or timer.
class BindError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// What forms have asked of their controls since the program started, on
// every form: texts set, bar positions set, repaints asked for (a label's
// repaint, an invalidated control) and states set (enabled, checked). Tests
// read it to see that a refresh with nothing new touches nothing.
struct ControlWrites {
    long texts = 0;
    long positions = 0;
    long repaints = 0;
    long states = 0;
};
ControlWrites CountedControlWrites();

// Any control. Its window exists while the form's does; before and after,
// setting changes nothing and reading gives empty values.
class Control {
  public:
    HWND Window() const;
    const std::string& Name() const;
    void SetText(const std::string& text);
    std::string Text() const;
    // The text as typed, with what the program's own texts may not hold.
    std::wstring TextUtf16() const;
    void SetTextColour(COLORREF colour);
    COLORREF TextColour() const;
    void SetDisabled(bool disabled);
    bool Disabled() const;

    static bool Takes(Kind) { return true; }

  protected:
    explicit Control(detail::ControlSlot& slot) : slot_(&slot) {}
    // Runs on a click, the form's procedure catching what it throws.
    void BindClick(std::function<void()> clicked);
    detail::ControlSlot* slot_;
    friend class Form;
};

class Label : public Control {
  public:
    static bool Takes(Kind kind) { return kind == Kind::Label; }

  private:
    using Control::Control;
    friend class Form;
};

class PushButton : public Control {
  public:
    void OnClick(std::function<void()> clicked) { BindClick(std::move(clicked)); }
    static bool Takes(Kind kind) { return kind == Kind::PushButton; }

  private:
    using Control::Control;
    friend class Form;
};

// A click counts when the mouse is let go over the picture it was pressed on.
class PictureButton : public Control {
  public:
    void OnClick(std::function<void()> clicked) { BindClick(std::move(clicked)); }
    static bool Takes(Kind kind) { return kind == Kind::PictureButton; }

  private:
    using Control::Control;
    friend class Form;
};

// A check box or a radio button.
class CheckBox : public Control {
  public:
    void SetChecked(bool checked);
    bool Checked() const;
    void OnClick(std::function<void()> clicked) { BindClick(std::move(clicked)); }
    static bool Takes(Kind kind) { return kind == Kind::CheckBox || kind == Kind::Radio; }

  private:
    using Control::Control;
    friend class Form;
};

class Edit : public Control {
  public:
    // The box took the keyboard focus.
    void OnFocus(std::function<void()> focused);
    static bool Takes(Kind kind) { return kind == Kind::Edit; }

  private:
    using Control::Control;
    friend class Form;
};

class ProgressBar : public Control {
  public:
    // Clamped to 0..32767, then to the bar's range; reads back what the bar holds.
    void SetPosition(int position);
    int Position() const;
    static bool Takes(Kind kind) { return kind == Kind::Progress; }

  private:
    using Control::Control;
    friend class Form;
};

class Timer {
  public:
    // Negative counts as 0; 0 stops; the same value again changes nothing;
    // another positive value restarts the count.
    void SetPeriod(int milliseconds);
    int Period() const;
    // Each tick while the period is positive.
    void OnTick(std::function<void()> tick);
    const std::string& Name() const;

  private:
    Timer(Form& form, size_t index) : form_(&form), index_(index) {}
    Form* form_;
    size_t index_;
    friend class Form;
};

}  // namespace tk
