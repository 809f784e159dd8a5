#pragma once
// The chart of the last hour: the memory load and the commit share as two
// lines, each release as a bar as high as the megabytes it freed. Drawn into
// a back buffer of its own over axes and grid that are drawn once per size.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "app/history.h"
#include "app/load_samples.h"
#include "app/skin_setup.h"
#include "win/handles.h"

namespace app {

inline constexpr int64_t kChartSeconds = 3600;
inline constexpr COLORREF kChartLoadColour = RGB(0x1E, 0x6E, 0xD2);
inline constexpr COLORREF kChartCommitColour = RGB(0x8E, 0x44, 0xAD);
inline constexpr COLORREF kChartMarkerColour = RGB(0xF0, 0x8C, 0x1E);

// Where the lines may go inside a chart of width x height; the labels are
// outside it.
RECT ChartPlotArea(int width, int height);

class LoadChart {
  public:
    // Draws the whole chart into the back buffer, `now` at the right edge.
    void Draw(int width, int height, const SampleRing& samples,
              const std::deque<HistoryEntry>& releases, int64_t now);

    HDC Buffer() const { return buffer_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The release whose bar is under `point` (index into the releases last
    // drawn), -1 when none; its bar's rectangle.
    int MarkerAt(POINT point) const;
    RECT MarkerRect(int release) const;
    // The megabytes that fill the plot's height in the last drawing.
    double MarkerScale() const { return markerScale_; }

  private:
    void DrawAxes(HDC dc, int width, int height);

    KeptPicture axes_;
    win::MemoryBitmapDc buffer_;
    int width_ = 0, height_ = 0;
    struct Marker {
        RECT rect;
        int release;
    };
    std::vector<Marker> markers_;
    double markerScale_ = 0;
};

}  // namespace app
