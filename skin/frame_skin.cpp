#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "assets/pictures.h"
#include "gfx/gfx.h"
#include "skin/controls/installers.h"
#include "skin/controls/primitives.h"
#include "skin/skin_engine.h"

namespace skin {
namespace {

constexpr COLORREF kDefaultAccent = 0x00DDCA22;

// Deterministic, so that one picture always gives one base colour.
class SampleGenerator {
  public:
    // A number in 0..n-1.
    int Below(int n) { return int((std::uint64_t(Next()) * std::uint64_t(n)) >> 32); }

  private:
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t state_ = 0x9E3779B9u;
};

bool DecodesWithPixels(std::span<const unsigned char> bytes) {
    gfx::GfxImage image;
    return !bytes.empty() && image.LoadFromBytes(bytes) && image.GetImageWidth() > 0 &&
           image.GetImageHeight() > 0;
}

Bytes ReencodeAsPng(std::span<const unsigned char> bytes) {
    gfx::GfxImage image;
    if (!image.LoadFromBytes(bytes)) return {};
    return image.SaveToBytes(gfx::kFormatPng);
}

// The stored form of a background picture for `mode`: edges faded for modes 0
// and 1, otherwise the picture itself (re-encoded when it came from a file).
// Nothing when the picture does not decode, has no pixels or cannot be encoded.
std::optional<Bytes> PrepareBackground(std::span<const unsigned char> bytes, int mode,
                                       COLORREF colour, bool reencode) {
    Bytes result;
    if (mode == 0 || mode == 1) {
        result = FadeImageEdges(bytes, colour, mode == 0 ? FadeSide::Right : FadeSide::Left);
    } else if (DecodesWithPixels(bytes)) {
        result = reencode ? ReencodeAsPng(bytes) : Bytes(bytes.begin(), bytes.end());
    }
    if (result.empty()) return std::nullopt;
    return result;
}

// A window's own picture; the previous one stays when the new one is unusable.
bool ApplyOwnBackground(WindowSkinRecord& r, std::span<const unsigned char> bytes, int mode) {
    std::optional<COLORREF> colour = AverageColour(bytes);
    if (!colour) return false;
    std::optional<Bytes> prepared = PrepareBackground(bytes, mode, *colour, false);
    if (!prepared) return false;
    r.OwnBackgroundMode = mode;
    r.OwnBaseColour = *colour;
    r.OwnBackgroundImage = std::move(*prepared);
    return true;
}

Bytes ReadWholeFile(const std::string& path) {
    win::Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
        size.QuadPart > 256 * 1024 * 1024) {
        return {};
    }
    Bytes bytes(size_t(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr)) return {};
    bytes.resize(read);
    return bytes;
}

CaptionButton MakeButton(int kind, int width, std::span<const unsigned char> image,
                         std::span<const unsigned char> alternate, const char* tooltip) {
    CaptionButton b;
    b.kind = kind;
    b.width = width;
    b.height = 18;
    b.image.assign(image.begin(), image.end());
    b.alternateImage.assign(alternate.begin(), alternate.end());
    b.tooltip = tooltip;
    return b;
}

std::string WindowText(HWND hwnd) {
    std::string text(size_t(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(size_t(GetWindowTextA(hwnd, text.data(), int(text.size()))));
    return text;
}

}  // namespace

std::optional<COLORREF> AverageColour(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return std::nullopt;
    gfx::GfxBitmap picture;
    if (!picture.CreateFromBytes(bytes)) return std::nullopt;
    const int w = int(picture.GetImageWidth());
    const int h = int(picture.GetImageHeight());
    if (w <= 0 || h <= 0) return std::nullopt;
    constexpr int kSamples = 2000;
    SampleGenerator random;
    std::uint32_t red = 0, green = 0, blue = 0;
    for (int i = 0; i < kSamples; ++i) {
        const int x = random.Below(w);
        const int y = random.Below(h);
        const Gdiplus::ARGB c = picture.GetPixel(x, y);  // 0 (black) when unreadable
        red += (c >> 16) & 0xFF;
        green += (c >> 8) & 0xFF;
        blue += c & 0xFF;
    }
    return RGB(red / kSamples, green / kSamples, blue / kSamples) | 0xFF000000u;
}

Bytes FadeImageEdges(std::span<const unsigned char> bytes, COLORREF colour, FadeSide side) {
    gfx::GfxImage picture;
    if (bytes.empty() || !picture.LoadFromBytes(bytes)) return {};
    const int w = int(picture.GetImageWidth());
    const int h = int(picture.GetImageHeight());
    if (w <= 0 || h <= 0) return {};

    gfx::GfxBitmap canvas;
    if (!canvas.Create(w, h, PixelFormat32bppARGB)) return {};
    {
        gfx::GfxGraphics g;
        if (!g.CreateFromImage(canvas)) return {};
        g.SetCompositingQuality(Gdiplus::CompositingQualityGammaCorrected);
        g.DrawImageRect(picture, 0, 0, float(w), float(h));

        const int f = int(std::floor(w * 0.3));
        const float fw = float(w), fh = float(h), ff = float(f);
        const Gdiplus::ARGB opaque = ToArgb(colour, 255);
        const Gdiplus::ARGB clearK = ToArgb(colour, 0);
        const Gdiplus::ARGB clearWhite = ToArgb(0xFFFFFF, 0);
        gfx::GfxLinearBrush across;
        if (side == FadeSide::Right) {
            across.Create({fw - ff, 0}, {fw, 0}, clearWhite, opaque);
            g.FillRectangle(across, fw - ff + 1, 0, ff, fh);
        } else {
            across.Create({0, 0}, {ff, 0}, ToArgb(colour, 0, false), clearWhite);
            g.FillRectangle(across, 0, 0, ff, fh);
        }
        gfx::GfxLinearBrush down;
        down.Create({0, fh - ff}, {0, fh}, clearK, opaque);
        g.FillRectangle(down, 0, fh - ff + 1, fw, ff);
    }
    return canvas.SaveToBytes(gfx::kFormatPng);
}

void SkinEngine::SkinWindow(HWND hwnd, const SkinWindowOptions& o) {
    if (!hwnd || FindWindowSlot(hwnd) >= 1) return;

    auto record = std::make_unique<WindowSkinRecord>();
    WindowSkinRecord& r = *record;
    r.Window = hwnd;
    r.CaptionHeight = o.captionHeight.value < 25 ? 25 : o.captionHeight.value;
    r.FrameEnabled = o.frameEnabled.present ? o.frameEnabled.value : 1;
    r.Resizable = o.resizable.present ? o.resizable.value : 1;
    r.ShowHelpButton = o.helpButton.present ? o.helpButton.value : 0;
    r.ShowMenuButton = o.menuButton.present ? o.menuButton.value : 0;
    r.ShowTitle = o.showTitle.present ? o.showTitle.value : 1;
    r.CaptionGloss = o.captionGloss.present ? o.captionGloss.value : 0;
    r.OwnBackgroundMode =
        o.ownBackgroundMode.present ? o.ownBackgroundMode.value : Globals().BackgroundMode;
    ResizeBorder = 3;
    const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    r.HasMinimizeBox = (style & WS_MINIMIZEBOX) ? 1 : 0;
    r.HasMaximizeBox = (style & WS_MAXIMIZEBOX) ? 1 : 0;
    r.ShowCloseButton = 1;

    // An unusable picture leaves the window on the common background.
    if (o.ownBackground.present && !o.ownBackground.value.empty()) {
        ApplyOwnBackground(r, o.ownBackground.value, r.OwnBackgroundMode);
    }

    r.TitleColour = 0xFFFFFF;
    r.TitleHaloColour = 0x808080;
    r.TitleFont = "宋体";
    r.TitleFontSize = 12;
    r.TitleBold = 1;

    r.CaptionButtons.clear();
    if (r.ShowHelpButton) {
        r.CaptionButtons.push_back(
            MakeButton(kCaptionHelp, 26, assets::ImgCaptionBubble, {}, "帮助"));
    }
    if (r.ShowMenuButton) {
        r.CaptionButtons.push_back(
            MakeButton(kCaptionMenu, 26, assets::ImgCaptionMenu, {}, "主菜单"));
    }
    if (r.HasMinimizeBox) {
        r.CaptionButtons.push_back(
            MakeButton(kCaptionMinimize, 26, assets::ImgCaptionMinimize, {}, "最小化"));
    }
    if (r.HasMaximizeBox) {
        r.CaptionButtons.push_back(MakeButton(kCaptionMaximize, 26, assets::ImgCaptionMaximize,
                                              assets::ImgCaptionRestore, "最大化"));
    }
    r.CaptionButtons.push_back(MakeButton(kCaptionClose, 38, assets::ImgCaptionClose, {}, "关闭"));
    int sum = 0;
    for (const CaptionButton& b : r.CaptionButtons) sum += b.width;
    const int n = r.ButtonCount();
    r.StripWidth = sum + (n - 1) + 3;
    r.StripHeight = 22;
    r.StripY = 0;

    SetWindowLongPtrA(hwnd, GWL_STYLE, style | WS_SYSMENU);

    const int slot = AppendRecord(std::move(record));

    r.Tooltip.TooltipCreate(hwnd, false);
    for (int i = 1; i <= n; ++i) {
        r.Tooltip.TooltipAddTool(RECT{}, r.Button(i)->tooltip.c_str(), UINT_PTR(i));
    }
    r.ToolCount = n;
    LayoutCaptionButtons(slot);

    if (o.statusBarHeight.present && o.statusBarHeight.value > 0) {
        SetStatusBar(slot, o.statusBarHeight.value,
                     o.statusPartWidths.present ? o.statusPartWidths.value : std::vector<int>{});
        r.StatusTextColour = 0xFFFFFF;
        r.StatusFont = "宋体";
        r.StatusFontSize = 12;
    }
    LayoutStatusBar(slot);

    InstallControlSkins(slot, hwnd);

    r.Skinned = 1;
    r.Dirty = 1;
    r.PreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameProcEntry())));
    SetPropA(hwnd, kPropPreviousProc, reinterpret_cast<HANDLE>(r.PreviousProc));
    SetPropA(hwnd, kPropSlot, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(slot)));
}

