#pragma once
// The chart of the last hour: the memory load and the commit share as two
// lines, each release as a bar as high as the megabytes it freed. Drawn into
// a back buffer of its own over axes and grid that are drawn once per size.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/history.h"
#include "app/load_samples.h"
#include "app/skin_setup.h"
#include "app/appearance.h"
#include "win/dpi.h"
#include "win/handles.h"

namespace app {

inline constexpr int64_t kChartSeconds = 3600;
inline constexpr COLORREF kChartLoadColour = RGB(0x1E, 0x6E, 0xD2);
inline constexpr COLORREF kChartCommitColour = RGB(0x8E, 0x44, 0xAD);
inline constexpr COLORREF kChartMarkerColour = RGB(0xF0, 0x8C, 0x1E);

// The chart's colours in a look: the light ones are the constants above.
struct ChartColours {
    COLORREF panel, plot, grid, axis, label, load, commit, marker;
};
ChartColours ChartColoursOf(Appearance appearance);

// The chart's lengths at a DPI: the design's at 96, each scaled, so that a
// chart at 200 % is the one at 100 % twice as large.
struct ChartLayout {
    int dpi = win::kDefaultDpi;
    // Where the lines may go; the labels are outside it.
    RECT plot{};
    // The grid's and the axes' lines.
    int rule = 1;
    int markerWidth = 5;
    // A release that freed nothing still shows.
    int markerLeast = 3;
    // A bar is easier to hit with pixels to spare around it.
    int markerSlack = 2;
    float loadLine = 2.0f, commitLine = 1.5f;
    float fontSize = 11.0f;
    // How far from its points a line's pixels reach, with a wide margin: half
    // the widest line and the anti-aliased edge. A stripe is drawn from the
    // lines within this far of it, and moved pixels this far from a change
    // are drawn again.
    int reach = 16;
    int Px(int length) const { return win::Scale(length, dpi); }
};
ChartLayout ChartLayoutAt(int width, int height, int dpi);
// The plot of a chart of width x height at `dpi`.
RECT ChartPlotArea(int width, int height, int dpi = win::kDefaultDpi);
// The column of the plot that shows `when` with `now` at the right edge.
int ChartColumnX(const RECT& plot, int64_t when, int64_t now);

class LoadChart {
  public:
    LoadChart();
    ~LoadChart();

    // Lengths, lines and texts at `dpi` from the next drawing on; a new DPI
    // drops every picture kept at the old one.
    void SetDpi(int dpi);
    int Dpi() const { return dpi_; }
    // Brings the back buffer to the chart at `now` (at the right edge); a
    // second that changes no pixel draws nothing. While the same samples only
    // grow and the releases stay, the picture moves by whole columns and only
    // what moved differently (the newest columns, the left edge, the grid and
    // the scale) is drawn again.
    void Draw(int width, int height, const SampleRing& samples,
              const std::deque<HistoryEntry>& releases, int64_t now);

    HDC Buffer() const { return buffer_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The release whose bar is under `point` (index into the releases last
    // drawn), -1 when none; its bar's rectangle.
    int MarkerAt(POINT point) const;
    RECT MarkerRect(int release) const;
    // That rectangle with the slack a pointer is given around it.
    RECT MarkerHitArea(int release) const;
    // The megabytes that fill the plot's height in the last drawing.
    double MarkerScale() const { return markerScale_; }
    // Drawings made into the back buffer: tests and the benchmark see which
    // seconds drew.
    long Redraws() const { return redraws_; }
    // Of those, the ones that drew the whole picture; the others moved it by
    // whole columns and drew only the stripes that changed.
    long FullDrawings() const { return fullDrawings_; }

  private:
    void DrawAxes(HDC dc, const ChartLayout& layout);
    // The picture at `now` within `area` alone: axes, scale, bars and lines.
    void DrawArea(const RECT& area, const SampleRing& samples, int64_t now);

    // What the buffer shows, so that a later second can tell what moved.
    struct Shown {
        const SampleRing* samples = nullptr;
        LoadSample newest{};
        uint64_t releasesKey = 0;
        int64_t column = 0;
        uint64_t tailKey = 0;
    };

    // Pictures kept between drawings, all at dpi_.
    struct Kept {
        KeptPicture axes;
        KeptPicture scaleLabel;
    };
    std::unique_ptr<Kept> kept_;
    int dpi_ = win::kDefaultDpi;
    win::MemoryBitmapDc buffer_;
    uint32_t* bits_ = nullptr;  // the buffer's pixels, top row first
    int width_ = 0, height_ = 0;
    struct Marker {
        RECT rect;
        int release;
    };
    std::vector<Marker> markers_;
    double markerScale_ = 0;
    Shown shown_;
    bool drawn_ = false;
    long redraws_ = 0;
    long fullDrawings_ = 0;
};

}  // namespace app
