// Skinned message boxes. The dialog keeps its system frame, so everything
// here is in window coordinates: the back buffer covers the whole window
// rectangle and reaches the screen through the window DC.
#include "skin/dialog.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/buttons.h"
#include "skin/controls/installers.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/statics_panels.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr int kRegionCorner = 5;
constexpr int kCloseImageWidth = 38;
constexpr int kCloseImageHeight = 18;
// The close button's rectangle: the last 36 pixels of the window's width.
constexpr int kCloseAreaWidth = 36;
constexpr int kStripHeight = 22;
constexpr int kStripWidth = kCloseImageWidth + 0 + 3;
constexpr int kFullAlpha = kDialogFadeSteps * kDialogFadeAlphaStep;

RECT WindowRectAtOrigin(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    return r;
}

void ApplyDialogRegion(HWND dialog) {
    const RECT r = WindowRectAtOrigin(dialog);
    win::Region region(
        CreateRoundRectRgn(0, 0, r.right + 1, r.bottom + 1, kRegionCorner, kRegionCorner));
    // Once the system has it, the region is the system's to free.
    if (region && SetWindowRgn(dialog, region.get(), TRUE)) region.release();
}

// Draws a picture at its pixel size, whatever resolution its file declares.
void DrawAtPixelSize(gfx::GfxGraphics& g, const Bytes& bytes, float x, float y) {
    gfx::GfxImage image;
    if (bytes.empty() || !image.LoadFromBytes(bytes)) return;
    g.DrawImageRect(image, x, y, float(image.GetImageWidth()), float(image.GetImageHeight()));
}

// The dialog's background: base colour, the picture showing faintly through
// a light wash, and a caption band darkening downwards. An opaque fill
// rather than Clear, so that a clip keeps it to one button.
void PaintDialogBackground(gfx::GfxGraphics& g, int W, int H) {
    const SkinGlobals& s = Globals();
    const float w = float(W), h = float(H);
    gfx::GfxSolidBrush base;
    if (base.CreateSolidFill(ToArgb(s.BaseColour, 255))) g.FillRectangle(base, 0, 0, w, h);
    DrawAtPixelSize(g, s.BackgroundImage, 0, 0);
    gfx::GfxSolidBrush tint, wash;
    if (tint.CreateSolidFill(ToArgb(s.BaseColour, 220))) g.FillRectangle(tint, 0, 0, w, h);
    if (wash.CreateSolidFill(ToArgb(0xFFFFFF, 100))) g.FillRectangle(wash, 0, 0, w, h);
    gfx::GfxLinearBrush band;
    if (band.Create({0, 0}, {0, 30}, ToArgb(0xFFFFFF, 100), ToArgb(0x000000, 20)))
        g.FillRectangle(band, 0, 0, w, 26);
}

void PaintDialogBorder(gfx::GfxGraphics& g, int W, int H) {
    gfx::GfxPath outer, inner;
    outer.Create();
    inner.Create();
    AddRoundRect(outer, 0, 0, float(W - 1), float(H - 1), 5);
    AddRoundRect(inner, 1, 1, float(W - 3), float(H - 3), 3);
    gfx::GfxPen dark, light;
    if (dark.Create(ToArgb(0x000000, 120), 1)) g.DrawPath(dark, outer);
    if (light.Create(ToArgb(0xFFFFFF, 180), 1)) g.DrawPath(light, inner);
}

win::Bitmap MakeBufferBitmap(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    gfx::GfxBitmap bitmap;
    if (!bitmap.Create(w, h, PixelFormat32bppARGB)) return {};
    return bitmap.GetHBITMAP(0);
}