void SkinEngine::SetBackground(Opt<std::string> fileName, std::span<const unsigned char> bytes,
                               Opt<COLORREF> baseColour, Opt<long long> accent, Opt<int> mode) {
    SkinGlobals& g = Globals();
    ControlSkinSettings& s = ControlSettings();
    const bool accentFromBase = accent.present && accent.value == -1;
    if (!accentFromBase) s.AccentColour = accent.present ? COLORREF(accent.value) : kDefaultAccent;

    const bool hasFile = fileName.present && !fileName.value.empty();
    if (bytes.empty() && !baseColour.present && !hasFile) return;

    if (hasFile || !bytes.empty()) {
        Bytes fromFile;
        if (hasFile) fromFile = ReadWholeFile(fileName.value);
        std::span<const unsigned char> picture = hasFile ? fromFile : bytes;
        const std::optional<COLORREF> colour =
            baseColour.present ? std::optional<COLORREF>(baseColour.value) : AverageColour(picture);
        const int newMode = mode.present ? mode.value : 4;
        std::optional<Bytes> prepared;
        if (colour) prepared = PrepareBackground(picture, newMode, *colour, hasFile);
        // A picture that cannot be used changes nothing but the accent.
        if (!prepared) return;
        g.BaseColour = *colour;
        if (accentFromBase) s.AccentColour = g.BaseColour;
        g.BackgroundMode = newMode;
        g.BackgroundImage = std::move(*prepared);
    } else {
        g.BackgroundImage.clear();
        g.BaseColour = baseColour.value;
        if (accentFromBase) s.AccentColour = g.BaseColour;
    }

    for (int slot = 1; slot <= WindowCount(); ++slot) {
        WindowSkinRecord* r = Record(slot);
        if (!r || !IsWindowVisible(r->Window)) continue;
        RenderWindow(slot, false);
        InvalidateRect(r->Window, nullptr, FALSE);
        for (HWND child = FindWindowExA(r->Window, nullptr, nullptr, nullptr); child;
             child = FindWindowExA(r->Window, child, nullptr, nullptr)) {
            if (IsWindowVisible(child)) InvalidateRect(child, nullptr, TRUE);
        }
        for (const auto& listView : r->ListViews) {
            if (listView->window) InvalidateRect(listView->window, nullptr, FALSE);
        }
    }
}

