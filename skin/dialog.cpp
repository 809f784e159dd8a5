// Skinned message boxes. The dialog keeps its system frame, so everything
// here is in window coordinates: the back buffer covers the whole window
// rectangle and reaches the screen through the window DC.
#include "skin/dialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "skin/controls/gdiplus_helpers.h"
#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/controls/buttons.h"
#include "skin/controls/installers.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/look.h"
#include "skin/picture_cache.h"
#include "skin/plain_glyph.h"
#include "skin/skin_engine.h"
#include "skin/statics_panels.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// Lengths at 96 DPI; the record's Px scales them to the box's DPI.
// The close button's rectangle: the last 36 pixels of the window's width.
constexpr int kCloseAreaWidth = 36;
// The close area ends short of the rounded corner and below the border.
constexpr int kCloseAreaRightInset = 5;
constexpr int kCloseAreaTopInset = 3;
constexpr int kFullAlpha = kDialogFadeSteps * kDialogFadeAlphaStep;
constexpr int kIconOffset = 5;
constexpr int kIconSize = 17;
constexpr int kBorderCorner = 5, kInnerBorderCorner = 3;
// The caption band's gradient runs over 30 pixels and is cut at 26.
constexpr int kBandGradient = 30, kBandHeight = 26;
constexpr int kTitleLeft = 25, kTitleHeight = 30, kTitleFontSize = 11;
// How far the title's glow is shrunk: its blur, and its shift downwards.
constexpr int kTitleGlow = 4;
// The close face is clipped two pixels short of the area's right edge and
// below its top, and its picture sits a pixel lower still.
constexpr int kCloseClipInset = 2, kClosePictureTop = 3;

// The outline that a pen `line` pixels wide strokes along the edges of the
// w x h pixels at (x, y), over whole pixels: an even-width line is centred
// half a pixel in.
void AddLineRect(gfx::GfxPath& path, int x, int y, int w, int h, int corner, int line) {
    const float c = float(line - 1) / 2;
    AddRoundRect(path, float(x) + c, float(y) + c, float(w - line), float(h - line), corner);
}

RECT WindowRectAtOrigin(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    return r;
}

// Draws a picture at its pixel size, whatever resolution its file declares.
void DrawAtPixelSize(gfx::GfxGraphics& g, const Bytes& bytes, float x, float y) {
    gfx::GfxImage image;
    if (bytes.empty() || !image.LoadFromBytes(bytes)) return;
    g.DrawImageRect(image, x, y, float(image.GetImageWidth()), float(image.GetImageHeight()));
}

// Draws a picture at w x h, resampled once and kept where it was drawn for
// another size, so that a layer and a fresh drawing show the same pixels.
void DrawSized(gfx::GfxGraphics& g, const Bytes& bytes, int x, int y, int w, int h) {
    if (const auto sized = bytes.empty() ? nullptr : PictureAt(bytes, w, h))
        g.DrawImageRect(*sized, float(x), float(y), float(w), float(h));
}

// The dialog's background: base colour, the picture showing faintly through
// a light wash, and a caption band darkening downwards. An opaque fill
// rather than Clear, so that a clip keeps it to one button. The picture keeps
// its pixel size at every scale, as a frame's does.
void PaintDialogBackground(gfx::GfxGraphics& g, int W, int H, int dpi) {
    const SkinGlobals& s = Globals();
    const LookColours& look = CurrentLook();
    const float w = float(W), h = float(H);
    gfx::GfxSolidBrush base;
    if (base.CreateSolidFill(ToArgb(s.BaseColour, 255))) g.FillRectangle(base, 0, 0, w, h);
    // High contrast: the flat base colour alone.
    if (!look.pictures) return;
    DrawAtPixelSize(g, s.BackgroundImage, 0, 0);
    gfx::GfxSolidBrush tint, wash;
    if (tint.CreateSolidFill(ToArgb(s.BaseColour, 220))) g.FillRectangle(tint, 0, 0, w, h);
    if (wash.CreateSolidFill(ToArgb(look.light, 100))) g.FillRectangle(wash, 0, 0, w, h);
    gfx::GfxLinearBrush band;
    const float gradient = float(win::Scale(kBandGradient, dpi));
    if (band.Create({0, 0}, {0, gradient}, ToArgb(look.light, 100), ToArgb(look.shade, 20)))
        g.FillRectangle(band, 0, 0, w, float(win::Scale(kBandHeight, dpi)));
}

