#include "skin/records.h"

#include <cstdlib>
#include <utility>

#include "skin/colours.h"
#include "skin/controls/primitives.h"
#include "skin/controls/subclass.h"

// After the drawing layer: its macros (DeletePen, DeleteFont...) would rename
// that layer's members.
#include <windowsx.h>

namespace skin {
namespace {

std::vector<std::unique_ptr<WindowSkinRecord>>& WindowList() {
    static std::vector<std::unique_ptr<WindowSkinRecord>> list;
    return list;
}

// Records forgotten while one of their calls ran, until it returns.
std::vector<std::unique_ptr<WindowSkinRecord>>& Detached() {
    static std::vector<std::unique_ptr<WindowSkinRecord>> detached;
    return detached;
}

void SetSlotProperty(HWND hwnd, const char* tag, int slot) { SetPropValue(hwnd, tag, slot); }

void Renumber() {
    auto& list = WindowList();
    for (size_t i = 0; i < list.size(); ++i) {
        const int slot = int(i + 1);
        WindowSkinRecord& r = *list[i];
        SetSlotProperty(r.Window, kPropSlot, slot);
        auto tag = [slot](const auto& list) {
            for (const auto& entry : list) SetSlotProperty(entry->window, kPropOwnerSlot, slot);
        };
        tag(r.ListControls);
        tag(r.Buttons);
        tag(r.Edits);
        tag(r.Combos);
        tag(r.ListViews);
        tag(r.UpDowns);
        tag(r.Trackbars);
        tag(r.ProgressBars);
        tag(r.Panels);
        // Static texts too: a stale slot would read another window's record.
        tag(r.StaticTexts);
        for (const auto& entry : r.FilledControls)
            SetSlotProperty(entry->window, kPropFilledOwnerSlot, slot);
    }
}

}  // namespace

SkinGlobals& Globals() {
    static SkinGlobals globals;
    return globals;
}

ControlSkinSettings& ControlSettings() {
    static ControlSkinSettings settings = [] {
        ControlSkinSettings s;
        s.AccentColour = kDefaultAccent;
        return s;
    }();
    return settings;
}

WindowSkinRecord::WindowSkinRecord(HWND window)
    : Window(window), TitleColour(kWhite), TitleHaloColour(kGrey) {}

POINT PointOf(LPARAM position) { return {GET_X_LPARAM(position), GET_Y_LPARAM(position)}; }

LRESULT WindowSkinRecord::Chain(UINT msg, WPARAM wp, LPARAM lp) const {
    return CallPrevious(Window, msg, wp, lp);
}

LRESULT WindowSkinRecord::OnNcDestroy(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = Window;
    auto previous = reinterpret_cast<WNDPROC>(PropValue(hwnd, kPropPreviousProc));
    ForgetWindow(hwnd);
    const LRESULT result =
        previous ? CallWindowProcW(previous, hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
    RemovePropValue(hwnd, kPropPreviousProc);
    RemovePropValue(hwnd, kPropSlot);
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

int WindowCount() { return int(WindowList().size()); }

WindowSkinRecord* Record(int slot) {
    auto& list = WindowList();
    return slot >= 1 && slot <= int(list.size()) ? list[size_t(slot - 1)].get() : nullptr;
}

int AppendRecord(std::unique_ptr<WindowSkinRecord> record) {
    if (!record) return 0;
    WindowList().push_back(std::move(record));
    return WindowCount();
}

int FindWindowSlot(HWND hwnd) {
    if (!hwnd) return 0;
    auto& list = WindowList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->Window == hwnd) return int(i + 1);
    }
    return 0;
}

int SlotFromProperty(HWND hwnd) {
    if (!hwnd) return 0;
    const INT_PTR value = PropValue(hwnd, kPropSlot);
    return value >= 1 && value <= WindowCount() ? int(value) : 0;
}

WindowSkinRecord* RecordOfWindow(HWND hwnd) {
    WindowSkinRecord* rec = Record(SlotFromProperty(hwnd));
    return rec && rec->Window == hwnd ? rec : nullptr;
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
    auto& list = WindowList();
    if (const int slot = FindWindowSlot(hwnd)) {
        std::unique_ptr<WindowSkinRecord> record = std::move(list[size_t(slot - 1)]);
        list.erase(list.begin() + (slot - 1));
        // The handles in these properties belong to the record; nobody may read
        // them once it is gone. "Hw_hProc" stays: the frame procedure still
        // chains this message through it.
        for (const auto& [control, brush] : record->ControlBrushes) {
            if (IsWindow(control)) {
                RemovePropValue(control, kPropSeeThroughBrush);
                RemovePropA(control, kPropSeeThroughBitmap);
            }
        }
        RemovePropA(hwnd, kPropBackBuffer);
        RemovePropA(hwnd, kPropOriginalBitmap);
        // A stale slot would name another window's record after renumbering.
        RemovePropValue(hwnd, kPropSlot);
        record->forgotten_ = true;
        // Every GDI object of the record, each freed once by its owner, and the
        // tooltip window; later when a call of the record is still running.
        if (record->calls_ > 0) Detached().push_back(std::move(record));
    }
    Renumber();
}

void FreeAllRecords() {
    // A window that outlives the skin is asked for its properties again.
    for (const auto& record : WindowList()) ForgetTags(record->Window);
    WindowList().clear();
}

}  // namespace skin
