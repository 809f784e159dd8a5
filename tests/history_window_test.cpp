// The "释放记录" window: the chart read back from its back buffer, the list of
// releases, the tooltip over a release's bar, and the ways the window opens.
#include <gtest/gtest.h>

#include <windows.h>
// commctrl.h needs windows.h first
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>
#include <map>

#include "app/history_window.h"
#include "app/main_window.h"
#include "app/skin_setup.h"
#include "gfx/session.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "win/dib.h"
#include "win/dpi.h"
#include "win/gdi_count.h"

namespace {

using app::HistoryEntry;
using app::LoadSample;

constexpr int kW = 600, kH = 240;
constexpr int64_t kNow = 13400000000ll;

struct Gdiplus {
    Gdiplus() { token = gfx::StartGdiplus(); }
    ~Gdiplus() { gfx::StopGdiplus(token, true); }
    ULONG_PTR token;
};

std::string Narrow(const wchar_t* text) {
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// Rows of column x, between top and bottom, whose pixel is near `colour`.
std::vector<int> RowsOf(HDC dc, int x, COLORREF colour, int top, int bottom) {
    std::vector<int> rows;
    for (int y = top; y < bottom; ++y)
        if (Distance(GetPixel(dc, x, y), colour) < 90) rows.push_back(y);
    return rows;
}

double Middle(const std::vector<int>& rows) {
    double sum = 0;
    for (int r : rows) sum += r;
    return rows.empty() ? -1 : sum / double(rows.size());
}

// The plot as drawn, read from the picture's pixels: the left axis is the
// first column whose colour runs down most of the height but not all of it,
// `rule` columns wide; the bottom axis is as thick, below the plot; the
// plot's fill ends at its right edge.
struct DrawnPlot {
    RECT plot{};
    int rule = 0;
};
DrawnPlot PlotOf(HDC dc, int width, int height) {
    for (int x = 0; x < width / 2; ++x) {
        const COLORREF c = GetPixel(dc, x, height / 2);
        int top = height / 2, bottom = height / 2;
        while (top > 0 && GetPixel(dc, x, top - 1) == c) --top;
        while (bottom + 1 < height && GetPixel(dc, x, bottom + 1) == c) ++bottom;
        if (bottom - top < height / 2 || top == 0 || bottom == height - 1) continue;
        int rule = 1;
        while (GetPixel(dc, x + rule, height / 2) == c) ++rule;
        const int row = top + 2 * rule;
        const COLORREF fill = GetPixel(dc, x + rule, row);
        int right = width - 1;
        while (right > x && GetPixel(dc, right, row) != fill) --right;
        return {{x, top, right + 1, bottom - rule + 1}, rule};
    }
    return {};
}

// The plot of an empty chart of the size at 96 DPI, so that no line crosses
// the axes.
RECT AxesOf(int width, int height) {
    app::LoadChart empty;
    empty.Draw(width, height, {}, {}, kNow);
    return PlotOf(empty.Buffer(), width, height).plot;
}

// Where the chart must put `when`: an hour across the axis, now at its right
// end. Columns are whole; the chart may round the other way by one.
int XOf(const RECT& axes, int64_t when, int64_t now = kNow) {
    const double perSecond = double(axes.right - axes.left) / 3600.0;
    return int(std::lround(axes.right - 1 - double(now - when) * perSecond));
}

double YOf(const RECT& plot, int percent) {
    return plot.bottom - percent * double(plot.bottom - plot.top) / 100.0;
}

HistoryEntry Release(int64_t when, double freed) {
    HistoryEntry e;
    e.when = when;
    e.freedMegabytes = freed;
    e.loadBefore = 80;
    e.loadAfter = 30;
    e.trimmed = 40;
    e.areas[0] = app::AreaRecord{app::AreaOutcome::Done, freed};
    return e;
}

// The first half hour at 30 %, the second at 80 %; commit steady at 50 %.
app::SampleRing ThirtyThenEighty() {
    app::SampleRing ring;
    for (int64_t t = kNow - 3599; t <= kNow; ++t) ring.Add({t, t <= kNow - 1800 ? 30 : 80, 50});
    return ring;
}

class Chart : public testing::Test {
  protected:
    Gdiplus gdiplus;
    app::LoadChart chart;
    const RECT plot = AxesOf(kW, kH);
};

TEST_F(Chart, TheLoadLineStandsAtEachSamplesHeightAndTheCommitLineAtItsOwn) {
    chart.Draw(kW, kH, ThirtyThenEighty(), {}, kNow);
    const HDC dc = chart.Buffer();
    ASSERT_TRUE(dc);
    const struct {
        int64_t when;
        int percent;
        COLORREF colour;
    } kCases[] = {
        {kNow - 2700, 30, app::kChartLoadColour},   {kNow - 2000, 30, app::kChartLoadColour},
        {kNow - 900, 80, app::kChartLoadColour},    {kNow - 10, 80, app::kChartLoadColour},
        {kNow - 2700, 50, app::kChartCommitColour}, {kNow - 900, 50, app::kChartCommitColour},
    };
    for (const auto& c : kCases) {
        const int x = XOf(plot, c.when);
        const std::vector<int> rows = RowsOf(dc, x, c.colour, plot.top, plot.bottom);
        ASSERT_FALSE(rows.empty()) << "a line at x " << x;
        EXPECT_NEAR(Middle(rows), YOf(plot, c.percent), 1.5) << "x " << x << " " << c.percent;
        EXPECT_LE(rows.back() - rows.front(), 3) << "one line, no more, at x " << x;
    }
    // The step from 30 % to 80 % is drawn where it happened, give or take the
    // column the chart rounds to.
    std::vector<int> step;
    for (int x = XOf(plot, kNow - 1800) - 1; x <= XOf(plot, kNow - 1800) + 1; ++x) {
        const std::vector<int> rows = RowsOf(dc, x, app::kChartLoadColour, plot.top, plot.bottom);
        if (rows.size() > step.size()) step = rows;
    }
    ASSERT_FALSE(step.empty());
    EXPECT_LE(step.front(), YOf(plot, 80) + 2);
    EXPECT_GE(step.back(), YOf(plot, 30) - 2);
}

TEST_F(Chart, EachReleaseIsABarAtItsTimeAsHighAsTheMegabytesItFreed) {
    // 400 MB fills the plot's height; 200 MB half of it.
    const std::deque<HistoryEntry> releases = {Release(kNow - 600, 400), Release(kNow - 1500, 200)};
    chart.Draw(kW, kH, {}, releases, kNow);
    const HDC dc = chart.Buffer();
    EXPECT_EQ(chart.MarkerScale(), 500.0) << "the next round figure above the largest";
    const int height = plot.bottom - plot.top;
    // By index: a deque's elements are not one array, so addresses give no index.
    for (size_t i = 0; i < releases.size(); ++i) {
        const HistoryEntry& e = releases[i];
        const int x = XOf(plot, e.when);
        const std::vector<int> rows = RowsOf(dc, x, app::kChartMarkerColour, plot.top, plot.bottom);
        ASSERT_FALSE(rows.empty()) << "a bar at x " << x;
        EXPECT_EQ(rows.back(), plot.bottom - 1) << "standing on the axis";
        EXPECT_NEAR(plot.bottom - rows.front(), e.freedMegabytes / 500.0 * height, 1.5);
        EXPECT_TRUE(RowsOf(dc, x - 8, app::kChartMarkerColour, plot.top, plot.bottom).empty());
        EXPECT_TRUE(RowsOf(dc, x + 8, app::kChartMarkerColour, plot.top, plot.bottom).empty());
        // The bar is what the mouse finds.
        EXPECT_EQ(chart.MarkerAt({x, plot.bottom - 2}), int(i));
    }
    EXPECT_EQ(chart.MarkerAt({XOf(plot, kNow - 1000), plot.bottom - 2}), -1);
}

// The kept axes are copied in the right way up: the legend, whose swatches
// are the lines' colours, stands above the plot, and the hour's labels below.
TEST_F(Chart, TheLegendStandsAboveThePlotAndTheHoursLabelsBelowIt) {
    chart.Draw(kW, kH, {}, {}, kNow);
    const HDC dc = chart.Buffer();
    ASSERT_TRUE(dc);
    int swatchAbove = 0, swatchBelow = 0, inkAbove = 0, inkBelow = 0;
    const COLORREF background = GetPixel(dc, 0, 0);
    for (int y = 0; y < kH; ++y) {
        if (y >= plot.top && y <= plot.bottom) continue;
        for (int x = plot.left; x < plot.right; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (Distance(c, app::kChartLoadColour) < 30)
                (y < plot.top ? swatchAbove : swatchBelow)++;
            else if (c != background)
                (y < plot.top ? inkAbove : inkBelow)++;
        }
    }
    EXPECT_GT(swatchAbove, 20) << "the load line's swatch in the legend";
    EXPECT_EQ(swatchBelow, 0);
    EXPECT_GT(inkBelow, 50) << "the hour's labels under the plot";
    EXPECT_GT(inkAbove, 50) << "the legend's texts";
}

TEST_F(Chart, NothingIsDrawnOutsideThePlotAndTheAxesAreDrawnOnce) {
    // Lines at both ends of the scale, bars at both ends of the hour, one of
    // them far above any scale.
    app::SampleRing extremes;
    for (int64_t t = kNow - 3700; t <= kNow; ++t)
        extremes.Add({t, t % 2 ? 100 : 0, t % 3 ? 0 : 100});
    const std::deque<HistoryEntry> releases = {Release(kNow - 3600, 1e6), Release(kNow, 300),
                                               Release(kNow + 5, 9)};
    chart.Draw(kW, kH, extremes, releases, kNow);

    chart.Draw(kW, kH, {}, {}, kNow);
    std::vector<COLORREF> empty;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) empty.push_back(GetPixel(chart.Buffer(), x, y));

    const long before = app::KeptPicture::Redraws();
    chart.Draw(kW, kH, extremes, releases, kNow);
    EXPECT_EQ(app::KeptPicture::Redraws(), before) << "the axes and grid were copied, not drawn";
    int outside = 0, inside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool changed = GetPixel(chart.Buffer(), x, y) != empty[size_t(y * kW + x)];
            const bool inPlot = x > plot.left && x < plot.right && y >= plot.top && y < plot.bottom;
            (inPlot ? inside : outside) += changed;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 1000) << "the lines and bars were drawn";
}

