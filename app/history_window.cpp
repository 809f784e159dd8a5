/*
 * Builds the release history window and the ReleaseLog that owns it. ReleaseLog reads the History
 * on first use and keeps the load samples. After each Record, or a SetReclaimed the history
 * accepts, it refills the list and redraws the chart of an open window. OnCreated makes an
 * owner-drawn chart child and a virtual report list, fills both, and starts a one-second timer
 * whose ticks only redraw the chart. The list stores no rows: it asks for each visible cell
 * through LVN_GETDISPINFOW. OnWillDestroy frees the per-opening objects and clears the child
 * handles, so later Redraw, Refill and OnNotify calls do nothing.
 */
#include "app/history_window.h"

#include <windowsx.h>
#include <commctrl.h>

#include <utility>

#include "app/memory.h"
#include "app/skin_setup.h"
#include "toolkit/services.h"
#include "win/dpi.h"
#include "win/text.h"

namespace app {

// Declared here so that RegisterChartClass can name it; it is defined after the HistoryWindow
// constructor and, as a friend, reads picture_.
LRESULT CALLBACK ChartProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

namespace {

using namespace history_names;

// Sizes and rectangles are in 96-DPI units; the child rectangles go through win::Scale at creation
// and in Place.
constexpr int kWidth = 660, kHeight = 540;
constexpr char kFace[] = "微软雅黑";
constexpr int kListFontHeight = 12;
// The note label of the form spec (y 286, height 20) sits in the gap between these two areas.
constexpr RECT kChartArea{16, 40, 644, 280};
constexpr RECT kListArea{16, 310, 644, 524};

// Both width sets add up to 624 units, just inside the 628-wide list: Chinese 136+76+72+84+96+160,
// English 126+72+62+122+132+110.
struct Column {
    Text title;
    int width, englishWidth;
    // English, above 100 %: titles that just fit at 96 DPI run wider than
    // the scale; the last column gives what the others take.
    int englishAbove96;
};
// The order here is the subitem order, and it must match the cases of CellText.
constexpr Column kColumns[] = {
    {{L"时间", L"Time"}, 136, 126, 0},
    {{L"触发", L"Started by"}, 76, 72, 4},
    {{L"释放 MB", L"Freed MB"}, 72, 62, 0},
    {{L"60 秒内回收", L"Taken back in 60 s"}, 84, 122, 4},
    {{L"负载 前 → 后", L"Load before → after"}, 96, 132, 4},
    {{L"区域", L"Areas"}, 160, 110, -12},
};
// Shown in the note in preference to kMovedAsideText when both apply.
constexpr Text kInMemoryText{
    L"释放记录无法写入程序所在的文件夹, 只保存在内存中, 退出程序后不再保留.",
    L"The history cannot be written to the program's folder: it is kept in memory until "
    L"Vantorel exits."};
constexpr Text kMovedAsideText{
    L"原有的释放记录已损坏, 另存为 History.csv.bad, 已重新开始记录.",
    L"The history file was damaged: it was kept as History.csv.bad and a new one started."};
// The ten placeholders are filled in the order MarkerText passes its values.
constexpr Text kMarkerText{
    L"{}  {}\r\n释放 {} MB, 60 秒内回收 {}, 负载 {}\r\n{}\r\n修剪 {} 个进程, 排除 {} 个, "
    L"无法访问 {} 个, 用时 {} ms",
    L"{}  {}\r\nFreed {} MB, taken back within 60 s: {}, load {}\r\n{}\r\nTrimmed {} "
    L"processes, excluded {}, inaccessible {}, took {} ms"};

// The static flag registers the class once per process, and a failure is not retried. The wide
// name may go out of scope after the call because RegisterClassExW copies the class name.
void RegisterChartClass() {
    static const bool registered = [] {
        const std::wstring name = win::Wide(kChartClass);
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = ChartProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        c.lpszClassName = name.c_str();
        return RegisterClassExW(&c) != 0;
    }();
    (void)registered;
}

// A child's control id travels in the HMENU argument, as CreateWindowExW requires.
HWND MakeChild(HWND parent, const wchar_t* cls, DWORD style, DWORD exStyle, const RECT& r, int id) {
    return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr),
                           nullptr);
}

