// Off-screen rendering of skinned frames: the whole window into its back
// buffer (background, picture, border, title, caption buttons), its copy to
// the screen, and the title repainted alone against the cached caption band.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"
#include "skin/frame_pixels.h"
#include "skin/look.h"
#include "skin/picture_cache.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"
#include "win/dib.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr int kRegionCorner = 5;
constexpr int kBackgroundCorner = 4;
// Both lines of the border are slightly see-through.
constexpr int kBorderAlpha = 180;
constexpr int kIconSize = 17;
constexpr int kTitleHeight = 32;
// The icon stands this much above the title text.
constexpr int kIconRise = 3;
// The title text from the inside of the border, and from the icon's left.
constexpr int kTitleLeft = 6, kTitleTop = 5;
constexpr int kTextIndent = 20;
// Between the text's box and the caption buttons.
constexpr int kTitleGap = 10;

RECT ClientOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// The encoded picture that lies under a window, how it is laid out, and the
// size it is drawn at: the 96-DPI picture's size at the window's DPI.
struct Picture {
    const Bytes* bytes = nullptr;
    BackgroundLayout mode = BackgroundLayout::Tiled;
    SIZE size{};
    std::shared_ptr<const PreparedPicture> held;  // a larger drawing, while drawn
};

COLORREF BaseColourOf(const SkinnedFrame& frame) {
    // Without pictures (high contrast) every window is flat in the common colour.
    const bool own = !frame.OwnBackgroundImage.empty() && CurrentLook().pictures;
    return own ? frame.OwnBaseColour : Globals().BaseColour;
}

// `at96` at the frame's DPI, or the drawing made for a larger scale.
Picture ScaledPicture(const SkinnedFrame& frame, const Bytes& at96, BackgroundLayout mode,
                      const std::vector<LargerPicture>& larger) {
    Picture p{&at96, mode, {}, nullptr};
    // At 96 DPI the picture is drawn at its own size.
    if (frame.Dpi == win::kDefaultDpi) return p;
    const std::shared_ptr<gfx::GfxImage> decoded = DecodedPicture(at96);
    if (!decoded) return p;
    p.size = {frame.Px(int(decoded->GetImageWidth())), frame.Px(int(decoded->GetImageHeight()))};
    if (const LargerPicture* l = LargerForDpi(larger, frame.Dpi)) {
        p.held = PreparedLarger(*l, mode, BaseColourOf(frame));
        if (p.held && p.held->bytes) p.bytes = &*p.held->bytes;
    }
    return p;
}

Picture PictureOf(const SkinnedFrame& frame) {
    if (!frame.OwnBackgroundImage.empty())
        return ScaledPicture(frame, frame.OwnBackgroundImage, frame.OwnBackgroundMode,
                             frame.OwnLargerBackgrounds);
    const SkinGlobals& g = Globals();
    if (!g.BackgroundImage.empty())
        return ScaledPicture(frame, g.BackgroundImage, g.BackgroundMode, g.LargerBackgrounds);
    return {};
}

// Copies side by side across the width W, every second one mirrored.
void DrawTiled(gfx::GfxGraphics& g, const gfx::GfxImage& image, int w, int h, int W) {
    // Flipped on a copy: the decoded picture is shared.
    gfx::GfxBitmap row;
    gfx::GfxImage tile;
    if (w <= 0 || h <= 0 || W <= 0 || !image.CloneImage(tile) ||
        !row.Create(W, h, PixelFormat32bppARGB))
        return;
    gfx::GfxGraphics rg;
    rg.CreateFromImage(row);
    for (int k = 0; k * w < W; ++k) {
        rg.DrawImageRect(tile, float(k * w), 0, float(w), float(h));
        tile.ImageRotateFlip(gp::RotateNoneFlipX);
    }
    rg.DeleteGraphics();
    g.DrawImageRect(row, 0, 0, float(W), float(h));
}

