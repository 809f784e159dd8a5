// The caption buttons of a skinned frame: their layout in the strip at the
// top right, the hit test, the hover fade (a 20 ms timer whose id is the
// window), the click actions, and the painting of a button in its normal,
// highlighted and pressed looks against the cached caption band.
#include "skin/caption_buttons.h"

#include <cstdint>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/controls/primitives.h"
#include "skin/frame_pixels.h"
#include "skin/look.h"
#include "skin/picture_cache.h"
#include "skin/plain_glyph.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// The mouse counts as over the strip a little left of it, so that the timer
// runs before the first button is entered.
constexpr int kStripHoverSlack = 2;
// Size of the arc box at the close button's top-right corner, passed through Px before use.
constexpr int kCloseCorner = 5;
// The highlight's white rim covers the top 80 % of the button.
constexpr double kRimShare = 0.8;

// Fills path with a gradient running from top at y to bottom at y + h. Returns false when the
// brush cannot be made.
bool FillVertical(gfx::GfxGraphics& g, const gfx::GfxPath& path, float x, float y, float h,
                  gp::ARGB top, gp::ARGB bottom) {
    gfx::GfxLinearBrush brush;
    if (!brush.Create({x, y}, {x, y + h}, top, bottom)) return false;
    return g.FillPath(brush, path);
}

// Outline open at the bottom with only its top-right corner rounded, like the
// window's own corner above the close button.
void AddCloseShape(gfx::GfxPath& path, float x, float y, float w, float h, float r) {
    // The arc's box is r by r, so the corner radius is r / 2. The figure stays open, and filling
    // it joins the two bottom ends.
    path.AddLine(x, y + h, x, y);
    path.AddLine(x, y, x + w - r, y);
    path.AddArc(x + w - r, y, r, r, 270, 90);
    path.AddLine(x + w, y + r, x + w, y + h);
}

// The pressed look: the close button red at the top, the others darkened.
void FillPressed(gfx::GfxGraphics& g, bool close, int x, int y, int w, int h, float corner) {
    gfx::GfxPath path;
    path.Create();
    if (close)
        AddCloseShape(path, float(x), float(y), float(w), float(h), corner);
    else
        path.AddRectangle(float(x), float(y), float(w), float(h));
    const LookColours& look = CurrentLook();
    if (close)
        FillVertical(g, path, float(x), float(y), float(h), ToArgb(kRed, 255),
                     ToArgb(look.light, 30));
    else
        FillVertical(g, path, float(x), float(y), float(h), ToArgb(look.shade, 80),
                     ToArgb(look.light, 5));
}

// High contrast's hot or pressed button: the system's highlight, flat.
void FillHighlight(gfx::GfxGraphics& g, int x, int y, int w, int h) {
    gfx::GfxSolidBrush brush;
    if (brush.CreateSolidFill(ToArgb(CurrentLook().highlight, 255)))
        g.FillRectangle(brush, float(x), float(y), float(w), float(h));
}

// The skin's own picture of a standard button, drawn for `dpi`.
std::span<const unsigned char> StandardPicture(CaptionButtonKind kind, bool alternate, int dpi) {
    using assets::Picture;
    Picture p = Picture::CaptionClose;
    switch (kind) {
        case CaptionButtonKind::Help:
            p = Picture::CaptionBubble;
            break;
        case CaptionButtonKind::Menu:
            p = Picture::CaptionMenu;
            break;
        case CaptionButtonKind::Minimize:
            p = Picture::CaptionMinimize;
            break;
        case CaptionButtonKind::Maximize:
            p = alternate ? Picture::CaptionRestore : Picture::CaptionMaximize;
            break;
        default:
            break;
    }
    return assets::PictureFor(p, dpi);
}

}  // namespace

