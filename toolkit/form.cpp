#include "toolkit/form.h"

#include <commctrl.h>
#include <objidl.h>
#include <shlwapi.h>
#include <windowsx.h>

// GDI+ is used only to decode picture-button images, once at creation.
#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "toolkit/services.h"
#include "win/dib.h"
#include "win/com.h"
#include "win/text.h"

namespace tk {
namespace {

constexpr wchar_t kFormClass[] = L"VantorelForm";
constexpr wchar_t kLabelClass[] = L"VantorelLabel";
constexpr wchar_t kPictureClass[] = L"VantorelPictureButton";
constexpr int kFirstControlId = 1000;
constexpr UINT_PTR kFirstTimerId = 0x5400;  // ids below belong to others
constexpr UINT_PTR kBalloonTimerId = 0x53FF;
constexpr UINT kTrayId = 1;

// Forms live on the user-interface thread; so does this count.
ControlWrites g_writes;

constexpr size_t kTrayTipCharacters = 62;

std::wstring WindowTextUtf16(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(n) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), n + 1)));
    return text;
}

// Copies at most `size` - 1 UTF-16 units of `text` into `out`, never half of
// a surrogate pair.
void CopyCut(const std::string& text, wchar_t* out, size_t size) {
    const std::wstring wide = win::Wide(text);
    size_t n = std::min(wide.size(), size - 1);
    if (n < wide.size() && n > 0 && IS_HIGH_SURROGATE(wide[n - 1])) --n;
    wide.copy(out, n);
    out[n] = L'\0';
}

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

std::string& SharedFace() {
    static std::string face;
    return face;
}

win::Font MakeFont(const FontSpec& f) {
    const bool byDefault = f.face.empty();
    const std::string& shared = SharedFace();
    const BYTE charset = !shared.empty() ? BYTE(DEFAULT_CHARSET)
                         : byDefault     ? BYTE(GB2312_CHARSET)
                                         : f.charset;
    const std::string& face = !shared.empty() ? shared : byDefault ? kDefaultFace : f.face;
    return win::Font(CreateFontW(-(byDefault ? kDefaultHeight : f.height), 0, 0, 0,
                                 byDefault ? FW_NORMAL : f.weight, FALSE, FALSE, FALSE, charset,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, win::WideText(face)));
}

RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The window class and styles a control of each kind is created with.
struct ControlWindow {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle;
};

ControlWindow ControlWindowOf(const ControlSpec& def) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    switch (def.kind) {
        case Kind::Label:
            return {kLabelClass, kChild, WS_EX_TRANSPARENT};
        case Kind::PictureButton:
            return {kPictureClass, kChild, WS_EX_TRANSPARENT};
        case Kind::PushButton:
            return {L"BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0};
        case Kind::CheckBox:
            return {L"BUTTON", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0};
        case Kind::Radio:
            return {
                L"BUTTON",
                kChild | BS_AUTORADIOBUTTON | (def.groupStart ? DWORD(WS_GROUP | WS_TABSTOP) : 0),
                0};
        case Kind::Edit: {
            const DWORD align = def.align == Align::Centre  ? ES_CENTER
                                : def.align == Align::Right ? ES_RIGHT
                                                            : ES_LEFT;
            // A border of the window's own, outside the client area: an edit
            // given WS_BORDER alone draws its border inside its client area
            // instead, where no frame painter reaches it.
            return {L"Edit",
                    kChild | ES_AUTOHSCROLL | WS_TABSTOP | align |
                        (def.numberOnly ? DWORD(ES_NUMBER) : 0) |
                        (def.multiLine
                             ? DWORD(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL)
                             : 0),
                    WS_EX_CLIENTEDGE};
        }
        case Kind::Progress:
            return {PROGRESS_CLASSW, kChild | PBS_SMOOTH, 0};
    }
    return {nullptr, kChild, 0};
}

// A premultiplied 32-bit DIB decoded from PNG bytes, for AlphaBlend.
struct Picture {
    win::Bitmap bitmap;
    int width = 0, height = 0;
};

