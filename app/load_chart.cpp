#include "app/load_chart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "app/language.h"
#include "gfx/brush.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gfx/pen.h"
#include "gfx/string_format.h"
#include "toolkit/form.h"
#include "win/dib.h"
#include "win/text.h"

namespace app {
namespace {

namespace gp = Gdiplus;

// Lengths at 96 DPI.
constexpr int kLeftMargin = 46, kRightMargin = 14, kTopMargin = 22, kBottomMargin = 22;
constexpr int64_t kGapSeconds = 5;  // samples further apart are not joined
constexpr char kChineseFace[] = "微软雅黑";
// The chart's texts.
constexpr app::Text kTimes[] = {{L"60 分钟前", L"60 min ago"},
                                {L"45 分钟前", L"45 min ago"},
                                {L"30 分钟前", L"30 min ago"},
                                {L"15 分钟前", L"15 min ago"},
                                {L"现在", L"Now"}};
constexpr app::Text kLoadKey{L"内存负载", L"Memory load"};
constexpr app::Text kCommitKey{L"已提交内存", L"Committed memory"};
constexpr app::Text kMarkerKey{L"释放 (柱高为释放的 MB)", L"Releases (bar height: MB freed)"};
constexpr app::Text kFullBar{L"柱满高 {} MB", L"Full bar {} MB"};

// The face of the language in use: one face for every text when the
// program asks for one.
std::string FontFace() { return tk::TextFace().empty() ? kChineseFace : tk::TextFace(); }

gp::ARGB Argb(COLORREF colour, BYTE alpha = 255) {
    return gp::ARGB(alpha) << 24 | gp::ARGB(GetRValue(colour)) << 16 |
           gp::ARGB(GetGValue(colour)) << 8 | GetBValue(colour);
}

// The colours of the look in use.
ChartColours Colours() { return ChartColoursOf(CurrentAppearance()); }

// What the kept pictures depend on besides their size: the scale and the look.
uint64_t KeptKey(uint64_t value, int dpi) {
    return value ^ (uint64_t(dpi) << 40) ^ (uint64_t(CurrentAppearance()) << 56);
}

float XOf(const RECT& plot, int64_t when, int64_t now) {
    const float width = float(plot.right - plot.left);
    return float(plot.right) - float(now - when) * width / float(kChartSeconds);
}

// Whole columns of a fixed span of time: everything moves left together, one
// pixel at a time, so a second that adds nothing visible changes no pixel.
double SecondsPerColumn(const RECT& plot) {
    return double(kChartSeconds) / double(std::max(1L, plot.right - plot.left));
}
int64_t ColumnOf(const RECT& plot, int64_t when) {
    return int64_t(std::floor(double(when) / SecondsPerColumn(plot)));
}

bool InView(const RECT& plot, int64_t when, int64_t now) {
    return when <= now && ChartColumnX(plot, when, now) >= plot.left;
}

float YOf(const RECT& plot, int percent) {
    const float height = float(plot.bottom - plot.top);
    return float(plot.bottom) - float(std::clamp(percent, 0, 100)) * height / 100.0f;
}

// 1, 2 or 5 times a power of ten, at least `most`.
double NiceScale(double most) {
    double step = 1;
    while (step < most) {
        for (double m : {2.0, 2.5, 2.0}) {
            step *= m;
            if (step >= most) break;
        }
    }
    return step;
}

void DrawText(gfx::GfxGraphics& g, const char* text, const gfx::GfxFont& font,
              const gfx::GfxBrush& brush, gp::RectF box, gp::StringAlignment align) {
    gfx::GfxStringFormat format;
    format.Create(gp::StringFormatFlagsNoWrap);
    format.SetAlign(align);
    format.SetLineAlign(gp::StringAlignmentCenter);
    g.DrawString(text, font, brush, box, &format);
}

// The samples up to `now` as polylines, one point at most per pixel column
// and value, broken where samples are missing; only from column `fromX` on
// and up to column `toX`.
std::vector<std::vector<gp::PointF>> Lines(const SampleRing& samples, const RECT& plot, int64_t now,
                                           bool commit, int fromX, int toX = INT_MAX) {
    std::vector<std::vector<gp::PointF>> lines;
    // Samples are in time order: start at the first one of column fromX.
    size_t first = 0, past = samples.Count();
    while (first < past) {
        const size_t mid = first + (past - first) / 2;
        if (ChartColumnX(plot, samples.At(mid).when, now) >= fromX)
            past = mid;
        else
            first = mid + 1;
    }
    int64_t previous = INT64_MIN;
    for (size_t i = first; i < samples.Count(); ++i) {
        const LoadSample s = samples.At(i);
        if (ChartColumnX(plot, s.when, now) > toX) break;
        const int value = commit ? s.commit : s.load;
        // By column, not by second: a sample leaves the picture with its column.
        if (ChartColumnX(plot, s.when, now) < plot.left || s.when > now || value < 0) {
            previous = INT64_MIN;
            continue;
        }
        if (previous == INT64_MIN || s.when - previous > kGapSeconds) lines.emplace_back();
        previous = s.when;
        const gp::PointF p{float(ChartColumnX(plot, s.when, now)), YOf(plot, value)};
        auto& line = lines.back();
        if (line.size() >= 2 && line.back().X == p.X && line[line.size() - 2].X == p.X) {
            // Within one column only the extremes and the latest value matter.
            const float lo = std::min({line.back().Y, line[line.size() - 2].Y, p.Y});
            const float hi = std::max({line.back().Y, line[line.size() - 2].Y, p.Y});
            line[line.size() - 2].Y = p.Y == lo ? hi : lo;
            line.back().Y = p.Y;
            continue;
        }
        if (!line.empty() && line.back().X == p.X && line.back().Y == p.Y) continue;
        line.push_back(p);
    }
    return lines;
}

// The marks and lines are drawn straight into the buffer's pixels: GDI+
// drawing costs a millisecond a call under Wine whatever its size, more than
// the whole of a second's update may cost. Pixel centres are at whole
// coordinates, as GDI+ places them.
struct Pixels {
    uint32_t* bits;
    int stride;
    RECT clip;
};

// `colour` over `dst` at `cover` (0..1), in 256ths.
uint32_t Blend(uint32_t dst, COLORREF colour, float cover) {
    const int a = int(cover * 256.0f + 0.5f);
    auto channel = [&](int shift, int src) {
        const int d = int((dst >> shift) & 0xFF);
        return uint32_t(d + (((src - d) * a + 128) >> 8)) << shift;
    };
    return channel(16, GetRValue(colour)) | channel(8, GetGValue(colour)) |
           channel(0, GetBValue(colour));
}

void FillBlended(const Pixels& px, const RECT& r, COLORREF colour, float alpha) {
    RECT part{};
    if (!IntersectRect(&part, &r, &px.clip)) return;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x) {
            uint32_t& p = px.bits[size_t(y) * size_t(px.stride) + size_t(x)];
            p = Blend(p, colour, alpha);
        }
}

// The pixels of the 32-bit DIB section selected into `dc`; empty when it
// holds none.
// Every layer the chart reads is a top-down DIB section of its own making
// (win::MakeDib32). The sign of the height GetObject reports cannot tell:
// Wine gives it positive for a top-down section.
struct Dib {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
    uint32_t* Row(int y) const { return bits + size_t(y) * size_t(width); }
};

Dib DibOf(HDC dc) {
    DIBSECTION section{};
    HGDIOBJ bitmap = dc ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != sizeof section ||
        section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits)
        return {};
    return {static_cast<uint32_t*>(section.dsBm.bmBits), section.dsBm.bmWidth,
            section.dsBm.bmHeight};
}