// Prefers the smallest DPI at or above the requested one, and otherwise the largest below it. For
// 144 with 120, 192 and 288 the result is 192. With only 120 and 132 it is 132. Entries with no
// bytes or at 96 DPI or less are skipped.
const LargerPicture* LargerForDpi(const std::vector<LargerPicture>& larger, int dpi) {
    if (dpi <= win::kDefaultDpi) return nullptr;
    const LargerPicture* best = nullptr;
    for (const LargerPicture& p : larger) {
        if (p.bytes.empty() || p.dpi <= win::kDefaultDpi) continue;
        const bool enough = p.dpi >= dpi, bestEnough = best && best->dpi >= dpi;
        if (!best || (enough && (!bestEnough || p.dpi < best->dpi)) ||
            (!enough && !bestEnough && p.dpi > best->dpi))
            best = &p;
    }
    return best;
}

// Only standard, non-custom buttons reload their pictures. StripWidth adds one Px(1) gap per pair
// of neighbours plus Px(kStripMargin).
void SkinnedFrame::ScaleCaptionButtons() {
    int sum = 0;
    for (CaptionButton& b : CaptionButtons) {
        b.width = Px(b.width96);
        b.height = Px(kCaptionButtonHeight);
        sum += b.width;
        if (!b.standardPictures || b.kind == CaptionButtonKind::Custom) continue;
        const auto picture = StandardPicture(b.kind, false, Dpi);
        b.image.assign(picture.begin(), picture.end());
        if (b.kind == CaptionButtonKind::Maximize) {
            const auto restore = StandardPicture(b.kind, true, Dpi);
            b.alternateImage.assign(restore.begin(), restore.end());
        }
    }
    // A gap between neighbours, and the margin.
    StripWidth = sum + (ButtonCount() - 1) * Px(1) + Px(kStripMargin);
    StripHeight = Px(kStripHeight);
}

// Without a window, StripX keeps its value. Tooltip tool ids are the same 1-based indices that
// Button(i) takes.
void SkinnedFrame::LayoutCaptionButtons() {
    if (Window) {
        RECT r{};
        GetClientRect(Window, &r);
        StripX = r.right - StripWidth + 1;
        StripHeight = Px(kStripHeight);
    }
    int left = StripX + Px(2);
    for (int i = 1; i <= ButtonCount(); ++i) {
        CaptionButton& b = *Button(i);
        b.left = float(left);
        left += b.width + Px(1);
        b.top = float(StripY + Px(1));
        b.rectWidth = float(b.kind == CaptionButtonKind::Close ? Px(kCloseHitWidth) : b.width);
        b.rectHeight = float(b.height);
        const RECT tool{int(b.left), int(b.top), int(b.left + b.rectWidth),
                        int(b.top + b.rectHeight)};
        Tooltip.TooltipSetToolRect(UINT_PTR(i), tool);
        Tooltip.TooltipSetToolText(UINT_PTR(i), b.tooltip.c_str());
    }
}

// Returns the 1-based button index, or 0 for none. The comparisons are strict, so a point exactly
// on a button edge misses it.
int SkinnedFrame::HitTestCaptionButtons(int x, int y) const {
    if (x < StripX || y < StripY || y > StripY + StripHeight) return 0;
    const float fx = float(x), fy = float(y);
    for (int i = 1; i <= ButtonCount(); ++i) {
        const CaptionButton& b = *Button(i);
        if (b.left < fx && fx < b.left + b.rectWidth && b.top < fy && fy < b.top + b.rectHeight)
            return i;
    }
    return 0;
}

const Bytes& SkinnedFrame::ShownPicture(const CaptionButton& button) const {
    return button.kind == CaptionButtonKind::Maximize && Maximized ? button.alternateImage
                                                                   : button.image;
}

int SkinnedFrame::FindMaximizeButton() const {
    for (int i = 1; i <= ButtonCount(); ++i)
        if (Button(i)->kind == CaptionButtonKind::Maximize) return i;
    return 0;
}

