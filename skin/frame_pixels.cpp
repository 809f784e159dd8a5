#include "skin/frame_pixels.h"

#include <algorithm>

#include "gfx/gfx.h"
#include "skin/colours.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// The model window: its corner boxes, and a middle row and column that lie
// on the straight part of every edge.
constexpr int kModel = 3 * kCornerBox;
constexpr int kMiddle = kModel / 2;

struct Model {
    std::vector<std::uint32_t> border;  // premultiplied, clipped to the outline
    std::vector<std::uint8_t> inside;   // 1 inside the outline
};

std::optional<Model> BuildModel() {
    Model m;
    const std::vector<std::uint32_t> mask = DrawTransparent(kModel, kModel, {}, [](auto& g) {
        ClipToRoundOutline(g, kModel, kModel);
        g.Clear(OpaquePixel(kWhite));
    });
    m.border = DrawTransparent(kModel, kModel, {}, [](auto& g) {
        ClipToRoundOutline(g, kModel, kModel);
        DrawFrameBorder(g, kModel, kModel);
    });
    if (mask.empty() || m.border.empty()) return std::nullopt;
    m.inside.resize(mask.size());
    std::transform(mask.begin(), mask.end(), m.inside.begin(),
                   [](std::uint32_t p) { return std::uint8_t((p >> 24) != 0); });
    return m;
}

// Drawn at first use (GDI+ must be running); kept for the process: 3.5 KB.
const Model* TheModel() {
    static std::optional<Model> model;
    if (!model) model = BuildModel();
    return model ? &*model : nullptr;
}

// Where a layer's coordinate along a side of length n lies on the model's.
int ModelAt(int v, int n) {
    if (v < kCornerBox) return v;
    if (v >= n - kCornerBox) return kModel - (n - v);
    return kMiddle;
}

// Calls f(x, y, model index) for every pixel of the corner boxes, and of the
// bands along the edges when `edges`.
template <class F>
void ForEdgePixels(const PixelView& v, bool edges, F&& f) {
    const int k = kCornerBox;
    for (int y = 0; y < v.height; ++y) {
        const bool band = y < k || y >= v.height - k;
        if (!band && !edges) continue;
        const int my = ModelAt(y, v.height) * kModel;
        auto run = [&](int from, int to) {
            for (int x = from; x < to; ++x) f(x, y, my + ModelAt(x, v.width));
        };
        if (band && edges) {
            run(0, v.width);
        } else {
            run(0, k);
            run(v.width - k, v.width);
        }
    }
}

}  // namespace

std::optional<PixelView> PixelsOf(HDC dc) {
    DIBSECTION dib{};
    HGDIOBJ bitmap = dc ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    // The bitmap's orientation cannot be read back (its height is told as
    // positive either way): the caller knows it.
    if (!bitmap || GetObjectA(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits ||
        dib.dsBm.bmBitsPixel != 32)
        return std::nullopt;
    GdiFlush();
    return PixelView{static_cast<std::uint32_t*>(dib.dsBm.bmBits), dib.dsBm.bmWidth,
                     dib.dsBm.bmHeight, dib.dsBm.bmWidthBytes / 4};
}

void FillOpaque(const PixelView& v, const RECT& r, COLORREF colour) {
    const std::uint32_t pixel = OpaquePixel(colour);
    const int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, v.width);
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, v.height); ++y)
        if (left < right) std::fill(&v.at(left, y), &v.at(left, y) + (right - left), pixel);
}

std::vector<std::uint32_t> DrawTransparent(int width, int height, POINT origin,
                                           const std::function<void(gfx::GfxGraphics&)>& draw,
                                           gp::PixelFormat format) {
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint32_t> pixels(std::size_t(width) * height, 0);
    // GDI+ draws straight into these pixels, keeping alpha as it would on
    // any premultiplied bitmap (a DC's 32-bit bitmap may not keep it).
    gfx::GfxBitmap bitmap;
    if (!bitmap.CreateFromScan0(width, height, width * 4, format,
                                reinterpret_cast<BYTE*>(pixels.data())))
        return {};
    {
        gfx::GfxGraphics g;
        if (!g.CreateFromImage(bitmap)) return {};
        if (origin.x || origin.y) g.TranslateWorldTransform(float(-origin.x), float(-origin.y));
        draw(g);
        g.Flush(gp::FlushIntentionSync);
    }
    bitmap.DisposeImage();
    return pixels;
}

bool FrameEdges::Apply(const PixelView& v, bool border) {
    const Model* m = Fits(v.width, v.height) ? TheModel() : nullptr;
    if (!m) return false;
    const std::uint32_t key = OpaquePixel(kTransparentKey);
    ForEdgePixels(v, true, [&](int x, int y, int i) {
        std::uint32_t& p = v.at(x, y);
        if (!m->inside[size_t(i)])
            p = key;
        else if (border)
            p = Over(m->border[size_t(i)], p);
    });
    return true;
}

bool FrameEdges::Rekey(const PixelView& v) {
    const Model* m = Fits(v.width, v.height) ? TheModel() : nullptr;
    if (!m) return false;
    const std::uint32_t key = OpaquePixel(kTransparentKey);
    ForEdgePixels(v, false, [&](int x, int y, int i) {
        if (!m->inside[size_t(i)]) v.at(x, y) = key;
    });
    return true;
}

}  // namespace skin
