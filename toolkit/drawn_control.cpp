/*
 * Implements the toolkit-drawn labels and picture buttons. One window procedure serves both
 * classes and finds its DrawnControl in GWLP_USERDATA, where Attach stores it. A label paints only
 * its text over what the parent painted and keeps a copy of that background, so a changed text is
 * drawn at once without repainting the form. A picture button draws a picture chosen for its DPI,
 * tracks a press by mouse capture or Space, and runs its click handler. RepaintBeneath redraws the
 * parent under a control along with the children there, and LabelsAbove subclasses a control so
 * the labels over it are drawn again after it paints.
 */
#include "toolkit/drawn_control.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/guarded.h"
#include "win/dib.h"
#include "win/dpi.h"
#include "win/handles.h"
#include "win/see_through.h"

namespace tk {

namespace detail {
ControlWrites& Writes();
}

namespace {

constexpr wchar_t kLabelClass[] = L"VantorelLabel";
constexpr wchar_t kPictureClass[] = L"VantorelPictureButton";

// True only when the update region covers the whole client area, that is when the client minus the
// dirty part is empty. It must run before BeginPaint validates that region, and it is false for an
// empty client, a failed region or nothing dirty.
bool WholeClientDirty(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    const win::Region dirty(CreateRectRgn(0, 0, 0, 0));
    const win::Region client(CreateRectRgnIndirect(&r));
    const win::Region left(CreateRectRgn(0, 0, 0, 0));
    if (!dirty || !client || !left || IsRectEmpty(&r)) return false;
    return GetUpdateRgn(hwnd, dirty.get(), FALSE) != NULLREGION &&
           CombineRgn(left.get(), client.get(), dirty.get(), RGN_DIFF) == NULLREGION;
}

// Compares screen rectangles with every other visible sibling, above or below in Z order; any
// overlap means the pixels under the label may not be the parent's background alone.
bool OverlapsSibling(HWND control) {
    RECT own, other, both;
    GetWindowRect(control, &own);
    HWND parent = GetParent(control);
    for (HWND s = GetWindow(parent, GW_CHILD); s; s = GetWindow(s, GW_HWNDNEXT)) {
        if (s == control || !IsWindowVisible(s)) continue;
        GetWindowRect(s, &other);
        if (IntersectRect(&both, &own, &other)) return true;
    }
    return false;
}

}  // namespace

// drawnSize_ starts at the 96-DPI picture's own size; a label decodes nothing.
DrawnControl::DrawnControl(const ControlSpec& def, std::function<void()> clicked)
    : kind_(def.kind),
      align_(def.align),
      picture_(def.kind == Kind::PictureButton ? DecodePicture(def.picture) : Picture{}),
      picture96_(def.picture),
      largerPictures_(def.largerPictures),
      drawnSize_{picture_.width, picture_.height},
      clicked_(std::move(clicked)),
      colour_(def.colour),
      plate_(def.plate),
      plateAlpha_(def.plateAlpha) {}

// Worked example with pictures for 144 and 192 DPI. At 168, 144 first beats 96 as the larger of
// two too small, then 192 wins as the first that is large enough. At 120, 144 wins and 192 is not
// smaller. At 240, 192 wins as the largest.
void DrawnControl::SetDpi(int dpi) {
    if (!IsPictureButton()) return;
    const Picture at96 = DecodePicture(picture96_);
    std::span<const unsigned char> best = picture96_;
    int bestDpi = win::kDefaultDpi;
    for (const ScaledPicture& p : largerPictures_) {
        const bool enough = p.dpi >= dpi, bestEnough = bestDpi >= dpi;
        // The smallest that is large enough, else the largest there is.
        if ((enough && (!bestEnough || p.dpi < bestDpi)) ||
            (!enough && !bestEnough && p.dpi > bestDpi))
            best = p.png, bestDpi = p.dpi;
    }
    Picture chosen = DecodePicture(best);
    // A picture that fails to decode leaves the previous picture and DPI in place.
    if (!chosen.bitmap) return;
    picture_ = std::move(chosen);
    dpi_ = dpi;
    // The size on screen comes from the 96-DPI picture scaled, whichever bitmap was chosen, so
    // AlphaBlend shrinks a larger drawing to it.
    drawnSize_ = {win::Scale(at96.width, dpi), win::Scale(at96.height, dpi)};
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

const wchar_t* DrawnControl::ClassName(Kind kind) {
    return kind == Kind::PictureButton ? kPictureClass : kLabelClass;
}

void DrawnControl::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The parent must paint again first, since the label draws over it.
void DrawnControl::SetColour(COLORREF colour) {
    colour_ = colour;
    RepaintBeneath(hwnd_);
}

void DrawnControl::Recolour() {
    // The kept copy shows the old look beneath, so it is dropped.
    beneath_.Reset();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void DrawnControl::Paint(const win::PaintDc& paint, bool whole) {
    if (IsLabel()) {
        KeepBeneath(paint, whole);
        PaintText(paint.get());
    } else if (picture_.bitmap) {
        PaintPicture(paint.get());
        if (GetFocus() == hwnd_) PaintFocusMark(paint.get());
    }
}

// Every paint of the form beneath a label is followed by one of the label
// before its text is drawn: what the DC holds then is the background alone.
// Only a paint of the whole label with the form painted already and no
// sibling over it is kept; any other leaves the next text to a repaint of
// the form beneath.
void DrawnControl::KeepBeneath(const win::PaintDc& paint, bool whole) {
    RECT r;
    GetClientRect(hwnd_, &r);
    // If the parent still has parts to paint, or a sibling overlaps the label, the DC's pixels are
    // not yet the finished background.
    if (!whole || GetUpdateRect(GetParent(hwnd_), nullptr, FALSE) || OverlapsSibling(hwnd_)) {
        beneath_.Reset();
        return;
    }
    BITMAP kept{};
    // The bitmap is made again only when it is missing or the client size changed.
    if (!beneath_ || !GetObjectW(beneath_.bitmap(), sizeof kept, &kept) ||
        kept.bmWidth != r.right || kept.bmHeight != r.bottom)
        beneath_ = win::MemoryBitmapDc(
            paint.get(), win::Bitmap(CreateCompatibleBitmap(paint.get(), r.right, r.bottom)));
    // Runs before PaintText in Paint, so the copy holds the background without text; any failure
    // drops the copy.
    if (!beneath_ || !BitBlt(beneath_.get(), 0, 0, r.right, r.bottom, paint.get(), 0, 0, SRCCOPY))
        beneath_.Reset();
}

// The new text over the kept background, at once; false when nothing is kept.
bool DrawnControl::DrawOverKept() {
    if (!beneath_ || !IsWindowVisible(hwnd_)) return false;
    RECT r;
    GetClientRect(hwnd_, &r);
    const win::WindowDc dc(hwnd_);
    // Outside WM_PAINT, through a window DC: the copy is restored, then the new text is drawn over
    // it.
    if (!dc || !BitBlt(dc.get(), 0, 0, r.right, r.bottom, beneath_.get(), 0, 0, SRCCOPY))
        return false;
    PaintText(dc.get());
    return true;
}

void DrawnControl::PaintPlate(HDC dc, const RECT& r) const {
    const COLORREF plate = ShownColour(plate_, ColourRole::Plate);
    // CLR_NONE or an alpha of 0 means no plate.
    if (plate == CLR_NONE || plateAlpha_ == 0) return;
    std::uint32_t* bits = nullptr;
    const win::MemoryBitmapDc one(dc, win::MakeDib32(1, 1, bits));
    if (!one || !bits) return;
    *bits = (std::uint32_t(GetRValue(plate)) << 16) | (std::uint32_t(GetGValue(plate)) << 8) |
            GetBValue(plate);
    const BLENDFUNCTION bf{AC_SRC_OVER, 0, plateAlpha_, 0};
    AlphaBlend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, one.get(), 0, 0, 1, 1, bf);
}

void DrawnControl::PaintText(HDC dc) const {
    // Longer texts are cut to 1023 characters.
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd_, text, int(std::size(text)));
    RECT r;
    GetClientRect(hwnd_, &r);
    PaintPlate(dc, r);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ShownColour(colour_, ColourRole::Text));
    const win::SelectedObject keep(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    // One line, centred vertically, with & drawn as it is.
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    fmt |= align_ == Align::Centre ? DT_CENTER : align_ == Align::Right ? DT_RIGHT : DT_LEFT;
    DrawTextW(dc, text, -1, &r, fmt);
}

void DrawnControl::PaintPicture(HDC dc) const {
    RECT r;
    GetClientRect(hwnd_, &r);
    const win::Dc mem(CreateCompatibleDC(dc));
    const win::SelectedObject keep(mem.get(), picture_.bitmap.get());
    const int shift = pressed_ ? 1 : 0;
    // AC_SRC_ALPHA blends by the bitmap's own per-pixel alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Centred and clipped to the client area, and moved by one pixel right and down while pressed.
    // A 40×30 client with a 32×32 picture gives w 32, h 30, x 4 and y 0.
    const int w = std::min<int>(drawnSize_.cx, r.right);
    const int h = std::min<int>(drawnSize_.cy, r.bottom);
    AlphaBlend(dc, (r.right - w) / 2 + shift, (r.bottom - h) / 2 + shift, w, h, mem.get(), 0, 0,
               picture_.width, picture_.height, bf);
}

// A frame along the button's edges in the system's colour for what is
// chosen, as wide as a pixel is at the button's DPI.
void DrawnControl::PaintFocusMark(HDC dc) const {
    RECT r;
    GetClientRect(hwnd_, &r);
    const int t = win::Scale(1, dpi_);
    const win::Brush mark(CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT)));
    // The side strips run between the top and bottom strips, so no pixel is filled twice.
    const RECT edges[] = {{0, 0, r.right, t},
                          {0, r.bottom - t, r.right, r.bottom},
                          {0, t, t, r.bottom - t},
                          {r.right - t, t, r.right, r.bottom - t}};
    for (const RECT& e : edges) FillRect(dc, &e, mark.get());
}