TEST_F(Chart, ASecondThatChangesNoPixelDrawsNothing) {
    app::SampleRing ring = ThirtyThenEighty();
    chart.Draw(kW, kH, ring, {Release(kNow - 60, 20)}, kNow);
    const long drawn = chart.Redraws();
    chart.Draw(kW, kH, ring, {Release(kNow - 60, 20)}, kNow);
    EXPECT_EQ(chart.Redraws(), drawn);
    // A new load, or a new release, is drawn at once.
    ring.Add({kNow + 1, 20, 50});
    chart.Draw(kW, kH, ring, {Release(kNow - 60, 20)}, kNow + 1);
    EXPECT_EQ(chart.Redraws(), drawn + 1);
    chart.Draw(kW, kH, ring, {Release(kNow - 60, 20), Release(kNow, 5)}, kNow + 1);
    EXPECT_EQ(chart.Redraws(), drawn + 2);
    const int x = XOf(plot, kNow, kNow + 1);
    EXPECT_FALSE(RowsOf(chart.Buffer(), x, app::kChartMarkerColour, plot.top, plot.bottom).empty());
}

// The whole picture, row by row, top first.
std::vector<uint32_t> PixelsOf(HDC dc, int w, int h) {
    BITMAPINFO info = win::TopDownInfo32(w, h);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    GetDIBits(dc, static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), 0, UINT(h), pixels.data(),
              &info, DIB_RGB_COLORS);
    return pixels;
}