// `r` of the buffer from `from` at `fromX`, `fromY`, copied in memory: a
// GDI copy of a stripe costs more under Wine than the rest of its drawing.
void CopyIn(const Pixels& to, HDC toDc, HDC from, const RECT& r, int fromX, int fromY) {
    if (!from) return;
    const Dib dib = DibOf(from);
    const int w = r.right - r.left;
    if (!dib.bits || fromX < 0 || fromY < 0 || fromX + w > dib.width ||
        fromY + (r.bottom - r.top) > dib.height) {
        BitBlt(toDc, r.left, r.top, w, r.bottom - r.top, from, fromX, fromY, SRCCOPY);
        GdiFlush();
        return;
    }
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(to.bits + size_t(y) * size_t(to.stride) + size_t(r.left),
                    dib.Row(fromY + (y - r.top)) + fromX, size_t(w) * sizeof(uint32_t));
}

// The polylines as strokes `width` wide with round joins and ends, their
// edges anti-aliased by a pixel's distance from the nearest segment; where
// lines of one set cross, the nearer counts, so a pixel is covered once.
void Stroke(const Pixels& px, const std::vector<std::vector<gp::PointF>>& lines, float width,
            COLORREF colour, int reach) {
    const RECT& c = px.clip;
    const int w = c.right - c.left, h = c.bottom - c.top;
    if (w <= 0 || h <= 0) return;
    const float half = width / 2;
    std::vector<float> cover(size_t(w) * size_t(h), 0.0f);
    RECT touched{c.right, c.bottom, c.left, c.top};
    auto segment = [&](gp::PointF a, gp::PointF b) {
        const float edge = half + 1;
        const int x0 = std::max<int>(c.left, int(std::floor(std::min(a.X, b.X) - edge)));
        const int x1 = std::min<int>(c.right - 1, int(std::ceil(std::max(a.X, b.X) + edge)));
        const int y0 = std::max<int>(c.top, int(std::floor(std::min(a.Y, b.Y) - edge)));
        const int y1 = std::min<int>(c.bottom - 1, int(std::ceil(std::max(a.Y, b.Y) + edge)));
        if (x0 > x1 || y0 > y1) return;
        touched = {std::min<LONG>(touched.left, x0), std::min<LONG>(touched.top, y0),
                   std::max<LONG>(touched.right, x1 + 1), std::max<LONG>(touched.bottom, y1 + 1)};
        const float dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float ux = float(x) - a.X, uy = float(y) - a.Y;
                const float t =
                    length2 > 0 ? std::clamp((ux * dx + uy * dy) / length2, 0.0f, 1.0f) : 0.0f;
                const float ex = ux - t * dx, ey = uy - t * dy;
                const float cov =
                    std::clamp(half + 0.5f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
                float& slot = cover[size_t(y - c.top) * size_t(w) + size_t(x - c.left)];
                slot = std::max(slot, cov);
            }
    };
    for (const auto& line : lines) {
        // A line that ends well before the area leaves no pixel in it.
        if (line.empty() || line.back().X < float(c.left - reach)) continue;
        if (line.size() == 1) segment(line[0], line[0]);
        for (size_t i = 1; i < line.size(); ++i) segment(line[i - 1], line[i]);
    }
    for (int y = touched.top; y < touched.bottom; ++y)
        for (int x = touched.left; x < touched.right; ++x) {
            const float cov = cover[size_t(y - c.top) * size_t(w) + size_t(x - c.left)];
            if (cov <= 0) continue;
            uint32_t& p = px.bits[size_t(y) * size_t(px.stride) + size_t(x)];
            p = Blend(p, colour, cov);
        }
}