// Everything of the window into the back buffer: background, border, icon,
// title and close button. False when there is nothing to draw on.
bool RenderDialog(int slot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->Window) return false;
    HWND dialog = rec->Window;
    const RECT r = WindowRectAtOrigin(dialog);
    const int W = r.right, H = r.bottom;
    win::Bitmap bitmap = MakeBufferBitmap(W, H);
    if (!bitmap) return false;
    // The buffer owns each bitmap and frees it once, when the next render
    // replaces it or the record goes; the properties only mirror them.
    rec->BackgroundDC.Select(std::move(bitmap));
    HDC buffer = rec->BackgroundDC.get();
    if (!buffer || !rec->BackgroundDC.bitmap()) return false;
    SetPropA(dialog, kPropBackBuffer, rec->BackgroundDC.bitmap());
    SetPropA(dialog, kPropOriginalBitmap, rec->BackgroundDC.original());

    gfx::GfxGraphics g;
    if (!g.CreateFromHDC(buffer)) return false;
    g.Clear(ToArgb(Globals().BaseColour, 255));
    PaintDialogBackground(g, W, H);
    PaintDialogBorder(g, W, H);
    g.Flush(gp::FlushIntentionSync);
    if (HICON icon = Globals().AppIcon.get())
        DrawIconEx(buffer, 5, 5, icon, 17, 17, 0, nullptr, DI_NORMAL);
    GlowText(g, ControlText(dialog), gp::RectF(25, 0, float(W), 30), 0x000000, 0xFFFFFF, 4,
             std::string("黑体"), int(gp::FontStyleRegular), 11.f, gp::StringAlignmentNear,
             gp::StringAlignmentCenter);
    // A repaint while the mouse is on the close button keeps it lit.
    for (int i = 1; i <= rec->ButtonCount(); ++i)
        PaintDialogCloseButton(slot, i, g, true, rec->DialogCloseHot != 0);
    g.DeleteGraphics();
    rec->Dirty = 0;
    return true;
}

void StartFade(HWND dialog) {
    // Without a timer the box would stay invisible: show it at once.
    if (!SetTimer(dialog, FadeTimerId(dialog), kDialogFadeMilliseconds, nullptr))
        SetLayeredWindowAttributes(dialog, 0, BYTE(kFullAlpha), LWA_ALPHA);
}

// One step up; the alpha never goes down, and the last step stops the timer.
void FadeStep(HWND dialog, WindowSkinRecord* rec) {
    int step = rec ? ++rec->DialogFadeStep : kDialogFadeSteps;
    if (step >= kDialogFadeSteps) {
        step = kDialogFadeSteps;
        KillTimer(dialog, FadeTimerId(dialog));
    }
    SetLayeredWindowAttributes(dialog, 0, BYTE(step * kDialogFadeAlphaStep), LWA_ALPHA);
}

void PaintCloseButtons(int slot, bool hot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    for (int i = 1; i <= rec->ButtonCount(); ++i) {
        gfx::GfxGraphics g;
        PaintDialogCloseButton(slot, i, g, false, hot);
    }
}

// The message text and icon are static controls that fill their background
// with the brush of the colour message: the skin background behind them.
HBRUSH SeeThroughBrush(int slot, HDC dc, HWND control) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !dc || !control) return nullptr;
    if (!rec->BackgroundDC.bitmap() && !RenderDialog(slot)) return nullptr;
    ControlBrush made = MakeBackgroundBrush(control, std::nullopt);
    if (!made.brush) return nullptr;
    SetTextColor(dc, TextColourOf(control));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = made.brush.get();
    SetPropA(control, kPropSeeThroughBitmap, made.bitmap.get());
    SetPropA(control, kPropSeeThroughBrush, brush);
    rec->ControlBrushes[control] = std::move(made);
    return brush;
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
        if (!dialog || !IsWindow(dialog) || FindWindowSlot(dialog) >= 1) return;
        ApplyDialogRegion(dialog);

        auto record = std::make_unique<WindowSkinRecord>();
        WindowSkinRecord& r = *record;
        r.Window = dialog;
        r.CaptionHeight = kDialogCaptionHeight;
        r.ShowHelpButton = r.ShowMenuButton = r.HasMinimizeBox = r.HasMaximizeBox = 0;
        r.ShowCloseButton = r.FrameEnabled = r.ShowTitle = 1;
        r.Resizable = r.CaptionGloss = r.TitleBold = 0;
        r.TitleColour = 0xFFFFFF;
        r.TitleHaloColour = 0x808080;
        r.TitleFont = "宋体";
        r.TitleFontSize = 13;
        CaptionButton close;
        close.width = kCloseImageWidth;
        close.height = kCloseImageHeight;
        close.image.assign(assets::ImgDialogClose.begin(), assets::ImgDialogClose.end());
        close.kind = kCaptionClose;
        close.tooltip = "关闭";
        r.CaptionButtons.push_back(std::move(close));
        r.StripWidth = kStripWidth;
        r.StripHeight = kStripHeight;
        r.StripY = 0;
        r.Skinned = r.Dirty = 1;
        r.DialogActivated = std::move(activated);

        SetWindowLongPtrA(dialog, GWL_STYLE, GetWindowLongPtrA(dialog, GWL_STYLE) | WS_SYSMENU);
        SetWindowLongPtrA(dialog, GWL_EXSTYLE,
                          GetWindowLongPtrA(dialog, GWL_EXSTYLE) | WS_EX_LAYERED);
        // Invisible until it fades in.
        SetLayeredWindowAttributes(dialog, 0, 0, LWA_ALPHA);

        const int slot = AppendRecord(std::move(record));
        LayoutDialogButton(slot);
        // The box's buttons, its text and its icon, as on any skinned window.
        InstallControlSkins(slot, dialog);
        SkinStaticTexts(slot, dialog);
        SkinToolbars(slot, dialog);
        if (WindowSkinRecord* rec = Record(slot)) rec->Skinned = rec->Dirty = 1;

        const auto previous = GetWindowLongPtrA(dialog, GWLP_WNDPROC);
        SetPropA(dialog, kPropPreviousProc, reinterpret_cast<HANDLE>(previous));
        SetPropA(dialog, kPropSlot, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(slot)));
        SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogFrameProc));
    } catch (...) {
        // Out of memory: the box keeps the system's look.
    }
}

