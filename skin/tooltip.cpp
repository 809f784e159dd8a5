#include "skin/tooltip.h"

#include <commctrl.h>

namespace skin {
namespace {

// The first-version record: every comctl32 accepts it, with or without the
// version 6 manifest.
TOOLINFOA MakeToolInfo(HWND owner, UINT_PTR id) {
    TOOLINFOA info{};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = owner;
    info.uId = id;
    return info;
}

}  // namespace

HWND TooltipObject::TooltipCreate(HWND owner, bool balloon) {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)registered;
    owner_ = owner;
    DWORD style = TTS_ALWAYSTIP | (balloon ? TTS_BALLOON : 0);
    window_.reset(CreateWindowExA(0, TOOLTIPS_CLASSA, "", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr));
    return window_.get();
}

void TooltipObject::TooltipAddTool(const RECT& rect, const char* text, UINT_PTR id) {
    TOOLINFOA info = MakeToolInfo(owner_, id);
    info.rect = rect;
    info.lpszText = const_cast<char*>(text ? text : "");
    SendMessageA(window_.get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void TooltipObject::TooltipAddCallbackTool(const RECT& rect, UINT_PTR id) {
    TOOLINFOA info = MakeToolInfo(owner_, id);
    info.rect = rect;
    info.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(window_.get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void TooltipObject::TooltipSetBackColour(COLORREF colour) {
    SendMessageA(window_.get(), TTM_SETTIPBKCOLOR, colour, 0);
}

void TooltipObject::TooltipSetTextColour(COLORREF colour) {
    SendMessageA(window_.get(), TTM_SETTIPTEXTCOLOR, colour, 0);
}

void TooltipObject::TooltipSetMaxWidth(int width) {
    SendMessageA(window_.get(), TTM_SETMAXTIPWIDTH, 0, width);
}

void TooltipObject::TooltipSetToolRect(UINT_PTR id, const RECT& rect) {
    TOOLINFOA info = MakeToolInfo(owner_, id);
    info.rect = rect;
    SendMessageA(window_.get(), TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

void TooltipObject::TooltipSetToolText(UINT_PTR id, const char* text) {
    TOOLINFOA info = MakeToolInfo(owner_, id);
    info.lpszText = const_cast<char*>(text ? text : "");
    SendMessageA(window_.get(), TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace skin