// In English above 96 DPI, "Started by" takes 72+4 = 76 units before scaling and "Areas" takes
// 110-12 = 98. The three +4s and the -12 cancel, so the total stays 624.
int ColumnWidth(size_t column, int dpi) {
    const Column& c = kColumns[column];
    if (UiLanguage() != Language::English) return win::Scale(c.width, dpi);
    return win::Scale(c.englishWidth + (dpi > win::kDefaultDpi ? c.englishAbove96 : 0), dpi);
}

void Place(HWND child, const RECT& at96, int dpi) {
    const RECT r = win::Scale(at96, dpi);
    SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// E.g. loads 80 and 62 give "80 % → 62 %".
std::string LoadsText(const HistoryEntry& e) {
    return std::to_string(e.loadBefore) + " % → " + std::to_string(e.loadAfter) + " %";
}

// The text of one cell, by the list's columns.
std::string CellText(const HistoryEntry& e, int column) {
    // Unknown columns give an empty cell rather than failing.
    switch (column) {
        case 0:
            return TimeText(e.when);
        case 1:
            return TriggerLabel(e.trigger);
        case 2:
            return FreedText(e.freedMegabytes);
        case 3:
            return ReclaimedText(e);
        case 4:
            return LoadsText(e);
        case 5:
            return AreasText(e);
        default:
            return {};
    }
}

}  // namespace

// The note starts empty and is filled in OnCreated only when the history is in memory or was moved
// aside.
tk::FormSpec HistoryWindowForm() {
    tk::FormSpec f;
    f.w = kWidth;
    f.h = kHeight;
    f.minimizeBox = true;
    f.inTaskbar = true;
    f.escCloses = true;
    f.centred = true;
    tk::ControlSpec note{kNote, tk::Kind::Label, 16, 286, 628, 20, ""};
    note.font = {kFace, 13};
    note.colour = RGB(0xB0, 0x30, 0x20);
    f.controls.push_back(note);
    f.timers = {kRefreshTimer};
    return f;
}

// Nothing is read here; the file waits for Loaded.
ReleaseLog::ReleaseLog(std::string historyPath, HistoryFiles* files)
    : historyPath_(std::move(historyPath)), files_(files) {}

ReleaseLog::~ReleaseLog() = default;

// Loaded is const but builds the History in the mutable optional. The first call reads the file,
// and that read may move a damaged file aside.
History& ReleaseLog::Loaded() const {
    if (!history_) history_.emplace(historyPath_, files_);
    return *history_;
}

const History& ReleaseLog::history() const { return Loaded(); }

// A sample not later than the newest is dropped. E.g. with the newest at 500, samples at 500 and
// 499 are ignored and 501 is kept.
void ReleaseLog::Sample(const LoadSample& sample) {
    const LoadSample* newest = samples_.Newest();
    if (newest && sample.when <= newest->when) return;
    samples_.Add(sample);
}

// Refill sends an open list back to the newest release, so each new release is shown at once.
void ReleaseLog::Record(const HistoryEntry& entry) {
    Loaded().Record(entry);
    if (HistoryWindow* w = Window()) {
        w->Refill();
        w->Redraw();
    }
}

// When the history rejects the figure because the release is not the latest, the window is left
// untouched.
void ReleaseLog::SetReclaimed(int64_t when, double megabytes) {
    if (!Loaded().SetReclaimed(when, megabytes)) return;
    if (HistoryWindow* w = Window()) {
        w->Refill();
        w->Redraw();
    }
}

// The HistoryWindow object outlives its window. Reopening after a close calls Create on the same
// object.
void ReleaseLog::OpenWindow() {
    if (HistoryWindow* w = Window()) {
        ShowWindow(w->Hwnd(), SW_RESTORE);
        SetForegroundWindow(w->Hwnd());
        return;
    }
    if (!window_) window_ = std::make_unique<HistoryWindow>(*this);
    window_->Create();
}

// An object whose window has been destroyed has no Hwnd, so it counts as closed.
HistoryWindow* ReleaseLog::Window() const {
    return window_ && window_->Hwnd() ? window_.get() : nullptr;
}

// Bind finds the controls by the names used in HistoryWindowForm. Timer ticks redraw only the
// chart; the list changes through ReleaseLog.
HistoryWindow::HistoryWindow(const ReleaseLog& log)
    : tk::Form(HistoryWindowForm()),
      log_(log),
      note_(Bind<tk::Label>(kNote)),
      refreshTimer_(Bind<tk::Timer>(kRefreshTimer)) {
    refreshTimer_.OnTick([this] { Redraw(); });
}