// The picture placed by its layout over a client area of W x H, at `size`:
// what its 96-DPI drawing measures in pixels, at the window's DPI, whatever
// resolution the file declares (empty: the picture's own size).
void DrawPicture(gfx::GfxGraphics& g, const gfx::GfxImage& image, BackgroundLayout mode, int W,
                 int H, SIZE size) {
    const bool own = size.cx <= 0 || size.cy <= 0;
    const int w = own ? int(image.GetImageWidth()) : int(size.cx);
    const int h = own ? int(image.GetImageHeight()) : int(size.cy);
    switch (mode) {
        case BackgroundLayout::TopRightFaded:
            g.DrawImageRect(image, float(W - w), 0, float(w), float(h));
            break;
        case BackgroundLayout::Centred:
            g.DrawImageRect(image, float((W - w) / 2), float((H - h) / 2), float(w), float(h));
            break;
        case BackgroundLayout::Stretched:
            g.DrawImageRect(image, 0, 0, float(W), float(H));
            break;
        case BackgroundLayout::Tiled:
            DrawTiled(g, image, w, h, W);
            break;
        default:  // top left
            g.DrawImageRect(image, 0, 0, float(w), float(h));
            break;
    }
}

constexpr float kHaloShifts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kHaloAlpha = 150;

// The title's font and layout, as every pass of the title draws it.
struct TitleFace {
    gfx::GfxFont font;
    gfx::GfxStringFormat format;
    bool ok = false;
    explicit TitleFace(const SkinnedFrame& rec) {
        if (!font.CreateByName(rec.TitleFont.c_str(), float(rec.Px(rec.TitleFontSize)),
                               rec.TitleBold ? gp::FontStyleBold : gp::FontStyleRegular,
                               gp::UnitWorld))
            return;
        format.Create();
        format.SetAlign(gp::StringAlignmentNear);
        format.SetLineAlign(gp::StringAlignmentNear);
        ok = true;
    }
};

// The title's text once, in one colour, as DrawHaloText draws each pass.
void DrawTitleText(gfx::GfxGraphics& g, const std::string& text, const gp::RectF& rect,
                   TitleFace& face, gp::ARGB colour) {
    gfx::GfxSolidBrush brush;
    brush.CreateSolidFill(colour);
    g.DrawString(text.c_str(), face.font, brush, rect, &face.format);
}

void DrawHaloText(gfx::GfxGraphics& g, const std::string& text, const gp::RectF& rect,
                  const SkinnedFrame& rec) {
    TitleFace face(rec);
    if (!face.ok) return;
    gfx::GfxFont& font = face.font;
    gfx::GfxStringFormat& format = face.format;
    gfx::GfxSolidBrush halo, body;
    const std::optional<COLORREF> haloColour = rec.ShownTitleHalo();
    if (haloColour) halo.CreateSolidFill(ToArgb(*haloColour, kHaloAlpha));
    body.CreateSolidFill(ToArgb(rec.ShownTitleColour(), 255));
    const float one = float(rec.Px(1));
    for (const auto& s : kHaloShifts) {
        if (!haloColour) break;
        const gp::RectF shifted(rect.X + s[0] * one, rect.Y + s[1] * one, rect.Width, rect.Height);
        g.DrawString(text.c_str(), font, halo, shifted, &format);
    }
    g.DrawString(text.c_str(), font, body, rect, &format);
}

// Lays title ink `inkWidth` pixels wide over `pixels`, shifted by dx, dy.
// The ink holds each pixel's coverage at full strength: `alpha` is applied
// here, in one rounding, as GDI+ applies it.
void LayInk(const PixelView& pixels, const std::vector<std::uint32_t>& from, int inkWidth, int dx,
            int dy, std::uint32_t alpha) {
    for (int row = 0; row < pixels.height; ++row) {
        const int sy = row - dy;
        if (sy < 0 || sy >= pixels.height) continue;
        for (int col = 0; col < pixels.width; ++col) {
            const int sx = col - dx;
            if (sx < 0 || sx >= inkWidth) continue;
            const std::uint32_t src = from[std::size_t(sy) * inkWidth + sx];
            const std::uint32_t a = (src >> 24) * alpha;  // out of 255 * 255
            if (a == 0) continue;
            std::uint32_t& p = pixels.at(col, row);
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t sc = (src >> shift) & 0xFF, dc = (p >> shift) & 0xFF;
                out |= ((dc * (65025 - a) + sc * a + 32512) / 65025) << shift;
            }
            p = out;
        }
    }
}

}  // namespace