// Two lines, dark outside and light inside, each as wide as the scale makes
// a pixel.
void PaintDialogBorder(gfx::GfxGraphics& g, int W, int H, int dpi) {
    const int line = win::Scale(1, dpi);
    gfx::GfxPath outer, inner;
    outer.Create();
    inner.Create();
    AddLineRect(outer, 0, 0, W, H, win::Scale(kBorderCorner, dpi), line);
    AddLineRect(inner, line, line, W - 2 * line, H - 2 * line, win::Scale(kInnerBorderCorner, dpi),
                line);
    // High contrast draws its lines in the system's colours themselves.
    const LookColours& look = CurrentLook();
    const bool blend = look.gradients;
    gfx::GfxPen dark, light;
    if (dark.Create(ToArgb(look.shade, blend ? 120 : 255), float(line))) g.DrawPath(dark, outer);
    if (light.Create(ToArgb(look.light, blend ? 180 : 255), float(line))) g.DrawPath(light, inner);
}

// The lit close button: a red rounded tab with a dark edge and a white rim.
void PaintCloseHighlight(gfx::GfxGraphics& g, int x, int y, int w, int h, int dpi) {
    auto px = [dpi](int length) { return win::Scale(length, dpi); };
    const int line = px(1);
    const LookColours& look = CurrentLook();
    if (!look.gradients) {
        // High contrast: the system's highlight, flat and unsmoothed.
        gfx::GfxSolidBrush highlight;
        if (highlight.CreateSolidFill(ToArgb(look.highlight, 255)))
            g.FillRectangle(highlight, float(x + px(6)), float(y + px(2)), float(w - px(12)),
                            float(h - px(4)));
        return;
    }
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    gfx::GfxPath lit, rim;
    lit.Create();
    rim.Create();
    AddLineRect(lit, x + px(6), y + px(2), w - px(12) + line, h - px(4) + line, px(5), line);
    AddLineRect(rim, x + px(7), y + px(3), w - px(14) + line, h - px(6) + line, px(3), line);
    gfx::GfxLinearBrush red;
    if (red.Create({float(x + px(3)), float(y + px(2))}, {float(x + px(3)), float(y + h - px(2))},
                   ToArgb(look.light, 10), ToArgb(kRed, 200)))
        g.FillPath(red, lit);
    gfx::GfxPen dark, light;
    if (dark.Create(ToArgb(look.shade, 100), float(line))) g.DrawPath(dark, lit);
    if (light.Create(ToArgb(look.light, 130), float(line))) g.DrawPath(light, rim);
}

// The close area of a window rectangle R (screen) whose strip starts at
// stripX, at `dpi`.
LRESULT CloseAreaHit(const RECT& R, int stripX, POINT at, int dpi) {
    if (R.left + stripX < at.x && at.x < R.right - win::Scale(kCloseAreaRightInset, dpi) &&
        R.top + win::Scale(kCloseAreaTopInset, dpi) < at.y &&
        at.y <= R.top + win::Scale(kDialogCaptionHeight, dpi))
        return HTCLOSE;
    return HTCAPTION;
}

std::unique_ptr<SkinnedDialog> MakeDialogRecord(HWND dialog, Handler activated) {
    auto record = std::make_unique<SkinnedDialog>(dialog);
    SkinnedDialog& r = *record;
    r.Dpi = win::DpiOf(dialog);
    r.CaptionHeight = kDialogCaptionHeight;
    r.ShowTitle = r.FrameEnabled = true;
    CaptionButton close;
    close.width96 = kCloseButtonWidth;
    close.kind = CaptionButtonKind::Close;
    close.tooltip = Globals().Tips.close;
    r.CaptionButtons.push_back(std::move(close));
    r.StripY = 0;
    r.ScaleDialogButton();
    r.Skinned = r.Dirty = true;
    r.DialogActivated = std::move(activated);
    return record;
}

}  // namespace

