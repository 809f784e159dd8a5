#include "toolkit/form.h"

#include <commctrl.h>
#include <objidl.h>
#include <shlwapi.h>
#include <windowsx.h>

// GDI+ is used only to decode picture-button images, once at creation.
#include <gdiplus.h>

#include <algorithm>
#include <cstring>

#include "toolkit/services.h"

namespace tk {
namespace {

constexpr char kFormClass[] = "VantorelForm";
constexpr char kLabelClass[] = "VantorelLabel";
constexpr char kPictureClass[] = "VantorelPictureButton";
constexpr int kFirstControlId = 1000;
constexpr UINT_PTR kFirstTimerId = 0x5400;  // ids below belong to others
constexpr UINT_PTR kBalloonTimerId = 0x53FF;
constexpr UINT kTrayId = 1;

template <class F>
void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        // An exception must not cross the window procedure.
    }
}

// The toolkit's default face for texts whose form names none: 9-point 宋体,
// whose half-width space the forms' spacing of texts counts on.
constexpr char kDefaultFace[] = "宋体";
constexpr int kDefaultHeight = 12;

Font MakeFont(const FontSpec& f) {
    const bool byDefault = f.face.empty();
    return Font(CreateFontA(-(byDefault ? kDefaultHeight : f.height), 0, 0, 0,
                            byDefault ? FW_NORMAL : f.weight, FALSE, FALSE, FALSE,
                            byDefault ? GB2312_CHARSET : f.charset, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            byDefault ? kDefaultFace : f.face.c_str()));
}

RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A premultiplied 32-bit DIB decoded from PNG bytes, for AlphaBlend.
struct Picture {
    GdiObject bitmap;
    int width = 0, height = 0;
};

Picture DecodePicture(std::span<const unsigned char> bytes) {
    Picture pic;
    if (bytes.empty()) return pic;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return pic;
    if (IStream* stream = SHCreateMemStream(bytes.data(), UINT(bytes.size()))) {
        Gdiplus::GpBitmap* bmp = nullptr;
        if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bmp) == Gdiplus::Ok) {
            UINT w = 0, h = 0;
            Gdiplus::DllExports::GdipGetImageWidth(bmp, &w);
            Gdiplus::DllExports::GdipGetImageHeight(bmp, &h);
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = LONG(w);
            bi.bmiHeader.biHeight = -LONG(h);
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            GdiObject dib(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
            Gdiplus::Rect rect(0, 0, INT(w), INT(h));
            Gdiplus::BitmapData data{};
            data.Width = w;
            data.Height = h;
            data.Stride = INT(w * 4);
            data.PixelFormat = PixelFormat32bppPARGB;
            data.Scan0 = bits;
            if (dib &&
                Gdiplus::DllExports::GdipBitmapLockBits(
                    bmp, &rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                    PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
                Gdiplus::DllExports::GdipBitmapUnlockBits(bmp, &data);
                pic.bitmap = std::move(dib);
                pic.width = INT(w);
                pic.height = INT(h);
            }
            Gdiplus::DllExports::GdipDisposeImage(bmp);
        }
        stream->Release();
    }
    Gdiplus::GdiplusShutdown(token);
    return pic;
}

}  // namespace

