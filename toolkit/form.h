#pragma once
// Forms: real top-level windows built from a declarative table of controls.
// Controls are addressed by the names they carry in the table; events reach
// the form's virtual handlers on the user-interface thread.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "win/handles.h"

namespace tk {

enum class Kind { Label, PushButton, CheckBox, Edit, Progress, PictureButton, Radio };
enum class Align { Left, Centre, Right };

struct FontSpec {
    std::string face;  // empty: the toolkit's default, 9-point 宋体
    int height = 14;   // character height in pixels
    int weight = FW_NORMAL;
    BYTE charset = GB2312_CHARSET;
};

struct ControlSpec {
    std::string name;
    Kind kind;
    int x, y, w, h;
    std::string text;
    FontSpec font{};
    COLORREF colour = 0;             // label text, edit text
    COLORREF background = CLR_NONE;  // edit background
    Align align = Align::Left;
    bool numberOnly = false;                   // edit: digits only
    bool multiLine = false;                    // edit: lines, with a vertical scroll bar
    bool groupStart = false;                   // radio: the first of its group
    int rangeMax = 100;                        // progress bar: 0..rangeMax
    std::span<const unsigned char> picture{};  // picture button: PNG bytes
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
};

// The notification-area icon reports to its form with this message; lParam
// carries the mouse message.
inline constexpr UINT kTrayMessage = WM_APP + 0x51;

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

// One instance per user session: the first start holds the named mutex
// "Local\\<name>" for the life of this object.
class SingleInstance {
  public:
    explicit SingleInstance(const std::string& name);
    bool First() const { return first_; }
    // Asks again: true once the instance that held it has gone and this
    // object holds it.
    bool TryAgain();

  private:
    void Take();
    std::string name_;
    win::Handle mutex_;
    bool first_ = true;
};

// What a start that found the instance held waits for, up to `limit`: the
// first instance's form, found by its caption (returned), or, when the first
// instance shows no form (a release asked for on the command line), its end:
// `instance` then holds the instance and null is returned. Null with the
// instance still held elsewhere when neither came in time.
HWND WaitForFirstForm(SingleInstance& instance, const std::string& caption,
                      DWORD limitMilliseconds);

// Asks the first instance's form to come forward; false when it is gone.
bool BringFirstForward(HWND first);

// A start that takes the first instance's place (the same program restarted
// with administrator rights): posts `code` with this process's identifier to
// the first instance's form (PostToForm), which is to end itself, and waits up
// to `limit` for its process to end. False when no such form answered in time.
bool TakeOverFromFirst(const std::string& caption, WPARAM code, DWORD limitMilliseconds);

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

// One face for every text of every form from now on, in place of the faces
// the forms name (the program's language may need one the forms' faces lack);
// empty: the forms' own faces again. Heights stay as the forms give them.
void SetTextFace(std::string face);
const std::string& TextFace();

// Balloon-tip hiding; an automatic balloon goes after kBalloonMilliseconds.
enum class BalloonHide { Automatic, Never };
inline constexpr UINT kBalloonMilliseconds = 5000;

class Form {
  public:
    explicit Form(FormSpec def);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window and its controls, raises OnCreated, then shows it.
    bool Create(HWND owner = nullptr, bool show = true);
    // Loads the form modally, owned by `owner`; returns once it is destroyed.
    void LoadModal(Form& owner);
    void Destroy();

    HWND Hwnd() const { return hwnd_; }
    // Takes a new table for a form already made (the same controls, by name,
    // in another language): places, fonts and texts of the controls, the
    // caption and the menu. Edits keep what they hold.
    void Redefine(FormSpec def);
    // Esc and keyboard navigation, for every message loop that shows forms;
    // true when the message was consumed.
    static bool PreTranslate(MSG& msg);
    HWND Control(const std::string& name) const;

    // Window properties.
    void SetCaption(const std::string& text);
    std::string Caption() const;
    void SetVisible(bool visible);
    bool Visible() const;
    // 1 restores a minimized or maximized window, then centres it (only while
    // visible). Reads 2 minimized, 3 maximized, else 0.
    void SetPositionState(int state);
    int PositionState() const;

    // Control properties.
    void SetText(const std::string& control, const std::string& text);
    std::string Text(const std::string& control) const;
    // The text as typed, with what the program's own texts may not hold.
    std::wstring TextUtf16(const std::string& control) const;
    void SetTextColour(const std::string& control, COLORREF colour);
    COLORREF TextColour(const std::string& control) const;
    void SetDisabled(const std::string& control, bool disabled);
    bool Disabled(const std::string& control) const;
    void SetChecked(const std::string& control, bool checked);
    bool Checked(const std::string& control) const;
    // Clamped to 0..32767, then to the bar's range; reads back what the bar holds.
    void SetPosition(const std::string& control, int position);
    int Position(const std::string& control) const;

