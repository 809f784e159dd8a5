/*
 * Creates and drives windows of the common-controls tooltip class for an owner window, and keeps
 * their colours in step with the current look. TooltipCreate registers the class once per process,
 * makes the window, records it in a process-wide list and colours it unless the look is light. The
 * tool methods each build a fresh first-version TOOLINFOW record keyed by the stored owner and an
 * id, then send it to the stored window, so TooltipCreate must come first. ColourTooltipsForLook
 * drops recorded handles that no longer name a tooltip window and recolours the rest.
 */
#include "skin/tooltip.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "skin/look.h"
#include "win/text.h"

namespace skin {
namespace {

// The first-version record: every comctl32 accepts it, with or without the
// version 6 manifest.
TOOLINFOW MakeToolInfo(HWND owner, UINT_PTR id) {
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V1_SIZE;
    // With TTF_SUBCLASS, the tooltip watches the owner's mouse messages itself, so callers need
    // not relay them.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = id;
    return info;
}

// The tooltip windows made here, which a change of look colours again; a
// window gone since is dropped when they are walked.
std::vector<HWND>& MadeTooltips() {
    // A function-local static gives one list per process, made on first use.
    static std::vector<HWND> windows;
    return windows;
}

bool IsTooltip(HWND window) {
    // A handle is kept only while it names a window whose class name matches the tooltip class,
    // ignoring case. A handle reused by some other window after a tooltip is gone is therefore
    // dropped as well.
    wchar_t name[32] = {};
    return IsWindow(window) && GetClassNameW(window, name, 32) &&
           lstrcmpiW(name, TOOLTIPS_CLASSW) == 0;
}

// The light look leaves the tooltip in the system's colours, as it was made.
void ColourForLook(HWND window) {
    const LookColours& look = CurrentLook();
    // The system's info colours are set explicitly, so switching back to the light look undoes a
    // dark or high-contrast colouring.
    COLORREF back = GetSysColor(COLOR_INFOBK), text = GetSysColor(COLOR_INFOTEXT);
    if (look.look == Look::Dark) {
        back = look.face;
        text = look.faceInk;
    } else if (look.look == Look::HighContrast) {
        back = look.window;
        text = look.ink;
    }
    SendMessageW(window, TTM_SETTIPBKCOLOR, back, 0);
    SendMessageW(window, TTM_SETTIPTEXTCOLOR, text, 0);
}

}  // namespace

void ColourTooltipsForLook() {
    auto& windows = MadeTooltips();
    std::erase_if(windows, [](HWND w) { return !IsTooltip(w); });
    for (HWND window : windows) ColourForLook(window);
}

HWND TooltipObject::TooltipCreate(HWND owner, bool balloon) {
    // The static initialiser runs the lambda once, on the first TooltipCreate; its result is not
    // used.
    static const bool registered = [] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)registered;
    owner_ = owner;
    // TTS_ALWAYSTIP shows tips even while the owner is not the active window.
    DWORD style = TTS_ALWAYSTIP | (balloon ? TTS_BALLOON : 0);
    window_.reset(CreateWindowExW(0, TOOLTIPS_CLASSW, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (HWND made = window_.get()) {
        auto& windows = MadeTooltips();
        // The list is pruned before each addition, so it does not grow with handles of destroyed
        // tooltips.
        std::erase_if(windows, [](HWND w) { return !IsTooltip(w); });
        windows.push_back(made);
        // A new tooltip already has the system colours, so only the other looks need a colouring.
        if (CurrentLook().look != Look::Light) ColourForLook(made);
    }
    return window_.get();
}

void TooltipObject::TooltipAddTool(const RECT& rect, const char* text, UINT_PTR id) {
    TOOLINFOW info = MakeToolInfo(owner_, id);
    info.rect = rect;
    // A null text becomes empty. `wide` must outlive the SendMessageW call, because lpszText
    // points into it.
    std::wstring wide = win::Wide(text ? text : "");
    info.lpszText = wide.data();
    SendMessageW(window_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void TooltipObject::TooltipAddCallbackTool(const RECT& rect, UINT_PTR id) {
    TOOLINFOW info = MakeToolInfo(owner_, id);
    info.rect = rect;
    // With LPSTR_TEXTCALLBACKW, the tooltip asks the owner for the text each time the tip is
    // shown.
    info.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(window_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void TooltipObject::TooltipSetBackColour(COLORREF colour) {
    SendMessageW(window_.get(), TTM_SETTIPBKCOLOR, colour, 0);
}

void TooltipObject::TooltipSetTextColour(COLORREF colour) {
    SendMessageW(window_.get(), TTM_SETTIPTEXTCOLOR, colour, 0);
}

void TooltipObject::TooltipSetMaxWidth(int width) {
    // The width goes in lParam; a longer tip text wraps to this width.
    SendMessageW(window_.get(), TTM_SETMAXTIPWIDTH, 0, width);
}

void TooltipObject::TooltipSetToolRect(UINT_PTR id, const RECT& rect) {
    TOOLINFOW info = MakeToolInfo(owner_, id);
    info.rect = rect;
    // The tool is found by owner and id, and only its rectangle is replaced.
    SendMessageW(window_.get(), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

void TooltipObject::TooltipSetToolText(UINT_PTR id, const char* text) {
    TOOLINFOW info = MakeToolInfo(owner_, id);
    std::wstring wide = win::Wide(text ? text : "");
    info.lpszText = wide.data();
    SendMessageW(window_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace skin
