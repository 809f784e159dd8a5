#pragma once
// What the skin knows of every window and control whose procedure it
// replaced, found from the handle: the record of the skinned window it
// belongs to, its entry in that record's list of its kind, and the procedure
// it had. A window is tagged from the moment the skin takes it until its
// WM_NCDESTROY; its owner's record may go before it (the tag then keeps only
// the procedure to chain to).
//
// The skin still sets its properties ("Hw_hProc", "Hw_lbID", "Kj_Ztys" and
// the others in records.h) for readers outside the program; it never reads
// them back.
#include <windows.h>

#include <optional>

namespace skin {

class WindowSkinRecord;

struct ControlTag {
    WindowSkinRecord* owner = nullptr;  // null once the owner's record went
    int index = 0;                      // 1-based, in the owner's list of its kind
    WNDPROC previous = nullptr;         // null: the window was only given a colour
    COLORREF textColour = 0;            // "Kj_Ztys": black unless set
};

// Which of the skin's procedures the tag is for: a flat-filled control keeps
// a procedure of its own under the one the skin gives it as a container.
enum class TagLayer { Skin, Fill };

// Null when the skin never took the window (in that layer).
ControlTag* TagOf(HWND window, TagLayer layer = TagLayer::Skin);
// Tags the window (a later take starts afresh, its colour kept).
ControlTag& Tag(HWND window, WindowSkinRecord* owner, int index, WNDPROC previous,
                TagLayer layer = TagLayer::Skin);
// The tag to give a colour to; made when the window has none.
ControlTag& TagForColour(HWND window, WindowSkinRecord* owner);
// The window is going (WM_NCDESTROY): its tags go.
void ForgetTags(HWND window);
// The owner's record went: its windows keep only what they chain to, and
// the tags that only held a colour go.
void DetachTags(const WindowSkinRecord* owner);
// Windows tagged (tests: none outlives its window).
int TaggedWindowCount();

// Pointer-sized property values for outside readers.
void SetPropValue(HWND window, const char* tag, INT_PTR value);
void RemovePropValue(HWND window, const char* tag);

}  // namespace skin
