/*
 * Implements the form window and its message handling. The constructor turns the table's control
 * and timer rows into slots with fixed ids. Create registers the window class once, makes the
 * window at the system DPI, then builds the controls, the menu and any timers whose period is
 * already set. The static Proc ties each window to its Form through GWLP_USERDATA at WM_NCCREATE
 * and sends every message through Handle, whose private handlers raise the virtual events inside
 * Guarded. Slots outlive each window because OnNcDestroy releases only handles, so Create may run
 * again on the same object.
 */
#include "toolkit/form.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "toolkit/control_slot.h"
#include "toolkit/drawn_control.h"
#include "toolkit/guarded.h"
#include "toolkit/keyboard.h"
#include "win/dpi.h"
#include "win/text.h"

namespace tk {
namespace {

// Control ids start here and rise by one per table row in row order, so the third row gets 1002;
// FindById maps WM_COMMAND and colour messages back to the slot by this id.
constexpr int kFirstControlId = 1000;
// Timer i of the form uses id kFirstTimerId + i, which both SetTimerPeriod and OnTimerMessage
// derive; OnTimerMessage checks Balloon::kTimerId before this range.
constexpr UINT_PTR kFirstTimerId = 0x5400;  // ids below belong to others

// Asks for the length first and allocates one more for the terminator, then trims to the count
// GetWindowTextW actually copied; a zero or failed read yields an empty string.
std::wstring WindowTextUtf16(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(n) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), n + 1)));
    return text;
}

using detail::Guarded;

// The child's rectangle in its parent's client coordinates: the screen rectangle from
// GetWindowRect is mapped as two POINTs, top-left and bottom-right.
RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Only the first call does any work; later calls return at once, whatever the first one achieved.
void RegisterClasses(WNDPROC formProc) {
    static bool done = false;
    if (done) return;
    done = true;
    INITCOMMONCONTROLSEX icc{sizeof icc,
                             ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = formProc;
    // CS_DBLCLKS lets form windows receive double-click messages.
    wc.style = CS_DBLCLKS;
    wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(0x81));
    // Falls back to the stock application icon when the module has no icon under that resource id.
    if (!wc.hIcon) wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
    // Drawn control classes are registered in the same once-only pass.
    DrawnControl::RegisterClasses();
}

}  // namespace

// Each row becomes a slot held by unique_ptr, so slot addresses stay fixed as the vector grows;
// bound handles refer to these slots for the object's life. Timers start with period 0 and no
// tick.
Form::Form(FormSpec def) : spec_(std::move(def)) {
    int id = kFirstControlId;
    for (const auto& d : spec_.controls) {
        auto c = std::make_unique<detail::ControlSlot>();
        c->def = d;
        c->id = id++;
        controls_.push_back(std::move(c));
    }
    for (const auto& name : spec_.timers) timers_.push_back({name, 0, {}});
}

Form::~Form() {
    // The form's own clean-up (tray icon, timers) still runs; handlers of a
    // derived form are already gone and resolve to the defaults.
    if (hwnd_) DestroyWindow(hwnd_);
}

