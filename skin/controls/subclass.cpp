/*
 * Shared helpers for the skin's control procedures. They chain to the replaced procedure through
 * the control's tag and give the answers for erase and colour messages. They replace and tag a
 * procedure and run a two-step hover protocol kept in the owner's record. They also read a
 * control's font and text and store a text colour with the window that will ask for it.
 */
#include "skin/controls/subclass.h"

#include "gfx/font.h"
#include "win/handles.h"
#include "win/text.h"

namespace skin {

WindowSkinRecord* InstallingInto(WindowSkinRecord& owner, HWND parent) {
    // The owner is handed back only while control skinning is enabled and there is a parent to
    // take children from.
    if (!ControlSettings().ControlsSkinEnabled || !parent) return nullptr;
    return &owner;
}

LRESULT CallPrevious(HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    const ControlTag* tag = TagOf(control);
    const WNDPROC previous = tag ? tag->previous : nullptr;
    // An untagged control, or one tagged without a previous procedure, still gets default
    // handling.
    if (!previous) return DefWindowProcW(control, msg, wp, lp);
    return CallWindowProcW(previous, control, msg, wp, lp);
}

LRESULT KeepBackground(WPARAM dc) {
    // Only the background mode changes; the answer 1 tells the system the background counts as
    // erased.
    SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
    return 1;
}

LRESULT TransparentTextColour(HWND control, WPARAM wp) {
    auto dc = reinterpret_cast<HDC>(wp);
    SetBkMode(dc, TRANSPARENT);
    // SetTextColor returns the colour the DC had before, and that colour becomes the message's
    // answer.
    return LRESULT(SetTextColor(dc, TextColourOf(control)));
}

WNDPROC Subclass(HWND control, WNDPROC procedure) {
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void TagControl(HWND control, WindowSkinRecord& owner, int index, WNDPROC previous) {
    Tag(control, &owner, index, previous);
    SetPropValue(control, kPropPreviousProc, reinterpret_cast<INT_PTR>(previous));
    // A control taken may lie over or under others, or inside a new panel.
    NoteSurroundingsChanged();
}

bool HoverEntered(WindowSkinRecord& owner, HWND control, int index, ControlHoverKind kind) {
    // Asking only costs a copy; a new request costs several round trips to
    // the window manager's server under Wine, at every move of the mouse.
    TRACKMOUSEEVENT tracked{};
    tracked.cbSize = sizeof tracked;
    tracked.dwFlags = TME_QUERY;
    // A new TME_LEAVE request is made only when the query fails, tracks another window or lacks
    // TME_LEAVE. Otherwise the request already in place covers this control.
    if (!TrackMouseEvent(&tracked) || tracked.hwndTrack != control ||
        !(tracked.dwFlags & TME_LEAVE)) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = control;
        TrackMouseEvent(&tme);
    }
    owner.MouseIndex = index;
    // A repaint is needed when the mouse is over another index or the hover kind changed.
    // HoverSettled records both, so the next move over the same control returns false.
    return owner.HoverIndex != owner.MouseIndex || owner.HoverKind != kind;
}

void HoverSettled(WindowSkinRecord& owner, ControlHoverKind kind) {
    owner.HoverIndex = owner.MouseIndex;
    owner.HoverKind = kind;
}

ControlFont ReadControlFont(HWND control) {
    ControlFont result;
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // own is set before any read, so it survives a failed read. Fields left empty or zero mark
    // what could not be read, and WithDefaultFace fills them.
    result.own = font != nullptr;
    win::WindowDc dc(control);
    if (!dc) return result;
    gfx::GfxFont read;
    if (!read.CreateFromHFONT(dc.get(), font)) return result;
    result.size = int(read.GetSize());
    result.style = read.GetStyle();
    gfx::GfxFontFamily family;
    if (read.GetFamily(family)) result.family = family.GetFamilyName();
    return result;
}

ControlFont WithDefaultFace(ControlFont font) {
    if (font.family.empty()) font.family = FaceOr(kDefaultFontFamily);
    // A zero size, as after a failed read, takes the default size.
    if (!font.size) font.size = kDefaultFontSize;
    return font;
}

bool ClassIs(HWND window, const char* name) {
    char cls[64] = {};
    // The comparison ignores case, so a class reported as "edit" matches "Edit".
    return window && GetClassNameA(window, cls, sizeof cls) && lstrcmpiA(cls, name) == 0;
}

bool HasScrollBar(HWND control) {
    return (GetWindowLongPtrW(control, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0;
}

int ScrollBarExtent(HWND control, LONG object, bool vertical) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(control, object, &info)) return 0;
    const RECT& r = info.rcScrollBar;
    // For a vertical bar its width is the extent; for a horizontal one its height.
    return vertical ? r.right - r.left : r.bottom - r.top;
}

std::string ControlText(HWND control) {
    const int n = GetWindowTextLengthW(control);
    if (n <= 0) return {};
    // One extra wide character leaves room for the terminator. The string is then cut to the count
    // actually copied, or emptied on failure.
    std::wstring text(size_t(n) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), n + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return win::Narrow(text);
}

COLORREF TextColourOf(HWND control) {
    const ControlTag* tag = TagOf(control);
    return tag ? tag->textColour : 0;
}

void SetTextColourOf(HWND control, COLORREF colour) {
    if (!control) return;
    SetPropValue(control, kPropTextColour, INT_PTR(colour));
    // Kept with the window that will ask for it, and gone with it.
    WindowSkinRecord* owner = nullptr;
    // The colour belongs to the nearest ancestor that has a skin record.
    for (HWND w = GetParent(control); w && !owner; w = GetParent(w)) owner = RecordOfWindow(w);
    // A control with neither a skinned ancestor nor a tag keeps the colour only in its property.
    if (owner || TagOf(control)) TagForColour(control, owner).textColour = colour;
}

}  // namespace skin