// Maximized flips before the message is sent, so ShownPicture already shows the restore picture.
// The handler is copied to a local so that it can still run if the frame is destroyed.
void SkinnedFrame::OnCaptionButtonClick(int button) {
    const CaptionButton* b = Button(button);
    if (!b) return;
    HWND hwnd = Window;
    // Actions may destroy the window: nothing of the frame is touched after them.
    Handler handler;
    switch (b->kind) {
        case CaptionButtonKind::Close:
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        case CaptionButtonKind::Maximize:
            Dirty = true;
            Minimized = false;
            Maximized = !Maximized;
            SendMessageW(hwnd, WM_SYSCOMMAND, Maximized ? SC_MAXIMIZE : SC_RESTORE, 0);
            return;
        case CaptionButtonKind::Minimize:
            Minimized = true;
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        case CaptionButtonKind::Menu:
            handler = MenuHandler;
            break;
        case CaptionButtonKind::Help:
            handler = HelpHandler;
            break;
        default:
            handler = b->handler;
            break;
    }
    if (handler) handler();
}

// The timer is started only once while the mouse is near the strip. When the hot button changes,
// an unfinished fade-out is snapped to plain and the button just left starts fading out.
void SkinnedFrame::TrackCaptionHover(POINT at) {
    const RECT strip = StripRect();
    if (at.x >= strip.left - kStripHoverSlack && at.x <= strip.right && at.y <= StripHeight &&
        at.y >= 0) {
        if (!AnimationTimerOn) {
            SetTimer(Window, FadeTimerId(Window), kFadeMilliseconds, nullptr);
            AnimationTimerOn = true;
        }
    } else {
        AnimationTimerOn = false;  // the timer runs on until OnFadeTick stops it
    }
    const int hot = HitTestCaptionButtons(at.x, at.y);
    if (LastHotButton > 0 && hot != LastHotButton) {
        // Left a button: a fade-out still running is finished at once.
        if (FadeOut.step < kFadeSteps) PaintButtonPlain(FadeOut.button, 0);
        FadeOut = {LastHotButton, 0};
    }
    if (hot > 0 && hot != LastHotButton) FadeIn = {hot, 0};
    LastHotButton = hot;
}

// If both fades are mid-run, the fading-out button is painted plain and the fade-in is dropped.
// The hot button then fades out.
void SkinnedFrame::OnMouseLeave() {
    MouseInside = false;
    if (LastHotButton <= 0 || !FrameEnabled) return;
    if (FadeOut.step < kFadeSteps && FadeIn.step < kFadeSteps) {
        PaintButtonPlain(FadeOut.button, std::nullopt);
        FadeIn = {};
    }
    FadeOut = {LastHotButton, 0};
    LastHotButton = 0;
}

// After step k, the fade-in alpha is k × kFadeAlphaStep and the fade-out alpha is
// kFullHighlightAlpha − k × kFadeAlphaStep. Ticks stop once hover has ended and no fade-out
// remains.
void SkinnedFrame::OnFadeTick() {
    if (FadeIn.Running()) {
        ++FadeIn.step;
        PaintButtonPlain(FadeIn.button, kFadeAlphaStep * FadeIn.step);
    }
    if (FadeOut.Running()) {
        ++FadeOut.step;
        PaintButtonPlain(FadeOut.button, kFullHighlightAlpha - kFadeAlphaStep * FadeOut.step);
    }
    if ((!MouseInside || !AnimationTimerOn) && (FadeOut.step >= kFadeSteps || FadeOut.button == 0))
        StopFade();
}

void SkinnedFrame::StopFade() {
    AnimationTimerOn = false;
    KillTimer(Window, FadeTimerId(Window));
    LastHotButton = 0;
    FadeIn = {};
    FadeOut = {};
}

// Tries the cached face, copied to screen, first. If that fails it paints directly with a fresh
// graphics, which PaintCaptionButton creates because noCopy is false.
void SkinnedFrame::PaintButtonPlain(int button, std::optional<int> alpha) {
    if (button <= 0) return;
    if (ComposeCaptionButton(button, alpha.value_or(0), true)) return;
    gfx::GfxGraphics g;
    PaintCaptionButton(button, g, false, false, alpha);
}