void LayoutDialogButton(int slot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    const int W = WindowRectAtOrigin(rec->Window).right;
    rec->StripX = W - kCloseAreaWidth;
    for (CaptionButton& b : rec->CaptionButtons) {
        b.left = float(W - kCloseAreaWidth);
        b.top = 0;
        b.rectWidth = float(kCloseAreaWidth);
        b.rectHeight = float(kStripHeight);
    }
}

void PaintDialog(HWND dialog) {
    int slot = 0;
    WindowSkinRecord* rec = LiveRecord(dialog, slot);
    if (!rec || !RenderDialog(slot)) return;
    const RECT r = WindowRectAtOrigin(dialog);
    DialogWindowDC dc(dialog);
    if (dc) BitBlt(dc.get(), 0, 0, r.right, r.bottom, rec->BackgroundDC.get(), 0, 0, SRCCOPY);
}

void PaintDialogCloseButton(int slot, int i, gfx::GfxGraphics& g, bool noCopy, bool hot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->BackgroundDC.get()) return;
    const CaptionButton* button = rec->Button(i);
    if (!button) return;
    const RECT R = WindowRectAtOrigin(rec->Window);
    const int x = int(button->left), y = int(button->top);
    const int w = int(button->rectWidth), h = int(button->rectHeight);
    HDC buffer = rec->BackgroundDC.get();
    if (!noCopy && !g.CreateFromHDC(buffer)) return;

    // Both states stay inside the button, whoever attached the graphics: a
    // full render's title and icon and the border lines are never touched,
    // and each state is painted from the background up, so hovering leaves
    // no trace.
    const gp::GraphicsState state = g.SaveGraphics();
    g.SetClipRectI(x, y + 2, w - 2, h);
    PaintDialogBackground(g, R.right, R.bottom);
    if (hot) {
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        gfx::GfxPath lit, rim;
        lit.Create();
        rim.Create();
        AddRoundRect(lit, float(x + 6), float(y + 2), float(w - 12), float(h - 4), 5);
        AddRoundRect(rim, float(x + 7), float(y + 3), float(w - 14), float(h - 6), 3);
        gfx::GfxLinearBrush red;
        if (red.Create({float(x + 3), float(y + 2)}, {float(x + 3), float(y + h - 2)},
                       ToArgb(0xFFFFFF, 10), ToArgb(0x0000FF, 200)))
            g.FillPath(red, lit);
        gfx::GfxPen dark, light;
        if (dark.Create(ToArgb(0x000000, 100), 1)) g.DrawPath(dark, lit);
        if (light.Create(ToArgb(0xFFFFFF, 130), 1)) g.DrawPath(light, rim);
    }
    DrawAtPixelSize(g, button->image, float(x), float(y + 3));
    g.RestoreGraphics(state);

    if (!noCopy) {
        g.DeleteGraphics();
        DialogWindowDC dc(rec->Window);
        if (dc) BitBlt(dc.get(), x, y, w, h, buffer, x, y, SRCCOPY);
    }
}