DialogWindowDC::DialogWindowDC(HWND dialog) : dc_(dialog, dialog ? GetWindowDC(dialog) : nullptr) {
    if (!dc_) return;
    RECT frame{};
    GetWindowRect(dialog, &frame);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        ExcludeClipRect(dc_.get(), r.left - frame.left, r.top - frame.top, r.right - frame.left,
                        r.bottom - frame.top);
    }
}

void SkinMessageBox(HWND dialog, Handler activated) {
    try {
        // A dialog taken before, its record gone, would chain to itself.
        if (!dialog || !IsWindow(dialog) || RecordOfWindow(dialog) || TagOf(dialog)) return;
        auto record = MakeDialogRecord(dialog, std::move(activated));
        SkinnedDialog& r = *record;
        SetRoundRegion(dialog, WindowRectAtOrigin(dialog), true, r.Dpi);

        SetWindowLongPtrW(dialog, GWL_STYLE, GetWindowLongPtrW(dialog, GWL_STYLE) | WS_SYSMENU);
        SetWindowLongPtrW(dialog, GWL_EXSTYLE,
                          GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_LAYERED);
        // Invisible until it fades in.
        SetLayeredWindowAttributes(dialog, 0, 0, LWA_ALPHA);

        AttachRecord(std::move(record));
        r.LayoutDialogButton();
        // The box's buttons, its text and its icon, as on any skinned window.
        InstallControlSkins(r, dialog);
        SkinStaticTexts(r, dialog);
        SkinToolbars(r, dialog);
        r.Skinned = r.Dirty = true;

        const auto previous = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
        r.PreviousProc = reinterpret_cast<WNDPROC>(previous);
        Tag(dialog, &r, 0, r.PreviousProc);
        SetPropValue(dialog, kPropPreviousProc, INT_PTR(previous));
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogFrameProc));
        NumberWindow(dialog);
    } catch (...) {
        // Out of memory: the box keeps the system's look.
    }
}

LRESULT CALLBACK DialogFrameProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    return DispatchToRecord(dialog, msg, wp, lp);
}

LRESULT SkinnedDialog::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCDESTROY:
            KillTimer(Window, FadeTimerId(Window));
            FrameLayer.Reset();
            CloseLitLayer.Reset();
            return OnNcDestroy(msg, wp, lp);
        case WM_CHANGEUISTATE:
            // The focus rectangles and accelerators stay as the skin drew them.
            if (LOWORD(wp) == UIS_INITIALIZE) return 0;
            break;
        case WM_ACTIVATE:
            OnActivate();
            break;
        case WM_SIZE:
            OnSize();
            break;
        case WM_ERASEBKGND:
            // The paint covers the whole window; an erase would only flash.
            return 1;
        case WM_PAINT:
            OnPaint();
            return DefWindowProcW(Window, msg, wp, lp);
        case WM_TIMER:
            if (UINT_PTR(wp) != FadeTimerId(Window)) break;
            OnFadeTick();
            return 0;
        case WM_NCPAINT:
            OnNcPaint();
            return 0;
        case WM_NCACTIVATE:
            return 1;
        case WM_NCHITTEST:
            return HitTest(PointOf(lp));
        case WM_NCLBUTTONDOWN:
            // Pressing the close area neither moves the box nor reaches the system.
            if (wp == HTCLOSE) return 0;
            break;
        case WM_NCMOUSEMOVE:
            if (OnNcMouseMove(wp)) return 0;
            break;
        case WM_NCMOUSELEAVE:
            SetCloseHot(false);
            break;
        case WM_NCLBUTTONUP:
            if (wp != HTCLOSE) break;
            SendMessageW(Window, WM_CLOSE, 0, 0);
            return 0;
        case WM_DRAWITEM:
            if (lp) PaintOwnerDrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            break;
        case WM_DPICHANGED:
            if (lp) OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
            // The dialog's own procedure lays out its controls at the new DPI.
            return Chain(msg, wp, lp);
        case WM_CTLCOLORSTATIC:
            if (HBRUSH brush =
                    OnControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
                return reinterpret_cast<LRESULT>(brush);
            break;
    }
    return Chain(msg, wp, lp);
}