void DrawnControl::Clicked() const {
    // The handler may end the form and this control with it.
    if (const std::function<void()> clicked = clicked_) clicked();
}

bool DrawnControl::OnKey(UINT msg, WPARAM wp, LPARAM lp) {
    // Bit 30 is set on auto-repeated key-downs; a held Space presses only once.
    constexpr LPARAM kRepeat = LPARAM(1) << 30;
    switch (msg) {
        case WM_KEYDOWN:
            if (wp != VK_SPACE || (lp & kRepeat)) return false;
            pressed_ = true;
            RepaintBeneath(hwnd_);
            return true;
        case WM_KEYUP:
            // A key-up counts only after this button saw the key-down.
            if (wp != VK_SPACE || !pressed_) return false;
            pressed_ = false;
            RepaintBeneath(hwnd_);
            detail::Guarded([&] { Clicked(); });
            return true;
        case BM_CLICK:
            detail::Guarded([&] { Clicked(); });
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Losing the focus ends a Space press, but not a mouse press that still holds the
            // capture. Returning false lets DefWindowProcW handle the focus messages as well.
            if (msg == WM_KILLFOCUS && GetCapture() != hwnd_) pressed_ = false;
            RepaintBeneath(hwnd_);
            return false;
    }
    return false;
}

LRESULT DrawnControl::Press() {
    pressed_ = true;
    // With the capture, the button-up arrives even when it is let go outside the button.
    SetCapture(hwnd_);
    RepaintBeneath(hwnd_);
    return 0;
}

