#pragma once
// The release history window "释放记录": the chart of the last hour on top, the
// list of releases below, newest first. Costs nothing while closed beyond the
// sample ring and one rewrite of the file per release.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/history.h"
#include "app/language.h"
#include "app/load_chart.h"
#include "app/load_samples.h"
#include "toolkit/form.h"

namespace app {

inline constexpr Text kHistoryCaption{L"释放记录", L"Release history"};

namespace history_names {
inline const std::string kNote = "标签_说明";
inline const std::string kRefreshTimer = "时钟1";
}  // namespace history_names

// The child windows the form's table cannot describe.
inline constexpr char kChartClass[] = "VantorelReleaseChart";
inline constexpr int kChartId = 0x7101;
inline constexpr int kListId = 0x7102;

tk::FormSpec HistoryWindowForm();

class HistoryWindow;

// The history, the samples and the window, kept by the main window.
class ReleaseLog {
  public:
    explicit ReleaseLog(std::string historyPath, HistoryFiles* files = nullptr);
    ~ReleaseLog();

    // One sample a second at most; callers may ask more often.
    void Sample(const LoadSample& sample);
    void Record(const HistoryEntry& entry);
    // The latest release's 60-second figure, when it is the one of `when`.
    void SetReclaimed(int64_t when, double megabytes);
    // Shows the window, or brings it forward when it is open.
    void OpenWindow();
    // The open window; null while closed.
    HistoryWindow* Window() const;

    // Read from its file when first needed: a full file costs the start
    // several milliseconds, and the history waits for a release or the window.
    const History& history() const;
    const SampleRing& samples() const { return samples_; }

  private:
    History& Loaded() const;

    std::string historyPath_;
    HistoryFiles* files_;
    mutable std::optional<History> history_;
    SampleRing samples_;
    std::unique_ptr<HistoryWindow> window_;
};

class HistoryWindow : public tk::Form {
  public:
    explicit HistoryWindow(const ReleaseLog& log);
    ~HistoryWindow() override;

    // The chart drawn again for now, and shown.
    void Redraw();
    // The list filled again from the history.
    void Refill();

    HWND Chart() const { return chart_; }
    HWND List() const { return list_; }
    // While open.
    const LoadChart& ChartPicture() const { return *picture_; }
    // The tooltip window that shows a release bar's figures.
    HWND TipWindow() const;
    // What the tooltip says over a release's bar.
    static std::string MarkerText(const HistoryEntry& entry);

  protected:
    void OnCreated() override;
    void OnWillDestroy() override;
    // The list's cells, asked for as it shows them.
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    // The chart and the list placed, the list's font and columns and the
    // chart's drawing made anew at the new scale.
    void OnDpiChanged() override;

  private:
    friend LRESULT CALLBACK ChartProc(HWND, UINT, WPARAM, LPARAM);
    void OnChartMouseMove(POINT point);
    // The list's font at Dpi(), handed to the list before the old one goes.
    void SetListFont(BOOL redraw);

    const ReleaseLog& log_;
    tk::Label note_;
    tk::Timer refreshTimer_;
    HWND chart_ = nullptr;
    HWND list_ = nullptr;
    win::Font listFont_;
    // Made when the window opens and freed when it closes, with the font.
    std::unique_ptr<LoadChart> picture_;
    std::unique_ptr<SkinTip> tip_;
    int tipRelease_ = -1;
};

}  // namespace app
