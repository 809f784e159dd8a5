#pragma once
// Forms: real top-level windows built from a declarative table of controls.
// A form binds its controls and timers by their names in the table once,
// when it is made (Bind); clicks, focus and ticks reach the callbacks bound
// to each, other events the form's virtual handlers, on the user-interface
// thread.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "toolkit/balloon.h"
#include "toolkit/controls.h"
#include "toolkit/form_table.h"
#include "toolkit/message_loop.h"
#include "toolkit/single_instance.h"
#include "toolkit/tray_icon.h"
#include "win/handles.h"

namespace tk {

namespace detail {
struct ControlSlot;
struct TimerSlot;
}  // namespace detail

// The window class of every form.
inline constexpr wchar_t kFormClass[] = L"VantorelForm";

// Every form answers this registered message with the number of GDI objects
// the process holds through win/handles.h (GetGuiResources reports nothing
// under Wine), so that a program outside can watch for leaks.
inline constexpr char kGdiObjectsMessage[] = "VantorelGdiObjects";

// Another thread tells a form something by posting this message to it
// (PostToForm): the form raises OnPosted with the code and value on its own
// thread.
inline constexpr UINT kPostedMessage = WM_APP + 0x52;
// Safe from any thread; false when the form is gone.
bool PostToForm(HWND form, WPARAM code, LPARAM value = 0);

// A second start of the program asks the first one's startup form to come
// forward with this registered message; the form raises OnBroughtForward.
inline constexpr char kBringForwardMessage[] = "VantorelBringForward";

// One face for every text of every form from now on, in place of the faces
// the forms name (the program's language may need one the forms' faces lack);
// empty: the forms' own faces again. Heights stay as the forms give them.
void SetTextFace(std::string face);
const std::string& TextFace();

// Where a form's window stands.
enum class WindowState { Normal, Minimized, Maximized };

// How the colours a form's table names are shown in the program's look: the
// program maps them; until it does, they are shown as given.
enum class ColourRole { Text, Field, Plate };
using ColourMap = COLORREF (*)(COLORREF colour, ColourRole role);
void SetColourMap(ColourMap map);
COLORREF ShownColour(COLORREF colour, ColourRole role);
// Every form of the calling thread recoloured (Form::Recolour).
void RecolourForms();

class Form {
  public:
    explicit Form(FormSpec def);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window and its controls, raises OnCreated, then shows it.
    // The DPI the form's window and controls are laid out at; the table's
    // lengths are at 96.
    int Dpi() const { return dpi_; }
    // Where the table's reading columns begin, in client pixels at Dpi().
    std::vector<int> ReadingColumns() const;
    bool Create(HWND owner = nullptr, bool show = true);
    // Loads the form modally, owned by `owner`, in the one message loop;
    // returns once it is destroyed.
    void LoadModal(Form& owner);
    void Destroy();

    HWND Hwnd() const { return hwnd_; }
    // Takes a new table for a form already made (the same controls, by name,
    // in another language): places, fonts and texts of the controls, the
    // caption and the menu. Edits keep what they hold.
    void Redefine(FormSpec def);
    // Esc and keyboard navigation, for the message loop; true when the
    // message was consumed.
    static bool PreTranslate(MSG& msg);

    // The handle of the control or timer named so in the table: H is the
    // control's kind (Label, PushButton, CheckBox, Edit, ProgressBar,
    // PictureButton; Control for any) or Timer. Throws BindError, naming it,
    // when the table has none of that kind. Handles stay valid as long as
    // the form object, across its windows.
    template <class H>
    H Bind(const std::string& name) {
        if constexpr (std::is_same_v<H, Timer>)
            return Timer(*this, TimerIndex(name));
        else
            return H(SlotFor(name, &H::Takes));
    }
    // The window of the control named so, for look-ups from outside (tests,
    // a skin); null when there is none or the form has no window.
    HWND Control(const std::string& name) const;

    // Window properties.
    void SetCaption(const std::string& text);
    std::string Caption() const;
    void SetVisible(bool visible);
    bool Visible() const;
    // Normal restores a minimized or maximized window, then centres it (only
    // while visible); the other states are only read.
    void SetPositionState(WindowState state);
    WindowState PositionState() const;

    // The text of the menu's item `id` as the menu holds it; empty when none.
    std::wstring MenuItemText(UINT id) const;
    // Pops the form's menu up at the mouse position plus 3 pixels.
    void PopupMenu();

    // Balloon tip at a screen point; no icon.
    void ShowBalloon(POINT screen, const std::string& text, BalloonHide hide) {
        balloon_.Show(screen, text, hide);
    }
    bool BalloonVisible() const { return balloon_.Visible(); }