int SkinEngine::SetWindowBackground(HWND hwnd, std::span<const unsigned char> bytes,
                                    Opt<int> mode) {
    WindowSkinRecord* r = Record(SlotFromProperty(hwnd));
    if (!r || bytes.empty()) return 0;
    if (!ApplyOwnBackground(*r, bytes, mode.present ? mode.value : r->OwnBackgroundMode)) return 0;
    r->Dirty = 1;
    InvalidateRect(hwnd, nullptr, FALSE);
    return 1;
}

int SkinEngine::AddCaptionButton(HWND hwnd, std::span<const unsigned char> image,
                                 const std::string& tooltip, Handler handler) {
    const int slot = SlotFromProperty(hwnd);
    WindowSkinRecord* r = Record(slot);
    if (!r) return 0;
    r->StripWidth += 27;
    CaptionButton b = MakeButton(kCaptionCustom, 26, image, {}, tooltip.c_str());
    b.handler = std::move(handler);
    r->CaptionButtons.insert(r->CaptionButtons.begin(), std::move(b));
    r->Tooltip.TooltipAddTool(RECT{}, tooltip.c_str(), UINT_PTR(r->ButtonCount()));
    r->ToolCount = r->ButtonCount();
    LayoutCaptionButtons(slot);
    return 1;
}