win::Bitmap MakeBufferBitmap(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    gfx::GfxBitmap bitmap;
    if (!bitmap.Create(w, h, PixelFormat32bppARGB)) return {};
    return bitmap.GetHBITMAP(0);
}

void SetRoundRegion(HWND hwnd, const RECT& r, bool redraw, int dpi) {
    const int corner = win::Scale(kRegionCorner, dpi);
    win::Region region(CreateRoundRectRgn(0, 0, r.right + 1, r.bottom + 1, corner, corner));
    // Once the system has it, the region is the system's to free.
    if (region && SetWindowRgn(hwnd, region.get(), redraw)) region.release();
}

void ApplyRoundRegion(HWND hwnd, int dpi) {
    SetWindowRgn(hwnd, nullptr, TRUE);
    // A render must not take the activation from another window.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetRoundRegion(hwnd, ClientOf(hwnd), true, dpi);
}

void SkinnedFrame::CopyToScreen(const RECT& r, bool clipped) const {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The system leaves out the same children that ClippedWindowDC does (the
    // visible ones without WS_EX_TRANSPARENT) in the DC it makes anyway;
    // asking for the children first would cost twice the copy under Wine.
    win::WindowDc dc(
        Window, clipped ? GetDCEx(Window, nullptr, DCX_CACHE | DCX_CLIPCHILDREN) : GetDC(Window));
    if (dc) BitBlt(dc.get(), r.left, r.top, w, h, BackgroundDC.get(), r.left, r.top, SRCCOPY);
}

void SkinnedFrame::InvalidateSkinnedChildren() {
    HWND window = Window;
    auto ours = [window](HWND h) { return h && IsWindow(h) && GetParent(h) == window; };
    for (const auto& entry : ListControls) {
        HWND list = entry->window;
        if (!ours(list)) continue;
        InvalidateRect(list, nullptr, TRUE);
        for (HWND child = GetWindow(list, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child)) InvalidateRect(child, nullptr, TRUE);
    }
    auto invalidate = [&ours](const auto& list, BOOL erase) {
        for (const auto& entry : list)
            if (ours(entry->window)) InvalidateRect(entry->window, nullptr, erase);
    };
    invalidate(Combos, TRUE);
    invalidate(Edits, TRUE);
    invalidate(Buttons, FALSE);
    invalidate(Trackbars, FALSE);
    invalidate(ProgressBars, FALSE);
    invalidate(UpDowns, FALSE);
}

void SkinnedFrame::EnsureRoundRegion(const RECT& r) {
    // The system keeps the region; only a new size needs a new one.
    if (regionSize_.cx == r.right && regionSize_.cy == r.bottom) return;
    // The first region as the skin has always given it; a new size only
    // replaces it, which costs a third as much, and invalidates nothing: the
    // render that asks for it paints the whole window (a resize has already
    // invalidated what it uncovered).
    if (regionSize_.cx == 0 && regionSize_.cy == 0)
        ApplyRoundRegion(Window, Dpi);
    else
        SetRoundRegion(Window, r, false, Dpi);
    // A region given while the window is hidden is given again once shown.
    regionSize_ = IsWindowVisible(Window) ? SIZE{r.right, r.bottom} : SIZE{};
}

bool SkinnedFrame::PrepareBackBuffer(const RECT& r) {
    if (BackgroundDC.Holds(r.right, r.bottom)) return true;
    BackgroundDC.Create();
    if (!BackgroundDC.get()) return false;
    // A plain DIB section: the layers cover it whole, and it costs a tenth of
    // a bitmap made through GDI+.
    std::uint32_t* bits = nullptr;
    win::Bitmap bitmap = win::MakeDib32(r.right, r.bottom, bits);
    if (!bitmap) return false;
    BackgroundDC.Select(std::move(bitmap));
    bufferBase_ = 0;
    return true;
}

std::uint64_t SkinnedFrame::BaseKey() const {
    const SkinGlobals& g = Globals();
    LayerKey key;
    key.Add(PictureKey(OwnBackgroundImage))
        .Add(std::uint64_t(OwnBackgroundMode))
        .Add(std::uint64_t(OwnBaseColour))
        .Add(PictureKey(g.BackgroundImage))
        .Add(std::uint64_t(g.BackgroundMode))
        .Add(std::uint64_t(g.BaseColour))
        .Add(std::uint64_t(CaptionGloss))
        .Add(std::uint64_t(CaptionHeight))
        .Add(std::uint64_t(FrameEnabled))
        .Add(std::uint64_t(Dpi))
        .Add(std::uint64_t(OwnLargerBackgrounds.size()))
        .Add(std::uint64_t(g.LargerBackgrounds.size()));
    return key.value();
}

SkinnedFrame::TitlePlace SkinnedFrame::PlaceTitle() const {
    const RECT r = ClientOf(Window);
    const int b = Px(engine_.ResizeBorder);
    const int x = b + Px(kTitleLeft), y = b + Px(kTitleTop), indent = Px(kTextIndent);
    const int width = r.right - StripWidth - Px(kTitleGap) - 2 * b;
    return {{x, y - Px(kIconRise)}, {x + indent, y, x + indent + width, y + Px(kTitleHeight)}};
}

RECT SkinnedFrame::TitleRect() const {
    const TitlePlace p = PlaceTitle();
    // The halo reaches a pixel past the text's box; what lies under the
    // buttons is covered by them.
    return {p.icon.x, p.icon.y, std::min<int>(ClientOf(Window).right, p.text.right + Px(1)),
            p.text.bottom + Px(1)};
}

bool SkinnedFrame::ComposeTitle(const char* text, bool copy) {
    HDC buffer = BackgroundDC.get();
    if (!buffer || !BaseLayer.dc()) return false;
    const RECT t = TitleRect();
    const int w = t.right - t.left, h = t.bottom - t.top;
    // Asking the window for its text costs more than the copy: the frame
    // keeps what WM_SETTEXT gave it.
    if (text || !titleKnown_) {
        titleText_ = text ? std::string(text) : ControlText(Window);
        titleKnown_ = true;
    }
    const std::string& title = titleText_;
    LayerKey key;
    key.Add(baseRevision_)
        .Add(title)
        .Add(TitleFont)
        .Add(std::uint64_t(TitleFontSize))
        .Add(std::uint64_t(TitleBold))
        .Add(std::uint64_t(ShownTitleColour()))
        .Add(std::uint64_t(ShownTitleHalo().value_or(kTransparentKey)))
        .Add(std::uint64_t(Dpi))
        .Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(Globals().AppIcon.get())))
        .Add(&t, sizeof t);
    // Drawn in the layer itself: the buttons under its right end stay as they are.
    HDC layer = TitleLayer.Get(w, h, key.value(), [&](HDC dc, int, int) {
        BitBlt(dc, 0, 0, w, h, BaseLayer.dc(), t.left, t.top, SRCCOPY);
        if (LayTitleInk(dc, t, title)) return;
        gfx::GfxGraphics g;
        if (g.CreateFromHDC(dc)) DrawTitle(g, dc, POINT{-t.left, -t.top}, title);
    });
    if (!layer) return false;
    // Alone, the title stops short of the buttons: they stay as they are.
    const int shown = copy && StripX > t.left ? std::min<int>(w, StripX - t.left) : w;
    BitBlt(buffer, t.left, t.top, shown, h, layer, 0, 0, SRCCOPY);
    if (copy) CopyToScreen(RECT{t.left, t.top, t.left + shown, t.bottom}, true);
    return true;
}

