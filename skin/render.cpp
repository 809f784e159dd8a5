// Off-screen rendering of skinned frames: the whole window into its back
// buffer, and the small repaints (title, one caption button) against the
// cached caption band.
#include <windows.h>

#include <algorithm>
#include <string>

#include "gfx/gfx.h"
#include "skin/controls/primitives.h"
#include "skin/picture_cache.h"
#include "skin/skin_engine.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

constexpr gp::ARGB kMagenta = 0xFFFF00FF;

RECT ClientOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// A DIB of w x h made the way the back buffer is made: through a GDI+ bitmap,
// starting transparent black. Empty when the size is not positive.
win::Bitmap MakeBufferBitmap(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    gfx::GfxBitmap bitmap;
    if (!bitmap.Create(w, h, PixelFormat32bppARGB)) return {};
    return bitmap.GetHBITMAP(0);
}

// A copy of the rectangle of `source` (same coordinates) in a new memory DC.
win::MemoryBitmapDc Snapshot(HDC source, int x, int y, int w, int h) {
    win::Bitmap bitmap = MakeBufferBitmap(w, h);
    if (!bitmap) return {};
    win::MemoryBitmapDc cache(nullptr, std::move(bitmap));
    if (cache) BitBlt(cache.get(), 0, 0, w, h, source, x, y, SRCCOPY);
    return cache;
}

// The encoded picture that lies under a window, and how it is laid out.
struct Picture {
    const Bytes* bytes = nullptr;
    int mode = 4;
};

Picture PictureOf(const WindowSkinRecord& rec) {
    if (!rec.OwnBackgroundImage.empty()) return {&rec.OwnBackgroundImage, rec.OwnBackgroundMode};
    const SkinGlobals& g = Globals();
    if (!g.BackgroundImage.empty()) return {&g.BackgroundImage, g.BackgroundMode};
    return {};
}

// Width and height in pixels: the pictures are drawn at their pixel size,
// whatever resolution their files declare.
void PixelSize(const gfx::GfxImageBase& image, int& w, int& h) {
    w = int(image.GetImageWidth());
    h = int(image.GetImageHeight());
}

bool FillVertical(gfx::GfxGraphics& g, const gfx::GfxPath& path, float x, float y, float h,
                  gp::ARGB top, gp::ARGB bottom) {
    gfx::GfxLinearBrush brush;
    if (!brush.Create({x, y}, {x, y + h}, top, bottom)) return false;
    return g.FillPath(brush, path);
}

// Outline open at the bottom with only its top-right corner rounded, like the
// window's own corner above the close button.
void AddCloseShape(gfx::GfxPath& path, float x, float y, float w, float h, float r) {
    path.AddLine(x, y + h, x, y);
    path.AddLine(x, y, x + w - r, y);
    path.AddArc(x + w - r, y, r, r, 270, 90);
    path.AddLine(x + w, y + r, x + w, y + h);
}

void DrawHaloText(gfx::GfxGraphics& g, const std::string& text, const gp::RectF& rect,
                  const WindowSkinRecord& rec) {
    gfx::GfxFont font;
    if (!font.CreateByName(rec.TitleFont.c_str(), float(rec.TitleFontSize),
                           rec.TitleBold ? gp::FontStyleBold : gp::FontStyleRegular, gp::UnitWorld))
        return;
    gfx::GfxStringFormat format;
    format.Create();
    format.SetAlign(gp::StringAlignmentNear);
    format.SetLineAlign(gp::StringAlignmentNear);
    gfx::GfxSolidBrush halo, body;
    halo.CreateSolidFill(ToArgb(rec.TitleHaloColour, 150));
    body.CreateSolidFill(ToArgb(rec.TitleColour, 255));
    static constexpr float kShifts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : kShifts) {
        const gp::RectF shifted(rect.X + s[0], rect.Y + s[1], rect.Width, rect.Height);
        g.DrawString(text.c_str(), font, halo, shifted, &format);
    }
    g.DrawString(text.c_str(), font, body, rect, &format);
}