void SkinnedDialog::OnActivate() {
    if (!DialogActivated) return;
    // Once: taken out of the record before it runs.
    const Handler activated = std::exchange(DialogActivated, nullptr);
    activated();
}

void SkinnedDialog::OnSize() {
    SetRoundRegion(Window, WindowRectAtOrigin(Window), true, Dpi);
    LayoutDialogButton();
}

void SkinnedDialog::OnDpiChanged(int dpi, const RECT& r) {
    if (dpi <= 0) return;
    if (dpi != Dpi) {
        Dpi = dpi;
        ScaleDialogButton();
        // Nothing drawn at the old scale is used again.
        FrameLayer.Reset();
        CloseLitLayer.Reset();
        Dirty = true;
    }
    SetWindowPos(Window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (Forgotten()) return;
    // The region and the button at the new scale, whether the size changed
    // or not.
    OnSize();
    InvalidateRect(Window, nullptr, FALSE);
}

void SkinnedDialog::OnPaint() {
    {
        win::PaintDc paint(Window);
        Paint();
    }
    if (DialogFadeStarted) return;
    DialogFadeStarted = true;
    // Without a timer the box would stay invisible: show it at once.
    if (!SetTimer(Window, FadeTimerId(Window), kDialogFadeMilliseconds, nullptr))
        SetLayeredWindowAttributes(Window, 0, BYTE(kFullAlpha), LWA_ALPHA);
}

// One step up; the alpha never goes down, and the last step stops the timer.
void SkinnedDialog::OnFadeTick() {
    int step = ++DialogFadeStep;
    if (step >= kDialogFadeSteps) {
        step = kDialogFadeSteps;
        KillTimer(Window, FadeTimerId(Window));
    }
    SetLayeredWindowAttributes(Window, 0, BYTE(step * kDialogFadeAlphaStep), LWA_ALPHA);
}

void SkinnedDialog::OnNcPaint() {
    // The frame is the skin's: put back what the last paint drew.
    if (!BackgroundDC.bitmap()) return;
    const RECT r = WindowRectAtOrigin(Window);
    DialogWindowDC dc(Window);
    if (dc) BitBlt(dc.get(), 0, 0, r.right, r.bottom, BackgroundDC.get(), 0, 0, SRCCOPY);
}

bool SkinnedDialog::OnNcMouseMove(WPARAM hit) {
    if (hit != HTCLOSE) {
        SetCloseHot(false);
        return false;
    }
    if (!DialogCloseHot) {
        SetCloseHot(true);
        // The mouse may leave the window straight from the button.
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
        tme.hwndTrack = Window;
        TrackMouseEvent(&tme);
    }
    return true;
}

void SkinnedDialog::SetCloseHot(bool hot) {
    if (DialogCloseHot == hot) return;
    DialogCloseHot = hot;
    for (int i = 1; i <= ButtonCount(); ++i) {
        if (ComposeCloseButton(i, hot, true)) continue;
        gfx::GfxGraphics g;
        PaintCloseButton(i, g, false, hot);
    }
}

// The message text and icon are static controls that fill their background
// with the brush of the colour message: the skin background behind them.
HBRUSH SkinnedDialog::OnControlColour(HDC dc, HWND control) {
    if (!dc || !control) return nullptr;
    if (!BackgroundDC.bitmap() && !Render()) return nullptr;
    return SeeThroughBrush(dc, control, std::nullopt);
}

void SkinnedDialog::ScaleDialogButton() {
    const auto picture = assets::PictureFor(assets::Picture::DialogClose, Dpi);
    for (CaptionButton& b : CaptionButtons) {
        b.width = Px(b.width96);
        b.height = Px(kCaptionButtonHeight);
        b.image.assign(picture.begin(), picture.end());
    }
    StripWidth = Px(kCloseButtonWidth) + Px(kStripMargin);
    StripHeight = Px(kStripHeight);
}

void SkinnedDialog::LayoutDialogButton() {
    const int W = WindowRectAtOrigin(Window).right;
    const int area = Px(kCloseAreaWidth);
    StripX = W - area;
    for (CaptionButton& b : CaptionButtons) {
        b.left = float(W - area);
        b.top = 0;
        b.rectWidth = float(area);
        b.rectHeight = float(StripHeight);
    }
}

bool SkinnedDialog::PrepareBuffer(int W, int H) {
    if (BackgroundDC.Holds(W, H)) return true;
    win::Bitmap bitmap = MakeBufferBitmap(W, H);
    if (!bitmap) return false;
    // The buffer owns each bitmap and frees it once, when the next render
    // replaces it or the record goes.
    BackgroundDC.Select(std::move(bitmap));
    if (!BackgroundDC.get() || !BackgroundDC.bitmap()) return false;
    return true;
}

void SkinnedDialog::Draw(HDC dc, int W, int H, bool hot) {
    gfx::GfxGraphics g;
    if (!g.CreateFromHDC(dc)) return;
    g.Clear(ToArgb(Globals().BaseColour, 255));
    PaintDialogBackground(g, W, H, Dpi);
    PaintDialogBorder(g, W, H, Dpi);
    g.Flush(gp::FlushIntentionSync);
    if (HICON icon = Globals().AppIcon.get())
        DrawIconEx(dc, Px(kIconOffset), Px(kIconOffset), icon, Px(kIconSize), Px(kIconSize), 0,
                   nullptr, DI_NORMAL);
    // The light look's ink and glow are the look's own.
    const LookColours& look = CurrentLook();
    GlowText(g, ControlText(Window),
             gp::RectF(float(Px(kTitleLeft)), 0, float(W), float(Px(kTitleHeight))), look.ink,
             look.glow, Px(kTitleGlow), FaceOr("黑体"), int(gp::FontStyleRegular),
             float(Px(kTitleFontSize)), gp::StringAlignmentNear, gp::StringAlignmentCenter, Dpi);
    for (int i = 1; i <= ButtonCount(); ++i) PaintCloseButton(i, g, true, hot);
}

std::uint64_t SkinnedDialog::FrameKey(int W, int H) const {
    const SkinGlobals& s = Globals();
    LayerKey key;
    key.Add(ControlText(Window))
        .Add(PictureKey(s.BackgroundImage))
        .Add(std::uint64_t(s.BaseColour))
        .Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(s.AppIcon.get())))
        .Add(std::uint64_t(W))
        .Add(std::uint64_t(H))
        .Add(std::uint64_t(Dpi));
    for (const CaptionButton& b : CaptionButtons) {
        key.Add(PictureKey(b.image));
        const int rect[4] = {int(b.left), int(b.top), int(b.rectWidth), int(b.rectHeight)};
        key.Add(rect, sizeof rect);
    }
    return key.value();
}