    // Timers: negative counts as 0; 0 stops; the same value again changes
    // nothing; another positive value restarts the count.
    void SetTimerPeriod(const std::string& timer, int milliseconds);
    int TimerPeriod(const std::string& timer) const;

    // The text of the menu's item `id` as the menu holds it; empty when none.
    std::wstring MenuItemText(UINT id) const;
    // Pops the form's menu up at the mouse position plus 3 pixels.
    void PopupMenu();
    // Balloon tip at a screen point; no icon.
    void ShowBalloon(POINT screen, const std::string& text, BalloonHide hide);
    bool BalloonVisible() const;
    // Notification-area icon: first call adds, later calls replace, empty
    // bytes remove. The tip is cut to 62 characters.
    void SetTrayIcon(std::span<const unsigned char> icoBytes, const std::string& tip);
    bool TrayIconShown() const { return trayAdded_; }
    // The same, with an icon drawn by the program; the form owns it from here.
    void SetTrayIconImage(win::Icon icon, const std::string& tip);
    // Changes the tip of the icon shown; nothing when there is none.
    void SetTrayTip(const std::string& tip);
    const std::string& TrayTip() const { return trayTip_; }
    // The notification-area icon's own balloon, hiding by the system's rule;
    // false when there is no icon. Texts are cut to what the icon takes.
    bool ShowTrayBalloon(const std::string& title, const std::string& text);

  protected:
    virtual void OnCreated() {}
    virtual void OnFirstActivated() {}
    virtual void OnPositionChanged() {}
    virtual void OnTray(int /*action*/) {}
    // Destroy() is about to destroy the window (a close, Esc, the program's
    // own call): before the deactivation that its going brings.
    virtual void OnClosing() {}
    virtual void OnWillDestroy() {}
    virtual void OnTimer(const std::string& /*timer*/) {}
    virtual void OnClicked(const std::string& /*control*/) {}
    virtual void OnGotFocus(const std::string& /*control*/) {}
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
    // Paints the client background; the default fills with the form's colour.
    virtual void PaintBackground(HDC dc, const RECT& client);

    const FormSpec& Definition() const { return spec_; }

  private:
    struct ControlState;
    struct Timer {
        std::string name;
        int period = 0;
    };

    static Form* FromWindow(HWND hwnd);
    static Form* startupForm;
    friend int Run(Form& startup);

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // Dispatches each message to the member that handles it; the rest goes on
    // to DefWindowProc through Chain.
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Chain(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnPaint();
    LRESULT OnNcHitTest(WPARAM wp, LPARAM lp);
    LRESULT OnActivate(WPARAM wp, LPARAM lp);
    LRESULT OnSize(WPARAM wp, LPARAM lp);
    LRESULT OnTimerMessage(WPARAM wp, LPARAM lp);
    LRESULT OnCommand(WPARAM wp, LPARAM lp);
    LRESULT OnControlColour(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnTrayMessage(LPARAM lp);
    bool NotifyTray(DWORD message, HICON icon);
    LRESULT OnClose();
    LRESULT OnDestroy(WPARAM wp, LPARAM lp);
    LRESULT OnNcDestroy(WPARAM wp, LPARAM lp);
    void CreateControls();
    void BuildMenu();
    std::unique_ptr<ControlState> CreateControl(const ControlSpec& def, int id);
    void LinkLabelsToTheControlsBelow();
    ControlState* Find(const std::string& name) const;
    ControlState* FindById(int id) const;
    void RepaintLabel(const ControlState& c);
    void HideBalloon();
    win::Brush BackgroundBrush();

    FormSpec spec_;
    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    bool modal_ = false;
    bool activated_ = false;
    std::vector<std::unique_ptr<ControlState>> controls_;
    std::vector<Timer> timers_;
    win::Menu menu_;
    HWND balloon_ = nullptr;
    bool trayAdded_ = false;
    win::Icon trayIcon_;
    std::string trayTip_;  // kept to add the icon again to a new notification area
    win::Brush editBrush_;
    win::Brush backgroundBrush_;
    friend LRESULT CALLBACK ProgressSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    friend LRESULT CALLBACK LabelProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK BalloonSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};

// Runs the message loop until `startup` is destroyed.
int Run(Form& startup);
POINT MousePosition();

}  // namespace tk