LRESULT DrawnControl::Release(LPARAM lp) {
    pressed_ = false;
    ReleaseCapture();
    RepaintBeneath(hwnd_);
    RECT r;
    GetClientRect(hwnd_, &r);
    const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // `lp` is in client coordinates, so a release outside the client area clicks nothing.
    if (PtInRect(&r, pt)) Clicked();
    return 0;
}

// The figures are set every second, mostly to what they were: the same text
// costs no repaint of the label and the skin beneath.
LRESULT DrawnControl::SetText(WPARAM wp, LPARAM lp) {
    if (lp) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(lp);
        const int n = GetWindowTextLengthW(hwnd_);
        // Lengths are compared first, so the text is read back only when they match.
        if (n == lstrlenW(text)) {
            std::wstring current(size_t(n) + 1, L'\0');
            current.resize(size_t(GetWindowTextW(hwnd_, current.data(), n + 1)));
            if (current == text) return TRUE;
        }
    }
    const LRESULT r = DefWindowProcW(hwnd_, WM_SETTEXT, wp, lp);
    // A label with a kept background draws its text directly and counts one repaint; otherwise the
    // whole area beneath is repainted, which RepaintBeneath counts itself.
    if (IsLabel() && DrawOverKept())
        ++detail::Writes().repaints;
    else
        RepaintBeneath(hwnd_);
    return r;
}