std::size_t SkinnedFrame::LayerBytes() const {
    std::size_t bytes = BaseLayer.Bytes() + TitleLayer.Bytes();
    for (const ButtonFaces& faces : CaptionFaces)
        bytes += faces.layer.Bytes() + faces.overlay.size() * sizeof faces.overlay[0];
    bytes += (titleInk_.halo.size() + titleInk_.body.size()) * sizeof(std::uint32_t);
    return bytes;
}

void SkinnedFrame::FreeLayers() {
    BaseLayer.Reset();
    TitleLayer.Reset();
    CaptionFaces.clear();
    titleInk_ = {};
}

void SkinnedFrame::RenderWindow(bool present) {
    if (!Window) return;
    const RECT r = ClientOf(Window);
    EnsureRoundRegion(r);
    // The region change runs window procedures, which may have ended the window.
    if (Forgotten()) return;
    if (!PrepareBackBuffer(r)) {
        // Nothing to draw on (an empty client area): the window stays as it is.
        Dirty = false;
        return;
    }
    HDC buffer = BackgroundDC.get();
    HDC base = BaseLayer.Get(r.right, r.bottom, BaseKey(), [this](HDC dc, int w, int h) {
        ++baseRevision_;
        PaintBaseLayer(dc, w, h);
    });
    if (!base) {
        RenderAfresh();
    } else {
        // Between renders only the title, the caption buttons and the status
        // bar draw into the back buffer, and a render lays those again: the
        // rest still holds this base unless the buffer or the base is new.
        if (bufferBase_ != baseRevision_ || StatusBarHeight > 0) {
            BitBlt(buffer, 0, 0, r.right, r.bottom, base, 0, 0, SRCCOPY);
            bufferBase_ = baseRevision_;
        }
        if (FrameEnabled) {
            if (ShowTitle && !ComposeTitle(nullptr, false)) {
                gfx::GfxGraphics g;
                if (g.CreateFromHDC(buffer)) PaintTitle(g, true, nullptr);
            }
            for (int i = 1; i <= ButtonCount(); ++i) {
                if (ComposeCaptionButton(i, std::nullopt, false)) continue;
                gfx::GfxGraphics g;
                if (!g.CreateFromHDC(buffer)) continue;
                ClipToOutline(g);
                PaintCaptionButton(i, g, true, false, 0);
            }
        }
        if (StatusBarHeight > 0) {
            gfx::GfxGraphics g;
            if (g.CreateFromHDC(buffer))
                for (int part = 1; part <= int(StatusParts.size()); ++part)
                    PaintStatusPart(g, true, part);
        }
    }

    Dirty = false;
    if (present) {
        CopyToScreen(r, true);
        if (!Globals().FirstSizePending) InvalidateSkinnedChildren();
    }
}