bool Form::Create(HWND owner, bool show) {
    // Calling Create on a form that already has a window does nothing and reports success.
    if (hwnd_) return true;
    RegisterClasses(&Form::Proc);
    owner_ = owner;
    // Borderless forms are plain popups; a minimize box needs the system menu, which bordered
    // forms already carry.
    DWORD style = spec_.ownBorder ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU) : WS_POPUP;
    if (spec_.minimizeBox) style |= WS_MINIMIZEBOX | (spec_.ownBorder ? 0 : WS_SYSMENU);
    DWORD ex = spec_.inTaskbar ? WS_EX_APPWINDOW : 0;
    // Made on the primary monitor, at the system's DPI; a window the system
    // tells otherwise is laid out again below.
    dpi_ = win::SystemDpi();
    // The table's size is in 96-DPI units: at 144 DPI a 400x300 client becomes 600x450, and for a
    // bordered form AdjustWindowRectEx grows that to the outer size so the client keeps those
    // numbers.
    RECT r{0, 0, win::Scale(spec_.w, dpi_), win::Scale(spec_.h, dpi_)};
    if (spec_.ownBorder) AdjustWindowRectEx(&r, style, FALSE, ex);
    int x = spec_.x, y = spec_.y;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (spec_.centred) {
        // A window larger than the screen at a high scale keeps its caption
        // on it, where the user can take it.
        x = std::max((GetSystemMetrics(SM_CXSCREEN) - w) / 2, 0);
        y = std::max((GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0);
    }
    // Passing this as the creation parameter lets Proc store the Form at WM_NCCREATE, so hwnd_ is
    // already set while creation messages arrive.
    HWND hwnd = CreateWindowExW(ex, kFormClass, win::WideText(spec_.caption), style, x, y, w, h,
                                owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return false;
    // When the window lands at another DPI, its outer size is rescaled by told over the system
    // DPI: 600 pixels made at 144 become MulDiv(600, 192, 144) = 800 at 192.
    if (const int told = win::DpiOf(hwnd); told != dpi_) {
        dpi_ = told;
        SetWindowPos(hwnd, nullptr, 0, 0, MulDiv(w, told, win::SystemDpi()),
                     MulDiv(h, told, win::SystemDpi()), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A second start without administrator rights may ask an elevated first
    // one to come forward.
    static const UINT bringForward = RegisterWindowMessageA(kBringForwardMessage);
    // Lets that registered message through this window's message filter; when registration failed
    // the id is 0 and no filter changes.
    if (bringForward) ChangeWindowMessageFilterEx(hwnd, bringForward, MSGFLT_ALLOW, nullptr);
    // Controls are children of hwnd_, so they can only be made once the window exists.
    CreateControls();
    BuildMenu();
    // Periods set before the window existed run from now.
    for (size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i].period > 0)
            SetTimer(hwnd_, kFirstTimerId + i, UINT(timers_[i].period), nullptr);
    // OnCreated may destroy the window, which is why hwnd_ is checked again before showing and in
    // the result.
    Guarded([&] { OnCreated(); });
    if (show && hwnd_) {
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
    return hwnd_ != nullptr;
}

void Form::BuildMenu() {
    // Drops any previous menu first, so a table without items leaves the form with none, and
    // MenuItemText and PopupMenu then do nothing.
    menu_ = {};
    if (spec_.menu.empty()) return;
    menu_ = win::Menu(CreatePopupMenu());
    for (const auto& item : spec_.menu) {
        // An item with id 0 is a separator; OnCommand skips id 0 for the same reason.
        if (item.id == 0)
            AppendMenuW(menu_.get(), MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu_.get(), MF_STRING, item.id, win::WideText(item.text));
    }
}

std::wstring Form::MenuItemText(UINT id) const {
    if (!menu_) return {};
    wchar_t text[256] = {};
    // Reads into a fixed 256-character buffer, so a longer text is cut short; an id the menu lacks
    // leaves it empty.
    GetMenuStringW(menu_.get(), id, text, int(std::size(text)), MF_BYCOMMAND);
    return text;
}

void Form::Redefine(FormSpec def) {
    spec_.caption = def.caption;
    spec_.menu = std::move(def.menu);
    // With no window yet, only the caption and menu rows are stored; the next Create builds the
    // menu from them.
    if (!hwnd_) return;
    BuildMenu();
    // Rows are matched to slots by name; a row naming no control of this form is ignored.
    for (const ControlSpec& d : def.controls)
        if (detail::ControlSlot* c = Find(d.name)) c->Redefine(d, dpi_);
    // Copies each slot's updated row back into spec_.controls, so Definition() reports what the
    // controls now show.
    for (auto& c : controls_)
        for (ControlSpec& d : spec_.controls)
            if (d.name == c->def.name) d = c->def;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::CreateControls() {
    // Label linking compares rectangles, so every control must be placed before it runs.
    for (auto& c : controls_) CreateControl(*c);
    LinkLabelsToTheControlsBelow();
}

namespace {
// The one brush a form keeps for its edits: the background an edit's table
// names, as the look in use shows it; none when it names none.
const ControlSpec* EditBackground(const detail::ControlSlot& c) {
    // CLR_NONE as the row's background means the edit keeps the system colours and gets no brush.
    return c.def.kind == Kind::Edit && c.def.background != CLR_NONE ? &c.def : nullptr;
}
win::Brush EditBrush(const ControlSpec& def) {
    return win::Brush(CreateSolidBrush(ShownColour(def.background, ColourRole::Field)));
}
}  // namespace

void Form::CreateControl(detail::ControlSlot& c) {
    if (!c.Create(hwnd_, dpi_)) return;
    // Each edit with a background replaces editBrush_, so the form ends holding the brush of the
    // last such edit in table order, and OnControlColour gives that one brush to every edit.
    if (const ControlSpec* edit = EditBackground(c)) editBrush_ = EditBrush(*edit);
}

void Form::Recolour() {
    if (!hwnd_) return;
    // The cached check-box background is dropped so that OnControlColour paints it again with the
    // colours now in use.
    backgroundBrush_.reset();
    const ControlSpec* edit = nullptr;
    // Walks the slots in table order, so the edit chosen is the last one with a background, the
    // same one CreateControl kept.
    for (const auto& c : controls_) {
        if (!c->hwnd) continue;
        if (c->drawn) c->drawn->Recolour();
        if (const ControlSpec* e = EditBackground(*c)) edit = e;
    }
    // Made once, for the same edit the form's creation kept it for.
    if (edit) editBrush_ = EditBrush(*edit);
    // RDW_ALLCHILDREN carries the repaint into every control's window, RDW_ERASE has backgrounds
    // erased again.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// EnumThreadWindows visits top-level windows; FromWindow returns null for other classes, which are
// skipped, and returning TRUE keeps the enumeration going.
BOOL CALLBACK Form::RecolourOne(HWND hwnd, LPARAM) {
    if (Form* form = FromWindow(hwnd)) form->Recolour();
    return TRUE;
}

namespace {
// One map for the whole process, shared by all forms; null shows colours as the tables give them.
ColourMap g_colourMap = nullptr;
}  // namespace

void SetColourMap(ColourMap map) { g_colourMap = map; }

COLORREF ShownColour(COLORREF colour, ColourRole role) {
    return g_colourMap ? g_colourMap(colour, role) : colour;
}

// Only top-level windows of the calling thread are reached, so forms on other threads keep their
// colours until their own thread calls this.
void RecolourForms() { EnumThreadWindows(GetCurrentThreadId(), Form::RecolourOne, 0); }

// Which labels lie over which progress bars.
void Form::LinkLabelsToTheControlsBelow() {
    // Each created progress bar collects the created labels whose rectangles overlap it and gets a
    // fresh LabelsAbove with that list, replacing any earlier one; a bar with no overlapping label
    // still gets one, with an empty list.
    for (auto& below : controls_) {
        if (below->def.kind != Kind::Progress || !below->hwnd) continue;
        const RECT br = ChildRect(below->hwnd);
        std::vector<HWND> labels;
        for (auto& above : controls_) {
            RECT part;
            if (above->def.kind != Kind::Label || !above->hwnd) continue;
            const RECT ar = ChildRect(above->hwnd);
            if (IntersectRect(&part, &ar, &br)) labels.push_back(above->hwnd);
        }
        below->labelsAbove = std::make_unique<LabelsAbove>();
        below->labelsAbove->Watch(below->hwnd, std::move(labels));
    }
}

void Form::LoadModal(Form& owner) {
    HWND ownerHwnd = owner.Hwnd();
    // Set before Create, so that Destroy and OnDestroy re-enable the owner when this window goes.
    modal_ = true;
    if (!Create(ownerHwnd)) return;
    // The owner is disabled only once the window exists, so it takes no input while the nested
    // loop runs.
    if (ownerHwnd) EnableWindow(ownerHwnd, FALSE);
    // Runs until hwnd_ becomes null, which OnNcDestroy sets.
    const LoopEnd end = MessageLoop([this] { return hwnd_ == nullptr; });
    if (end.quit) PostQuitMessage(end.code);  // the outer loop must see it too
    // Does nothing when the window is already gone; it matters when the loop ended on a quit
    // message with the window still open.
    Destroy();
    if (ownerHwnd) SetActiveWindow(ownerHwnd);
    modal_ = false;
}

void Form::Destroy() {
    if (!hwnd_) return;
    // OnClosing may itself destroy the window, hence the second check.
    Guarded([&] { OnClosing(); });
    if (!hwnd_) return;
    // The owner takes its turn again before this window goes, so that
    // activation returns to it rather than to another program.
    if (modal_ && owner_) EnableWindow(owner_, TRUE);
    DestroyWindow(hwnd_);
}

// Both lookups throw BindError instead of returning null, so a name or kind the table lacks fails
// when it is bound, not when it is used.
detail::ControlSlot& Form::SlotFor(const std::string& name, bool (*takes)(Kind)) {
    detail::ControlSlot* c = Find(name);
    if (!c) throw BindError("the form has no control \"" + name + "\"");
    if (!takes(c->def.kind))
        throw BindError("the control \"" + name + "\" is not of the kind bound to it");
    return *c;
}

size_t Form::TimerIndex(const std::string& name) const {
    // Linear search; with duplicate timer names the first one wins.
    for (size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i].name == name) return i;
    throw BindError("the form has no timer \"" + name + "\"");
}

HWND Form::Control(const std::string& name) const {
    const detail::ControlSlot* c = Find(name);
    return c ? c->hwnd : nullptr;
}

detail::ControlSlot* Form::Find(const std::string& name) const {
    // Linear search in table order; with duplicate control names the first row wins.
    for (const auto& c : controls_)
        if (c->def.name == name) return c.get();
    return nullptr;
}

detail::ControlSlot* Form::FindById(int id) const {
    for (const auto& c : controls_)
        if (c->id == id && c->hwnd) return c.get();
    return nullptr;
}

void Form::SetCaption(const std::string& text) {
    if (hwnd_) SetWindowTextW(hwnd_, win::WideText(text));
}

std::string Form::Caption() const {
    if (!hwnd_) return {};
    // The UTF-16 caption is narrowed back to the std::string form the rest of the API uses.
    return win::Narrow(WindowTextUtf16(hwnd_));
}

void Form::SetVisible(bool visible) {
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

bool Form::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void Form::SetPositionState(WindowState state) {
    // Only Normal on a visible window acts: it restores first, so the centring below uses the
    // restored size.
    if (!hwnd_ || state != WindowState::Normal || !IsWindowVisible(hwnd_)) return;
    if (IsIconic(hwnd_) || IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centres on the primary screen's size, (screen minus window) / 2.
    SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowState Form::PositionState() const {
    if (hwnd_ && IsIconic(hwnd_)) return WindowState::Minimized;
    if (hwnd_ && IsZoomed(hwnd_)) return WindowState::Maximized;
    return WindowState::Normal;
}

void Form::SetTimerPeriod(size_t index, int milliseconds) {
    // Negative periods clamp to 0, and a period of 0 stops the timer.
    const int period = std::max(milliseconds, 0);
    detail::TimerSlot& t = timers_[index];
    // An unchanged period does nothing, so a running count is not restarted.
    if (t.period == period) return;
    t.period = period;
    // Without a window only the period is stored; Create starts the timer from it.
    if (!hwnd_) return;
    const UINT_PTR id = kFirstTimerId + index;
    if (period == 0)
        KillTimer(hwnd_, id);
    else
        SetTimer(hwnd_, id, UINT(period), nullptr);  // same id: the count restarts
}

void Form::PopupMenu() {
    if (!hwnd_ || !menu_) return;
    POINT pt = MousePosition();
    // TrackPopupMenu needs the window in the foreground for the menu to close on a click
    // elsewhere.
    SetForegroundWindow(hwnd_);
    TrackPopupMenu(menu_.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, pt.x + 3, pt.y + 3,
                   0, hwnd_, nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);  // lets the menu close when focus moves away
}

bool PostToForm(HWND form, WPARAM code, LPARAM value) {
    // A null handle returns false without posting; otherwise the result is whether PostMessageW
    // succeeded.
    return form && PostMessageW(form, kPostedMessage, code, value) != FALSE;
}

void Form::PaintBackground(HDC dc, const RECT& client) {
    // A fresh brush each paint, freed when b leaves scope.
    win::Brush b(CreateSolidBrush(spec_.background));
    FillRect(dc, &client, b.get());
}

win::Brush Form::BackgroundBrush() {
    RECT client;
    GetClientRect(hwnd_, &client);
    const win::WindowDc screen(hwnd_);
    // The background is painted off-screen into a bitmap the size of the client area.
    win::Bitmap painted(CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
    {
        // The inner scope deselects the bitmap and frees the memory DC before the pattern brush is
        // made from it.
        const win::Dc mem(CreateCompatibleDC(screen.get()));
        const win::SelectedObject keep(mem.get(), painted.get());
        Guarded([&] { PaintBackground(mem.get(), client); });
    }
    return win::Brush(CreatePatternBrush(painted.get()));  // the brush copies the bitmap
}

LRESULT CALLBACK Form::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages before WM_NCCREATE find no form in GWLP_USERDATA and go straight to DefWindowProcW.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* form = static_cast<Form*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->hwnd_ = hwnd;
    }
    // After OnNcDestroy clears the user data, any later message also goes to the default
    // procedure.
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    // Handle runs inside Guarded; result starts at 0 and is returned as Handle left it.
    Guarded([&] { result = form->Handle(msg, wp, lp); });
    return result;
}

// The registered messages the toolkit answers, then those the form may.
bool Form::HandleRegistered(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // Each id is registered once per process; a failed registration gives 0, which the && checks
    // below keep from ever matching.
    static const UINT gdiObjects = RegisterWindowMessageA(kGdiObjectsMessage);
    static const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    static const UINT bringForward = RegisterWindowMessageA(kBringForwardMessage);
    result = 0;
    if (msg == gdiObjects && gdiObjects) {
        result = win::gdi_count::Live();
    } else if (msg == taskbarCreated && taskbarCreated) {
        // The shell sends TaskbarCreated when the taskbar is made again, and the tray icon must
        // then be added anew.
        tray_.AddAgain();
    } else if (msg == bringForward && bringForward) {
        OnBroughtForward();
    } else {
        // Registered messages take the values from 0xC000 on.
        return msg >= 0xC000 && OnRegisteredMessage(msg, wp, lp, result);
    }
    return true;
}

LRESULT Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers the whole area
        case WM_PAINT:
            return OnPaint();
        case WM_NCHITTEST:
            return OnNcHitTest(wp, lp);
        case WM_ACTIVATE:
            return OnActivate(wp, lp);
        case WM_SIZE:
            return OnSize(wp, lp);
        case WM_TIMER:
            return OnTimerMessage(wp, lp);
        case WM_COMMAND:
            return OnCommand(wp, lp);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            return OnControlColour(msg, wp, lp);
        case kTrayMessage:
            return OnTrayMessage(lp);
        case kPostedMessage:
            OnPosted(wp, lp);
            return 0;
        case WM_HOTKEY:
            OnHotkey(int(wp));
            return 0;
        case WM_NOTIFY:
            // A null lParam skips the form's handler and goes straight to the default.
            if (lp) {
                LRESULT result = 0;
                bool handled = false;
                Guarded([&] { handled = OnNotify(*reinterpret_cast<NMHDR*>(lp), result); });
                if (handled) return result;
            }
            return Chain(msg, wp, lp);
        case WM_LBUTTONDOWN:
            balloon_.Hide();
            return Chain(msg, wp, lp);
        case WM_DPICHANGED:
            return OnDpiChangedMessage(wp, lp);
        case WM_SETTINGCHANGE:
            // A high-contrast change or the ImmersiveColorSet broadcast raises OnLookMayChange;
            // every settings change also raises OnDisplayChanged.
            if (wp == SPI_SETHIGHCONTRAST ||
                (lp && lstrcmpW(reinterpret_cast<const wchar_t*>(lp), L"ImmersiveColorSet") == 0))
                Guarded([&] { OnLookMayChange(); });
            Guarded([&] { OnDisplayChanged(); });
            return Chain(msg, wp, lp);
        case WM_SYSCOLORCHANGE:
            Guarded([&] { OnLookMayChange(); });
            return Chain(msg, wp, lp);
        case WM_DISPLAYCHANGE:
            Guarded([&] { OnDisplayChanged(); });
            return Chain(msg, wp, lp);
        case WM_CLOSE:
            return OnClose();
        case WM_DESTROY:
            return OnDestroy(wp, lp);
        case WM_NCDESTROY:
            return OnNcDestroy(wp, lp);
    }
    LRESULT result = 0;
    // Messages the switch does not name are offered to HandleRegistered when in the registered
    // range; whatever it declines goes to DefWindowProcW.
    if (msg >= 0xC000 && HandleRegistered(msg, wp, lp, result)) return result;
    return Chain(msg, wp, lp);
}

LRESULT Form::OnDpiChangedMessage(WPARAM wp, LPARAM lp) {
    // The new DPI is in the high word of wParam.
    const int dpi = HIWORD(wp);
    if (lp) {
        // A skin over the window may have taken it already: then nothing moves.
        const RECT& r = *reinterpret_cast<const RECT*>(lp);
        // The suggested rectangle is applied before the controls are rescaled.
        SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (dpi <= 0 || !hwnd_) return 0;
    dpi_ = dpi;
    for (auto& c : controls_) c->Rescale(dpi_);
    Guarded([&] { OnDpiChanged(); });
    // OnDpiChanged may destroy the window, hence the check.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
    return 0;
}

LRESULT Form::Chain(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }

LRESULT Form::OnPaint() {
    const win::PaintDc paint(hwnd_);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Composed off-screen and copied once, so nothing flickers.
    const win::MemoryBitmapDc mem(
        paint.get(), win::Bitmap(CreateCompatibleBitmap(paint.get(), client.right, client.bottom)));
    Guarded([&] { PaintBackground(mem.get(), client); });
    // The whole client is painted into memory, but only the invalid rectangle is copied to the
    // screen.
    const RECT& dirty = paint.dirty();
    BitBlt(paint.get(), dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top,
           mem.get(), dirty.left, dirty.top, SRCCOPY);
    return 0;
}

LRESULT Form::OnNcHitTest(WPARAM wp, LPARAM lp) {
    // Without a frame of its own the form moves by its background. Once
    // another procedure has taken the window over, the client mouse messages
    // are that procedure's to see: it drags the window itself.
    const bool ownProcedure =
        GetWindowLongPtrW(hwnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Form::Proc);
    const LRESULT hit = Chain(WM_NCHITTEST, wp, lp);
    // Turning HTCLIENT into HTCAPTION makes a press on the background drag the window like a
    // caption; hits on controls and borders stay as the default answered.
    return !spec_.ownBorder && ownProcedure && hit == HTCLIENT ? HTCAPTION : hit;
}

LRESULT Form::OnActivate(WPARAM wp, LPARAM lp) {
    // Raised on the first activation of each window; OnNcDestroy clears activated_, so a window
    // made again raises it again.
    if (LOWORD(wp) != WA_INACTIVE && !activated_) {
        activated_ = true;
        OnFirstActivated();
    }
    return Chain(WM_ACTIVATE, wp, lp);
}

LRESULT Form::OnSize(WPARAM wp, LPARAM lp) {
    if (wp == SIZE_MINIMIZED)
        balloon_.Hide();
    else
        backgroundBrush_.reset();  // the painted background changed with the size
    OnPositionChanged();
    return Chain(WM_SIZE, wp, lp);
}

LRESULT Form::OnTimerMessage(WPARAM wp, LPARAM lp) {
    // The balloon's own hide timer arrives on the form and is answered here.
    if (wp == Balloon::kTimerId) {
        balloon_.Hide();
        return 0;
    }
    // A timer id maps back to its slot: kFirstTimerId + 2 is timers_[2].
    if (wp >= kFirstTimerId && wp < kFirstTimerId + timers_.size()) {
        const detail::TimerSlot& t = timers_[wp - kFirstTimerId];
        // A copy: the handler may bind anew.
        if (t.period > 0 && t.tick) std::function<void()>(t.tick)();
        return 0;
    }
    return Chain(WM_TIMER, wp, lp);  // not ours
}

// Menu items (no control, notification 0), then clicks and focus of controls.
LRESULT Form::OnCommand(WPARAM wp, LPARAM lp) {
    // A menu command carries no control handle and notification 0; only ids the menu table lists
    // raise OnMenuItem.
    if (lp == 0 && HIWORD(wp) == 0) {
        for (const auto& item : spec_.menu)
            if (item.id != 0 && item.id == LOWORD(wp)) {
                OnMenuItem(item.id);
                return 0;
            }
        return Chain(WM_COMMAND, wp, lp);
    }
    const detail::ControlSlot* c = FindById(LOWORD(wp));
    if (!c) return Chain(WM_COMMAND, wp, lp);
    if (HIWORD(wp) == BN_CLICKED && (c->def.kind == Kind::PushButton ||
                                     c->def.kind == Kind::CheckBox || c->def.kind == Kind::Radio)) {
        c->Click();
        return 0;
    }
    if (HIWORD(wp) == EN_SETFOCUS) {
        c->Focus();
        return 0;
    }
    return Chain(WM_COMMAND, wp, lp);
}

LRESULT Form::OnControlColour(UINT msg, WPARAM wp, LPARAM lp) {
    // The control's window is in lParam; its control id locates the slot.
    const detail::ControlSlot* c = FindById(GetDlgCtrlID(reinterpret_cast<HWND>(lp)));
    HDC dc = reinterpret_cast<HDC>(wp);
    if (c && (c->def.kind == Kind::CheckBox || c->def.kind == Kind::Radio)) {
        // Check boxes stand on the form's own background, not the system's
        // colour: a brush of the painted background, aligned.
        if (!backgroundBrush_) backgroundBrush_ = BackgroundBrush();
        SetBkMode(dc, TRANSPARENT);
        const RECT r = ChildRect(c->hwnd);
        // Shifts the pattern origin by minus the control's offset so the brush lines up with the
        // form's background: a check box at (20,30) starts the pattern at (-20,-30).
        SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
        return reinterpret_cast<LRESULT>(backgroundBrush_.get());
    }
    // editBrush_ is empty when no edit names a background, and the edit then keeps the default
    // colours.
    if (c && c->def.kind == Kind::Edit && editBrush_) {
        SetTextColor(dc, ShownColour(c->colour, ColourRole::Text));
        SetBkColor(dc, ShownColour(c->def.background, ColourRole::Field));
        return reinterpret_cast<LRESULT>(editBrush_.get());
    }
    return Chain(msg, wp, lp);
}

LRESULT Form::OnTrayMessage(LPARAM lp) {
    TrayAction action;
    // Only actions TrayActionOf recognises raise OnTray; the message is always answered 0.
    if (TrayActionOf(lp, action)) OnTray(action);
    return 0;
}

LRESULT Form::OnClose() {
    // WM_CLOSE goes through Destroy so OnClosing runs, and never reaches DefWindowProcW.
    Destroy();
    return 0;
}

LRESULT Form::OnDestroy(WPARAM wp, LPARAM lp) {
    OnWillDestroy();
    tray_.Remove();
    balloon_.Destroy();
    if (modal_ && owner_) EnableWindow(owner_, TRUE);  // destroyed from outside
    // Periods are zeroed too, so the next Create starts no timer until SetTimerPeriod sets one
    // again.
    for (size_t i = 0; i < timers_.size(); ++i) {
        KillTimer(hwnd_, kFirstTimerId + i);
        timers_[i].period = 0;
    }
    return Chain(WM_DESTROY, wp, lp);
}

// The last message of the window: the form lets go of it and its controls;
// their records and bound callbacks stay for the next window.
LRESULT Form::OnNcDestroy(WPARAM wp, LPARAM lp) {
    // Default processing runs first, while hwnd_ still names the window.
    const LRESULT r = Chain(WM_NCDESTROY, wp, lp);
    // Detaching the user data keeps any later message from reaching this object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    activated_ = false;
    for (auto& c : controls_) c->Release();
    editBrush_.reset();
    backgroundBrush_.reset();
    // When this form is startupForm, the end of its window posts WM_QUIT and ends the program's
    // loop.
    if (startupForm == this) PostQuitMessage(0);
    return r;
}

Form* Form::startupForm = nullptr;

Form* Form::FromWindow(HWND hwnd) {
    wchar_t cls[64] = {};
    // The class name is checked before the user data is read, so a window of another class is
    // never taken for a form; names longer than the buffer are cut and fail the compare.
    if (!hwnd || !GetClassNameW(hwnd, cls, int(std::size(cls))) || lstrcmpW(cls, kFormClass) != 0)
        return nullptr;
    return reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool Form::PreTranslate(MSG& msg) {
    // The root ancestor lets keys pressed in a control reach the form that holds it.
    Form* f = FromWindow(GetAncestor(msg.hwnd, GA_ROOT));
    if (!f) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && f->spec_.escCloses) {
        // Posting WM_CLOSE sends Esc through OnClose and Destroy, so OnClosing runs as for any
        // close.
        PostMessageW(f->hwnd_, WM_CLOSE, 0, 0);
        return true;
    }
    if (msg.message == WM_KEYDOWN && f->OnNavigationKey(msg)) return true;
    return IsDialogMessageW(f->hwnd_, &msg) !=
           FALSE;  // arrows in a group of radio buttons, and the rest
}

std::vector<int> Form::ReadingColumns() const {
    std::vector<int> starts;
    // The table's column starts are in 96-DPI units and are scaled like every other length.
    for (int x : spec_.readingColumns) starts.push_back(win::Scale(x, dpi_));
    return starts;
}

// Tab in reading order rather than the order the windows were made in, and
// Enter on any button: the dialog manager would take Enter for a default
// button the forms do not have.
bool Form::OnNavigationKey(const MSG& msg) {
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    // Bit 30 of a key message's lParam is set on auto-repeat, so holding Enter presses a button
    // only once.
    constexpr LPARAM kRepeat = LPARAM(1) << 30;
    // Ctrl+Tab and Alt+Tab are left to others.
    if (msg.wParam == VK_TAB && !down(VK_CONTROL) && !down(VK_MENU))
        return MoveFocusByTab(hwnd_, down(VK_SHIFT), ReadingColumns());
    if (msg.wParam == VK_RETURN && !(msg.lParam & kRepeat)) return PressFocusedButton(hwnd_);
    return false;
}

POINT MousePosition() {
    POINT pt{};
    GetCursorPos(&pt);
    return pt;
}

POINT BalloonPointFor(HWND control) {
    const POINT mouse = MousePosition();
    RECT r{};
    // Falls back to the mouse when the control is null or its rectangle cannot be read.
    if (!control || !GetWindowRect(control, &r) || PtInRect(&r, mouse)) return mouse;
    // A control spanning x 100 to 300 with bottom 250 gives the point (200, 250).
    return {(r.left + r.right) / 2, r.bottom};
}

}  // namespace tk