LRESULT HitTestDialog(HWND dialog, LPARAM position) {
    const int x = int(short(LOWORD(position))), y = int(short(HIWORD(position)));
    RECT R{};
    GetWindowRect(dialog, &R);
    int slot = 0;
    const WindowSkinRecord* rec = LiveRecord(dialog, slot);
    const int stripX = rec ? rec->StripX : (R.right - R.left) - kCloseAreaWidth;
    if (R.left + stripX < x && x < R.right - 5 && R.top + 3 < y && y <= R.top + 25) return HTCLOSE;
    return HTCAPTION;
}

void GlowText(gfx::GfxGraphics& graphics, const std::string& text, const gp::RectF& rect,
              COLORREF textColour, COLORREF glowColour, int factor, Opt<std::string> family,
              Opt<int> style, Opt<float> size, gp::StringAlignment alignment,
              gp::StringAlignment lineAlignment) {
    const std::string face = family.present ? family.value : std::string("宋体");
    const float em = float(int(size.present ? size.value : 13.f));
    const int fontStyle = style.present ? style.value : int(gp::FontStyleRegular);
    const int w = int(rect.Width), h = int(rect.Height);
    // A factor below 1 would divide by zero; 1 gives a glow without blur.
    const int c = std::max(factor, 1);
    if (w <= 0 || h <= 0 || text.empty()) return;

    gfx::GfxFontFamily fontFamily;
    if (!fontFamily.CreateFromName(face.c_str())) return;
    gfx::GfxStringFormat format;
    format.Create();
    format.SetAlign(alignment);
    format.SetLineAlign(lineAlignment);
    const gp::RectF layout(0, float(c) / 2, float(w), float(h));
    auto textPath = [&](gfx::GfxPath& path) {
        path.Create();
        path.AddString(text.c_str(), fontFamily, em, layout, fontStyle, &format);
    };

    gfx::GfxBitmap canvas;
    if (!canvas.Create(w, h, PixelFormat32bppARGB)) return;
    {
        gfx::GfxGraphics g;
        if (!g.CreateFromImage(canvas)) return;
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.SetCompositingQuality(gp::CompositingQualityHighQuality);
        g.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
        g.SetPixelOffsetMode(gp::PixelOffsetModeNone);

        // The text in the glow colour, shrunk and stretched back: a soft blur.
        gfx::GfxPath outline;
        textPath(outline);
        gfx::GfxPen glowPen;
        gfx::GfxSolidBrush glowFill;
        if (glowPen.Create(ToArgb(glowColour, 255), 1)) g.DrawPath(glowPen, outline);
        if (glowFill.CreateSolidFill(ToArgb(glowColour, 255))) g.FillPath(glowFill, outline);
        const int sw = w / c, sh = h / c;
        gfx::GfxBitmap small;
        if (sw > 0 && sh > 0 && small.Create(sw, sh, PixelFormat32bppARGB)) {
            {
                gfx::GfxGraphics sg;
                if (sg.CreateFromImage(small)) {
                    sg.SetPixelOffsetMode(gp::PixelOffsetModeNone);
                    sg.SetInterpolationMode(gp::InterpolationModeHighQualityBicubic);
                    sg.DrawImageRect(canvas, 0, 0, float(sw), float(sh));
                }
            }
            g.Clear(0);
            g.DrawImageRect(small, 0, 0, float(w), float(h));
        }

        // The text itself over its glow.
        gfx::GfxPath body;
        textPath(body);
        gfx::GfxPen edge;
        if (edge.Create(ToArgb(glowColour, 120), 2)) g.DrawPath(edge, body);
        gfx::GfxSolidBrush ink;
        if (ink.CreateSolidFill(ToArgb(textColour, 255)))
            for (int k = 0; k < 4; ++k) g.FillPath(ink, body);
    }
    graphics.DrawImageRect(canvas, rect.X, rect.Y, float(w), float(h));
}