void SkinnedFrame::RenderAfresh() {
    if (!Window) return;
    const RECT r = ClientOf(Window);
    if (!PrepareBackBuffer(r)) return;
    HDC buffer = BackgroundDC.get();
    bufferBase_ = 0;
    gfx::GfxGraphics g;
    if (Dpi == win::kDefaultDpi) {
        g.CreateFromHDC(buffer);
        PaintBackground(g);
        if (FrameEnabled) PaintBorder(g);
        g.Flush(gp::FlushIntentionSync);
    } else {
        // Scaled, the arcs' ends fall on half pixels, where GDI+ rounds by
        // how far from the origin a corner lies (32-bit builds differ from
        // 64-bit ones): every drawing takes its corners from the one model.
        PaintBaseLayer(buffer, r.right, r.bottom);
        g.CreateFromHDC(buffer);
        ClipToOutline(g);
    }
    // What the caption band and the status bar are restored from.
    BaseLayer.Invalidate();
    BaseLayer.Get(r.right, r.bottom, BaseKey(), [&](HDC dc, int w, int h) {
        ++baseRevision_;
        BitBlt(dc, 0, 0, w, h, buffer, 0, 0, SRCCOPY);
    });
    if (FrameEnabled) {
        if (ShowTitle) PaintTitle(g, true, nullptr);
        for (int i = 1; i <= ButtonCount(); ++i) PaintCaptionButton(i, g, true, false, 0);
    }
    if (StatusBarHeight > 0)
        for (int part = 1; part <= int(StatusParts.size()); ++part) PaintStatusPart(g, true, part);
    if (Dpi != win::kDefaultDpi) {
        g.DeleteGraphics();
        if (const std::optional<PixelView> pixels = PixelsOf(buffer))
            FrameEdges::Rekey(*pixels, Dpi);
    }
    Dirty = false;
}

