#pragma once
// List-type controls (list boxes, drop-down lists, list views, tree views,
// IP-address fields, date-time pickers): they keep drawing their own content;
// the skin draws a flat frame and, in see-through mode, lets the skin
// background show under their items.
#include <windows.h>

#include <optional>

namespace skin {

class WindowSkinRecord;

// Redraws a see-through list without erasing while an arrow key is held.
inline constexpr UINT kListRefreshMessage = 0x8002;
LRESULT CALLBACK ListControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The direct list-type children of `parent` (and the drop-down lists of its
// combo boxes) into the owner's ListControls.
void SkinListControls(WindowSkinRecord& owner, HWND parent);

// The frame ring around the client area (and scroll bars), accent-coloured
// when hot or focused. Hot is taken from the record unless given.
void PaintListFrame(HWND control, std::optional<bool> hot = {});

}  // namespace skin