LRESULT CALLBACK DialogFrameProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        int slot = 0;
        WindowSkinRecord* rec = nullptr;
        switch (msg) {
            case WM_NCDESTROY: {
                auto previous = reinterpret_cast<WNDPROC>(GetPropA(dialog, kPropPreviousProc));
                KillTimer(dialog, FadeTimerId(dialog));
                ForgetWindow(dialog);
                const LRESULT result = previous ? CallWindowProcA(previous, dialog, msg, wp, lp)
                                                : DefWindowProcA(dialog, msg, wp, lp);
                RemovePropA(dialog, kPropPreviousProc);
                RemovePropA(dialog, kPropSlot);
                return result;
            }

            case WM_CHANGEUISTATE:
                if (LOWORD(wp) == UIS_INITIALIZE) return 0;
                break;

            case WM_ACTIVATE:
                if ((rec = LiveRecord(dialog, slot)) && rec->DialogActivated) {
                    // Once: taken out of the record before it runs.
                    const Handler activated = std::exchange(rec->DialogActivated, nullptr);
                    activated();
                }
                break;

            case WM_SIZE:
                if ((rec = LiveRecord(dialog, slot))) {
                    ApplyDialogRegion(dialog);
                    LayoutDialogButton(slot);
                }
                break;

            case WM_ERASEBKGND:
                // The paint covers the whole window; an erase would only flash.
                return 1;

            case WM_PAINT: {
                PAINTSTRUCT ps;
                BeginPaint(dialog, &ps);
                PaintDialog(dialog);
                EndPaint(dialog, &ps);
                if ((rec = LiveRecord(dialog, slot)) && !rec->DialogFadeStarted) {
                    rec->DialogFadeStarted = 1;
                    StartFade(dialog);
                }
                return DefWindowProcA(dialog, msg, wp, lp);
            }

            case WM_TIMER:
                if (UINT_PTR(wp) == FadeTimerId(dialog)) {
                    FadeStep(dialog, LiveRecord(dialog, slot));
                    return 0;
                }
                break;

            case WM_NCPAINT:
                // The frame is the skin's: put back what the last paint drew.
                if ((rec = LiveRecord(dialog, slot)) && rec->BackgroundDC.bitmap()) {
                    const RECT r = WindowRectAtOrigin(dialog);
                    DialogWindowDC dc(dialog);
                    if (dc)
                        BitBlt(dc.get(), 0, 0, r.right, r.bottom, rec->BackgroundDC.get(), 0, 0,
                               SRCCOPY);
                }
                return 0;

            case WM_NCACTIVATE:
                return 1;

            case WM_NCHITTEST:
                return HitTestDialog(dialog, lp);

            case WM_NCLBUTTONDOWN:
                if (wp == HTCLOSE) return 0;
                break;

            case WM_NCMOUSEMOVE:
                rec = LiveRecord(dialog, slot);
                if (wp == HTCLOSE) {
                    if (rec && !rec->DialogCloseHot) {
                        rec->DialogCloseHot = 1;
                        PaintCloseButtons(slot, true);
                        // The mouse may leave the window straight from the button.
                        TRACKMOUSEEVENT tme{};
                        tme.cbSize = sizeof tme;
                        tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
                        tme.hwndTrack = dialog;
                        TrackMouseEvent(&tme);
                    }
                    return 0;
                }
                if (rec && rec->DialogCloseHot) {
                    rec->DialogCloseHot = 0;
                    PaintCloseButtons(slot, false);
                }
                break;

            case WM_NCMOUSELEAVE:
                if ((rec = LiveRecord(dialog, slot)) && rec->DialogCloseHot) {
                    rec->DialogCloseHot = 0;
                    PaintCloseButtons(slot, false);
                }
                break;

            case WM_NCLBUTTONUP:
                if (wp == HTCLOSE) {
                    SendMessageA(dialog, WM_CLOSE, 0, 0);
                    return 0;
                }
                break;

            case WM_DRAWITEM:
                if (lp && (rec = LiveRecord(dialog, slot))) {
                    DRAWITEMSTRUCT item;
                    std::memcpy(&item, reinterpret_cast<const void*>(lp), sizeof item);
                    PaintOwnerDrawButton(slot, item);
                }
                break;

            case WM_CTLCOLORSTATIC:
                if ((rec = LiveRecord(dialog, slot))) {
                    if (HBRUSH brush = SeeThroughBrush(slot, reinterpret_cast<HDC>(wp),
                                                       reinterpret_cast<HWND>(lp)))
                        return reinterpret_cast<LRESULT>(brush);
                }
                break;
        }
    } catch (...) {
        // Nothing may cross the window procedure; the message still goes on.
    }
    return CallPrevious(dialog, msg, wp, lp);
}

}  // namespace skin