HistoryWindow::~HistoryWindow() = default;

LRESULT CALLBACK ChartProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The pointer stays null until OnCreated stores it after CreateWindowExW returns, so messages
    // sent during creation find no window.
    auto* window = reinterpret_cast<HistoryWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT: {
            const win::PaintDc paint(hwnd);
            // With no buffer nothing is painted, and the erase is still suppressed.
            if (window && window->picture_ && window->picture_->Buffer())
                BitBlt(paint.get(), 0, 0, window->picture_->Width(), window->picture_->Height(),
                       window->picture_->Buffer(), 0, 0, SRCCOPY);
            return 0;
        }
        case WM_MOUSEMOVE:
            // GET_X_LPARAM keeps coordinates signed, as they are left or above the chart during
            // capture.
            if (window) window->OnChartMouseMove({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void HistoryWindow::OnCreated() {
    // The list-view class must be registered before WC_LISTVIEWW windows are made; this is done
    // once per process.
    static const bool commonControls = [] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)commonControls;
    RegisterChartClass();
    // A fresh chart picture is made for each opening and freed in OnWillDestroy.
    picture_ = std::make_unique<LoadChart>();
    picture_->SetDpi(Dpi());
    // Made before the skin takes the window over, so that it finds the list.
    chart_ = MakeChild(Hwnd(), win::WideText(kChartClass), 0, 0, win::Scale(kChartArea, Dpi()),
                       kChartId);
    SetWindowLongPtrW(chart_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The list asks for the rows it shows: a full history would cost every
    // opening thousands of inserted cells.
    list_ = MakeChild(Hwnd(), WC_LISTVIEWW,
                      LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                          LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP,
                      0, win::Scale(kListArea, Dpi()), kListId);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SetListFont(FALSE);
    // Each column's iSubItem equals its index, which OnNotify passes to CellText. The list copies
    // the title during the call, so the local buffer suffices.
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        std::wstring title = SayWide(kColumns[i].title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = title.data();
        column.cx = ColumnWidth(i, Dpi());
        column.iSubItem = int(i);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    SkinHistoryWindow(Hwnd());
    SetCaption(Say(kHistoryCaption));
    tip_ = std::make_unique<SkinTip>(chart_);
    // This may be the first read of the file when no release has happened since start.
    const History& history = log_.history();
    if (history.InMemoryOnly())
        note_.SetText(Say(kInMemoryText));
    else if (history.MovedAside())
        note_.SetText(Say(kMovedAsideText));
    Refill();
    Redraw();
    // The period is in milliseconds: one chart redraw a second.
    refreshTimer_.SetPeriod(1000);
}

void HistoryWindow::SetListFont(BOOL redraw) {
    // When the toolkit names a text face, that face is used with DEFAULT_CHARSET; otherwise kFace
    // with GB2312_CHARSET.
    const bool oneFace = !tk::TextFace().empty();
    // A negative height asks for that character height in pixels.
    win::Font font(CreateFontW(-win::Scale(kListFontHeight, Dpi()), 0, 0, 0, FW_NORMAL, FALSE,
                               FALSE, FALSE, oneFace ? DEFAULT_CHARSET : GB2312_CHARSET, 0, 0, 0, 0,
                               win::WideText(oneFace ? tk::TextFace() : kFace)));
    // The list lets go of the old font before it is freed.
    SendMessageW(list_, WM_SETFONT, WPARAM(font.get()), redraw);
    // Assigning here frees the previous font only after the list holds the new one.
    listFont_ = std::move(font);
}

void HistoryWindow::OnDpiChanged() {
    // A DPI change can arrive before OnCreated has made the children.
    if (!chart_ || !list_ || !picture_) return;
    Place(chart_, kChartArea, Dpi());
    Place(list_, kListArea, Dpi());
    SetListFont(TRUE);
    for (size_t i = 0; i < std::size(kColumns); ++i)
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(ColumnWidth(i, Dpi()), 0));
    // A bar's tip stood where the bar was at the old scale.
    tipRelease_ = -1;
    if (tip_) tip_->Set(RECT{}, "");
    picture_->SetDpi(Dpi());
    Redraw();
}

void HistoryWindow::OnWillDestroy() {
    refreshTimer_.SetPeriod(0);
    // The list is detached from the font before listFont_ frees it.
    if (list_) SendMessageW(list_, WM_SETFONT, 0, FALSE);
    listFont_.reset();
    picture_.reset();
    tip_.reset();
    tipRelease_ = -1;
    // Null handles turn Redraw, Refill and OnNotify into no-ops until the next opening.
    chart_ = list_ = nullptr;
}

HWND HistoryWindow::TipWindow() const { return tip_ ? tip_->Window() : nullptr; }

void HistoryWindow::Redraw() {
    if (!chart_ || !picture_) return;
    RECT client{};
    GetClientRect(chart_, &client);
    const LoadSample* newest = log_.samples().Newest();
    // The newest sample sets the chart's right edge, so the chart and its samples agree; the clock
    // is used only when there are no samples.
    const int64_t now = newest ? newest->when : LocalSecondsNow();
    const long drawn = picture_->Redraws();
    picture_->Draw(client.right, client.bottom, log_.samples(), log_.history().Entries(), now);
    // A second that changed no pixel costs no paint either.
    if (picture_->Redraws() != drawn) InvalidateRect(chart_, nullptr, FALSE);
}

void HistoryWindow::Refill() {
    if (!list_) return;
    // Painting is suspended while the list is emptied and recounted, then one full repaint
    // follows.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    // Emptied first, as a refill always was: the selection and the scroll
    // go back to the newest release.
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    const size_t rows = log_.history().Entries().size();
    // In owner-data mode this sets only the row count; the cells come from OnNotify.
    SendMessageW(list_, LVM_SETITEMCOUNT, rows, 0);
    if (rows) {
        // Row 0 is the newest release.
        SendMessageW(list_, LVM_ENSUREVISIBLE, 0, FALSE);
        // A row to stand on when the list is reached by Tab: it shows the focus.
        LVITEMW focused{};
        focused.stateMask = LVIS_FOCUSED;
        focused.state = LVIS_FOCUSED;
        SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focused));
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

bool HistoryWindow::OnNotify(NMHDR& header, LRESULT& result) {
    // Other notifications return false, so the form handles them.
    if (header.hwndFrom != list_ || !list_ || header.code != LVN_GETDISPINFOW) return false;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
    result = 0;
    // Requests without a usable text buffer are still answered as handled.
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return true;
    item.pszText[0] = L'\0';
    // Newest first.
    const auto& entries = log_.history().Entries();
    if (item.iItem < 0 || size_t(item.iItem) >= entries.size()) return true;
    // With 5 entries, row 0 reads entries[4] and row 4 reads entries[0].
    const HistoryEntry& e = entries[entries.size() - 1 - size_t(item.iItem)];
    const std::wstring text = win::Wide(CellText(e, item.iSubItem));
    // lstrcpynW truncates to cchTextMax characters, counting the terminator.
    lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    return true;
}

std::string HistoryWindow::MarkerText(const HistoryEntry& e) {
    auto w = [](const std::string& s) { return win::Wide(s); };
    auto n = [](long long v) { return std::to_wstring(v); };
    return Format(kMarkerText,
                  {w(TimeText(e.when)), w(TriggerLabel(e.trigger)), w(FreedText(e.freedMegabytes)),
                   w(ReclaimedText(e)), w(LoadsText(e)), w(AreasText(e)), n(e.trimmed),
                   n(e.excluded), n(e.inaccessible), n(e.durationMs)});
}

void HistoryWindow::OnChartMouseMove(POINT point) {
    if (!tip_ || !picture_) return;
    // A negative or out-of-range index clears the tip below.
    const int release = picture_->MarkerAt(point);
    // Moving within the same bar leaves the tip as it is.
    if (release == tipRelease_) return;
    tipRelease_ = release;
    const auto& entries = log_.history().Entries();
    if (release < 0 || size_t(release) >= entries.size()) {
        tip_->Set(RECT{}, "");
        return;
    }
    // Marker indices count entries oldest first, unlike the rows of the list.
    tip_->Set(picture_->MarkerHitArea(release), MarkerText(entries[size_t(release)]));
}

}  // namespace app