std::string WindowText(HWND hwnd) {
    const int n = GetWindowTextLengthA(hwnd);
    std::string text(size_t(std::max(n, 0)) + 1, '\0');
    text.resize(size_t(std::max(GetWindowTextA(hwnd, text.data(), n + 1), 0)));
    return text;
}

// Copies a rectangle of the back buffer to the window.
void CopyToWindow(const WindowSkinRecord& rec, int x, int y, int w, int h, bool clipped) {
    if (clipped) {
        ClippedWindowDC dc(rec.Window);
        if (dc) BitBlt(dc.get(), x, y, w, h, rec.BackgroundDC.get(), x, y, SRCCOPY);
    } else {
        win::WindowDc dc(rec.Window);
        if (dc) BitBlt(dc.get(), x, y, w, h, rec.BackgroundDC.get(), x, y, SRCCOPY);
    }
}

}  // namespace

void ApplyRoundRegion(HWND hwnd) {
    SetWindowRgn(hwnd, nullptr, TRUE);
    // A render must not take the activation from another window.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT r = ClientOf(hwnd);
    win::Region region(CreateRoundRectRgn(0, 0, r.right + 1, r.bottom + 1, 5, 5));
    // Once the system has it, the region is the system's to free.
    if (region && SetWindowRgn(hwnd, region.get(), TRUE)) region.release();
}

void InvalidateSkinnedChildren(int slot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    HWND window = rec->Window;
    auto ours = [window](HWND h) { return h && IsWindow(h) && GetParent(h) == window; };
    for (const auto& entry : rec->ListControls) {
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
    invalidate(rec->Combos, TRUE);
    invalidate(rec->Edits, TRUE);
    invalidate(rec->Buttons, FALSE);
    invalidate(rec->Trackbars, FALSE);
    invalidate(rec->ProgressBars, FALSE);
    invalidate(rec->UpDowns, FALSE);
}

void SkinEngine::RenderWindow(int slot, bool present) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->Window) return;
    HWND hwnd = rec->Window;
    const RECT r = ClientOf(hwnd);
    ApplyRoundRegion(hwnd);
    // The region change may have run window procedures: look the record up again.
    rec = Record(slot);
    if (!rec || rec->Window != hwnd) return;

    rec->BackgroundDC.Create();
    win::Bitmap bitmap = MakeBufferBitmap(r.right, r.bottom);
    if (!rec->BackgroundDC.get() || !bitmap) {
        // Nothing to draw on (an empty client area): the window stays as it is.
        rec->Dirty = 0;
        return;
    }
    rec->BackgroundDC.Select(std::move(bitmap));
    // Mirrors for code that finds the back buffer by the window alone; the
    // record owns both bitmaps.
    SetPropA(hwnd, kPropBackBuffer, rec->BackgroundDC.bitmap());
    SetPropA(hwnd, kPropOriginalBitmap, rec->BackgroundDC.original());

    HDC buffer = rec->BackgroundDC.get();
    {
        gfx::GfxGraphics g;
        g.CreateFromHDC(buffer);
        PaintBackground(g, slot);
        if (rec->FrameEnabled) {
            PaintBorder(slot, g);
            g.Flush(gp::FlushIntentionSync);
            rec->CaptionCacheDC = Snapshot(buffer, 0, 0, r.right, rec->CaptionHeight);
        }
        const RECT& s = rec->StatusBarRect;
        g.Flush(gp::FlushIntentionSync);
        rec->StatusCacheDC = Snapshot(buffer, s.left, s.top, s.right - s.left, s.bottom - s.top);
        if (rec->FrameEnabled) {
            if (rec->ShowTitle) PaintTitle(slot, g, true, nullptr);
            for (int i = 1; i <= rec->ButtonCount(); ++i)
                PaintCaptionButton(slot, i, g, true, Opt<int>(0));
        }
        if (rec->StatusBarHeight > 0)
            for (int part = 1; part <= int(rec->StatusParts.size()); ++part)
                PaintStatusPart(slot, g, true, part);
    }

    if (present) {
        CopyToWindow(*rec, 0, 0, r.right, r.bottom, true);
        rec->Dirty = 0;
        if (!Globals().FirstSizePending) InvalidateSkinnedChildren(slot);
    } else {
        rec->Dirty = 0;
    }
}