int SkinEngine::SetTitleStyle(HWND hwnd, Opt<std::string> font, Opt<int> size, Opt<COLORREF> colour,
                              Opt<COLORREF> halo, Opt<int> bold) {
    const int slot = SlotFromProperty(hwnd);
    WindowSkinRecord* r = Record(slot);
    if (!r) return 0;
    if (font.present) r->TitleFont = font.value;
    if (size.present) r->TitleFontSize = size.value;
    if (colour.present) r->TitleColour = colour.value;
    if (halo.present) r->TitleHaloColour = halo.value;
    if (bold.present) r->TitleBold = bold.value;
    const std::string text = WindowText(hwnd);
    gfx::GfxGraphics graphics;
    PaintTitle(slot, graphics, false, text.c_str());
    return 1;
}

int SkinEngine::SetCaptionButtonImages(HWND hwnd, Opt<Bytes> minimize, Opt<Bytes> maximize,
                                       Opt<Bytes> restore, Opt<Bytes> close) {
    const int slot = SlotFromProperty(hwnd);
    WindowSkinRecord* r = Record(slot);
    if (!r || r->CaptionButtons.empty()) return 0;
    // By kind: custom buttons added in front would shift any count from the end.
    for (CaptionButton& b : r->CaptionButtons) {
        if (b.kind == kCaptionMinimize && minimize.present) b.image = minimize.value;
        if (b.kind == kCaptionMaximize) {
            if (maximize.present) b.image = maximize.value;
            if (restore.present) b.alternateImage = restore.value;
        }
        if (b.kind == kCaptionClose && close.present) b.image = close.value;
    }
    for (int i = 1; i <= r->ButtonCount(); ++i) {
        gfx::GfxGraphics graphics;
        PaintCaptionButton(slot, i, graphics, false);
    }
    return 1;
}

void SkinEngine::SetStatusBar(int slot, int height, const std::vector<int>& widths) {
    WindowSkinRecord* r = Record(slot);
    if (!r) return;
    r->StatusBarHeight = height;
    r->StatusParts = widths;
    r->StatusPartTexts.resize(widths.size());
    LayoutStatusBar(slot);
}

