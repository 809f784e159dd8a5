#include "skin/frame_pixels.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "gfx/gfx.h"
#include "skin/colours.h"
#include "skin/look.h"

namespace skin {
namespace {

namespace gp = Gdiplus;

// The model window: its corner boxes, and a middle row and column that lie
// on the straight part of every edge.
struct Model {
    int box = kCornerBox;
    int side = 3 * kCornerBox;
    std::vector<std::uint32_t> border;  // premultiplied, clipped to the outline
    std::vector<std::uint8_t> inside;   // 1 inside the outline

    // Where a layer's coordinate along a side of length n lies on the model's.
    int At(int v, int n) const {
        if (v < box) return v;
        if (v >= n - box) return side - (n - v);
        return side / 2;
    }
};

std::optional<Model> BuildModel(int dpi) {
    Model m;
    m.box = CornerBox(dpi);
    m.side = 3 * m.box;
    const int n = m.side;
    const std::vector<std::uint32_t> mask = DrawTransparent(n, n, {}, [&](auto& g) {
        ClipToRoundOutline(g, n, n, dpi);
        g.Clear(OpaquePixel(kWhite));
    });
    m.border = DrawTransparent(n, n, {}, [&](auto& g) {
        ClipToRoundOutline(g, n, n, dpi);
        DrawFrameBorder(g, n, n, dpi);
    });
    if (mask.empty() || m.border.empty()) return std::nullopt;
    m.inside.resize(mask.size());
    std::transform(mask.begin(), mask.end(), m.inside.begin(),
                   [](std::uint32_t p) { return std::uint8_t((p >> 24) != 0); });
    return m;
}

// Drawn at first use at each DPI and in each look's border colours (GDI+
// must be running); kept for the process: 3.5 KB at 96 DPI, 16 KB at 192.
const Model* TheModel(int dpi) {
    using Key = std::tuple<int, COLORREF, COLORREF, bool>;
    static std::map<Key, std::optional<Model>> models;
    const LookColours& look = CurrentLook();
    auto [at, added] = models.try_emplace(Key{dpi, look.shade, look.light, look.gradients});
    if (added || !at->second) at->second = BuildModel(dpi);
    return at->second ? &*at->second : nullptr;
}

// Calls f(x, y, model index) for every pixel of the corner boxes, and of the
// bands along the edges when `edges`.
template <class F>
void ForEdgePixels(const Model& m, const PixelView& v, bool edges, F&& f) {
    const int k = m.box;
    for (int y = 0; y < v.height; ++y) {
        const bool band = y < k || y >= v.height - k;
        if (!band && !edges) continue;
        const int my = m.At(y, v.height) * m.side;
        auto run = [&](int from, int to) {
            for (int x = from; x < to; ++x) f(x, y, my + m.At(x, v.width));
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

int CornerBox(int dpi) {
    return dpi <= win::kDefaultDpi ? kCornerBox : win::Scale(kCornerBox + 2, dpi);
}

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

bool FrameEdges::Apply(const PixelView& v, bool border, int dpi) {
    const Model* m = Fits(v.width, v.height, dpi) ? TheModel(dpi) : nullptr;
    if (!m) return false;
    const std::uint32_t key = OpaquePixel(kTransparentKey);
    ForEdgePixels(*m, v, true, [&](int x, int y, int i) {
        std::uint32_t& p = v.at(x, y);
        if (!m->inside[size_t(i)])
            p = key;
        else if (border)
            p = Over(m->border[size_t(i)], p);
    });
    return true;
}

bool FrameEdges::Rekey(const PixelView& v, int dpi) {
    const Model* m = Fits(v.width, v.height, dpi) ? TheModel(dpi) : nullptr;
    if (!m) return false;
    const std::uint32_t key = OpaquePixel(kTransparentKey);
    ForEdgePixels(*m, v, false, [&](int x, int y, int i) {
        if (!m->inside[size_t(i)]) v.at(x, y) = key;
    });
    return true;
}

}  // namespace skin
