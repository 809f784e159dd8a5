#pragma once
// The release chart while its window is open: once a second a new sample
// comes in and the chart is brought up to date (drawn again only when a pixel
// changes) and copied to the screen. A full hour of samples and a release a
// minute; the load wanders by a point now and then, as a real one does.
// Measured against one BitBlt of the chart's area, with the cost of one full
// drawing beside it. Shared by the skin and the outside benchmarks.
#include <windows.h>

#include <algorithm>
#include <deque>

#include "app/load_chart.h"
#include "win/handles.h"

namespace bench {

inline double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// Seconds per call of `f`, over `n` calls after a few unmeasured ones.
template <class F>
double PerCall(int n, F f) {
    for (int i = 0; i < 5; ++i) f();
    GdiFlush();
    const double start = Now();
    for (int i = 0; i < n; ++i) f();
    GdiFlush();
    return (Now() - start) / n;
}

struct ChartFigures {
    double second = 0;  // one second's update, copy to the screen included
    double full = 0;    // one full drawing and its copy
    double blit = 0;    // one BitBlt of the chart
    long drawn = 0, drawnInFull = 0, seconds = 0, fullOfFifty = 0;
};

inline ChartFigures MeasureReleaseChart(HWND window) {
    constexpr int W = 628, H = 240;
    int64_t now = 13400000000ll;
    int load = 60;
    unsigned seed = 12345;
    auto nextLoad = [&] {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 16) % 6;
        load = std::clamp(load + (r == 0 ? -1 : r == 1 ? 1 : 0), 20, 95);
        return load;
    };
    app::SampleRing samples;
    for (int64_t t = now - 3599; t <= now; ++t) samples.Add({t, nextLoad(), 55});
    std::deque<app::HistoryEntry> releases;
    for (int64_t t = now - 3540; t <= now; t += 60) {
        app::HistoryEntry e;
        e.when = t;
        e.freedMegabytes = double((t / 60) % 300);
        releases.push_back(e);
    }
    ChartFigures f;
    app::LoadChart chart;
    chart.Draw(W, H, samples, releases, now);
    const long before = chart.Redraws();
    const long fullAtStart = chart.FullDrawings();
    constexpr int kSeconds = 600;
    f.seconds = kSeconds + 5;
    f.second = PerCall(kSeconds, [&] {
        ++now;
        samples.Add({now, nextLoad(), 55});
        chart.Draw(W, H, samples, releases, now);
        win::WindowDc dc(window);
        BitBlt(dc.get(), 0, 0, W, H, chart.Buffer(), 0, 0, SRCCOPY);
    });
    f.drawn = chart.Redraws() - before;
    f.drawnInFull = chart.FullDrawings() - fullAtStart;
    // Samples the chart has not drawn, each time: the cost of one full drawing.
    const app::SampleRing copy = samples;
    bool flip = false;
    const long fullBefore = chart.FullDrawings();
    f.full = PerCall(50, [&] {
        flip = !flip;
        chart.Draw(W, H, flip ? copy : samples, releases, now);
        win::WindowDc dc(window);
        BitBlt(dc.get(), 0, 0, W, H, chart.Buffer(), 0, 0, SRCCOPY);
    });
    f.fullOfFifty = chart.FullDrawings() - fullBefore;
    f.blit = PerCall(1000, [&] {
        win::WindowDc dc(window);
        BitBlt(dc.get(), 0, 0, W, H, chart.Buffer(), 0, 0, SRCCOPY);
    });
    return f;
}

}  // namespace bench