// A chart kept up to date second by second (moved by columns, drawn in
// stripes) shows what a chart drawn afresh at the same moment shows, and
// keeps no GDI object per update. A wandering load, a commit share the
// system cannot always tell, a stretch without samples, a small release that
// leaves at the left edge and a larger one that stays (the scale shown).
TEST_F(Chart, KeptUpToDateByColumnsItShowsWhatAFreshDrawingShows) {
    // Anti-aliased edges may differ by rounding where a stripe meets moved pixels.
    constexpr int kAntiAliasTolerance = 0;
    const struct {
        const char* what;
        int secondsPerUpdate, updates;
        int dpi = 96;
    } cases[] = {
        {"a second at a time", 1, 240},
        {"a column or two at a time", 7, 40},
        {"several columns at a time", 45, 12},
        {"at 200 %, a column or two at a time", 7, 40, 192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = win::Scale(kW, c.dpi), h = win::Scale(kH, c.dpi);
        unsigned seed = 99;
        int load = 50;
        auto sample = [&](int64_t t) {
            seed = seed * 1103515245u + 12345u;
            const unsigned r = (seed >> 16) % 7;
            load = std::clamp(load + (r == 0 ? -4 : r == 1 ? 3 : r == 2 ? 1 : 0), 5, 98);
            const int commit = (t / 97) % 5 == 0 ? -1 : 100 - load / 2;
            return LoadSample{t, load, commit};
        };
        app::SampleRing ring;
        int64_t now = kNow;
        for (int64_t t = now - 3599; t <= now; ++t)
            if (t < now - 1500 || t > now - 1460) ring.Add(sample(t));
        const std::deque<HistoryEntry> releases = {Release(kNow - 3590, 3),
                                                   Release(kNow - 1200, 250)};
        const long gdiBefore = win::gdi_count::Live();
        {
            app::LoadChart kept;
            kept.SetDpi(c.dpi);
            kept.Draw(w, h, ring, releases, now);
            const long gdiDrawn = win::gdi_count::Live();
            for (int update = 0; update < c.updates; ++update) {
                for (int s = 0; s < c.secondsPerUpdate; ++s) ring.Add(sample(++now));
                kept.Draw(w, h, ring, releases, now);
            }
            EXPECT_EQ(kept.FullDrawings(), 1) << "moved by columns, not drawn afresh";
            EXPECT_GT(kept.Redraws(), c.updates / 4);
            EXPECT_EQ(win::gdi_count::Live(), gdiDrawn) << "an update kept a GDI object";

            app::LoadChart fresh;
            fresh.SetDpi(c.dpi);
            fresh.Draw(w, h, ring, releases, now);
            const std::vector<uint32_t> want = PixelsOf(fresh.Buffer(), w, h);
            const std::vector<uint32_t> got = PixelsOf(kept.Buffer(), w, h);
            ASSERT_EQ(got.size(), want.size());
            int differ = 0, worst = 0, firstX = -1, firstY = -1;
            for (size_t i = 0; i < want.size(); ++i) {
                if (got[i] == want[i]) continue;
                int most = 0;
                for (int shift : {0, 8, 16})
                    most = std::max(most, std::abs(int((got[i] >> shift) & 0xFF) -
                                                   int((want[i] >> shift) & 0xFF)));
                if (most > kAntiAliasTolerance && differ++ == 0) {
                    firstX = int(i % size_t(w));
                    firstY = int(i / size_t(w));
                }
                worst = std::max(worst, most);
            }
            EXPECT_EQ(differ, 0) << "worst channel difference " << worst << ", first at " << firstX
                                 << "," << firstY;
            EXPECT_EQ(kept.MarkerScale(), fresh.MarkerScale());
        }
        EXPECT_EQ(win::gdi_count::Live(), gdiBefore) << "the charts' buffers went with them";
    }
}

// --- The chart at display scales above 100 %. ---

// How wide a level line of `colour` is across column x, near row y: each
// row's share of the colour over the background, added up.
double LineWidthAt(HDC dc, int x, int y, int reach, COLORREF colour, COLORREF background) {
    const double full = Distance(background, colour);
    double width = 0;
    for (int row = y - reach; row <= y + reach; ++row)
        width += std::clamp(1.0 - Distance(GetPixel(dc, x, row), colour) / full, 0.0, 1.0);
    return width;
}

// The height of the ink of the scale's labels left of the plot, around the
// label of `percent`.
int LabelHeight(HDC dc, const RECT& plot, int percent) {
    const COLORREF panel = GetPixel(dc, 0, 0);
    const int y = int(YOf(plot, percent)), span = (plot.bottom - plot.top) / 8;
    int top = -1, bottom = -1;
    for (int row = y - span; row <= y + span; ++row)
        for (int x = 0; x < plot.left - 1; ++x)
            if (Distance(GetPixel(dc, x, row), panel) > 200) {
                if (top < 0) top = row;
                bottom = row;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// What a chart at `dpi` shows, read from its pixels; the same samples at
// every scale.
struct ScaledReading {
    DrawnPlot drawn;
    double loadLine = 0;
    int labelHeight = 0;
};
ScaledReading ReadChart(HDC dc, int width, int height) {
    ScaledReading r;
    r.drawn = PlotOf(dc, width, height);
    const RECT& plot = r.drawn.plot;
    // Between the first two grid columns, where the load lies level at 30 %.
    const int x = plot.left + (plot.right - plot.left) / 8;
    const COLORREF background = GetPixel(dc, x, int(YOf(plot, 40)));
    r.loadLine = LineWidthAt(dc, x, int(std::lround(YOf(plot, 30))), 4 * r.drawn.rule,
                             app::kChartLoadColour, background);
    r.labelHeight = LabelHeight(dc, plot, 50);
    return r;
}

// The layout is a pure function of the size and the DPI: at a DPI the plot
// is the one at 96 scaled, to a pixel; lines, bars and texts grow with it.
TEST(ChartLayout, AtEachScaleIsTheLayoutAt96Scaled) {
    const app::ChartLayout at96 = app::ChartLayoutAt(kW, kH, 96);
    for (int dpi : {96, 120, 144, 168, 192, 288}) {
        SCOPED_TRACE(dpi);
        const app::ChartLayout l =
            app::ChartLayoutAt(win::Scale(kW, dpi), win::Scale(kH, dpi), dpi);
        const RECT want = win::Scale(at96.plot, dpi);
        EXPECT_NEAR(l.plot.left, want.left, 1);
        EXPECT_NEAR(l.plot.top, want.top, 1);
        EXPECT_NEAR(l.plot.right, want.right, 1);
        EXPECT_NEAR(l.plot.bottom, want.bottom, 1);
        const double k = dpi / 96.0;
        EXPECT_EQ(l.rule, win::Scale(at96.rule, dpi));
        EXPECT_EQ(l.markerWidth, win::Scale(at96.markerWidth, dpi));
        EXPECT_EQ(l.markerLeast, win::Scale(at96.markerLeast, dpi));
        EXPECT_EQ(l.markerSlack, win::Scale(at96.markerSlack, dpi));
        EXPECT_FLOAT_EQ(l.loadLine, float(at96.loadLine * k));
        EXPECT_FLOAT_EQ(l.commitLine, float(at96.commitLine * k));
        EXPECT_FLOAT_EQ(l.fontSize, float(at96.fontSize * k));
        EXPECT_GE(l.reach, int(std::ceil(l.loadLine / 2 + 1))) << "past the widest line's edge";
        if (dpi == 96) {
            EXPECT_TRUE(EqualRect(&l.plot, &at96.plot));
        }
    }
    const RECT drawn = AxesOf(kW, kH);
    EXPECT_TRUE(EqualRect(&at96.plot, &drawn)) << "the layout is what is drawn";
}

// Drawn at 144 and 192 DPI, then at 96 again: the plot where the layout puts
// it, the axes, the load line and the bars as wide as the scale makes them,
// the labels as tall; back at 96 the very picture drawn before, and no GDI
// object kept from the other scales.
TEST_F(Chart, AtEachScaleThePictureIsTheOneAt96Enlarged) {
    const app::SampleRing ring = ThirtyThenEighty();
    const std::deque<HistoryEntry> releases = {Release(kNow - 600, 300)};
    chart.Draw(kW, kH, ring, releases, kNow);
    const std::vector<uint32_t> first = PixelsOf(chart.Buffer(), kW, kH);
    const ScaledReading at96 = ReadChart(chart.Buffer(), kW, kH);
    ASSERT_EQ(at96.drawn.rule, 1);
    ASSERT_GT(at96.labelHeight, 4);
    long live = 0;
    for (int round = 0; round < 3; ++round)
        for (int dpi : {144, 192, 96}) {
            SCOPED_TRACE(testing::Message() << dpi << " DPI, round " << round);
            if (round == 1 && dpi == 144) live = win::gdi_count::Live();
            const int w = win::Scale(kW, dpi), h = win::Scale(kH, dpi);
            chart.SetDpi(dpi);
            chart.Draw(w, h, ring, releases, kNow);
            ASSERT_EQ(chart.Width(), w);
            const HDC dc = chart.Buffer();
            const ScaledReading r = ReadChart(dc, w, h);
            const app::ChartLayout layout = app::ChartLayoutAt(w, h, dpi);
            EXPECT_TRUE(EqualRect(&r.drawn.plot, &layout.plot))
                << r.drawn.plot.left << "," << r.drawn.plot.top << "," << r.drawn.plot.right << ","
                << r.drawn.plot.bottom;
            const double k = dpi / 96.0;
            EXPECT_EQ(r.drawn.rule, win::Scale(1, dpi)) << "the axes' thickness";
            EXPECT_NEAR(r.loadLine, at96.loadLine * k, 0.35);
            EXPECT_NEAR(r.labelHeight, at96.labelHeight * k, 2.0);
            // The bar: as wide as the scale makes it, found by the mouse
            // within the slack around it and not past it.
            const RECT bar = chart.MarkerRect(0);
            int wide = 0;
            for (int x = bar.left - 4; x < bar.right + 4; ++x)
                wide += !RowsOf(dc, x, app::kChartMarkerColour, r.drawn.plot.bottom - 2,
                                r.drawn.plot.bottom)
                             .empty();
            EXPECT_EQ(wide, win::Scale(5, dpi));
            const int slack = win::Scale(2, dpi);
            EXPECT_EQ(chart.MarkerAt({bar.right - 1 + slack, bar.bottom - 1}), 0);
            EXPECT_EQ(chart.MarkerAt({bar.right + slack, bar.bottom - 1}), -1);
            if (dpi == 96) {
                EXPECT_TRUE(PixelsOf(dc, kW, kH) == first) << "as it was at 96";
            }
        }
    EXPECT_EQ(win::gdi_count::Live(), live) << "nothing kept from another scale";
}

// A history on a disk in memory.
class MemoryFiles : public app::HistoryFiles {
  public:
    std::map<std::string, std::string> disk;
    bool writable = true;
    ReadResult Read(const std::string& path, std::string& bytes) override {
        if (!disk.count(path)) return ReadResult::Missing;
        bytes = disk[path];
        return ReadResult::Ok;
    }
    bool Write(const std::string& path, const std::string& bytes) override {
        if (writable) disk[path] = bytes;
        return writable;
    }
    bool Replace(const std::string& from, const std::string& to) override {
        if (!disk.count(from)) return false;
        disk[to] = disk[from];
        disk.erase(from);
        return true;
    }
    void Remove(const std::string& path) override { disk.erase(path); }
};

std::string CellText(HWND list, int row, int column) {
    char text[512] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

class Window : public testing::Test {
  protected:
    void SetUp() override {
        for (int64_t t = kNow - 3000; t <= kNow; ++t) log.Sample({t, 40 + int(t % 20), 55});
    }
    void TearDown() override {
        if (app::HistoryWindow* w = log.Window()) w->Destroy();
    }
    app::SkinSession skin;
    testing_support::FakeSystem system;
    MemoryFiles files;
    app::ReleaseLog log{"C:\\v\\History.csv", &files};
};

TEST_F(Window, ListsTheReleasesNewestFirstAndKeepsUpWithNewOnes) {
    app::HistoryEntry first = Release(kNow - 1200, 123.45);
    first.trigger = app::ReleaseTrigger::Interval;
    log.Record(first);
    log.OpenWindow();
    app::HistoryWindow* w = log.Window();
    ASSERT_TRUE(w);
    EXPECT_EQ(testing_support::TextOf(w->Hwnd()), app::Say(app::kHistoryCaption));
    EXPECT_TRUE(w->Bind<tk::Control>(app::history_names::kNote).Text().empty())
        << "the file is kept: nothing to say";

    app::HistoryEntry second = Release(kNow - 60, 7);
    second.trigger = app::ReleaseTrigger::Hotkey;
    second.loadBefore = 91;
    log.Record(second);
    const HWND list = w->List();
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(CellText(list, 0, 0), app::TimeText(second.when));
    EXPECT_EQ(CellText(list, 0, 1), "热键");
    EXPECT_EQ(CellText(list, 0, 2), "7");
    EXPECT_EQ(CellText(list, 0, 3), "未知") << "not yet a minute after it";
    EXPECT_EQ(CellText(list, 0, 4), "91 % → 30 %");
    EXPECT_EQ(CellText(list, 0, 5), app::AreasText(second));
    EXPECT_EQ(CellText(list, 1, 1), "定时");
    EXPECT_EQ(CellText(list, 1, 2), "123.45");
    // A minute later the figure comes in, for the latest release only.
    log.SetReclaimed(first.when, 99);
    EXPECT_EQ(CellText(list, 1, 3), "未知");
    log.SetReclaimed(second.when, 2.5);
    EXPECT_EQ(CellText(list, 0, 3), "2.5 MB");
    EXPECT_EQ(log.history().Entries().back().reclaimedMegabytes, 2.5);

    // The skin took the list over, and the window is shown as the user sees it.
    EXPECT_TRUE(GetPropA(list, "Hw_hProc"));
    // Shot once its fade has ended and what that posted has been painted.
    EXPECT_TRUE(testing_support::PumpUntil([&] {
        const int alpha = testing_support::AlphaOf(w->Hwnd());
        return alpha < 0 || alpha == 255;
    }));
    EXPECT_TRUE(testing_support::PumpPosted());
    testing_support::SaveScreenshot(w->Hwnd(), "history_window.png");

    // Opening again brings the same window forward.
    const HWND shown = w->Hwnd();
    log.OpenWindow();
    EXPECT_EQ(log.Window()->Hwnd(), shown);
}

// The list asks for the rows it shows: a full history lists every release,
// newest first, and a refill after a release starts again at the newest.
TEST_F(Window, AFullHistoryListsEveryReleaseNewestFirst) {
    const size_t n = app::kHistoryLimit;
    for (size_t i = 0; i < n; ++i) log.Record(Release(kNow - 3600 + int64_t(i), double(i)));
    log.OpenWindow();
    app::HistoryWindow* w = log.Window();
    ASSERT_TRUE(w);
    const HWND list = w->List();
    ASSERT_EQ(size_t(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)), n);
    EXPECT_EQ(CellText(list, 0, 2), std::to_string(n - 1));
    EXPECT_EQ(CellText(list, int(n) - 1, 2), "0");
    EXPECT_EQ(CellText(list, int(n) - 1, 0), app::TimeText(kNow - 3600));
    EXPECT_EQ(CellText(list, 500, 4), "80 % → 30 %");
    EXPECT_EQ(CellText(list, int(n), 2), "") << "past the last row";
    EXPECT_EQ(CellText(list, 0, 6), "") << "past the last column";

    ListView_SetItemState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, int(n) - 1, FALSE);
    ASSERT_GT(ListView_GetTopIndex(list), 0);
    log.Record(Release(kNow, 4321));
    ASSERT_EQ(size_t(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)), n) << "the oldest went";
    EXPECT_EQ(CellText(list, 0, 2), "4321");
    EXPECT_EQ(CellText(list, int(n) - 1, 2), "1");
    EXPECT_EQ(ListView_GetSelectedCount(list), 0u) << "as a list filled anew";
    EXPECT_EQ(ListView_GetTopIndex(list), 0);
}

TEST_F(Window, AReleasesBarShowsItsFiguresInTheSkinsTooltip) {
    log.Record(Release(kNow - 900, 250));
    log.SetReclaimed(kNow - 900, 12);
    log.OpenWindow();
    app::HistoryWindow* w = log.Window();
    ASSERT_TRUE(w);
    const RECT plot = AxesOf(w->ChartPicture().Width(), w->ChartPicture().Height());
    const int x = XOf(plot, kNow - 900);
    SendMessageA(w->Chart(), WM_MOUSEMOVE, 0, MAKELPARAM(x, plot.bottom - 3));

    const HWND tip = w->TipWindow();
    ASSERT_TRUE(tip);
    wchar_t text[512] = {};
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V1_SIZE;
    info.hwnd = w->Chart();
    info.uId = 1;
    info.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
    const std::string expected = app::HistoryWindow::MarkerText(log.history().Entries()[0]);
    EXPECT_EQ(Narrow(text), expected);
    EXPECT_NE(expected.find("释放 250 MB, 60 秒内回收 12 MB"), std::string::npos) << expected;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_TRUE(PtInRect(&info.rect, POINT{x, plot.bottom - 3})) << "the tip covers the bar";

    // Away from every bar the tip has nothing to show.
    SendMessageA(w->Chart(), WM_MOUSEMOVE, 0, MAKELPARAM(plot.left + 5, plot.top + 5));
    SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_TRUE(IsRectEmpty(&info.rect));
}

TEST_F(Window, AHistoryKeptInMemoryOnlySaysSoOnce) {
    files.writable = false;
    log.Record(Release(kNow - 100, 5));
    log.Record(Release(kNow - 50, 5));
    log.OpenWindow();
    ASSERT_TRUE(log.Window());
    const std::string note = log.Window()->Bind<tk::Control>(app::history_names::kNote).Text();
    EXPECT_NE(note.find("只保存在内存中"), std::string::npos) << note;
    EXPECT_EQ(SendMessageA(log.Window()->List(), LVM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(Window, TheChartFollowsTheSecondsWhileOpenAndCostsNothingClosed) {
    const long gdiBefore = win::gdi_count::Live();
    log.OpenWindow();
    app::HistoryWindow* w = log.Window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Bind<tk::Timer>(app::history_names::kRefreshTimer).Period(), 1000);
    // A new sample at 95 % appears at the right edge once the window redraws.
    for (int64_t t = kNow + 1; t <= kNow + 30; ++t) log.Sample({t, 95, 55});
    w->Redraw();
    const RECT plot = AxesOf(w->ChartPicture().Width(), w->ChartPicture().Height());
    const std::vector<int> rows = RowsOf(w->ChartPicture().Buffer(), plot.right - 2,
                                         app::kChartLoadColour, plot.top, plot.bottom);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(Middle(rows), YOf(plot, 95), 2.0);
    w->Destroy();
    EXPECT_EQ(log.Window(), nullptr);
    EXPECT_EQ(win::gdi_count::Live(), gdiBefore) << "the chart's buffers and the font went with it";
    const size_t kept = log.samples().Count();
    log.Sample({kNow + 31, 10, 55});  // no window to draw into
    EXPECT_EQ(log.samples().Count(), kept + 1);
}

// Where a child window stands in its parent's client area.
RECT PlaceOf(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::vector<int> ColumnWidths(HWND list) {
    std::vector<int> widths;
    const HWND header = ListView_GetHeader(list);
    for (int i = 0; i < Header_GetItemCount(header); ++i)
        widths.push_back(ListView_GetColumnWidth(list, i));
    return widths;
}

int FontHeightOf(HWND window) {
    LOGFONTW font{};
    const HFONT f = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return f && GetObjectW(f, sizeof font, &font) ? font.lfHeight : 0;
}

// Moved to a monitor at 150 % and 200 %, then back to 100 %: the window takes
// the rectangle it is given, the chart and the list their places at the
// scale, the list its font and column widths; the chart is drawn anew at the
// new size and scale, its plot where the layout puts it; back at 96 the
// chart is the very picture it was. Rounds keep no GDI object.
TEST_F(Window, AtANewDpiTheChartAndTheListAreLaidOutAndDrawnAtTheScale) {
    log.Record(Release(kNow - 900, 250));
    log.OpenWindow();
    app::HistoryWindow* w = log.Window();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Dpi(), 96) << "the prefix's scale, which these rounds start from";
    RECT window96{};
    GetWindowRect(w->Hwnd(), &window96);
    const RECT chart96 = PlaceOf(w->Chart()), list96 = PlaceOf(w->List());
    const std::vector<int> columns96 = ColumnWidths(w->List());
    const int font96 = FontHeightOf(w->List());
    const int width96 = w->ChartPicture().Width(), height96 = w->ChartPicture().Height();
    const std::vector<uint32_t> picture96 = PixelsOf(w->ChartPicture().Buffer(), width96, height96);
    ASSERT_EQ(columns96.size(), 6u);

    long live = 0;
    for (int round = 0; round < 3; ++round)
        for (int dpi : {144, 192, 96}) {
            SCOPED_TRACE(testing::Message() << dpi << " DPI, round " << round);
            if (round == 1 && dpi == 144) live = win::gdi_count::Live();
            RECT suggested{window96.left, window96.top,
                           window96.left + win::Scale(window96.right - window96.left, dpi),
                           window96.top + win::Scale(window96.bottom - window96.top, dpi)};
            SendMessageW(w->Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                         reinterpret_cast<LPARAM>(&suggested));
            ASSERT_EQ(w->Dpi(), dpi);
            RECT now{};
            GetWindowRect(w->Hwnd(), &now);
            EXPECT_TRUE(EqualRect(&now, &suggested)) << "the window takes the rectangle";
            const RECT chart = PlaceOf(w->Chart()), list = PlaceOf(w->List());
            const RECT chartWant = win::Scale(chart96, dpi), listWant = win::Scale(list96, dpi);
            EXPECT_TRUE(EqualRect(&chart, &chartWant));
            EXPECT_TRUE(EqualRect(&list, &listWant));
            const std::vector<int> columns = ColumnWidths(w->List());
            ASSERT_EQ(columns.size(), columns96.size());
            for (size_t i = 0; i < columns.size(); ++i)
                EXPECT_EQ(columns[i], win::Scale(columns96[i], dpi)) << "column " << i;
            EXPECT_EQ(FontHeightOf(w->List()), -win::Scale(-font96, dpi));

            const app::LoadChart& picture = w->ChartPicture();
            ASSERT_EQ(picture.Width(), chart.right - chart.left) << "drawn at the new size";
            ASSERT_EQ(picture.Height(), chart.bottom - chart.top);
            EXPECT_EQ(picture.Dpi(), dpi);
            const DrawnPlot drawn = PlotOf(picture.Buffer(), picture.Width(), picture.Height());
            const RECT layout = app::ChartLayoutAt(picture.Width(), picture.Height(), dpi).plot;
            EXPECT_TRUE(EqualRect(&drawn.plot, &layout)) << "the plot where the layout puts it";
            EXPECT_EQ(drawn.rule, win::Scale(1, dpi));
            // The bar's tip is found at the bar's place at this scale.
            const int x = XOf(drawn.plot, kNow - 900);
            EXPECT_EQ(picture.MarkerAt({x, drawn.plot.bottom - 2}), 0);
            if (dpi == 96) {
                EXPECT_TRUE(PixelsOf(picture.Buffer(), width96, height96) == picture96)
                    << "back at 96, as it was";
            }
        }
    EXPECT_EQ(win::gdi_count::Live(), live) << "each scale's fonts and pictures freed";
}

// The start does not wait for the file: it is read once, when a release or
// the window first needs it, and the releases it held stay before new ones.
TEST(ReleaseLogFile, IsReadOnceWhenFirstNeededNotAtStart) {
    struct CountingFiles : MemoryFiles {
        int reads = 0;
        ReadResult Read(const std::string& path, std::string& bytes) override {
            ++reads;
            return MemoryFiles::Read(path, bytes);
        }
    } files;
    const std::string path = "C:\\v\\History.csv";
    files.disk[path] = app::HistoryCsv({Release(kNow - 600, 5)});
    app::ReleaseLog log{path, &files};
    for (int64_t t = kNow - 10; t <= kNow; ++t) log.Sample({t, 40, 50});
    EXPECT_EQ(files.reads, 0) << "nothing read at start or by the samples";

    log.Record(Release(kNow - 60, 7));
    EXPECT_EQ(files.reads, 1);
    const auto& entries = log.history().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].when, kNow - 600) << "the file's release first";
    EXPECT_EQ(entries[1].when, kNow - 60);
    std::deque<HistoryEntry> onDisk;
    ASSERT_TRUE(app::ParseHistoryCsv(files.disk[path], onDisk));
    EXPECT_EQ(onDisk, entries) << "the file keeps both";
    EXPECT_EQ(files.reads, 1) << "read once";
}

TEST(SampleRingTest, KeepsTheLastHourOfSecondsOldestFirst) {
    app::SampleRing ring;
    for (int64_t t = 0; t < 4000; ++t) ring.Add({kNow + t, int(t % 101), int(t % 7) - 1});
    ASSERT_EQ(ring.Count(), 3600u);
    EXPECT_EQ(ring.At(0).when, kNow + 400);
    EXPECT_EQ(ring.At(0).load, 400 % 101);
    EXPECT_EQ(ring.At(3599).when, kNow + 3999);
    EXPECT_EQ(ring.At(3599).commit, 3999 % 7 - 1);
    EXPECT_LE(sizeof(app::SampleRing), 32u * 1024u);
}

TEST(MainWindowHistory, TheButtonBesideTheGearAndTheTrayCommandOpenIt) {
    app::SkinSession skin;
    testing_support::FakeSystem system;
    app::MainWindow main;
    ASSERT_TRUE(main.Create());
    const HWND button = main.Control(app::main_names::kHistory);
    ASSERT_TRUE(button);
    EXPECT_EQ(testing_support::TextOf(button), "释放记录");
    RECT gear{}, history{};
    GetWindowRect(main.Control(app::main_names::kSettings), &gear);
    GetWindowRect(button, &history);
    EXPECT_EQ(history.top, gear.top);
    EXPECT_LT(std::abs(history.left - gear.right), 12) << "beside the gear";

    for (bool fromTray : {false, true}) {
        SCOPED_TRACE(fromTray ? "tray command" : "button");
        if (fromTray)
            SendMessageA(main.Hwnd(), WM_COMMAND, app::kMenuHistory, 0);
        else {
            SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
            SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
        }
        ASSERT_TRUE(main.Log().Window());
        EXPECT_TRUE(IsWindowVisible(main.Log().Window()->Hwnd()));
        EXPECT_EQ(FindWindowA(nullptr, app::Say(app::kHistoryCaption).c_str()),
                  main.Log().Window()->Hwnd());
        main.Log().Window()->Destroy();
    }
    main.Destroy();
}

}  // namespace