struct Form::ControlState {
    ControlSpec def;
    int id = 0;
    HWND hwnd = nullptr;
    Form* form = nullptr;
    Font font;
    COLORREF colour = 0;
    Picture picture;
    bool pressed = false;
    std::vector<HWND> labelsAbove;  // transparent labels lying over this control
};

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* c = reinterpret_cast<Form::ControlState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // only the foreground: what lies beneath shows through
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (c && c->def.kind == Kind::Label) {
                char text[1024] = {};
                GetWindowTextA(hwnd, text, sizeof text);
                RECT r;
                GetClientRect(hwnd, &r);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, c->colour);
                HGDIOBJ old =
                    SelectObject(dc, c->font ? c->font.get() : GetStockObject(DEFAULT_GUI_FONT));
                UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
                fmt |= c->def.align == Align::Centre  ? DT_CENTER
                       : c->def.align == Align::Right ? DT_RIGHT
                                                      : DT_LEFT;
                DrawTextA(dc, text, -1, &r, fmt);
                SelectObject(dc, old);
            } else if (c && c->picture.bitmap) {
                RECT r;
                GetClientRect(hwnd, &r);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, c->picture.bitmap.get());
                const int shift = c->pressed ? 1 : 0;
                BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                const int w = std::min<int>(c->picture.width, r.right);
                const int h = std::min<int>(c->picture.height, r.bottom);
                AlphaBlend(dc, (r.right - w) / 2 + shift, (r.bottom - h) / 2 + shift, w, h, mem, 0,
                           0, c->picture.width, c->picture.height, bf);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            if (c && c->def.kind == Kind::PictureButton) {
                SetCursor(LoadCursor(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            if (c && c->def.kind == Kind::PictureButton) {
                c->pressed = true;
                SetCapture(hwnd);
                c->form->RepaintLabel(*c);
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (c && c->def.kind == Kind::PictureButton && c->pressed) {
                c->pressed = false;
                ReleaseCapture();
                c->form->RepaintLabel(*c);
                RECT r;
                GetClientRect(hwnd, &r);
                POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                if (PtInRect(&r, pt)) {
                    Form* form = c->form;
                    const std::string name = c->def.name;
                    Guarded([&] { form->OnClicked(name); });
                }
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            if (c) c->pressed = false;
            break;
        case WM_NCHITTEST:
            // Labels let the mouse through to what lies beneath.
            if (c && c->def.kind == Kind::Label) return HTTRANSPARENT;
            break;
        case WM_SETTEXT: {
            // The figures are set every second, mostly to what they were:
            // the same text costs no repaint of the label and the skin beneath.
            if (c && lp) {
                const char* text = reinterpret_cast<const char*>(lp);
                const int n = GetWindowTextLengthA(hwnd);
                if (n == int(std::strlen(text))) {
                    std::string current(size_t(n) + 1, '\0');
                    current.resize(size_t(GetWindowTextA(hwnd, current.data(), n + 1)));
                    if (current == text) return TRUE;
                }
            }
            const LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
            if (c) c->form->RepaintLabel(*c);
            return r;
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// A control under a transparent label gets the label drawn again over each of
// its repaints, so the text never stands on stale pixels.
LRESULT CALLBACK ProgressSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                  DWORD_PTR data) {
    auto* c = reinterpret_cast<Form::ControlState*>(data);
    if (msg == WM_PAINT && c && !c->labelsAbove.empty()) {
        RECT dirty{};
        if (!GetUpdateRect(hwnd, &dirty, FALSE)) GetClientRect(hwnd, &dirty);
        const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        MapWindowPoints(hwnd, GetParent(hwnd), reinterpret_cast<POINT*>(&dirty), 2);
        for (HWND label : c->labelsAbove) {
            RECT lr = ChildRect(label), part;
            if (IntersectRect(&part, &lr, &dirty)) {
                OffsetRect(&part, -lr.left, -lr.top);
                InvalidateRect(label, &part, FALSE);
            }
        }
        return r;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ProgressSubclass, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK BalloonSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR data) {
    if (msg == WM_LBUTTONDOWN) {
        reinterpret_cast<Form*>(data)->HideBalloon();
        return 0;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, BalloonSubclass, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

namespace {

void RegisterClasses(WNDPROC formProc) {
    static bool done = false;
    if (done) return;
    done = true;
    INITCOMMONCONTROLSEX icc{sizeof icc,
                             ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = formProc;
    wc.style = CS_DBLCLKS;
    wc.hIcon = LoadIconA(inst, MAKEINTRESOURCEA(0x81));
    if (!wc.hIcon) wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kFormClass;
    RegisterClassExA(&wc);
    wc.hIcon = nullptr;
    wc.lpfnWndProc = LabelProc;
    wc.style = 0;
    wc.lpszClassName = kLabelClass;
    RegisterClassExA(&wc);
    wc.lpszClassName = kPictureClass;
    RegisterClassExA(&wc);
}

}  // namespace

Form::Form(FormSpec def) : spec_(std::move(def)) {
    for (const auto& name : spec_.timers) timers_.push_back(Timer{name, 0});
}

Form::~Form() {
    // The form's own clean-up (tray icon, timers) still runs; handlers of a
    // derived form are already gone and resolve to the defaults.
    if (hwnd_) DestroyWindow(hwnd_);
}

bool Form::Create(HWND owner, bool show) {
    if (hwnd_) return true;
    RegisterClasses(&Form::Proc);
    owner_ = owner;
    DWORD style = spec_.ownBorder ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU) : WS_POPUP;
    if (spec_.minimizeBox) style |= WS_MINIMIZEBOX | (spec_.ownBorder ? 0 : WS_SYSMENU);
    DWORD ex = spec_.inTaskbar ? WS_EX_APPWINDOW : 0;
    RECT r{0, 0, spec_.w, spec_.h};
    if (spec_.ownBorder) AdjustWindowRectEx(&r, style, FALSE, ex);
    int x = spec_.x, y = spec_.y;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (spec_.centred) {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    HWND hwnd = CreateWindowExA(ex, kFormClass, spec_.caption.c_str(), style, x, y, w, h, owner,
                                nullptr, GetModuleHandleA(nullptr), this);
    if (!hwnd) return false;
    CreateControls();
    if (!spec_.menu.empty()) {
        menu_ = Menu(CreatePopupMenu());
        for (const auto& item : spec_.menu) {
            if (item.id == 0)
                AppendMenuA(menu_.get(), MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuA(menu_.get(), MF_STRING, item.id, item.text.c_str());
        }
    }
    Guarded([&] { OnCreated(); });
    if (show && hwnd_) {
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
    return hwnd_ != nullptr;
}

void Form::CreateControls() {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    int id = kFirstControlId;
    for (const auto& def : spec_.controls) {
        auto c = std::make_unique<ControlState>();
        c->def = def;
        c->id = id++;
        c->form = this;
        c->colour = def.colour;
        c->font = MakeFont(def.font);
        const char* cls = nullptr;
        DWORD style = WS_CHILD | WS_VISIBLE, ex = 0;
        switch (def.kind) {
            case Kind::Label:
                cls = kLabelClass;
                ex = WS_EX_TRANSPARENT;
                break;
            case Kind::PictureButton:
                cls = kPictureClass;
                ex = WS_EX_TRANSPARENT;
                c->picture = DecodePicture(def.picture);
                break;
            case Kind::PushButton:
                cls = "BUTTON";
                style |= BS_PUSHBUTTON | WS_TABSTOP;
                break;
            case Kind::CheckBox:
                cls = "BUTTON";
                style |= BS_AUTOCHECKBOX | WS_TABSTOP;
                break;
            case Kind::Edit:
                cls = "Edit";
                // A border of the window's own, outside the client area: an
                // edit given WS_BORDER alone draws its border inside its
                // client area instead, where no frame painter reaches it.
                ex = WS_EX_CLIENTEDGE;
                style |= ES_AUTOHSCROLL | WS_TABSTOP;
                style |= def.align == Align::Centre  ? ES_CENTER
                         : def.align == Align::Right ? ES_RIGHT
                                                     : ES_LEFT;
                if (def.numberOnly) style |= ES_NUMBER;
                if (def.multiLine)
                    style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
                break;
            case Kind::Progress:
                cls = PROGRESS_CLASSA;
                style |= PBS_SMOOTH;
                break;
        }
        c->hwnd = CreateWindowExA(ex, cls, def.text.c_str(), style, def.x, def.y, def.w, def.h,
                                  hwnd_, reinterpret_cast<HMENU>(INT_PTR(c->id)), inst, nullptr);
        if (!c->hwnd) continue;
        if (def.kind == Kind::Label || def.kind == Kind::PictureButton)
            SetWindowLongPtrA(c->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c.get()));
        HFONT font = c->font ? c->font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        SendMessageA(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (def.kind == Kind::Progress) {
            SendMessageA(c->hwnd, PBM_SETRANGE32, 0, def.rangeMax);
            SendMessageA(c->hwnd, PBM_SETPOS, 0, 0);
        }
        if (def.kind == Kind::Edit && def.background != CLR_NONE)
            editBrush_ = Brush(CreateSolidBrush(def.background));
        controls_.push_back(std::move(c));
    }
    // Which labels lie over which standard controls.
    for (auto& below : controls_) {
        if (below->def.kind != Kind::Progress) continue;
        const RECT br = ChildRect(below->hwnd);
        for (auto& above : controls_) {
            RECT part;
            const RECT ar = ChildRect(above->hwnd);
            if (above->def.kind == Kind::Label && IntersectRect(&part, &ar, &br))
                below->labelsAbove.push_back(above->hwnd);
        }
        if (!below->labelsAbove.empty())
            SetWindowSubclass(below->hwnd, ProgressSubclass, 1,
                              reinterpret_cast<DWORD_PTR>(below.get()));
    }
}

void Form::LoadModal(Form& owner) {
    HWND ownerHwnd = owner.Hwnd();
    modal_ = true;
    if (!Create(ownerHwnd)) return;
    if (ownerHwnd) EnableWindow(ownerHwnd, FALSE);
    MSG msg;
    while (hwnd_) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(msg.wParam));  // the outer loop must see it too
            break;
        }
        if (got < 0) break;
        if (PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Destroy();
    if (ownerHwnd) SetActiveWindow(ownerHwnd);
    modal_ = false;
}

void Form::Destroy() {
    if (!hwnd_) return;
    // The owner takes its turn again before this window goes, so that
    // activation returns to it rather than to another program.
    if (modal_ && owner_) EnableWindow(owner_, TRUE);
    DestroyWindow(hwnd_);
}

HWND Form::Control(const std::string& name) const {
    const ControlState* c = Find(name);
    return c ? c->hwnd : nullptr;
}

Form::ControlState* Form::Find(const std::string& name) const {
    for (const auto& c : controls_)
        if (c->def.name == name) return c.get();
    return nullptr;
}

Form::ControlState* Form::FindById(int id) const {
    for (const auto& c : controls_)
        if (c->id == id) return c.get();
    return nullptr;
}

void Form::SetCaption(const std::string& text) {
    if (hwnd_) SetWindowTextA(hwnd_, text.c_str());
}

std::string Form::Caption() const {
    if (!hwnd_) return {};
    char buf[1024] = {};
    GetWindowTextA(hwnd_, buf, sizeof buf);
    return buf;
}

void Form::SetVisible(bool visible) {
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

bool Form::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void Form::SetPositionState(int state) {
    if (!hwnd_ || state != 1 || !IsWindowVisible(hwnd_)) return;
    if (IsIconic(hwnd_) || IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::PositionState() const {
    if (!hwnd_) return 0;
    if (IsIconic(hwnd_)) return 2;
    if (IsZoomed(hwnd_)) return 3;
    return 0;
}

void Form::SetText(const std::string& control, const std::string& text) {
    if (ControlState* c = Find(control)) SetWindowTextA(c->hwnd, text.c_str());
}

std::string Form::Text(const std::string& control) const {
    const ControlState* c = Find(control);
    if (!c) return {};
    const int n = GetWindowTextLengthA(c->hwnd);
    std::string s(size_t(n) + 1, '\0');
    s.resize(size_t(GetWindowTextA(c->hwnd, s.data(), n + 1)));
    return s;
}

void Form::SetTextColour(const std::string& control, COLORREF colour) {
    ControlState* c = Find(control);
    if (!c || c->colour == colour) return;
    c->colour = colour;
    if (c->def.kind == Kind::Label)
        RepaintLabel(*c);
    else
        InvalidateRect(c->hwnd, nullptr, TRUE);
}

COLORREF Form::TextColour(const std::string& control) const {
    const ControlState* c = Find(control);
    return c ? c->colour : 0;
}

void Form::SetDisabled(const std::string& control, bool disabled) {
    if (ControlState* c = Find(control)) EnableWindow(c->hwnd, !disabled);
}

bool Form::Disabled(const std::string& control) const {
    const ControlState* c = Find(control);
    return c && !IsWindowEnabled(c->hwnd);
}

void Form::SetChecked(const std::string& control, bool checked) {
    if (ControlState* c = Find(control))
        SendMessageA(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Form::Checked(const std::string& control) const {
    const ControlState* c = Find(control);
    return c && SendMessageA(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form::SetPosition(const std::string& control, int position) {
    if (ControlState* c = Find(control))
        SendMessageA(c->hwnd, PBM_SETPOS, std::clamp(position, 0, 32767), 0);
}

int Form::Position(const std::string& control) const {
    const ControlState* c = Find(control);
    return c ? int(SendMessageA(c->hwnd, PBM_GETPOS, 0, 0)) : 0;
}

void Form::SetTimerPeriod(const std::string& timer, int milliseconds) {
    const int period = std::max(milliseconds, 0);
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.name != timer) continue;
        if (t.period == period) return;
        t.period = period;
        if (!hwnd_) return;
        const UINT_PTR id = kFirstTimerId + i;
        if (period == 0)
            KillTimer(hwnd_, id);
        else
            SetTimer(hwnd_, id, UINT(period), nullptr);  // same id: the count restarts
        return;
    }
}

int Form::TimerPeriod(const std::string& timer) const {
    for (const auto& t : timers_)
        if (t.name == timer) return t.period;
    return 0;
}

void Form::RepaintLabel(const ControlState& c) {
    if (!hwnd_ || !c.hwnd) return;
    // The parent area beneath first (overlapped siblings included), then the label.
    RECT r = ChildRect(c.hwnd);
    RedrawWindow(hwnd_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Form::PopupMenu() {
    if (!hwnd_ || !menu_) return;
    POINT pt = MousePosition();
    SetForegroundWindow(hwnd_);
    TrackPopupMenu(menu_.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, pt.x + 3, pt.y + 3,
                   0, hwnd_, nullptr);
    PostMessageA(hwnd_, WM_NULL, 0, 0);  // lets the menu close when focus moves away
}

void Form::ShowBalloon(POINT screen, const std::string& text, BalloonHide hide) {
    if (!hwnd_) return;
    if (!balloon_) {
        balloon_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                   WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                                   0, hwnd_, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!balloon_) return;
        SendMessageA(balloon_, TTM_SETMAXTIPWIDTH, 0, 400);
        // A click on the balloon puts it away.
        SetWindowSubclass(balloon_, BalloonSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    TTTOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    std::string copy = text;
    ti.lpszText = copy.data();
    SendMessageA(balloon_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(balloon_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(balloon_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(balloon_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageA(balloon_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    if (hide == BalloonHide::Automatic)
        SetTimer(hwnd_, kBalloonTimerId, kBalloonMilliseconds, nullptr);
    else
        KillTimer(hwnd_, kBalloonTimerId);
}

bool Form::BalloonVisible() const { return balloon_ && IsWindowVisible(balloon_); }

void Form::HideBalloon() {
    if (!balloon_) return;
    TTTOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    SendMessageA(balloon_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    KillTimer(hwnd_, kBalloonTimerId);
}

void Form::SetTrayIcon(std::span<const unsigned char> icoBytes, const std::string& tip) {
    if (!hwnd_) return;
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V2_SIZE;
    nid.hWnd = hwnd_;
    nid.uID = kTrayId;
    if (icoBytes.empty()) {
        if (trayAdded_) System().NotifyIcon(NIM_DELETE, nid);
        trayAdded_ = false;
        trayIcon_.reset();
        return;
    }
    // The small image of the icon file, as the notification area shows it.
    Icon icon;
    auto* dir = const_cast<PBYTE>(icoBytes.data());
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    const int offset = LookupIconIdFromDirectoryEx(dir, TRUE, cx, cy, LR_DEFAULTCOLOR);
    if (offset > 0 && size_t(offset) < icoBytes.size())
        icon = Icon(CreateIconFromResourceEx(dir + offset, DWORD(icoBytes.size() - offset), TRUE,
                                             0x00030000, cx, cy, LR_DEFAULTCOLOR));
    nid.uFlags = NIF_MESSAGE | NIF_TIP | (icon ? NIF_ICON : 0);
    nid.uCallbackMessage = kTrayMessage;
    nid.hIcon = icon.get();
    // At most 62 characters, never half of a double-byte one.
    size_t n = 0;
    while (n < tip.size() && n < 62) n += IsDBCSLeadByte(BYTE(tip[n])) ? 2 : 1;
    if (n > 62) n -= 2;
    memcpy(nid.szTip, tip.data(), std::min(n, tip.size()));
    if (System().NotifyIcon(trayAdded_ ? NIM_MODIFY : NIM_ADD, nid)) trayAdded_ = true;
    trayIcon_ = std::move(icon);
}

namespace {
// Copies at most `size` - 1 bytes of `text` into `out`, never half of a
// double-byte character.
void CopyCut(const std::string& text, char* out, size_t size) {
    size_t n = 0;
    while (n < text.size()) {
        const size_t step = IsDBCSLeadByte(BYTE(text[n])) ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    n = std::min(n, text.size());
    memcpy(out, text.data(), n);
    out[n] = '\0';
}
}  // namespace

bool Form::ShowTrayBalloon(const std::string& title, const std::string& text) {
    if (!hwnd_ || !trayAdded_) return false;
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V2_SIZE;
    nid.hWnd = hwnd_;
    nid.uID = kTrayId;
    nid.uFlags = NIF_INFO;
    nid.dwInfoFlags = NIIF_INFO;
    CopyCut(text, nid.szInfo, sizeof nid.szInfo);
    CopyCut(title, nid.szInfoTitle, sizeof nid.szInfoTitle);
    return System().NotifyIcon(NIM_MODIFY, nid);
}

bool PostToForm(HWND form, WPARAM code, LPARAM value) {
    return form && PostMessageA(form, kPostedMessage, code, value) != FALSE;
}

void Form::PaintBackground(HDC dc, const RECT& client) {
    Brush b(CreateSolidBrush(spec_.background));
    FillRect(dc, &client, b.get());
}

Brush Form::BackgroundBrush() {
    RECT client;
    GetClientRect(hwnd_, &client);
    HDC screen = GetDC(hwnd_);
    HDC mem = CreateCompatibleDC(screen);
    GdiObject bmp(CreateCompatibleBitmap(screen, client.right, client.bottom));
    HGDIOBJ old = SelectObject(mem, bmp.get());
    Guarded([&] { PaintBackground(mem, client); });
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(hwnd_, screen);
    return Brush(CreatePatternBrush(static_cast<HBITMAP>(bmp.get())));  // the brush copies it
}

void Form::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Composed off-screen and copied once, so nothing flickers.
    HDC mem = CreateCompatibleDC(dc);
    GdiObject bmp(CreateCompatibleBitmap(dc, client.right, client.bottom));
    HGDIOBJ old = SelectObject(mem, bmp.get());
    Guarded([&] { PaintBackground(mem, client); });
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    EndPaint(hwnd_, &ps);
}

LRESULT CALLBACK Form::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        auto* form = static_cast<Form*>(cs->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->hwnd_ = hwnd;
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcA(hwnd, msg, wp, lp);
    LRESULT result = 0;
    Guarded([&] { result = form->Handle(msg, wp, lp); });
    return result;
}

LRESULT Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = hwnd_;
    static const UINT gdiObjects = RegisterWindowMessageA(kGdiObjectsMessage);
    if (msg == gdiObjects && gdiObjects) return win::gdi_count::Live();
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers the whole area
        case WM_PAINT:
            Paint();
            return 0;
        case WM_NCHITTEST:
            // Without a frame of its own the form moves by its background. Once
            // another procedure has taken the window over, the client mouse
            // messages are that procedure's to see: it drags the window itself.
            if (!spec_.ownBorder &&
                GetWindowLongPtrA(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Form::Proc)) {
                const LRESULT hit = DefWindowProcA(hwnd, msg, wp, lp);
                return hit == HTCLIENT ? HTCAPTION : hit;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE && !activated_) {
                activated_ = true;
                OnFirstActivated();
            }
            break;
        case WM_SIZE:
            if (wp == SIZE_MINIMIZED) HideBalloon();
            if (wp != SIZE_MINIMIZED) backgroundBrush_.reset();
            OnPositionChanged();
            break;
        case WM_TIMER:
            if (wp == kBalloonTimerId) {
                HideBalloon();
                return 0;
            }
            if (wp >= kFirstTimerId && wp < kFirstTimerId + timers_.size()) {
                const Timer& t = timers_[wp - kFirstTimerId];
                if (t.period > 0) OnTimer(t.name);
                return 0;
            }
            break;  // not ours
        case WM_COMMAND: {
            if (lp == 0 && HIWORD(wp) == 0) {
                for (const auto& item : spec_.menu)
                    if (item.id != 0 && item.id == LOWORD(wp)) {
                        OnMenuItem(item.id);
                        return 0;
                    }
                break;
            }
            ControlState* c = FindById(LOWORD(wp));
            if (!c) break;
            if (HIWORD(wp) == BN_CLICKED &&
                (c->def.kind == Kind::PushButton || c->def.kind == Kind::CheckBox)) {
                const std::string name = c->def.name;
                OnClicked(name);
                return 0;
            }
            if (HIWORD(wp) == EN_SETFOCUS) {
                const std::string name = c->def.name;
                OnGotFocus(name);
                return 0;
            }
            break;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: {
            ControlState* c = FindById(GetDlgCtrlID(reinterpret_cast<HWND>(lp)));
            if (c && c->def.kind == Kind::CheckBox) {
                // Check boxes stand on the form's own background, not the
                // system's colour: a brush of the painted background, aligned.
                if (!backgroundBrush_) backgroundBrush_ = BackgroundBrush();
                HDC dc = reinterpret_cast<HDC>(wp);
                SetBkMode(dc, TRANSPARENT);
                const RECT r = ChildRect(c->hwnd);
                SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
                return reinterpret_cast<LRESULT>(backgroundBrush_.get());
            }
            if (c && c->def.kind == Kind::Edit && editBrush_) {
                HDC dc = reinterpret_cast<HDC>(wp);
                SetTextColor(dc, c->colour);
                SetBkColor(dc, c->def.background);
                return reinterpret_cast<LRESULT>(editBrush_.get());
            }
            break;
        }
        case kPostedMessage:
            OnPosted(wp, lp);
            return 0;
        case kTrayMessage: {
            int action = 0;
            switch (LOWORD(lp)) {
                case WM_LBUTTONUP:
                    action = 1;
                    break;
                case WM_LBUTTONDBLCLK:
                    action = 2;
                    break;
                case WM_RBUTTONUP:
                case WM_CONTEXTMENU:
                    action = 3;
                    break;
            }
            if (action) OnTray(action);
            return 0;
        }
        case WM_LBUTTONDOWN:
            HideBalloon();
            break;
        case WM_CLOSE:
            Destroy();
            return 0;
        case WM_DESTROY:
            OnWillDestroy();
            if (trayAdded_) SetTrayIcon({}, {});
            if (balloon_) {
                DestroyWindow(balloon_);
                balloon_ = nullptr;
            }
            if (modal_ && owner_) EnableWindow(owner_, TRUE);  // destroyed from outside
            for (size_t i = 0; i < timers_.size(); ++i) {
                KillTimer(hwnd, kFirstTimerId + i);
                timers_[i].period = 0;
            }
            break;
        case WM_NCDESTROY: {
            const LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            activated_ = false;
            for (auto& c : controls_) c->hwnd = nullptr;
            controls_.clear();
            editBrush_.reset();
            backgroundBrush_.reset();
            if (startupForm == this) PostQuitMessage(0);
            return r;
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

Form* Form::startupForm = nullptr;

Form* Form::FromWindow(HWND hwnd) {
    char cls[64] = {};
    if (!hwnd || !GetClassNameA(hwnd, cls, sizeof cls) || strcmp(cls, kFormClass) != 0)
        return nullptr;
    return reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

bool Form::PreTranslate(MSG& msg) {
    Form* f = FromWindow(GetAncestor(msg.hwnd, GA_ROOT));
    if (!f) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && f->spec_.escCloses) {
        PostMessageA(f->hwnd_, WM_CLOSE, 0, 0);
        return true;
    }
    return IsDialogMessageA(f->hwnd_, &msg) != FALSE;  // Tab moves between controls
}

int Run(Form& startup) {
    Form::startupForm = &startup;
    if (!startup.Hwnd() && !startup.Create()) return 1;
    MSG msg;
    int code = 0;
    while (true) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            code = got == 0 ? int(msg.wParam) : 1;
            break;
        }
        if (Form::PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Form::startupForm = nullptr;
    return code;
}

POINT MousePosition() {
    POINT pt{};
    GetCursorPos(&pt);
    return pt;
}

}  // namespace tk