void SkinEngine::PresentWindow(int slot, HDC paintDc) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->BackgroundDC.get()) return;
    RECT wr{};
    GetWindowRect(rec->Window, &wr);
    ClippedWindowDC dc(rec->Window, paintDc);
    if (dc)
        BitBlt(dc.get(), 0, 0, wr.right - wr.left, wr.bottom - wr.top, rec->BackgroundDC.get(), 0,
               0, SRCCOPY);
}

void SkinEngine::PaintBackground(gfx::GfxGraphics& g, int slot) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    const RECT r = ClientOf(rec->Window);
    const int W = r.right, H = r.bottom;
    // Only the corners outside the rounded region keep the magenta, and the
    // window region cuts them away.
    g.Clear(kMagenta);
    gfx::GfxPath outline;
    outline.Create();
    AddRoundRect(outline, 0, 0, float(W), float(H), 4);
    g.SetClipPath(outline, gp::CombineModeReplace);
    const bool own = !rec->OwnBackgroundImage.empty();
    gfx::GfxSolidBrush base;
    base.CreateSolidFill(ToArgb(own ? rec->OwnBaseColour : Globals().BaseColour, 255));
    g.FillPath(base, outline);

    const Picture pic = PictureOf(*rec);
    if (pic.bytes) {
        if (const std::shared_ptr<gfx::GfxImage> decoded = DecodedPicture(*pic.bytes)) {
            const gfx::GfxImage& image = *decoded;
            int w = 0, h = 0;
            PixelSize(image, w, h);
            switch (pic.mode) {
                case 1:
                    g.DrawImageRect(image, float(W - w), 0, float(w), float(h));
                    break;
                case 2:
                    g.DrawImageRect(image, float((W - w) / 2), float((H - h) / 2), float(w),
                                    float(h));
                    break;
                case 3:
                    g.DrawImageRect(image, 0, 0, float(W), float(H));
                    break;
                case 4: {
                    // Copies side by side, every second one mirrored.
                    // Flipped on a copy: the decoded picture is shared.
                    gfx::GfxBitmap row;
                    gfx::GfxImage tile;
                    if (w > 0 && h > 0 && W > 0 && image.CloneImage(tile) &&
                        row.Create(W, h, PixelFormat32bppARGB)) {
                        gfx::GfxGraphics rg;
                        rg.CreateFromImage(row);
                        for (int k = 0; k * w < W; ++k) {
                            rg.DrawImageRect(tile, float(k * w), 0, float(w), float(h));
                            tile.ImageRotateFlip(gp::RotateNoneFlipX);
                        }
                        rg.DeleteGraphics();
                        g.DrawImageRect(row, 0, 0, float(W), float(h));
                    }
                    break;
                }
                default:  // 0
                    g.DrawImageRect(image, 0, 0, float(w), float(h));
                    break;
            }
        }
    }

    if (rec->CaptionGloss) {
        gfx::GfxLinearBrush gloss;
        if (gloss.Create({0, 0}, {0, float(rec->CaptionHeight)}, ToArgb(0xFFFFFF, 150),
                         ToArgb(0xFFFFFF, 0)))
            g.FillRectangle(gloss, 0, 0, float(W), float(rec->CaptionHeight));
    }
}