// With one = 1, StripY = 0 and a 30 × 20 button at left 100, the rect is {98, 1, 130, 22}.
RECT SkinnedFrame::FaceRect(int i) const {
    const CaptionButton* b = Button(i);
    if (!b) return {};
    // What a paint of the button touches: its highlight restores one pixel
    // around it, and the separators lie on its left edge and the next one's.
    const int one = Px(1);
    const int x = int(b->left) - one, y = StripY + one;
    return {x - one, y, x + b->width + one, y + b->height + one};
}

// Faces sit side by side in one layer kFaceCount wide, and drawn holds one bit per face that is
// already filled in. A fade alpha maps to face alpha / kFadeAlphaStep; an alpha off those steps
// returns false. When the key changes, the callback clears drawn, so every face is drawn again.
bool SkinnedFrame::ComposeCaptionButton(int i, std::optional<int> alpha, bool copy) {
    const CaptionButton* button = Button(i);
    HDC buffer = BackgroundDC.get();
    if (!button || !buffer || !BaseLayer.dc()) return false;
    int face = kRenderFace;
    if (alpha) {
        // Only the fade's own steps are kept.
        if (*alpha < 0 || *alpha > kFullHighlightAlpha || *alpha % kFadeAlphaStep) return false;
        face = *alpha / kFadeAlphaStep;
    }
    if (CaptionFaces.size() != CaptionButtons.size()) CaptionFaces.resize(CaptionButtons.size());
    ButtonFaces& faces = CaptionFaces[size_t(i - 1)];

    const RECT f = FaceRect(i);
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    const CaptionButton* next = Button(i + 1);
    const Bytes& picture = ShownPicture(*button);
    LayerKey key;
    key.Add(baseRevision_)
        .Add(PictureKey(picture))
        .Add(std::uint64_t(button->kind))
        .Add(std::uint64_t(ControlSettings().AccentColour))
        .Add(&f, sizeof f)
        .Add(std::uint64_t(i == 1))
        .Add(std::uint64_t(next ? int(next->left) + 1 : 0))
        .Add(std::uint64_t(StripY))
        .Add(std::uint64_t(StripHeight));
    HDC strip = faces.layer.Get(fw * kFaceCount, fh, key.value(),
                                [&faces](HDC, int, int) { faces.drawn = 0; });
    if (!strip) return false;

    const std::uint32_t bit = 1u << face;
    if (faces.drawn & bit) {
        BitBlt(buffer, f.left, f.top, fw, fh, strip, face * fw, 0, SRCCOPY);
    } else if (face == kRenderFace && LayRenderFace(i, faces, f)) {
        BitBlt(strip, face * fw, 0, fw, fh, buffer, f.left, f.top, SRCCOPY);
        faces.drawn |= bit;
    } else {
        // Drawn as a paint afresh draws it, then kept.
        gfx::GfxGraphics g;
        if (!g.CreateFromHDC(buffer)) return false;
        if (face == kRenderFace)
            ClipToOutline(g);
        else
            g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        PaintCaptionButton(i, g, true, false, alpha.value_or(0));
        g.DeleteGraphics();
        BitBlt(strip, face * fw, 0, fw, fh, buffer, f.left, f.top, SRCCOPY);
        faces.drawn |= bit;
    }
    if (copy) {
        const int x = int(button->left) - Px(1), y = StripY + Px(1);
        CopyToScreen(RECT{x, y, x + button->width, y + button->height}, false);
    }
    return true;
}