using Polylines = std::vector<std::vector<gp::PointF>>;

constexpr uint64_t kKeyStart = 14695981039346656037ull;
uint64_t Mix(uint64_t key, const void* data, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        key = (key ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    return key;
}

uint64_t KeyOf(std::initializer_list<const Polylines*> sets) {
    uint64_t key = kKeyStart;
    for (const Polylines* set : sets) {
        for (const auto& line : *set) {
            const size_t n = line.size();
            key = Mix(Mix(key, &n, sizeof n), line.data(), n * sizeof(gp::PointF));
        }
        key = Mix(key, "|", 1);
    }
    return key;
}

// Where the scale of the bars is shown, when there are bars.
constexpr int kLabelW = 150, kLabelH = 16, kLabelInset = 2;
RECT LabelRect(const ChartLayout& layout) {
    const RECT& plot = layout.plot;
    const int inset = layout.Px(kLabelInset);
    return {plot.right - layout.Px(kLabelW) - inset, plot.top + inset, plot.right - inset,
            plot.top + inset + layout.Px(kLabelH)};
}

// A rule `width` pixels wide along the line from (x0, y0) to (x1, y1), which
// is level or upright: a pixel-wide line for each pixel, spreading right of
// an upright line and below a level one, as one pixel-wide line at 96 DPI.
void DrawRule(gfx::GfxGraphics& g, const gfx::GfxPen& pen, int x0, int y0, int x1, int y1,
              int width) {
    const bool upright = x0 == x1;
    for (int i = 0; i < width; ++i) {
        const int dx = upright ? i : 0, dy = upright ? 0 : i;
        g.DrawLineI(pen, x0 + dx, y0 + dy, x1 + dx, y1 + dy);
    }
}

// The columns of the vertical grid lines, as DrawAxes draws them.
int QuarterX(const RECT& plot, int quarter) {
    return int(XOf(plot, int64_t(quarter) * kChartSeconds / 4, kChartSeconds));
}

}  // namespace