void SkinEngine::PaintBorder(int slot, gfx::GfxGraphics& g) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    const RECT r = ClientOf(rec->Window);
    const float W = float(r.right), H = float(r.bottom);
    gfx::GfxPath outer, inner;
    outer.Create();
    inner.Create();
    AddRoundRect(outer, 0, 0, W - 1, H - 1, 7);
    AddRoundRect(inner, 1, 1, W - 3, H - 3, 6);
    gfx::GfxPen dark, light;
    dark.Create(ToArgb(0x000000, 180), 1);
    light.Create(ToArgb(0xFFFFFF, 180), 1);
    g.DrawPath(dark, outer);
    g.DrawPath(light, inner);
}

void SkinEngine::PaintTitle(int slot, gfx::GfxGraphics& g, bool noCopy, const char* text) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->BackgroundDC.get()) return;
    const RECT r = ClientOf(rec->Window);
    const int b = ResizeBorder;
    const int x = b + 6, y = b + 5;
    const int T = r.right - rec->StripWidth - 10 - 2 * b;
    // The icon stands 3 pixels above the text: the band restored and copied
    // includes it, so it is never blended over itself.
    const int top = y - 3, height = 32 + 3;
    HDC buffer = rec->BackgroundDC.get();
    if (!noCopy) {
        g.CreateFromHDC(buffer);
        RestoreCaptionArea(slot, RECT{x, top, x + T, top + height});
    }
    g.Flush(gp::FlushIntentionSync);
    if (HICON icon = Globals().AppIcon.get())
        DrawIconEx(buffer, x, y - 3, icon, 17, 17, 0, nullptr, DI_NORMAL);
    const std::string title = text ? std::string(text) : WindowText(rec->Window);
    DrawHaloText(g, title, gp::RectF(float(x + 20), float(y), float(T), 32), *rec);
    if (!noCopy) {
        g.DeleteGraphics();
        CopyToWindow(*rec, x, top, T, height, true);
    }
}

void SkinEngine::PaintCaptionButton(int slot, int i, gfx::GfxGraphics& g, bool noCopy,
                                    Opt<int> pressed, Opt<int> alpha) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->BackgroundDC.get()) return;
    CaptionButton* button = rec->Button(i);
    if (!button) return;
    const int w = button->width, h = button->height;
    const int x = int(button->left) - 1, y = rec->StripY + 1;
    const Bytes& bytes =
        button->kind == kCaptionMaximize && rec->Maximized ? button->alternateImage : button->image;
    const std::shared_ptr<gfx::GfxImage> decoded = DecodedPicture(bytes);
    const bool hasPicture = decoded != nullptr;
    HDC buffer = rec->BackgroundDC.get();

    if (pressed.present && pressed.value) {
        g.CreateFromHDC(buffer);
        RestoreCaptionArea(slot, RECT{x, y, x + w, y + h});
        gfx::GfxPath path;
        path.Create();
        if (button->kind == kCaptionClose)
            AddCloseShape(path, float(x), float(y), float(w), float(h), 5);
        else
            path.AddRectangle(float(x), float(y), float(w), float(h));
        if (button->kind == kCaptionClose)
            FillVertical(g, path, float(x), float(y), float(h), ToArgb(0x0000FF, 255),
                         ToArgb(0xFFFFFF, 30));
        else
            FillVertical(g, path, float(x), float(y), float(h), ToArgb(0x000000, 80),
                         ToArgb(0xFFFFFF, 5));
        if (hasPicture) g.DrawImageRect(*decoded, float(x), float(y), float(w - 1), float(h));
        g.DeleteGraphics();
        // The pressed look reaches the screen whatever noCopy says.
        CopyToWindow(*rec, x, y, w, h, false);
        return;
    }

    if (!noCopy) {
        g.CreateFromHDC(buffer);
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    }
    PaintButtonHighlight(g, slot, i, alpha.present ? alpha.value : 0);
    gfx::GfxPath sheen;
    sheen.Create();
    sheen.AddRectangle(float(x - 1), float(y), float(w + 1), float(h - 1));
    FillVertical(g, sheen, float(x), float(y), float(h), ToArgb(0xFFFFFF, 50), ToArgb(0, 0));
    if (hasPicture) g.DrawImageRect(*decoded, float(x), float(y), float(w), float(h));
    PaintButtonSeparators(slot, i, g);
    if (!noCopy) {
        g.DeleteGraphics();
        CopyToWindow(*rec, x, y, w, h, false);
    }
}

