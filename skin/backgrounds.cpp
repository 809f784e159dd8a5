// Background pictures: the process-wide background and a window's own, the
// mean colour a picture gives, and the edge fades baked into a stored picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/controls/primitives.h"
#include "skin/picture_cache.h"
#include "skin/skin_engine.h"
#include "skin/skinned_frame.h"
#include "win/text.h"

namespace skin {
namespace {

// Deterministic, so that one picture always gives one base colour.
class SampleGenerator {
  public:
    // A number in 0..n-1.
    int Below(int n) { return int((std::uint64_t(Next()) * std::uint64_t(n)) >> 32); }

  private:
    // One xorshift step with shifts 13, 17 and 5, which never reaches zero from a nonzero state.
    // Below keeps the high word of Next() × n: 0x80000000 with n = 10 gives 5.
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Fixed seed, and AverageOf makes a new generator on each call, so sampled positions depend
    // only on the picture's width and height.
    std::uint32_t state_ = 0x9E3779B9u;
};

bool HasPixels(const gfx::GfxImage* image) {
    return image && image->GetImageWidth() > 0 && image->GetImageHeight() > 0;
}

// Samples 2000 pixels, however large the picture. Each channel sum is at most 2000 × 255 = 510000,
// so it fits in 32 bits. The sums are divided with truncation and repacked with RGB, which moves
// red from bits 16 to 23 into the low byte. Alpha is ignored, so a transparent pixel counts with
// its colour bytes. Samples that are all 0xFF336699 average to red 0x33, green 0x66 and blue 0x99.
std::optional<COLORREF> AverageOf(gfx::GfxImage& picture) {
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

Bytes ReencodeAsPng(std::span<const unsigned char> bytes) {
    gfx::GfxImage image;
    if (!image.LoadFromBytes(bytes)) return {};
    return image.SaveToBytes(gfx::kFormatPng);
}

// The stored form of a background picture for `mode`: edges faded for modes 0
// and 1, otherwise the picture itself (re-encoded when it came from a file).
// Nothing when the picture does not decode, has no pixels or cannot be encoded.
// `decoded` is the picture already decoded from `bytes`.
std::optional<Bytes> PrepareBackground(std::span<const unsigned char> bytes,
                                       const gfx::GfxImage* decoded, BackgroundLayout mode,
                                       COLORREF colour, bool reencode) {
    // The fade modes ignore decoded because FadeImageEdges decodes the bytes itself; TopLeftFaded
    // fades the right side. The other modes need decoded to have pixels.
    Bytes result;
    if (mode == BackgroundLayout::TopLeftFaded || mode == BackgroundLayout::TopRightFaded) {
        result = FadeImageEdges(
            bytes, colour,
            mode == BackgroundLayout::TopLeftFaded ? FadeSide::Right : FadeSide::Left);
    } else if (HasPixels(decoded)) {
        result = reencode ? ReencodeAsPng(bytes) : Bytes(bytes.begin(), bytes.end());
    }
    // An empty encoding counts as failure, so callers see one case for every unusable picture.
    if (result.empty()) return std::nullopt;
    return result;
}

// Returns empty when the file cannot be opened, is empty or is over 256 MiB. The cap keeps the
// size within the DWORD that the single ReadFile takes. A short read trims the buffer.
Bytes ReadWholeFile(const std::string& path) {
    win::Handle file(CreateFileW(win::WideText(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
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

}  // namespace

std::optional<COLORREF> AverageColour(std::span<const unsigned char> bytes) {
    gfx::GfxImage picture;
    if (bytes.empty() || !picture.LoadFromBytes(bytes)) return std::nullopt;
    return AverageOf(picture);
}

// Redraws the picture on a 32-bit ARGB canvas, then lays a side band and a bottom band over it,
// each f = floor(0.3 × width) deep. For a 200 × 100 picture f is 60. With FadeSide::Right, the
// side band starts at x = 140 and ends in the opaque colour, and the bottom band starts at y = 40
// and also ends in that colour.
Bytes FadeImageEdges(std::span<const unsigned char> bytes, COLORREF colour, FadeSide side) {
    gfx::GfxImage picture;
    if (bytes.empty() || !picture.LoadFromBytes(bytes)) return {};
    const int w = int(picture.GetImageWidth());
    const int h = int(picture.GetImageHeight());
    if (w <= 0 || h <= 0) return {};

    gfx::GfxBitmap canvas;
    if (!canvas.Create(w, h, PixelFormat32bppARGB)) return {};
    {
        // The graphics lives only in this block, so it is destroyed, with its drawing finished,
        // before the canvas is encoded.
        gfx::GfxGraphics g;
        if (!g.CreateFromImage(canvas)) return {};
        g.SetCompositingQuality(Gdiplus::CompositingQualityGammaCorrected);
        g.DrawImageRect(picture, 0, 0, float(w), float(h));

        const int f = int(std::floor(w * 0.3));
        const float fw = float(w), fh = float(h), ff = float(f);
        const Gdiplus::ARGB opaque = ToArgb(colour, 255);
        const Gdiplus::ARGB clearK = ToArgb(colour, 0);
        const Gdiplus::ARGB clearWhite = ToArgb(kWhite, 0);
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

// A window's own picture; the previous one stays when the new one is unusable.
std::shared_ptr<const PreparedPicture> PreparedLarger(const LargerPicture& p, BackgroundLayout mode,
                                                      COLORREF colour) {
    // PreparedFor is keyed by the bytes and the mode. When the bytes decode, colour is the
    // caller's colour even if bytes then come out empty.
    return PreparedFor(p.bytes, int(mode), [&] {
        PreparedPicture ready;
        gfx::GfxImage decoded;
        if (p.bytes.empty() || !decoded.LoadFromBytes(p.bytes)) return ready;
        // Faded into the colour of the picture at 96 DPI, which the rest of
        // the window is filled with.
        ready.colour = colour;
        ready.bytes = PrepareBackground(p.bytes, &decoded, mode, colour, false);
        return ready;
    });
}

std::shared_ptr<const PreparedPicture> PreparedBackground(std::span<const unsigned char> bytes,
                                                          BackgroundLayout mode) {
    // Kept: windows skinned again with the same picture share it.
    return PreparedFor(bytes, int(mode), [&] {
        PreparedPicture p;
        gfx::GfxImage decoded;
        if (bytes.empty() || !decoded.LoadFromBytes(bytes)) return p;
        p.colour = AverageOf(decoded);
        if (p.colour) p.bytes = PrepareBackground(bytes, &decoded, mode, *p.colour, false);
        return p;
    });
}

bool SkinnedFrame::SetOwnBackground(std::span<const unsigned char> bytes, BackgroundLayout mode,
                                    const std::vector<LargerPicture>& larger) {
    // Leaves every field untouched when the picture or its mean colour is unusable.
    const auto prepared = PreparedBackground(bytes, mode);
    if (!prepared->colour || !prepared->bytes) return false;
    OwnBackgroundMode = mode;
    OwnBaseColour = *prepared->colour;
    OwnBackgroundImage = *prepared->bytes;
    // Made ready only when a scale asks for one.
    OwnLargerBackgrounds = larger;
    return true;
}

// The accent is set before any check, so when accentFromBase is false a rejected picture still
// changes it. A file name wins over bytes, and a file's picture is re-encoded and drops larger
// pictures. An explicit baseColour replaces the picture's mean colour.
bool SkinEngine::UpdateBackground(const BackgroundOptions& o, BackgroundState& st) {
    const bool accentFromBase = o.accentFromBase;
    if (!accentFromBase) st.accent = o.accent.value_or(kDefaultAccent);
    const std::span<const unsigned char> bytes = o.bytes;
    const std::optional<COLORREF> baseColour = o.baseColour;

    const bool hasFile = !o.fileName.empty();
    if (bytes.empty() && !baseColour && !hasFile) return false;

    if (hasFile || !bytes.empty()) {
        Bytes fromFile;
        // A failed read leaves fromFile empty and decoded null, so PrepareBackground fails in
        // every mode and false is returned.
        if (hasFile) fromFile = ReadWholeFile(o.fileName);
        std::span<const unsigned char> picture = hasFile ? fromFile : bytes;
        // A file's picture is stored re-encoded, so its decoding is not shared.
        gfx::GfxImage fileDecoded;
        std::shared_ptr<gfx::GfxImage> shared;
        gfx::GfxImage* decoded = nullptr;
        if (hasFile) {
            if (!picture.empty() && fileDecoded.LoadFromBytes(picture)) decoded = &fileDecoded;
        } else {
            // Through the cache: the colour, the check and the first paint
            // share one decoding.
            shared = DecodedPicture(picture);
            decoded = shared.get();
        }
        std::optional<COLORREF> colour = baseColour;
        if (!colour && decoded) colour = AverageOf(*decoded);
        const BackgroundLayout newMode = o.layout;
        std::optional<Bytes> prepared;
        if (colour) prepared = PrepareBackground(picture, decoded, newMode, *colour, hasFile);
        // A picture that cannot be used changes nothing but the accent.
        if (!prepared) return false;
        st.base = *colour;
        if (accentFromBase) st.accent = st.base;
        st.mode = newMode;
        st.image = std::move(*prepared);
        st.larger = hasFile ? std::vector<LargerPicture>{} : o.larger;
    } else {
        st.image.clear();
        st.larger.clear();
        st.base = *baseColour;
        if (accentFromBase) st.accent = st.base;
    }
    return true;
}

// In the light look the shown state is edited directly. In other looks the stored light state is
// edited, and the shown state is rebuilt from it with the dark twin on top.
void SkinEngine::SetBackground(const BackgroundOptions& o) {
    darkBackground_.reset();
    if (o.dark)
        darkBackground_ = DarkTwin{Bytes(o.dark->bytes.begin(), o.dark->bytes.end()),
                                   o.dark->larger, o.dark->accent};
    const bool light = CurrentLook().look == Look::Light;
    BackgroundState state = light ? ShownBackground() : lightBackground_;
    const bool changed = UpdateBackground(o, state);
    if (light) {
        ShowBackground(state);
    } else {
        lightBackground_ = std::move(state);
        ShowBackground(BackgroundForLook());
    }
    if (changed) RepaintVisibleWindows();
}

SkinEngine::BackgroundState SkinEngine::ShownBackground() {
    const SkinGlobals& g = Globals();
    return {g.BackgroundImage, g.LargerBackgrounds, g.BackgroundMode, g.BaseColour,
            ControlSettings().AccentColour};
}

void SkinEngine::ShowBackground(const BackgroundState& st) {
    SkinGlobals& g = Globals();
    g.BackgroundImage = st.image;
    g.LargerBackgrounds = st.larger;
    g.BackgroundMode = st.mode;
    g.BaseColour = st.base;
    ControlSettings().AccentColour = st.accent;
}

// A look without pictures uses its own window and highlight colours. Otherwise the twin's accent
// applies even when its picture fails, and then the light picture stays; only a state with no
// picture at all takes look.window.
SkinEngine::BackgroundState SkinEngine::BackgroundForLook() const {
    const LookColours& look = CurrentLook();
    BackgroundState st = lightBackground_;
    if (look.look == Look::Light) return st;
    if (!look.pictures) {
        st.image.clear();
        st.larger.clear();
        st.base = look.window;
        st.accent = look.highlight;
        return st;
    }
    const DarkTwin* twin = darkBackground_ ? &*darkBackground_ : nullptr;
    if (twin && twin->accent) st.accent = *twin->accent;
    const auto prepared =
        twin && !twin->bytes.empty() ? PreparedBackground(twin->bytes, st.mode) : nullptr;
    if (prepared && prepared->colour && prepared->bytes) {
        st.image = *prepared->bytes;
        st.base = *prepared->colour;
        st.larger = twin->larger;
    } else if (st.image.empty()) {
        // A flat light colour under light ink would hide it.
        st.base = look.window;
    }
    return st;
}

// In a dark look the dark picture is tried first. SetOwnBackground leaves fields untouched when it
// fails, so the light picture is then applied instead.
void SkinnedFrame::ShowOwnBackgroundForLook() {
    const LookColours& look = CurrentLook();
    // On the common background: that one follows the look.
    if (OwnLightPicture.empty()) return;
    if (!look.pictures) {
        OwnBackgroundImage.clear();
        OwnLargerBackgrounds.clear();
        return;
    }
    const bool dark = look.look == Look::Dark && !OwnDarkPicture.empty();
    if (dark && SetOwnBackground(OwnDarkPicture, OwnBackgroundMode, OwnDarkLarger)) return;
    SetOwnBackground(OwnLightPicture, OwnBackgroundMode, OwnLightLarger);
}

// A frame forgotten during RenderWindow is skipped. The frame and its list views are invalidated
// without erasing, and visible direct children with erasing.
void SkinEngine::RepaintVisibleWindows() {
    for (HWND window : SkinnedWindows()) {
        WindowSkinRecord* r = RecordOfWindow(window);
        if (!r || !IsWindowVisible(window)) continue;
        // A message box renders itself at each paint.
        if (auto* frame = dynamic_cast<SkinnedFrame*>(r)) {
            KeepRecord keep(frame);
            frame->RenderWindow(false);
            if (frame->Forgotten()) continue;
        }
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

// Returns 0 when there is no frame, no bytes or an unusable picture. In a non-light look the
// picture is applied again, or cleared when that look has no pictures.
int SkinEngine::SetWindowBackground(HWND hwnd, std::span<const unsigned char> bytes,
                                    std::optional<BackgroundLayout> mode) {
    SkinnedFrame* r = FrameOf(hwnd);
    if (!r || bytes.empty()) return 0;
    const BackgroundLayout layout = mode.value_or(r->OwnBackgroundMode);
    if (!r->SetOwnBackground(bytes, layout)) return 0;
    // A new picture comes without a dark twin.
    r->OwnLightPicture.assign(bytes.begin(), bytes.end());
    r->OwnLightLarger.clear();
    r->OwnDarkPicture.clear();
    r->OwnDarkLarger.clear();
    if (CurrentLook().look != Look::Light) r->ShowOwnBackgroundForLook();
    r->Dirty = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    return 1;
}

}  // namespace skin