int ChartColumnX(const RECT& plot, int64_t when, int64_t now) {
    return int(plot.right - 1 - (ColumnOf(plot, now) - ColumnOf(plot, when)));
}

ChartLayout ChartLayoutAt(int width, int height, int dpi) {
    ChartLayout l;
    l.dpi = dpi > 0 ? dpi : win::kDefaultDpi;
    const int left = l.Px(kLeftMargin), top = l.Px(kTopMargin);
    l.plot = {left, top, std::max(left, width - l.Px(kRightMargin)),
              std::max(top, height - l.Px(kBottomMargin))};
    const float factor = float(l.dpi) / float(win::kDefaultDpi);
    l.rule = l.Px(l.rule);
    l.markerWidth = l.Px(l.markerWidth);
    l.markerLeast = l.Px(l.markerLeast);
    l.markerSlack = l.Px(l.markerSlack);
    l.loadLine *= factor;
    l.commitLine *= factor;
    l.fontSize *= factor;
    l.reach = l.Px(l.reach);
    return l;
}

RECT ChartPlotArea(int width, int height, int dpi) {
    return ChartLayoutAt(width, height, dpi).plot;
}

ChartColours ChartColoursOf(Appearance appearance) {
    switch (appearance) {
        case Appearance::Dark:
            return {RGB(0x1E, 0x22, 0x2A), RGB(0x26, 0x2B, 0x35), RGB(0x3A, 0x41, 0x4D),
                    RGB(0x8A, 0x93, 0xA0), RGB(0xD8, 0xDD, 0xE5), RGB(0x5A, 0xA0, 0xF0),
                    RGB(0xC8, 0x96, 0xE6), kChartMarkerColour};
        case Appearance::HighContrast: {
            const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
            return {window,
                    window,
                    GetSysColor(COLOR_GRAYTEXT),
                    text,
                    text,
                    GetSysColor(COLOR_HIGHLIGHT),
                    text,
                    GetSysColor(COLOR_GRAYTEXT)};
        }
        case Appearance::Light:
            break;
    }
    return {RGB(0xFF, 0xFF, 0xFF), RGB(0xF5, 0xF8, 0xFC), RGB(0xDD, 0xE3, 0xEA),
            RGB(0x70, 0x78, 0x84), RGB(0x40, 0x46, 0x50), kChartLoadColour,
            kChartCommitColour,    kChartMarkerColour};
}

LoadChart::LoadChart() : kept_(std::make_unique<Kept>()) {}

LoadChart::~LoadChart() = default;

void LoadChart::SetDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    // Nothing drawn at the old scale is shown or copied again.
    kept_ = std::make_unique<Kept>();
    buffer_ = {};
    bits_ = nullptr;
    width_ = height_ = 0;
    markers_.clear();
    drawn_ = false;
}

