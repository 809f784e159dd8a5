#pragma once
// Up-down controls keep their own logic (buddy, value, auto-repeat); the skin
// repaints them as two rounded halves with arrow pictures, the half under the
// mouse lit in the accent colour.
#include <windows.h>

#include <optional>

namespace skin {

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The direct up-down children of `parent` into the slot's UpDowns.
void SkinUpDowns(int slot, HWND parent);

// 1 when the packed position lies in the second half (bottom or right), 0
// otherwise.
int UpDownHalfAt(int slot, int index, LPARAM position);

// Absent arguments come from the record: hot, pressed, and the position of
// the last press or release.
void PaintUpDown(int slot, int index, std::optional<bool> hot = {},
                 std::optional<bool> pressed = {}, std::optional<LPARAM> position = {});

}  // namespace skin