bool SkinnedDialog::Render() {
    if (!Window) return false;
    const RECT r = WindowRectAtOrigin(Window);
    const int W = r.right, H = r.bottom;
    if (!PrepareBuffer(W, H)) return false;
    HDC frame = FrameLayer.Get(W, H, FrameKey(W, H),
                               [this](HDC dc, int w, int h) { Draw(dc, w, h, false); });
    if (!frame) return RenderAfresh();
    BitBlt(BackgroundDC.get(), 0, 0, W, H, frame, 0, 0, SRCCOPY);
    // A repaint while the mouse is on the close button keeps it lit.
    if (DialogCloseHot)
        for (int i = 1; i <= ButtonCount(); ++i) ComposeCloseButton(i, true, false);
    Dirty = false;
    return true;
}

bool SkinnedDialog::RenderAfresh() {
    if (!Window) return false;
    const RECT r = WindowRectAtOrigin(Window);
    if (!PrepareBuffer(r.right, r.bottom)) return false;
    Draw(BackgroundDC.get(), r.right, r.bottom, DialogCloseHot);
    Dirty = false;
    return true;
}

bool SkinnedDialog::ComposeCloseButton(int i, bool hot, bool copy) {
    const CaptionButton* button = Button(i);
    HDC buffer = BackgroundDC.get();
    const RECT R = WindowRectAtOrigin(Window);
    if (!button || !buffer || !FrameLayer.Holds(R.right, R.bottom, FrameKey(R.right, R.bottom)))
        return false;
    const int x = int(button->left), y = int(button->top);
    const int w = int(button->rectWidth), h = int(button->rectHeight);
    HDC face = FrameLayer.dc();
    int fx = x, fy = y;
    if (hot) {
        LayerKey key;
        key.Add(FrameKey(R.right, R.bottom)).Add(std::uint64_t(i));
        face = CloseLitLayer.Get(w, h, key.value(), [&](HDC dc, int, int) {
            BitBlt(buffer, x, y, w, h, FrameLayer.dc(), x, y, SRCCOPY);
            gfx::GfxGraphics g;
            if (g.CreateFromHDC(buffer)) PaintCloseButton(i, g, true, true);
            g.DeleteGraphics();
            BitBlt(dc, 0, 0, w, h, buffer, x, y, SRCCOPY);
        });
        if (!face) return false;
        fx = fy = 0;
    }
    BitBlt(buffer, x, y, w, h, face, fx, fy, SRCCOPY);
    if (copy) {
        DialogWindowDC dc(Window);
        if (dc) BitBlt(dc.get(), x, y, w, h, buffer, x, y, SRCCOPY);
    }
    return true;
}