// A GDI+ session of the toolkit's own, for as long as one picture decodes:
// the toolkit sits below the drawing layer and cannot share its session.
class GdiplusScope {
  public:
    GdiplusScope() noexcept {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
    }
    ~GdiplusScope() {
        if (token_) Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusScope(const GdiplusScope&) = delete;
    GdiplusScope& operator=(const GdiplusScope&) = delete;
    explicit operator bool() const noexcept { return token_ != 0; }

  private:
    ULONG_PTR token_ = 0;
};

struct DisposeImage {
    void operator()(Gdiplus::GpBitmap* bitmap) const noexcept {
        Gdiplus::DllExports::GdipDisposeImage(bitmap);
    }
};
using DecodedBitmap = std::unique_ptr<Gdiplus::GpBitmap, DisposeImage>;

// Copies a decoded image into a new premultiplied DIB section.
Picture CopyToDib(Gdiplus::GpBitmap* bmp) {
    Picture pic;
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bmp, &w);
    Gdiplus::DllExports::GdipGetImageHeight(bmp, &h);
    std::uint32_t* bits = nullptr;
    win::Bitmap dib = win::MakeDib32(INT(w), INT(h), bits);
    Gdiplus::Rect rect(0, 0, INT(w), INT(h));
    Gdiplus::BitmapData data{};
    data.Width = w;
    data.Height = h;
    data.Stride = INT(w * 4);
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = bits;
    if (dib && Gdiplus::DllExports::GdipBitmapLockBits(
                   bmp, &rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                   PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
        Gdiplus::DllExports::GdipBitmapUnlockBits(bmp, &data);
        pic.bitmap = std::move(dib);
        pic.width = INT(w);
        pic.height = INT(h);
    }
    return pic;
}

Picture DecodePicture(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return {};
    GdiplusScope gdiplus;
    if (!gdiplus) return {};
    const win::ComPtr<IStream> stream(SHCreateMemStream(bytes.data(), UINT(bytes.size())));
    if (!stream) return {};
    Gdiplus::GpBitmap* decoded = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.get(), &decoded) != Gdiplus::Ok)
        return {};
    const DecodedBitmap bmp(decoded);
    return CopyToDib(bmp.get());
}

}  // namespace

void SetTextFace(std::string face) { SharedFace() = std::move(face); }
const std::string& TextFace() { return SharedFace(); }

struct Form::ControlState {
    ControlSpec def;
    int id = 0;
    HWND hwnd = nullptr;
    Form* form = nullptr;
    win::Font font;
    COLORREF colour = 0;
    Picture picture;
    bool pressed = false;
    std::vector<HWND> labelsAbove;  // transparent labels lying over this control

    bool IsLabel() const { return def.kind == Kind::Label; }
    bool IsPictureButton() const { return def.kind == Kind::PictureButton; }
    void Paint(HDC dc) const;
    void PaintText(HDC dc) const;
    void PaintPicture(HDC dc) const;
    LRESULT Press();
    LRESULT Release(LPARAM lp);
    LRESULT SetText(WPARAM wp, LPARAM lp);
};

void Form::ControlState::Paint(HDC dc) const {
    if (IsLabel())
        PaintText(dc);
    else if (picture.bitmap)
        PaintPicture(dc);
}

void Form::ControlState::PaintText(HDC dc) const {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, int(std::size(text)));
    RECT r;
    GetClientRect(hwnd, &r);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    const win::SelectedObject keep(dc, font ? font.get() : GetStockObject(DEFAULT_GUI_FONT));
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    fmt |= def.align == Align::Centre ? DT_CENTER : def.align == Align::Right ? DT_RIGHT : DT_LEFT;
    DrawTextW(dc, text, -1, &r, fmt);
}

void Form::ControlState::PaintPicture(HDC dc) const {
    RECT r;
    GetClientRect(hwnd, &r);
    const win::Dc mem(CreateCompatibleDC(dc));
    const win::SelectedObject keep(mem.get(), picture.bitmap.get());
    const int shift = pressed ? 1 : 0;
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const int w = std::min<int>(picture.width, r.right);
    const int h = std::min<int>(picture.height, r.bottom);
    AlphaBlend(dc, (r.right - w) / 2 + shift, (r.bottom - h) / 2 + shift, w, h, mem.get(), 0, 0,
               picture.width, picture.height, bf);
}

LRESULT Form::ControlState::Press() {
    pressed = true;
    SetCapture(hwnd);
    form->RepaintLabel(*this);
    return 0;
}

// A click counts when the button is let go over the picture it was pressed on.
LRESULT Form::ControlState::Release(LPARAM lp) {
    pressed = false;
    ReleaseCapture();
    form->RepaintLabel(*this);
    RECT r;
    GetClientRect(hwnd, &r);
    const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (PtInRect(&r, pt)) {
        Form* owner = form;
        const std::string name = def.name;
        Guarded([&] { owner->OnClicked(name); });
    }
    return 0;
}