namespace {
// The legend, above the plot.
void DrawLegend(gfx::GfxGraphics& g, const ChartLayout& layout, const gfx::GfxFont& font,
                const gfx::GfxSolidBrush& label) {
    struct Key {
        COLORREF colour;
        std::string text;
    };
    const ChartColours c = Colours();
    const Key keys[] = {{c.load, app::Say(kLoadKey)},
                        {c.commit, app::Say(kCommitKey)},
                        {c.marker, app::Say(kMarkerKey)}};
    auto px = [&layout](int length) { return float(layout.Px(length)); };
    float x = float(layout.plot.left);
    for (const Key& k : keys) {
        gfx::GfxSolidBrush swatch;
        swatch.CreateSolidFill(Argb(k.colour));
        g.FillRectangle(swatch, x, px(7), px(12), px(8));
        DrawText(g, k.text.c_str(), font, label, {x + px(16), px(2), px(220), px(18)},
                 gp::StringAlignmentNear);
        gp::RectF bounds{};
        g.MeasureString(k.text.c_str(), font, {0, 0, px(400), px(18)}, nullptr, bounds);
        x += px(16) + bounds.Width + px(14);
    }
}

}  // namespace

void LoadChart::DrawAxes(HDC dc, const ChartLayout& layout) {
    const RECT plot = layout.plot;
    gfx::GfxGraphics g;
    if (!g.CreateFromHDC(dc)) return;
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);
    const ChartColours c = Colours();
    g.Clear(Argb(c.panel));
    gfx::GfxSolidBrush plotBrush, label;
    plotBrush.CreateSolidFill(Argb(c.plot));
    label.CreateSolidFill(Argb(c.label));
    g.FillRectangleI(plotBrush, plot.left, plot.top, plot.right - plot.left,
                     plot.bottom - plot.top);
    gfx::GfxPen grid, axis;
    grid.Create(Argb(c.grid), 1);
    axis.Create(Argb(c.axis), 1);
    gfx::GfxFont font;
    font.CreateByName(FontFace().c_str(), layout.fontSize, gp::FontStyleRegular, gp::UnitPixel);
    auto px = [&layout](int length) { return float(layout.Px(length)); };

    for (int percent = 0; percent <= 100; percent += 25) {
        const int y = int(YOf(plot, percent));
        DrawRule(g, grid, plot.left, y, plot.right - 1, y, layout.rule);
        const std::string text = std::to_string(percent) + " %";
        DrawText(g, text.c_str(), font, label,
                 {0, float(y) - px(8), float(plot.left) - px(6), px(16)}, gp::StringAlignmentFar);
    }
    for (int quarter = 0; quarter <= 4; ++quarter) {
        const int x = QuarterX(plot, quarter);
        DrawRule(g, grid, x, plot.top, x, plot.bottom - 1, layout.rule);
        const gp::StringAlignment align = quarter == 0   ? gp::StringAlignmentNear
                                          : quarter == 4 ? gp::StringAlignmentFar
                                                         : gp::StringAlignmentCenter;
        const float left = float(x) - (quarter == 0 ? 0 : quarter == 4 ? px(80) : px(40));
        DrawText(g, app::Say(kTimes[quarter]).c_str(), font, label,
                 {left, float(plot.bottom) + px(2), px(80), px(18)}, align);
    }
    DrawRule(g, axis, plot.left, plot.top, plot.left, plot.bottom, layout.rule);
    DrawRule(g, axis, plot.left, plot.bottom, plot.right, plot.bottom, layout.rule);
    DrawLegend(g, layout, font, label);
}