LRESULT CALLBACK DrawnControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Null until Attach, for messages sent while the window is created.
    auto* c = reinterpret_cast<DrawnControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // only the foreground: what lies beneath shows through
        case WM_PAINT: {
            // Worked out before PaintDc's BeginPaint validates the update region.
            const bool whole = c && c->IsLabel() && WholeClientDirty(hwnd);
            const win::PaintDc paint(hwnd);
            if (c) c->Paint(paint, whole);
            return 0;
        }
        case WM_MOVE:
        case WM_SIZE:
        case WM_NCDESTROY:
            // Moving, resizing or destroying the window makes the kept background stale.
            if (c) c->beneath_.Reset();
            break;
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
            // A button-up with no press on this button is left to the default procedure.
            if (c && c->IsPictureButton() && c->pressed_) {
                LRESULT result = 0;
                detail::Guarded([&] { result = c->Release(lp); });
                return result;
            }
            break;
        case WM_CAPTURECHANGED:
            // Capture taken away from the button ends the press without a click.
            if (c) c->pressed_ = false;
            break;
        case WM_NCHITTEST:
            // Labels let the mouse through to what lies beneath.
            if (c && c->IsLabel()) return HTTRANSPARENT;
            break;
        case WM_SETTEXT:
            if (c) return c->SetText(wp, lp);
            break;
        case WM_GETDLGCODE:
            // A button to the dialog manager: Tab stops at it, Enter presses it.
            if (c && c->IsPictureButton()) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case BM_CLICK:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (c && c->IsPictureButton() && c->OnKey(msg, wp, lp)) return 0;
            break;
        case WM_GETFONT:
            // What the label draws with, for whoever measures its text.
            if (c) return reinterpret_cast<LRESULT>(c->font_);
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Both classes share one procedure and set no background brush, which agrees with WM_ERASEBKGND
// erasing nothing. Failures to register are not checked here.
void DrawnControl::RegisterClasses() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = DrawnControlProc;
    wc.lpszClassName = kLabelClass;
    RegisterClassExW(&wc);
    wc.lpszClassName = kPictureClass;
    RegisterClassExW(&wc);
}

void RepaintBeneath(HWND control) {
    HWND parent = control ? GetParent(control) : nullptr;
    if (!parent) return;
    ++detail::Writes().repaints;
    RECT r;
    GetWindowRect(control, &r);
    // The control's screen rectangle, now in the parent's client coordinates. RDW_ALLCHILDREN has
    // the control and any sibling there drawn again after the parent.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK LabelsAboveSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                     DWORD_PTR data) {
    auto* above = reinterpret_cast<LabelsAbove*>(data);
    if (msg == WM_PAINT && above && !above->labels_.empty()) {
        RECT dirty{};
        // Read before DefSubclassProc, whose painting validates the update region; with no update
        // rectangle, the whole client area is used.
        if (!GetUpdateRect(hwnd, &dirty, FALSE)) GetClientRect(hwnd, &dirty);
        const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        // RedrawSeeThroughOver is given the dirty rectangle in screen coordinates.
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&dirty), 2);
        win::RedrawSeeThroughOver(dirty, above->labels_);
        return r;
    }
    // Id 1 matches the one that Watch installs.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, LabelsAboveSubclass, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void LabelsAbove::Watch(HWND below, std::vector<HWND> labels) {
    labels_ = std::move(labels);
    // With no labels, nothing is subclassed.
    if (!labels_.empty())
        SetWindowSubclass(below, LabelsAboveSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

}  // namespace tk