void SkinnedFrame::PresentWindow(HDC paintDc) {
    if (!BackgroundDC.get()) return;
    RECT wr{};
    GetWindowRect(Window, &wr);
    ClippedWindowDC dc(Window, paintDc);
    if (dc)
        BitBlt(dc.get(), 0, 0, wr.right - wr.left, wr.bottom - wr.top, BackgroundDC.get(), 0, 0,
               SRCCOPY);
}

void SkinnedFrame::PaintBackground(gfx::GfxGraphics& g) {
    const RECT r = ClientOf(Window);
    PaintBackground(g, r.right, r.bottom);
}

void SkinnedFrame::PaintBackground(gfx::GfxGraphics& g, int W, int H) {
    // Only the corners outside the rounded region keep the key colour, and
    // the window region cuts them away.
    g.Clear(ToArgb(kTransparentKey, 255));
    gfx::GfxPath outline;
    outline.Create();
    AddRoundRect(outline, 0, 0, float(W), float(H), Px(kBackgroundCorner));
    g.SetClipPath(outline, gp::CombineModeReplace);
    FillBase(g, outline);
    PaintPictureAndGloss(g, W, H);
}

void SkinnedFrame::FillBase(gfx::GfxGraphics& g, const gfx::GfxPath& outline) const {
    gfx::GfxSolidBrush base;
    base.CreateSolidFill(ToArgb(BaseColourOf(*this), 255));
    g.FillPath(base, outline);
}

void SkinnedFrame::PaintPictureAndGloss(gfx::GfxGraphics& g, int W, int H) const {
    const LookColours& look = CurrentLook();
    const Picture pic = look.pictures ? PictureOf(*this) : Picture{};
    if (pic.bytes) {
        if (const std::shared_ptr<gfx::GfxImage> decoded = DecodedPicture(*pic.bytes))
            DrawPicture(g, *decoded, pic.mode, W, H, pic.size);
    }
    if (CaptionGloss && look.gradients) {
        gfx::GfxLinearBrush gloss;
        const float height = float(Px(CaptionHeight));
        if (gloss.Create({0, 0}, {0, height}, ToArgb(look.light, 150), ToArgb(look.light, 0)))
            g.FillRectangle(gloss, 0, 0, float(W), height);
    }
}

// The background and border as RenderAfresh draws them, at a fraction of the
// cost: the picture over the whole layer without a clip, then the corners and
// edges, where the rounded outline and the border differ from the picture
// alone, from the model that FrameEdges keeps.
void SkinnedFrame::PaintBaseLayer(HDC dc, int W, int H) {
    std::optional<PixelView> pixels = FrameEdges::Fits(W, H, Dpi) ? PixelsOf(dc) : std::nullopt;
    if (pixels && (pixels->width != W || pixels->height != H)) pixels.reset();
    if (pixels) FillOpaque(*pixels, RECT{0, 0, W, H}, BaseColourOf(*this));
    {
        gfx::GfxGraphics g;
        if (!g.CreateFromHDC(dc)) return;
        if (pixels) {
            PaintPictureAndGloss(g, W, H);
        } else {
            PaintBackground(g, W, H);
            if (FrameEnabled) PaintBorder(g, W, H);
            return;
        }
    }
    GdiFlush();
    if (FrameEdges::Apply(*pixels, FrameEnabled, Dpi)) return;
    gfx::GfxGraphics g;
    if (!g.CreateFromHDC(dc)) return;
    PaintBackground(g, W, H);
    if (FrameEnabled) PaintBorder(g, W, H);
}