void LoadChart::Draw(int width, int height, const SampleRing& samples,
                     const std::deque<HistoryEntry>& releases, int64_t now) {
    if (width <= 0 || height <= 0) return;
    const ChartLayout layout = ChartLayoutAt(width, height, dpi_);
    const RECT& plot = layout.plot;

    double most = 0;
    for (const HistoryEntry& e : releases)
        if (InView(plot, e.when, now)) most = std::max(most, e.freedMegabytes);
    const double scale = NiceScale(std::max(most, 1.0));
    const int plotHeight = plot.bottom - plot.top;
    std::vector<Marker> markers;
    for (size_t i = 0; i < releases.size(); ++i) {
        const HistoryEntry& e = releases[i];
        if (!InView(plot, e.when, now)) continue;
        const int x = ChartColumnX(plot, e.when, now);
        const int h =
            std::max(layout.markerLeast,
                     int(std::lround(std::max(0.0, e.freedMegabytes) / scale * plotHeight)));
        const int left = x - layout.markerWidth / 2;
        markers.push_back(
            {RECT{left, plot.bottom - h, left + layout.markerWidth, plot.bottom}, int(i)});
    }

    // What the buffer would show now, told apart from what it shows by the
    // inputs and the newest columns' lines alone: a second costs no walk over
    // the hour.
    Shown next;
    next.samples = &samples;
    // A new look draws everything afresh, as new releases do.
    const int look = int(CurrentAppearance());
    next.releasesKey = Mix(next.releasesKey, &look, sizeof look);
    if (const LoadSample* newest = samples.Newest()) next.newest = *newest;
    for (const HistoryEntry& e : releases) {
        const int64_t when = e.when;
        const double freed = e.freedMegabytes;
        next.releasesKey = Mix(Mix(next.releasesKey, &when, sizeof when), &freed, sizeof freed);
    }
    next.column = ColumnOf(plot, now);
    const int tailFrom = plot.right - 1 - 2 * layout.reach;
    const Polylines tailLoad = Lines(samples, plot, now, false, tailFrom);
    const Polylines tailCommit = Lines(samples, plot, now, true, tailFrom);
    next.tailKey = KeyOf({&tailLoad, &tailCommit});

    // The same samples grown by newer ones, the same releases and scale, and
    // time gone forward by less than a quarter of the plot: the picture moves.
    const int64_t moved = next.column - shown_.column;
    bool grown =
        shown_.samples == &samples && samples.Count() > 0 && next.newest.when >= shown_.newest.when;
    if (grown) {
        // The newest sample shown is still there, as it was.
        grown = false;
        for (size_t back = 1; back <= std::min<size_t>(samples.Count(), 64); ++back) {
            const LoadSample s = samples.At(samples.Count() - back);
            if (s.when < shown_.newest.when) break;
            if (s.when == shown_.newest.when) {
                grown = s.load == shown_.newest.load && s.commit == shown_.newest.commit;
                break;
            }
        }
    }
    const bool sameReleases = shown_.releasesKey == next.releasesKey;
    const bool canMove = buffer_ && drawn_ && width == width_ && height == height_ && grown &&
                         sameReleases && scale == markerScale_ &&
                         markers.empty() == markers_.empty() && moved >= 0 &&
                         moved < (plot.right - plot.left) / 4;
    markers_ = std::move(markers);
    markerScale_ = scale;
    if (canMove && moved == 0 && next.tailKey == shown_.tailKey) {
        shown_ = next;
        return;
    }

    if (!buffer_ || width != width_ || height != height_) {
        uint32_t* bits = nullptr;
        buffer_ = win::MemoryBitmapDc(nullptr, win::MakeDib32(width, height, bits));
        drawn_ = false;
        if (!buffer_) return;
        bits_ = bits;
        width_ = width;
        height_ = height;
    }
    ++redraws_;
    shown_ = next;
    drawn_ = true;
    if (!canMove) {
        ++fullDrawings_;
        DrawArea({0, 0, width, height}, samples, now);
        return;
    }

    // Everything inside the plot moves left by the columns time moved; what
    // does not move with it (grid, scale) or changed (both ends) is drawn.
    const int shift = int(moved);
    const int inside = plot.left + layout.rule;
    if (shift > 0)
        for (int y = plot.top; y < plot.bottom; ++y) {
            uint32_t* row = bits_ + size_t(y) * size_t(width_);
            std::memmove(row + inside, row + inside + shift,
                         size_t(plot.right - inside - shift) * sizeof(uint32_t));
        }
    std::vector<RECT> stripes = {
        {plot.right - 1 - shift - layout.reach, plot.top, plot.right, plot.bottom}};
    if (shift > 0) {
        stripes.push_back({inside, plot.top, inside + layout.reach, plot.bottom});
        for (int quarter = 1; quarter < 4; ++quarter) {
            const int x = QuarterX(plot, quarter);
            stripes.push_back({x - shift, plot.top, x + layout.rule, plot.bottom});
        }
        if (!markers_.empty()) {
            RECT label = LabelRect(layout);
            label.left -= shift;
            stripes.push_back(label);
        }
    }
    for (const RECT& stripe : stripes) DrawArea(stripe, samples, now);
}

