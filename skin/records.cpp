#include "skin/records.h"

#include <utility>

namespace skin {
namespace {

std::vector<std::unique_ptr<WindowSkinRecord>>& WindowList() {
    static std::vector<std::unique_ptr<WindowSkinRecord>> list;
    return list;
}

void SetSlotProperty(HWND hwnd, const char* tag, int slot) {
    if (hwnd) SetPropA(hwnd, tag, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(slot)));
}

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
    static ControlSkinSettings settings;
    return settings;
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
    const INT_PTR value = reinterpret_cast<INT_PTR>(GetPropA(hwnd, kPropSlot));
    return value >= 1 && value <= WindowCount() ? int(value) : 0;
}

WindowSkinRecord* LiveRecord(HWND hwnd, int& slot) {
    slot = SlotFromProperty(hwnd);
    WindowSkinRecord* rec = Record(slot);
    if (rec && rec->Window != hwnd) {
        slot = 0;
        return nullptr;
    }
    return rec;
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
                RemovePropA(control, kPropSeeThroughBrush);
                RemovePropA(control, kPropSeeThroughBitmap);
            }
        }
        RemovePropA(hwnd, kPropBackBuffer);
        RemovePropA(hwnd, kPropOriginalBitmap);
        // A stale slot would name another window's record after renumbering.
        RemovePropA(hwnd, kPropSlot);
        // Every GDI object of the record, each freed once by its owner, and the
        // tooltip window.
        record.reset();
    }
    Renumber();
}

void FreeAllRecords() { WindowList().clear(); }

}  // namespace skin