// The overlay's key leaves out the horizontal position, so a button that only moves sideways
// reuses its overlay. The area is restored and the overlay blended over it pixel by pixel. Returns
// false when the face lies outside the buffer.
bool SkinnedFrame::LayRenderFace(int i, ButtonFaces& faces, const RECT& f) {
    const CaptionButton* button = Button(i);
    if (!button) return false;
    const int fw = f.right - f.left, fh = f.bottom - f.top;
    const CaptionButton* next = Button(i + 1);
    const Bytes& picture = ShownPicture(*button);
    // Where the button stands does not change how it looks.
    LayerKey key;
    key.Add(PictureKey(picture))
        .Add(std::uint64_t(button->kind))
        .Add(std::uint64_t(fw))
        .Add(std::uint64_t(fh))
        .Add(std::uint64_t(f.top))
        .Add(std::uint64_t(i == 1))
        .Add(std::uint64_t(next ? int(next->left) - int(button->left) : 0))
        .Add(std::uint64_t(StripY))
        .Add(std::uint64_t(StripHeight));
    if (faces.overlay.empty() || faces.overlayKey != key.value()) {
        faces.overlay = DrawTransparent(
            fw, fh, POINT{f.left, f.top},
            [&](gfx::GfxGraphics& g) { PaintCaptionButton(i, g, true, false, 0); },
            PixelFormat32bppARGB);
        faces.overlayKey = key.value();
        if (faces.overlay.empty()) return false;
    }
    RestoreCaptionArea(f);
    const std::optional<PixelView> buffer = PixelsOf(BackgroundDC.get());
    if (!buffer || f.left < 0 || f.top < 0 || f.right > buffer->width || f.bottom > buffer->height)
        return false;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            std::uint32_t& p = buffer->at(f.left + x, f.top + y);
            p = OverOpaque(faces.overlay[std::size_t(y) * fw + x], p);
        }
    // A render draws its buttons clipped to the rounded outline.
    FrameEdges::Rekey(*buffer, Dpi);
    return true;
}

// With noCopy set, the caller supplies a graphics on the buffer and does the copy itself. The
// pressed look always creates its own graphics and copies.
void SkinnedFrame::PaintCaptionButton(int i, gfx::GfxGraphics& g, bool noCopy, bool pressed,
                                      std::optional<int> alpha) {
    const CaptionButton* button = Button(i);
    if (!BackgroundDC.get() || !button) return;
    const int w = button->width, h = button->height, one = Px(1);
    const int x = int(button->left) - one, y = StripY + one;
    const bool close = button->kind == CaptionButtonKind::Close;
    const Bytes& bytes = ShownPicture(*button);
    const std::shared_ptr<gfx::GfxImage> picture = DecodedPicture(bytes);

    const LookColours& look = CurrentLook();
    if (pressed) {
        g.CreateFromHDC(BackgroundDC.get());
        RestoreCaptionArea(RECT{x, y, x + w, y + h});
        if (!look.gradients) {
            FillHighlight(g, x, y, w, h);
            DrawPlainGlyph(g, bytes, x, y, w - one, h, look.highlightInk);
        } else {
            FillPressed(g, close, x, y, w, h, float(Px(kCloseCorner)));
            if (picture) g.DrawImageRect(*picture, float(x), float(y), float(w - one), float(h));
        }
        g.DeleteGraphics();
        // The pressed look reaches the screen whatever noCopy says.
        CopyToScreen(RECT{x, y, x + w, y + h}, false);
        return;
    }

    if (!noCopy) {
        g.CreateFromHDC(BackgroundDC.get());
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    }
    PaintButtonHighlight(g, i, alpha.value_or(0));
    if (!look.gradients) {
        // A plain glyph over the flat caption: no sheen, no separators.
        DrawPlainGlyph(g, bytes, x, y, w, h, alpha.value_or(0) > 0 ? look.highlightInk : look.ink);
    } else {
        gfx::GfxPath sheen;
        sheen.Create();
        sheen.AddRectangle(float(x - one), float(y), float(w + one), float(h - one));
        FillVertical(g, sheen, float(x), float(y), float(h), ToArgb(look.light, 50),
                     ToArgb(look.shade, 0));
        if (const auto sized = PictureAt(bytes, w, h))
            g.DrawImageRect(*sized, float(x), float(y), float(w), float(h));
        PaintButtonSeparators(i, g);
    }
    if (!noCopy) {
        g.DeleteGraphics();
        CopyToScreen(RECT{x, y, x + w, y + h}, false);
    }
}