void SkinnedFrame::ClipToOutline(gfx::GfxGraphics& g) const {
    const RECT r = ClientOf(Window);
    ClipToOutline(g, r.right, r.bottom);
}

void SkinnedFrame::ClipToOutline(gfx::GfxGraphics& g, int W, int H) const {
    ClipToRoundOutline(g, W, H, Dpi);
}

void SkinnedFrame::PaintBorder(gfx::GfxGraphics& g) {
    const RECT r = ClientOf(Window);
    PaintBorder(g, r.right, r.bottom);
}

void SkinnedFrame::PaintBorder(gfx::GfxGraphics& g, int W, int H) { DrawFrameBorder(g, W, H, Dpi); }

void ClipToRoundOutline(gfx::GfxGraphics& g, int W, int H, int dpi) {
    gfx::GfxPath outline;
    outline.Create();
    AddRoundRect(outline, 0, 0, float(W), float(H), win::Scale(kBackgroundCorner, dpi));
    g.SetClipPath(outline, gp::CombineModeReplace);
}

void DrawFrameBorder(gfx::GfxGraphics& g, int width, int height, int dpi) {
    const float W = float(width), H = float(height);
    // Lines as wide as the scale makes a pixel, each centred where a line
    // that wide lies along the edge.
    const int line = win::Scale(1, dpi);
    const float centre = float(line - 1) / 2, l = float(line);
    gfx::GfxPath outer, inner;
    outer.Create();
    inner.Create();
    AddRoundRect(outer, centre, centre, W - 1 - 2 * centre, H - 1 - 2 * centre, win::Scale(7, dpi));
    AddRoundRect(inner, l + centre, l + centre, W - 1 - 2 * (l + centre), H - 1 - 2 * (l + centre),
                 win::Scale(6, dpi));
    // High contrast draws its lines in the system's colours themselves.
    const LookColours& look = CurrentLook();
    const int alpha = look.gradients ? kBorderAlpha : 255;
    gfx::GfxPen dark, light;
    dark.Create(ToArgb(look.shade, alpha), l);
    light.Create(ToArgb(look.light, alpha), l);
    g.DrawPath(dark, outer);
    g.DrawPath(light, inner);
}

void SkinnedFrame::PaintTitle(gfx::GfxGraphics& g, bool noCopy, const char* text) {
    if (!BackgroundDC.get()) return;
    const TitlePlace p = PlaceTitle();
    // The band restored and copied includes the icon, so that it is never
    // blended over itself.
    const RECT band{p.icon.x, p.icon.y, p.text.right - Px(kTextIndent), p.text.bottom};
    HDC buffer = BackgroundDC.get();
    if (!noCopy) {
        g.CreateFromHDC(buffer);
        RestoreCaptionArea(band);
    }
    DrawTitle(g, buffer, POINT{0, 0}, text ? std::string(text) : ControlText(Window));
    if (!noCopy) {
        g.DeleteGraphics();
        CopyToScreen(band, true);
    }
}

