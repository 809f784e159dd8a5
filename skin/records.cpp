#include "skin/records.h"

#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "skin/colours.h"
#include "skin/controls/control_tags.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"

// After the drawing layer: its macros (DeletePen, DeleteFont...) would rename
// that layer's members.
#include <windowsx.h>

namespace skin {
namespace {

std::unordered_map<HWND, std::unique_ptr<WindowSkinRecord>>& Windows() {
    static std::unordered_map<HWND, std::unique_ptr<WindowSkinRecord>> windows;
    return windows;
}

// Records forgotten while one of their calls ran, until it returns.
std::vector<std::unique_ptr<WindowSkinRecord>>& Detached() {
    static std::vector<std::unique_ptr<WindowSkinRecord>> detached;
    return detached;
}

}  // namespace

SkinGlobals& Globals() {
    static SkinGlobals globals;
    return globals;
}

ControlSkinSettings& ControlSettings() {
    static ControlSkinSettings settings;
    return settings;
}

WindowSkinRecord::WindowSkinRecord(HWND window) : Window(window) {}

POINT PointOf(LPARAM position) { return {GET_X_LPARAM(position), GET_Y_LPARAM(position)}; }

LRESULT WindowSkinRecord::Chain(UINT msg, WPARAM wp, LPARAM lp) const {
    return CallPrevious(Window, msg, wp, lp);
}

LRESULT WindowSkinRecord::OnNcDestroy(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = Window;
    const WNDPROC previous = PreviousProc;
    ForgetWindow(hwnd);
    const LRESULT result =
        previous ? CallWindowProcW(previous, hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
    RemovePropValue(hwnd, kPropPreviousProc);
    RemovePropValue(hwnd, kPropWindowNumber);
    return result;
}

HBRUSH WindowSkinRecord::SeeThroughBrush(HDC dc, HWND control, std::optional<int> washAlpha) {
    ControlBrush made = MakeBackgroundBrush(control, washAlpha);
    if (!made.brush) return nullptr;
    SetTextColor(dc, TextColourOf(control));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = made.brush.get();
    // The record owns the pair; the properties only point at it.
    SetPropA(control, kPropSeeThroughBitmap, made.bitmap.get());
    SetPropValue(control, kPropSeeThroughBrush, reinterpret_cast<INT_PTR>(brush));
    ControlBrushes[control] = std::move(made);
    return brush;
}

KeepRecord::~KeepRecord() {
    if (!record_ || --record_->calls_ > 0 || !record_->forgotten_) return;
    auto& detached = Detached();
    for (auto it = detached.begin(); it != detached.end(); ++it) {
        if (it->get() == record_) {
            detached.erase(it);
            return;
        }
    }
}

LRESULT DispatchToRecord(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // A child made or destroyed may lie over or under a skinned control.
    if (msg == WM_PARENTNOTIFY) NoteChildChange(wp);
    LRESULT result = 0;
    bool handled = false;
    if (WindowSkinRecord* record = RecordOfWindow(hwnd)) {
        KeepRecord keep(record);
        try {
            result = record->Handle(msg, wp, lp);
            handled = true;
        } catch (...) {
            // Nothing may cross the window procedure; the message still goes on.
        }
    }
    if (!handled) result = CallPrevious(hwnd, msg, wp, lp);
    // Also when the record went before its window: a later window given the
    // same handle must not inherit the tags.
    if (msg == WM_NCDESTROY) ForgetTags(hwnd);
    return result;
}

WindowSkinRecord* RecordOfWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& windows = Windows();
    auto found = windows.find(hwnd);
    return found == windows.end() ? nullptr : found->second.get();
}

WindowSkinRecord& AttachRecord(std::unique_ptr<WindowSkinRecord> record) {
    const HWND window = record->Window;
    return *Windows().try_emplace(window, std::move(record)).first->second;
}

void NumberWindow(HWND hwnd) {
    static INT_PTR numbered = 0;
    SetPropValue(hwnd, kPropWindowNumber, ++numbered);
}

int WindowCount() { return int(Windows().size()); }

std::vector<HWND> SkinnedWindows() {
    std::vector<HWND> all;
    all.reserve(Windows().size());
    for (const auto& [hwnd, record] : Windows()) all.push_back(hwnd);
    return all;
}

void BackBufferDc::Create() {
    if (!dc_) dc_.reset(CreateCompatibleDC(nullptr));
}

void BackBufferDc::Select(win::Bitmap bitmap) {
    if (!bitmap) return;
    Create();
    if (!dc_) return;
    if (!select_.previous()) {
        // First render: keep the DC's own bitmap to put back at the end.
        select_ = win::SelectedObject(dc_.get(), bitmap.get());
    } else {
        SelectObject(dc_.get(), bitmap.get());
    }
    bitmap_ = std::move(bitmap);  // frees the previous render's bitmap, now selected out
}

bool BackBufferDc::Holds(int w, int h) const {
    BITMAP now{};
    return dc_ && bitmap_ && GetObject(bitmap_.get(), sizeof now, &now) && now.bmWidth == w &&
           std::abs(now.bmHeight) == h;
}

void BackBufferDc::Reset() {
    select_.Restore();
    bitmap_.reset();
    dc_.reset();
}

void ForgetWindow(HWND hwnd) {
    auto& windows = Windows();
    auto found = windows.find(hwnd);
    if (found == windows.end()) return;
    std::unique_ptr<WindowSkinRecord> record = std::move(found->second);
    windows.erase(found);
    // The handles in these properties belong to the record; nobody may read
    // them once it is gone.
    for (const auto& [control, brush] : record->ControlBrushes) {
        if (IsWindow(control)) {
            RemovePropValue(control, kPropSeeThroughBrush);
            RemovePropA(control, kPropSeeThroughBitmap);
        }
    }
    // The window and its controls chain on through their tags.
    DetachTags(record.get());
    record->forgotten_ = true;
    // Every GDI object of the record, each freed once by its owner, and the
    // tooltip window; later when a call of the record is still running.
    if (record->calls_ > 0) Detached().push_back(std::move(record));
}

void FreeAllRecords() {
    for (const auto& [hwnd, record] : Windows()) DetachTags(record.get());
    Windows().clear();
}

}  // namespace skin