// The figures are set every second, mostly to what they were: the same text
// costs no repaint of the label and the skin beneath.
LRESULT Form::ControlState::SetText(WPARAM wp, LPARAM lp) {
    if (lp) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lp);
        const int n = GetWindowTextLengthW(hwnd);
        if (n == lstrlenW(text)) {
            std::wstring current(size_t(n) + 1, L'\0');
            current.resize(size_t(GetWindowTextW(hwnd, current.data(), n + 1)));
            if (current == text) return TRUE;
        }
    }
    const LRESULT r = DefWindowProcW(hwnd, WM_SETTEXT, wp, lp);
    form->RepaintLabel(*this);
    return r;
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* c = reinterpret_cast<Form::ControlState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // only the foreground: what lies beneath shows through
        case WM_PAINT: {
            const win::PaintDc paint(hwnd);
            if (c) c->Paint(paint.get());
            return 0;
        }
        case WM_SETCURSOR:
            if (c && c->IsPictureButton()) {
                SetCursor(LoadCursor(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            if (c && c->IsPictureButton()) return c->Press();
            break;
        case WM_LBUTTONUP:
            if (c && c->IsPictureButton() && c->pressed) return c->Release(lp);
            break;
        case WM_CAPTURECHANGED:
            if (c) c->pressed = false;
            break;
        case WM_NCHITTEST:
            // Labels let the mouse through to what lies beneath.
            if (c && c->IsLabel()) return HTTRANSPARENT;
            break;
        case WM_SETTEXT:
            if (c) return c->SetText(wp, lp);
            break;
        case WM_GETFONT:
            // What the label draws with, for whoever measures its text.
            if (c) return reinterpret_cast<LRESULT>(c->font.get());
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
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
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = formProc;
    wc.style = CS_DBLCLKS;
    wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(0x81));
    if (!wc.hIcon) wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
    wc.hIcon = nullptr;
    wc.lpfnWndProc = LabelProc;
    wc.style = 0;
    wc.lpszClassName = kLabelClass;
    RegisterClassExW(&wc);
    wc.lpszClassName = kPictureClass;
    RegisterClassExW(&wc);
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
    HWND hwnd = CreateWindowExW(ex, kFormClass, win::WideText(spec_.caption), style, x, y, w, h,
                                owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd) return false;
    // A second start without administrator rights may ask an elevated first
    // one to come forward.
    static const UINT bringForward = RegisterWindowMessageA(kBringForwardMessage);
    if (bringForward) ChangeWindowMessageFilterEx(hwnd, bringForward, MSGFLT_ALLOW, nullptr);
    CreateControls();
    BuildMenu();
    Guarded([&] { OnCreated(); });
    if (show && hwnd_) {
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
    return hwnd_ != nullptr;
}

void Form::BuildMenu() {
    menu_ = {};
    if (spec_.menu.empty()) return;
    menu_ = win::Menu(CreatePopupMenu());
    for (const auto& item : spec_.menu) {
        if (item.id == 0)
            AppendMenuW(menu_.get(), MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu_.get(), MF_STRING, item.id, win::WideText(item.text));
    }
}

std::wstring Form::MenuItemText(UINT id) const {
    if (!menu_) return {};
    wchar_t text[256] = {};
    GetMenuStringW(menu_.get(), id, text, int(std::size(text)), MF_BYCOMMAND);
    return text;
}

void Form::Redefine(FormSpec def) {
    spec_.caption = def.caption;
    spec_.menu = std::move(def.menu);
    if (!hwnd_) return;
    BuildMenu();
    for (const ControlSpec& d : def.controls) {
        ControlState* c = Find(d.name);
        if (!c) continue;
        c->def.x = d.x, c->def.y = d.y, c->def.w = d.w, c->def.h = d.h;
        c->def.font = d.font;
        c->font = MakeFont(d.font);
        HFONT font = c->font ? c->font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        SendMessageW(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        MoveWindow(c->hwnd, d.x, d.y, d.w, d.h, FALSE);
        if (d.kind != Kind::Edit) SetText(d.name, d.text);
    }
    for (auto& c : controls_)
        for (ControlSpec& d : spec_.controls)
            if (d.name == c->def.name) d = c->def;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::CreateControls() {
    int id = kFirstControlId;
    for (const auto& def : spec_.controls)
        if (auto c = CreateControl(def, id++)) controls_.push_back(std::move(c));
    LinkLabelsToTheControlsBelow();
}

std::unique_ptr<Form::ControlState> Form::CreateControl(const ControlSpec& def, int id) {
    auto c = std::make_unique<ControlState>();
    c->def = def;
    c->id = id;
    c->form = this;
    c->colour = def.colour;
    c->font = MakeFont(def.font);
    if (def.kind == Kind::PictureButton) c->picture = DecodePicture(def.picture);
    const ControlWindow w = ControlWindowOf(def);
    c->hwnd = CreateWindowExW(w.exStyle, w.cls, win::WideText(def.text), w.style, def.x, def.y,
                              def.w, def.h, hwnd_, reinterpret_cast<HMENU>(INT_PTR(c->id)),
                              GetModuleHandleW(nullptr), nullptr);
    if (!c->hwnd) return nullptr;
    if (c->IsLabel() || c->IsPictureButton())
        SetWindowLongPtrW(c->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c.get()));
    HFONT font = c->font ? c->font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (def.kind == Kind::Progress) {
        SendMessageW(c->hwnd, PBM_SETRANGE32, 0, def.rangeMax);
        SendMessageW(c->hwnd, PBM_SETPOS, 0, 0);
    }
    if (def.kind == Kind::Edit && def.background != CLR_NONE)
        editBrush_ = win::Brush(CreateSolidBrush(def.background));
    return c;
}

// Which labels lie over which standard controls.
void Form::LinkLabelsToTheControlsBelow() {
    for (auto& below : controls_) {
        if (below->def.kind != Kind::Progress) continue;
        const RECT br = ChildRect(below->hwnd);
        for (auto& above : controls_) {
            RECT part;
            const RECT ar = ChildRect(above->hwnd);
            if (above->IsLabel() && IntersectRect(&part, &ar, &br))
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
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(msg.wParam));  // the outer loop must see it too
            break;
        }
        if (got < 0) break;
        if (PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Destroy();
    if (ownerHwnd) SetActiveWindow(ownerHwnd);
    modal_ = false;
}

void Form::Destroy() {
    if (!hwnd_) return;
    Guarded([&] { OnClosing(); });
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
    if (hwnd_) SetWindowTextW(hwnd_, win::WideText(text));
}

std::string Form::Caption() const {
    if (!hwnd_) return {};
    return win::Narrow(WindowTextUtf16(hwnd_));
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
    if (ControlState* c = Find(control)) {
        ++g_writes.texts;
        SetWindowTextW(c->hwnd, win::WideText(text));
    }
}

std::string Form::Text(const std::string& control) const {
    const ControlState* c = Find(control);
    return c ? win::Narrow(WindowTextUtf16(c->hwnd)) : std::string();
}

std::wstring Form::TextUtf16(const std::string& control) const {
    const ControlState* c = Find(control);
    return c ? WindowTextUtf16(c->hwnd) : std::wstring();
}

void Form::SetTextColour(const std::string& control, COLORREF colour) {
    ControlState* c = Find(control);
    if (!c || c->colour == colour) return;
    c->colour = colour;
    ++g_writes.repaints;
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
    if (ControlState* c = Find(control)) {
        ++g_writes.states;
        EnableWindow(c->hwnd, !disabled);
    }
}

bool Form::Disabled(const std::string& control) const {
    const ControlState* c = Find(control);
    return c && !IsWindowEnabled(c->hwnd);
}

void Form::SetChecked(const std::string& control, bool checked) {
    if (ControlState* c = Find(control)) {
        ++g_writes.states;
        SendMessageW(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

bool Form::Checked(const std::string& control) const {
    const ControlState* c = Find(control);
    return c && SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form::SetPosition(const std::string& control, int position) {
    if (ControlState* c = Find(control)) {
        ++g_writes.positions;
        SendMessageW(c->hwnd, PBM_SETPOS, std::clamp(position, 0, 32767), 0);
    }
}

int Form::Position(const std::string& control) const {
    const ControlState* c = Find(control);
    return c ? int(SendMessageW(c->hwnd, PBM_GETPOS, 0, 0)) : 0;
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
    ++g_writes.repaints;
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
    PostMessageW(hwnd_, WM_NULL, 0, 0);  // lets the menu close when focus moves away
}

void Form::ShowBalloon(POINT screen, const std::string& text, BalloonHide hide) {
    if (!hwnd_) return;
    if (!balloon_) {
        balloon_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                                   0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!balloon_) return;
        SendMessageW(balloon_, TTM_SETMAXTIPWIDTH, 0, 400);
        // A click on the balloon puts it away.
        SetWindowSubclass(balloon_, BalloonSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    std::wstring copy = win::Wide(text);
    ti.lpszText = copy.data();
    SendMessageW(balloon_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(balloon_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(balloon_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(balloon_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageW(balloon_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    if (hide == BalloonHide::Automatic)
        SetTimer(hwnd_, kBalloonTimerId, kBalloonMilliseconds, nullptr);
    else
        KillTimer(hwnd_, kBalloonTimerId);
}

bool Form::BalloonVisible() const { return balloon_ && IsWindowVisible(balloon_); }

void Form::HideBalloon() {
    if (!balloon_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    SendMessageW(balloon_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    KillTimer(hwnd_, kBalloonTimerId);
}

void Form::SetTrayIcon(std::span<const unsigned char> icoBytes, const std::string& tip) {
    if (!hwnd_) return;
    if (icoBytes.empty()) {
        if (trayAdded_) NotifyTray(NIM_DELETE, nullptr);
        trayAdded_ = false;
        trayIcon_.reset();
        trayTip_.clear();
        return;
    }
    // The small image of the icon file, as the notification area shows it.
    win::Icon icon;
    auto* dir = const_cast<PBYTE>(icoBytes.data());
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    const int offset = LookupIconIdFromDirectoryEx(dir, TRUE, cx, cy, LR_DEFAULTCOLOR);
    if (offset > 0 && size_t(offset) < icoBytes.size())
        icon = win::Icon(CreateIconFromResourceEx(dir + offset, DWORD(icoBytes.size() - offset),
                                                  TRUE, 0x00030000, cx, cy, LR_DEFAULTCOLOR));
    SetTrayIconImage(std::move(icon), tip);
}

void Form::SetTrayIconImage(win::Icon icon, const std::string& tip) {
    if (!hwnd_) return;
    trayTip_ = tip;
    if (NotifyTray(trayAdded_ ? NIM_MODIFY : NIM_ADD, icon.get())) trayAdded_ = true;
    // The old image goes only once the notification area holds the new one.
    trayIcon_ = std::move(icon);
}

void Form::SetTrayTip(const std::string& tip) {
    if (!hwnd_ || !trayAdded_ || tip == trayTip_) return;
    trayTip_ = tip;
    NotifyTray(NIM_MODIFY, trayIcon_.get());
}

bool Form::NotifyTray(DWORD message, HICON icon) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = hwnd_;
    nid.uID = kTrayId;
    if (message != NIM_DELETE) {
        nid.uFlags = NIF_MESSAGE | NIF_TIP | (icon ? NIF_ICON : 0);
        nid.uCallbackMessage = kTrayMessage;
        nid.hIcon = icon;
        CopyCut(trayTip_, nid.szTip, kTrayTipCharacters + 1);
    }
    return System().NotifyIcon(message, nid);
}

bool Form::ShowTrayBalloon(const std::string& title, const std::string& text) {
    if (!hwnd_ || !trayAdded_) return false;
    NOTIFYICONDATAW nid{};
    nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
    nid.hWnd = hwnd_;
    nid.uID = kTrayId;
    nid.uFlags = NIF_INFO;
    nid.dwInfoFlags = NIIF_INFO;
    CopyCut(text, nid.szInfo, std::size(nid.szInfo));
    CopyCut(title, nid.szInfoTitle, std::size(nid.szInfoTitle));
    return System().NotifyIcon(NIM_MODIFY, nid);
}

ControlWrites CountedControlWrites() { return g_writes; }

bool PostToForm(HWND form, WPARAM code, LPARAM value) {
    return form && PostMessageW(form, kPostedMessage, code, value) != FALSE;
}

void Form::PaintBackground(HDC dc, const RECT& client) {
    win::Brush b(CreateSolidBrush(spec_.background));
    FillRect(dc, &client, b.get());
}

win::Brush Form::BackgroundBrush() {
    RECT client;
    GetClientRect(hwnd_, &client);
    const win::WindowDc screen(hwnd_);
    win::Bitmap painted(CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
    {
        const win::Dc mem(CreateCompatibleDC(screen.get()));
        const win::SelectedObject keep(mem.get(), painted.get());
        Guarded([&] { PaintBackground(mem.get(), client); });
    }
    return win::Brush(CreatePatternBrush(painted.get()));  // the brush copies the bitmap
}

LRESULT CALLBACK Form::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* form = static_cast<Form*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->hwnd_ = hwnd;
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    Guarded([&] { result = form->Handle(msg, wp, lp); });
    return result;
}

LRESULT Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    static const UINT gdiObjects = RegisterWindowMessageA(kGdiObjectsMessage);
    static const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    static const UINT bringForward = RegisterWindowMessageA(kBringForwardMessage);
    if (msg == gdiObjects && gdiObjects) return win::gdi_count::Live();
    if (msg == taskbarCreated && taskbarCreated) {
        // A new notification area (Explorer restarted) knows no icons.
        if (trayAdded_) NotifyTray(NIM_ADD, trayIcon_.get());
        return 0;
    }
    if (msg == bringForward && bringForward) {
        OnBroughtForward();
        return 0;
    }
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
        case WM_LBUTTONDOWN:
            HideBalloon();
            return Chain(msg, wp, lp);
        case WM_CLOSE:
            return OnClose();
        case WM_DESTROY:
            return OnDestroy(wp, lp);
        case WM_NCDESTROY:
            return OnNcDestroy(wp, lp);
        default: {
            LRESULT result = 0;
            // Registered messages take the values from 0xC000 on.
            if (msg >= 0xC000 && OnRegisteredMessage(msg, wp, lp, result)) return result;
            return Chain(msg, wp, lp);
        }
    }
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
    return !spec_.ownBorder && ownProcedure && hit == HTCLIENT ? HTCAPTION : hit;
}

LRESULT Form::OnActivate(WPARAM wp, LPARAM lp) {
    if (LOWORD(wp) != WA_INACTIVE && !activated_) {
        activated_ = true;
        OnFirstActivated();
    }
    return Chain(WM_ACTIVATE, wp, lp);
}

LRESULT Form::OnSize(WPARAM wp, LPARAM lp) {
    if (wp == SIZE_MINIMIZED)
        HideBalloon();
    else
        backgroundBrush_.reset();  // the painted background changed with the size
    OnPositionChanged();
    return Chain(WM_SIZE, wp, lp);
}

LRESULT Form::OnTimerMessage(WPARAM wp, LPARAM lp) {
    if (wp == kBalloonTimerId) {
        HideBalloon();
        return 0;
    }
    if (wp >= kFirstTimerId && wp < kFirstTimerId + timers_.size()) {
        const Timer& t = timers_[wp - kFirstTimerId];
        if (t.period > 0) OnTimer(t.name);
        return 0;
    }
    return Chain(WM_TIMER, wp, lp);  // not ours
}

// Menu items (no control, notification 0), then clicks and focus of controls.
LRESULT Form::OnCommand(WPARAM wp, LPARAM lp) {
    if (lp == 0 && HIWORD(wp) == 0) {
        for (const auto& item : spec_.menu)
            if (item.id != 0 && item.id == LOWORD(wp)) {
                OnMenuItem(item.id);
                return 0;
            }
        return Chain(WM_COMMAND, wp, lp);
    }
    const ControlState* c = FindById(LOWORD(wp));
    if (!c) return Chain(WM_COMMAND, wp, lp);
    const std::string name = c->def.name;  // the handler may destroy the control
    if (HIWORD(wp) == BN_CLICKED && (c->def.kind == Kind::PushButton ||
                                     c->def.kind == Kind::CheckBox || c->def.kind == Kind::Radio)) {
        OnClicked(name);
        return 0;
    }
    if (HIWORD(wp) == EN_SETFOCUS) {
        OnGotFocus(name);
        return 0;
    }
    return Chain(WM_COMMAND, wp, lp);
}

LRESULT Form::OnControlColour(UINT msg, WPARAM wp, LPARAM lp) {
    const ControlState* c = FindById(GetDlgCtrlID(reinterpret_cast<HWND>(lp)));
    HDC dc = reinterpret_cast<HDC>(wp);
    if (c && (c->def.kind == Kind::CheckBox || c->def.kind == Kind::Radio)) {
        // Check boxes stand on the form's own background, not the system's
        // colour: a brush of the painted background, aligned.
        if (!backgroundBrush_) backgroundBrush_ = BackgroundBrush();
        SetBkMode(dc, TRANSPARENT);
        const RECT r = ChildRect(c->hwnd);
        SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
        return reinterpret_cast<LRESULT>(backgroundBrush_.get());
    }
    if (c && c->def.kind == Kind::Edit && editBrush_) {
        SetTextColor(dc, c->colour);
        SetBkColor(dc, c->def.background);
        return reinterpret_cast<LRESULT>(editBrush_.get());
    }
    return Chain(msg, wp, lp);
}

// The notification-area icon's mouse message, as the form's tray actions.
LRESULT Form::OnTrayMessage(LPARAM lp) {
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

LRESULT Form::OnClose() {
    Destroy();
    return 0;
}

LRESULT Form::OnDestroy(WPARAM wp, LPARAM lp) {
    OnWillDestroy();
    if (trayAdded_) SetTrayIcon({}, {});
    if (balloon_) {
        DestroyWindow(balloon_);
        balloon_ = nullptr;
    }
    if (modal_ && owner_) EnableWindow(owner_, TRUE);  // destroyed from outside
    for (size_t i = 0; i < timers_.size(); ++i) {
        KillTimer(hwnd_, kFirstTimerId + i);
        timers_[i].period = 0;
    }
    return Chain(WM_DESTROY, wp, lp);
}

// The last message of the window: the form lets go of it and its controls.
LRESULT Form::OnNcDestroy(WPARAM wp, LPARAM lp) {
    const LRESULT r = Chain(WM_NCDESTROY, wp, lp);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    activated_ = false;
    for (auto& c : controls_) c->hwnd = nullptr;
    controls_.clear();
    editBrush_.reset();
    backgroundBrush_.reset();
    if (startupForm == this) PostQuitMessage(0);
    return r;
}

Form* Form::startupForm = nullptr;

SingleInstance::SingleInstance(const std::string& name) : name_(name) { Take(); }

void SingleInstance::Take() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, win::WideText("Local\\" + name_));
    const DWORD error = GetLastError();
    mutex_.reset(mutex);
    // Access denied: the mutex is there, made by the same user elevated.
    first_ = error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
}

bool SingleInstance::TryAgain() {
    if (first_) return true;
    // The mutex lives while any handle to it is open, this one's too.
    mutex_.reset();
    Take();
    return first_;
}

HWND WaitForFirstForm(SingleInstance& instance, const std::string& caption,
                      DWORD limitMilliseconds) {
    // The first start may still be making its window.
    for (DWORD waited = 0;; waited += 50) {
        if (HWND first = FindWindowW(kFormClass, win::WideText(caption))) return first;
        if (instance.TryAgain() || waited >= limitMilliseconds) return nullptr;
        Sleep(50);
    }
}

bool BringFirstForward(HWND first) {
    static const UINT bringForward = RegisterWindowMessageA(kBringForwardMessage);
    if (!first || !bringForward) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(first, &pid);
    // This start came from the user, so it may hand the foreground on.
    AllowSetForegroundWindow(pid);
    return PostMessageW(first, bringForward, 0, 0) != FALSE;
}

bool TakeOverFromFirst(const std::string& caption, WPARAM code, DWORD limitMilliseconds) {
    HWND first = FindWindowW(kFormClass, win::WideText(caption));
    if (!first) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(first, &pid);
    const win::Handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process || !PostToForm(first, code, LPARAM(GetCurrentProcessId()))) return false;
    return WaitForSingleObject(process.get(), limitMilliseconds) == WAIT_OBJECT_0;
}

Form* Form::FromWindow(HWND hwnd) {
    wchar_t cls[64] = {};
    if (!hwnd || !GetClassNameW(hwnd, cls, int(std::size(cls))) || lstrcmpW(cls, kFormClass) != 0)
        return nullptr;
    return reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool Form::PreTranslate(MSG& msg) {
    Form* f = FromWindow(GetAncestor(msg.hwnd, GA_ROOT));
    if (!f) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && f->spec_.escCloses) {
        PostMessageW(f->hwnd_, WM_CLOSE, 0, 0);
        return true;
    }
    return IsDialogMessageW(f->hwnd_, &msg) != FALSE;  // Tab moves between controls
}

int Run(Form& startup) {
    Form::startupForm = &startup;
    if (!startup.Hwnd() && !startup.Create()) return 1;
    MSG msg;
    int code = 0;
    while (true) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            code = got == 0 ? int(msg.wParam) : 1;
            break;
        }
        if (Form::PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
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
