#pragma once
// Up-down controls keep their own logic (buddy, value, auto-repeat); the skin
// repaints them as two rounded halves with arrow pictures, the half under the
// mouse lit in the accent colour.
#include <windows.h>

#include <optional>

namespace skin {

class WindowSkinRecord;

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The direct up-down children of `parent` into the owner's UpDowns.
void SkinUpDowns(WindowSkinRecord& owner, HWND parent);

// 1 when the packed position lies in the second half (bottom or right), 0
// otherwise.
int UpDownHalfAt(HWND updown, LPARAM position);

// Absent arguments come from the record: hot, pressed, and the position of
// the last press or release.
void PaintUpDown(HWND updown, std::optional<bool> hot = {}, std::optional<bool> pressed = {},
                 std::optional<LPARAM> position = {});

}  // namespace skin