void SkinEngine::PaintButtonHighlight(gfx::GfxGraphics& g, int slot, int i, int a) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    CaptionButton* button = rec->Button(i);
    if (!button) return;
    const int w = button->width, h = button->height;
    const int x = int(button->left) - 1, y = int(button->top);
    g.Flush(gp::FlushIntentionSync);
    RestoreCaptionArea(slot, RECT{x - 1, y, x - 1 + w + 2, y + h + 1});
    const bool close = button->kind == kCaptionClose;

    gfx::GfxPath tab;
    tab.Create();
    AddTabOutline(tab, x, y, w, h, 1);
    FillVertical(g, tab, float(x), float(y), float(h), ToArgb(0x000000, a / 5),
                 ToArgb(0xFFFFFF, 0));
    if (close) {
        gfx::GfxPath shape;
        shape.Create();
        AddCloseShape(shape, float(x), float(y), float(w), float(h), 5);
        FillVertical(g, shape, float(x), float(y), float(h), ToArgb(0x0000FF, a),
                     ToArgb(0xFFFFFF, 0));
    } else {
        FillVertical(g, tab, float(x), float(y), float(h),
                     ToArgb(ControlSettings().AccentColour, a), ToArgb(0xFFFFFF, 0));
    }

    const int rim = int(h * 0.8);
    gfx::GfxPath edge;
    edge.Create();
    if (close)
        AddCloseShape(edge, float(x), float(y), float(w - 1), float(rim), 5);
    else
        AddTabOutline(edge, x, y, w - 1, rim, 1);
    gfx::GfxLinearBrush shine;
    if (shine.Create({float(x), float(y)}, {float(x), float(y + h)}, ToArgb(0xFFFFFF, int(a * 0.8)),
                     ToArgb(0xFFFFFF, 0))) {
        gfx::GfxPen pen;
        if (pen.CreateFromBrush(shine, 1)) g.DrawPath(pen, edge);
    }
}

void SkinEngine::PaintButtonSeparators(int slot, int i, gfx::GfxGraphics& g) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec) return;
    CaptionButton* button = rec->Button(i);
    if (!button) return;
    const float top = float(rec->StripY), bottom = float(rec->StripY + rec->StripHeight);
    auto line = [&](int X, int alpha) {
        gfx::GfxLinearBrush brush;
        if (!brush.Create({float(X), top}, {float(X), bottom - 3}, ToArgb(0, alpha), ToArgb(0, 0)))
            return;
        gfx::GfxPen pen;
        if (pen.CreateFromBrush(brush, 1)) g.DrawLine(pen, float(X), top + 1, float(X), bottom - 4);
    };
    line(int(button->left) - 2, i == 1 ? 100 : 60);
    if (CaptionButton* next = rec->Button(i + 1)) line(int(next->left) - 2, 60);
}

void SkinEngine::RestoreCaptionArea(int slot, const RECT& rect) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->BackgroundDC.get() || !rec->CaptionCacheDC) return;
    BitBlt(rec->BackgroundDC.get(), rect.left, rect.top, rect.right - rect.left,
           rect.bottom - rect.top, rec->CaptionCacheDC.get(), rect.left, rect.top, SRCCOPY);
}

void SkinEngine::RestoreStatusArea(int slot, const RECT& rect) {
    WindowSkinRecord* rec = Record(slot);
    if (!rec || !rec->BackgroundDC.get() || !rec->StatusCacheDC) return;
    BitBlt(rec->BackgroundDC.get(), rect.left, rect.top, rect.right - rect.left,
           rect.bottom - rect.top, rec->StatusCacheDC.get(), rect.left - rec->StatusBarRect.left,
           rect.top - rec->StatusBarRect.top, SRCCOPY);
}

}  // namespace skin