void SkinnedDialog::Paint() {
    if (!Render()) return;
    const RECT r = WindowRectAtOrigin(Window);
    DialogWindowDC dc(Window);
    if (dc) BitBlt(dc.get(), 0, 0, r.right, r.bottom, BackgroundDC.get(), 0, 0, SRCCOPY);
}

void SkinnedDialog::PaintCloseButton(int i, gfx::GfxGraphics& g, bool noCopy, bool hot) {
    const CaptionButton* button = Button(i);
    if (!BackgroundDC.get() || !button) return;
    const RECT R = WindowRectAtOrigin(Window);
    const int x = int(button->left), y = int(button->top);
    const int w = int(button->rectWidth), h = int(button->rectHeight);
    HDC buffer = BackgroundDC.get();
    if (!noCopy && !g.CreateFromHDC(buffer)) return;

    // Both states stay inside the button, whoever attached the graphics: a
    // full render's title and icon and the border lines are never touched,
    // and each state is painted from the background up, so hovering leaves
    // no trace.
    const gp::GraphicsState state = g.SaveGraphics();
    g.SetClipRectI(x, y + Px(kCloseClipInset), w - Px(kCloseClipInset), h);
    PaintDialogBackground(g, R.right, R.bottom, Dpi);
    if (hot) PaintCloseHighlight(g, x, y, w, h, Dpi);
    const LookColours& look = CurrentLook();
    if (look.gradients)
        DrawSized(g, button->image, x, y + Px(kClosePictureTop), button->width, button->height);
    else
        DrawPlainGlyph(g, button->image, x, y + Px(kClosePictureTop), button->width, button->height,
                       hot ? look.highlightInk : look.ink);
    g.RestoreGraphics(state);

    if (!noCopy) {
        g.DeleteGraphics();
        DialogWindowDC dc(Window);
        if (dc) BitBlt(dc.get(), x, y, w, h, buffer, x, y, SRCCOPY);
    }
}

LRESULT SkinnedDialog::HitTest(POINT at) const {
    RECT R{};
    GetWindowRect(Window, &R);
    return CloseAreaHit(R, StripX, at, Dpi);
}

void PaintDialog(HWND dialog) {
    SkinnedDialog* d = dynamic_cast<SkinnedDialog*>(RecordOfWindow(dialog));
    if (!d) return;
    KeepRecord keep(d);
    d->Paint();
}

LRESULT HitTestDialog(HWND dialog, LPARAM position) {
    if (const auto* d = dynamic_cast<const SkinnedDialog*>(RecordOfWindow(dialog)))
        return d->HitTest(PointOf(position));
    // No record: the close area as the box would lay it out.
    RECT R{};
    GetWindowRect(dialog, &R);
    const int dpi = win::DpiOf(dialog);
    return CloseAreaHit(R, (R.right - R.left) - win::Scale(kCloseAreaWidth, dpi), PointOf(position),
                        dpi);
}

}  // namespace skin