void SkinEngine::LayoutStatusBar(int slot) {
    WindowSkinRecord* r = Record(slot);
    if (!r) return;
    r->StatusPartRects.clear();
    if (r->StatusBarHeight <= 0) {
        r->StatusBarRect = RECT{};
        return;
    }
    RECT client{};
    GetClientRect(r->Window, &client);
    const int b = ResizeBorder;
    const int top = client.bottom - b - r->StatusBarHeight - 1;
    r->StatusBarRect = RECT{b, top, client.right - b, top + r->StatusBarHeight};
    int x = r->StatusBarRect.left;
    for (int width : r->StatusParts) {
        const int right = width == -1
                              ? r->StatusBarRect.right
                              : std::min<int>(x + std::max(width, 0), r->StatusBarRect.right);
        r->StatusPartRects.push_back(RECT{x, r->StatusBarRect.top, right, r->StatusBarRect.bottom});
        x = right;
    }
}

void SkinEngine::PaintStatusPart(int slot, gfx::GfxGraphics& graphics, bool noCopy, int part) {
    WindowSkinRecord* r = Record(slot);
    if (!r || part < 1 || part > int(r->StatusPartRects.size())) return;
    const RECT rc = r->StatusPartRects[size_t(part - 1)];
    const float x = float(rc.left), y = float(rc.top);
    const float w = float(rc.right - rc.left), h = float(rc.bottom - rc.top);
    if (!noCopy) {
        if (!r->BackgroundDC.get() || !graphics.CreateFromHDC(r->BackgroundDC.get())) return;
        RestoreStatusArea(slot, rc);
    }
    gfx::GfxLinearBrush sheen;
    sheen.Create({x, y}, {x, y + h}, ToArgb(0xFFFFFF, 110), ToArgb(0xFFFFFF, 20));
    graphics.FillRectangle(sheen, x, y, w, h);

    const std::string& text = r->StatusPartTexts[size_t(part - 1)];
    if (!text.empty()) {
        gfx::GfxFont font;
        gfx::GfxSolidBrush brush;
        gfx::GfxStringFormat format;
        font.CreateByName(r->StatusFont.c_str(), float(r->StatusFontSize));
        brush.CreateSolidFill(ToArgb(r->StatusTextColour, 255));
        format.Create();
        format.SetAlign(Gdiplus::StringAlignmentNear);
        format.SetLineAlign(Gdiplus::StringAlignmentCenter);
        graphics.DrawString(text.c_str(), font, brush, Gdiplus::RectF(x + 4, y, w - 8, h), &format);
    }
    if (!noCopy) {
        graphics.DeleteGraphics();
        ClippedWindowDC dc(r->Window);
        if (dc) {
            BitBlt(dc.get(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   r->BackgroundDC.get(), rc.left, rc.top, SRCCOPY);
        }
    }
}

int SkinEngine::SetStatusPart(HWND hwnd, int part, Opt<std::string> text) {
    const int slot = FindWindowSlot(hwnd);
    WindowSkinRecord* r = Record(slot);
    if (!r || part < 1 || part > int(r->StatusPartTexts.size())) return 0;
    if (text.present) r->StatusPartTexts[size_t(part - 1)] = text.value;
    if (r->BackgroundDC.get()) {
        gfx::GfxGraphics graphics;
        PaintStatusPart(slot, graphics, false, part);
    }
    return 1;
}

int SkinEngine::SetStatusBarStyle(HWND hwnd, Opt<COLORREF> textColour, Opt<std::string> font,
                                  Opt<int> size) {
    const int slot = SlotFromProperty(hwnd);
    WindowSkinRecord* r = Record(slot);
    if (!r) return 0;
    if (textColour.present) r->StatusTextColour = textColour.value;
    if (font.present) r->StatusFont = font.value;
    if (size.present) r->StatusFontSize = size.value;
    if (r->BackgroundDC.get()) {
        for (int part = 1; part <= int(r->StatusPartRects.size()); ++part) {
            gfx::GfxGraphics graphics;
            PaintStatusPart(slot, graphics, false, part);
        }
    }
    return 1;
}

}  // namespace skin