    // The notification-area icon (TrayIcon): first call adds, later calls
    // replace, empty bytes remove.
    void SetTrayIcon(std::span<const unsigned char> icoBytes, const std::string& tip) {
        tray_.Set(icoBytes, tip);
    }
    bool TrayIconShown() const { return tray_.Shown(); }
    void SetTrayIconImage(win::Icon icon, const std::string& tip) {
        tray_.SetImage(std::move(icon), tip);
    }
    void SetTrayTip(const std::string& tip) { tray_.SetTip(tip); }
    const std::string& TrayTip() const { return tray_.Tip(); }
    bool ShowTrayBalloon(const std::string& title, const std::string& text) {
        return tray_.ShowBalloon(title, text);
    }

  protected:
    virtual void OnCreated() {}
    virtual void OnFirstActivated() {}
    virtual void OnPositionChanged() {}
    virtual void OnTray(TrayAction /*action*/) {}
    // Destroy() is about to destroy the window (a close, Esc, the program's
    // own call): before the deactivation that its going brings.
    virtual void OnClosing() {}
    virtual void OnWillDestroy() {}
    virtual void OnMenuItem(UINT /*id*/) {}
    virtual void OnPosted(WPARAM /*code*/, LPARAM /*value*/) {}
    // Another start of the program asked for this form (kBringForwardMessage).
    virtual void OnBroughtForward() {}
    // A registered message (RegisterWindowMessage) the toolkit raises no
    // event for: true when handled, `result` then being its answer.
    virtual bool OnRegisteredMessage(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/,
                                     LRESULT& /*result*/) {
        return false;
    }
    // A hotkey registered for this form's window was pressed (WM_HOTKEY).
    virtual void OnHotkey(int /*id*/) {}
    // A child's WM_NOTIFY (which some fill in): true when handled, `result`
    // then being its answer.
    virtual bool OnNotify(NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
    // Paints the client background; the default fills with the form's colour.
    virtual void PaintBackground(HDC dc, const RECT& client);
    // The window was laid out at a new DPI (Dpi() tells it).
    virtual void OnDpiChanged() {}
    // The system's settings or displays changed (WM_SETTINGCHANGE,
    // WM_DISPLAYCHANGE): the scale, and with it the tray icon's side, may
    // have too.
    virtual void OnDisplayChanged() {}
    // The app theme ("ImmersiveColorSet"), high contrast or the system's
    // colours changed: the look the program shows may have to follow.
    virtual void OnLookMayChange() {}

    const FormSpec& Definition() const { return spec_; }

  public:
    // Takes the colours in use again (ShownColour) and repaints every control.
    void Recolour();

  private:
    // WM_DPICHANGED: the suggested rectangle, every control at the new DPI.
    LRESULT OnDpiChangedMessage(WPARAM wp, LPARAM lp);
    int dpi_ = USER_DEFAULT_SCREEN_DPI;

  private:
    friend class Timer;
    friend int Run(Form& startup);
    friend void RecolourForms();
    static Form* FromWindow(HWND hwnd);
    static BOOL CALLBACK RecolourOne(HWND hwnd, LPARAM);
    static Form* startupForm;

    detail::ControlSlot& SlotFor(const std::string& name, bool (*takes)(Kind));
    size_t TimerIndex(const std::string& name) const;
    void SetTimerPeriod(size_t index, int milliseconds);

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // Dispatches each message to the member that handles it; the rest goes on
    // to DefWindowProc through Chain.
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    bool HandleRegistered(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    LRESULT Chain(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnPaint();
    LRESULT OnNcHitTest(WPARAM wp, LPARAM lp);
    LRESULT OnActivate(WPARAM wp, LPARAM lp);
    LRESULT OnSize(WPARAM wp, LPARAM lp);
    LRESULT OnTimerMessage(WPARAM wp, LPARAM lp);
    LRESULT OnCommand(WPARAM wp, LPARAM lp);
    LRESULT OnControlColour(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnTrayMessage(LPARAM lp);
    LRESULT OnClose();
    LRESULT OnDestroy(WPARAM wp, LPARAM lp);
    LRESULT OnNcDestroy(WPARAM wp, LPARAM lp);
    bool OnNavigationKey(const MSG& msg);
    void CreateControls();
    void CreateControl(detail::ControlSlot& c);
    void BuildMenu();
    void LinkLabelsToTheControlsBelow();
    detail::ControlSlot* Find(const std::string& name) const;
    detail::ControlSlot* FindById(int id) const;
    win::Brush BackgroundBrush();

    FormSpec spec_;
    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    bool modal_ = false;
    bool activated_ = false;
    // One a row of the table, for the life of the object.
    std::vector<std::unique_ptr<detail::ControlSlot>> controls_;
    std::vector<detail::TimerSlot> timers_;
    win::Menu menu_;
    Balloon balloon_{hwnd_};
    TrayIcon tray_{hwnd_};
    win::Brush editBrush_;
    win::Brush backgroundBrush_;
};

POINT MousePosition();
// Where a balloon about `control` points: the mouse when it is over the
// control (a click), else the middle of the control's lower edge (reached
// from the keyboard).
POINT BalloonPointFor(HWND control);

}  // namespace tk