// Flush makes pending drawing land before RestoreCaptionArea writes the buffer. With a = 200 and h
// = 24, the shade alpha is 40, the rim covers 19 rows and the rim starts at alpha 160.
void SkinnedFrame::PaintButtonHighlight(gfx::GfxGraphics& g, int i, int a) {
    const CaptionButton* button = Button(i);
    if (!button) return;
    const int w = button->width, h = button->height, one = Px(1);
    const int x = int(button->left) - one, y = int(button->top);
    const float fx = float(x), fy = float(y), fw = float(w), fh = float(h);
    const float corner = float(Px(kCloseCorner));
    g.Flush(gp::FlushIntentionSync);
    RestoreCaptionArea(RECT{x - one, y, x - one + w + 2 * one, y + h + one});
    const bool close = button->kind == CaptionButtonKind::Close;

    gfx::GfxPath tab;
    tab.Create();
    AddTabOutline(tab, x, y, w, h, one);
    // Unlit, the highlight is see-through from top to bottom: nothing to draw.
    if (a <= 0) return;
    const LookColours& look = CurrentLook();
    if (!look.gradients) {
        FillHighlight(g, x, y, w, h);
        return;
    }
    FillVertical(g, tab, fx, fy, fh, ToArgb(look.shade, a / 5), ToArgb(look.light, 0));
    if (close) {
        gfx::GfxPath shape;
        shape.Create();
        AddCloseShape(shape, fx, fy, fw, fh, corner);
        FillVertical(g, shape, fx, fy, fh, ToArgb(kRed, a), ToArgb(look.light, 0));
    } else {
        FillVertical(g, tab, fx, fy, fh, ToArgb(ControlSettings().AccentColour, a),
                     ToArgb(look.light, 0));
    }

    const int rim = int(h * kRimShare);
    gfx::GfxPath edge;
    edge.Create();
    if (close)
        AddCloseShape(edge, fx, fy, float(w - one), float(rim), corner);
    else
        AddTabOutline(edge, x, y, w - one, rim, one);
    gfx::GfxLinearBrush shine;
    if (shine.Create({fx, fy}, {fx, fy + fh}, ToArgb(look.light, int(a * kRimShare)),
                     ToArgb(look.light, 0))) {
        gfx::GfxPen pen;
        if (pen.CreateFromBrush(shine, float(one))) g.DrawPath(pen, edge);
    }
}

void SkinnedFrame::PaintButtonSeparators(int i, gfx::GfxGraphics& g) {
    const CaptionButton* button = Button(i);
    if (!button) return;
    const float top = float(StripY), bottom = float(StripY + StripHeight);
    const int one = Px(1);
    // A line one wide is drawn centred at X + (one − 1) / 2, so with one = 2 it covers columns X
    // and X + 1.
    auto line = [&](int X, int alpha) {
        // A line `one` wide over the columns X and on.
        const float cx = float(X) + float(one - 1) / 2;
        gfx::GfxLinearBrush brush;
        const COLORREF shade = CurrentLook().shade;
        if (!brush.Create({cx, top}, {cx, bottom - float(Px(3))}, ToArgb(shade, alpha),
                          ToArgb(shade, 0)))
            return;
        gfx::GfxPen pen;
        if (pen.CreateFromBrush(brush, float(one)))
            g.DrawLine(pen, cx, top + float(one), cx, bottom - float(Px(4)));
    };
    // The first button's left edge is the strip's: a darker line.
    line(int(button->left) - 2 * one, i == 1 ? 100 : 60);
    if (const CaptionButton* next = Button(i + 1)) line(int(next->left) - 2 * one, 60);
}

}  // namespace skin