bool SkinnedFrame::LayTitleInk(HDC dc, const RECT& t, const std::string& title) {
    const TitlePlace p = PlaceTitle();
    const int T = p.Width();
    const int w = t.right - t.left, h = t.bottom - t.top;
    LayerKey key;
    key.Add(title)
        .Add(TitleFont)
        .Add(std::uint64_t(TitleFontSize))
        .Add(std::uint64_t(TitleBold))
        .Add(std::uint64_t(ShownTitleColour()))
        .Add(std::uint64_t(ShownTitleHalo().value_or(kTransparentKey)))
        .Add(std::uint64_t(Dpi))
        .Add(&t.left, sizeof t.left)
        .Add(&t.top, sizeof t.top)
        .Add(std::uint64_t(h));
    TitleInk& ink = titleInk_;
    // A text that fits its width with room to spare is laid out the same in
    // any width that still leaves that room: a new window width keeps it.
    const int room = Px(TitleFontSize + 2);
    const bool keeps =
        ink.key == key.value() && !ink.body.empty() &&
        (ink.layoutWidth == T || (ink.inkRight + room <= p.text.right &&
                                  ink.inkRight + room <= p.text.left + ink.layoutWidth));
    if (!keeps) {
        const gp::RectF rect(float(p.text.left), float(p.text.top), float(T),
                             float(Px(kTitleHeight)));
        TitleFace face(*this);
        if (!face.ok) return false;
        auto drawn = [&](gp::ARGB colour) {
            return DrawTransparent(
                w, h, POINT{t.left, t.top},
                [&](gfx::GfxGraphics& g) { DrawTitleText(g, title, rect, face, colour); },
                PixelFormat32bppARGB);
        };
        ink = {};
        const std::optional<COLORREF> halo = ShownTitleHalo();
        if (halo) ink.halo = drawn(ToArgb(*halo, 255));
        ink.body = drawn(ToArgb(ShownTitleColour(), 255));
        if ((halo && ink.halo.empty()) || ink.body.empty()) {
            ink = {};
            return false;
        }
        ink.key = key.value();
        ink.width = w;
        ink.layoutWidth = T;
        ink.inkRight = t.left;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const std::size_t i = std::size_t(row) * w + col;
                if ((ink.body[i] | (ink.halo.empty() ? 0 : ink.halo[i])) >> 24)
                    ink.inkRight = std::max<int>(ink.inkRight, t.left + col + 1);
            }
    }
    const std::optional<PixelView> pixels = PixelsOf(dc);
    if (!pixels || pixels->width != w || pixels->height != h) return false;
    if (HICON icon = Globals().AppIcon.get()) {
        DrawIconEx(dc, p.icon.x - t.left, p.icon.y - t.top, icon, Px(kIconSize), Px(kIconSize), 0,
                   nullptr, DI_NORMAL);
        GdiFlush();
    }
    // As DrawHaloText draws it: the halo four times, shifted, then the text.
    if (!ink.halo.empty())
        for (const auto& s : kHaloShifts)
            LayInk(*pixels, ink.halo, ink.width, int(s[0]) * Px(1), int(s[1]) * Px(1), kHaloAlpha);
    LayInk(*pixels, ink.body, ink.width, 0, 0, 255);
    return true;
}

COLORREF SkinnedFrame::ShownTitleColour() const {
    const LookColours& look = CurrentLook();
    return look.look == Look::Light ? TitleColour : look.ink;
}

std::optional<COLORREF> SkinnedFrame::ShownTitleHalo() const {
    const LookColours& look = CurrentLook();
    if (!look.glows) return std::nullopt;
    return look.look == Look::Light ? TitleHaloColour : look.glow;
}

void SkinnedFrame::DrawTitle(gfx::GfxGraphics& g, HDC dc, POINT shift, const std::string& title) {
    const TitlePlace p = PlaceTitle();
    g.Flush(gp::FlushIntentionSync);
    if (HICON icon = Globals().AppIcon.get())
        DrawIconEx(dc, p.icon.x + shift.x, p.icon.y + shift.y, icon, Px(kIconSize), Px(kIconSize),
                   0, nullptr, DI_NORMAL);
    DrawHaloText(g, title,
                 gp::RectF(float(p.text.left + shift.x), float(p.text.top + shift.y),
                           float(p.Width()), float(Px(kTitleHeight))),
                 *this);
}

// The caption band and the status bar come back from the base layer: the
// background, picture and border without what is painted over them.
void SkinnedFrame::RestoreCaptionArea(const RECT& rect) {
    if (!BackgroundDC.get() || !BaseLayer.dc()) return;
    BitBlt(BackgroundDC.get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
           BaseLayer.dc(), rect.left, rect.top, SRCCOPY);
}

void SkinnedFrame::RestoreStatusArea(const RECT& rect) { RestoreCaptionArea(rect); }

}  // namespace skin