void LoadChart::DrawArea(const RECT& area, const SampleRing& samples, int64_t now) {
    const ChartLayout layout = ChartLayoutAt(width_, height_, dpi_);
    const RECT& plot = layout.plot;
    const Pixels whole{bits_, width_, {0, 0, width_, height_}};
    // The axes and grid depend on the size and the scale alone.
    const ChartColours colours = Colours();
    HDC axes = kept_->axes.Get(width_, height_, KeptKey(0, dpi_),
                               [this, &layout](HDC dc, int, int) { DrawAxes(dc, layout); });
    GdiFlush();  // what GDI+ drew lands before the pixels are read
    CopyIn(whole, buffer_.get(), axes, area, area.left, area.top);
    // The bars' scale, redrawn only when it changes.
    if (!markers_.empty()) {
        const double scale = markerScale_;
        const uint64_t labelKey = KeptKey(uint64_t(scale), dpi_);
        const RECT where = LabelRect(layout);
        const float fontSize = layout.fontSize;
        HDC label = kept_->scaleLabel.Get(
            where.right - where.left, where.bottom - where.top, labelKey,
            [scale, fontSize, colours](HDC dc, int w, int h) {
                gfx::GfxGraphics lg;
                if (!lg.CreateFromHDC(dc)) return;
                lg.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);
                lg.Clear(Argb(colours.plot));
                gfx::GfxFont font;
                font.CreateByName(FontFace().c_str(), fontSize, gp::FontStyleRegular,
                                  gp::UnitPixel);
                gfx::GfxSolidBrush brush;
                brush.CreateSolidFill(Argb(colours.marker));
                char number[32];
                snprintf(number, sizeof number, "%.0f", scale);
                const std::string text = app::Format(kFullBar, {win::Wide(number)});
                DrawText(lg, text.c_str(), font, brush, {0, 0, float(w - 2), float(h)},
                         gp::StringAlignmentFar);
            });
        RECT part{};
        GdiFlush();
        if (IntersectRect(&part, &where, &area))
            CopyIn(whole, buffer_.get(), label, part, part.left - where.left, part.top - where.top);
    }

    RECT clip{};
    const RECT inside{plot.left + layout.rule, plot.top, plot.right, plot.bottom};
    if (!IntersectRect(&clip, &inside, &area)) return;
    const Pixels px{bits_, width_, clip};
    // Releases behind the lines.
    for (const Marker& m : markers_) FillBlended(px, m.rect, colours.marker, 220.0f / 255.0f);
    const int fromX = clip.left - layout.reach, toX = clip.right + layout.reach;
    Stroke(px, Lines(samples, plot, now, true, fromX, toX), layout.commitLine, colours.commit,
           layout.reach);
    Stroke(px, Lines(samples, plot, now, false, fromX, toX), layout.loadLine, colours.load,
           layout.reach);
}

int LoadChart::MarkerAt(POINT point) const {
    const int slack = ChartLayoutAt(width_, height_, dpi_).markerSlack;
    // The newest bar on top wins.
    for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
        RECT r = it->rect;
        InflateRect(&r, slack, slack);
        if (PtInRect(&r, point)) return it->release;
    }
    return -1;
}

RECT LoadChart::MarkerRect(int release) const {
    for (const Marker& m : markers_)
        if (m.release == release) return m.rect;
    return {};
}

RECT LoadChart::MarkerHitArea(int release) const {
    RECT r = MarkerRect(release);
    if (IsRectEmpty(&r)) return r;
    const int slack = ChartLayoutAt(width_, height_, dpi_).markerSlack;
    InflateRect(&r, slack, slack);
    return r;
}

}  // namespace app
