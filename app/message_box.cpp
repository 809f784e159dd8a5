#include "app/message_box.h"

#include <cstring>
#include <utility>

#include "app/skin_setup.h"
#include "win/text.h"

namespace app {
namespace {

int SystemMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style,
                     WORD language) {
    return MessageBoxExW(owner, text, caption, style, language);
}

MessageBoxCall g_call = &SystemMessageBox;
HHOOK g_hook = nullptr;

// Unhooks the box's hook at most once: the handle is cleared as it goes.
void RemoveHook(HHOOK hook) {
    if (hook && g_hook == hook) UnhookWindowsHookEx(std::exchange(g_hook, nullptr));
}

}  // namespace

LRESULT CALLBACK MessageBoxHookProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wp);
        char name[256] = {};
        if (GetClassNameA(window, name, 255) > 0 && std::strcmp(name, "#32770") == 0) {
            // Only this box's own hook goes when its dialog is activated.
            const HHOOK hook = g_hook;
            try {
                SkinMessageBoxDialog(window, [hook] { RemoveHook(hook); });
            } catch (...) {
                // Out of memory: the box keeps the system's look.
            }
        }
    }
    return CallNextHookEx(g_hook, code, wp, lp);
}

HHOOK MessageBoxHook() { return g_hook; }

int ShowMessageBox(HWND owner, const std::string& text, UINT style, const std::string& caption) {
    return ShowMessageBox(owner, win::Wide(text), style, caption);
}

int ShowMessageBox(HWND owner, const std::wstring& text, UINT style, const std::string& caption) {
    // A hook left by an earlier box would be lost if overwritten.
    RemoveHook(g_hook);
    g_hook = SetWindowsHookExW(WH_CBT, MessageBoxHookProc, nullptr, GetCurrentThreadId());
    const HHOOK hook = g_hook;
    const int result = g_call(owner, text.c_str(), win::WideText(caption), style, 0);
    // The box was not skinned, or the call failed: the hook goes now.
    RemoveHook(hook);
    return result - 1;
}

MessageBoxCall SetMessageBoxCall(MessageBoxCall call) {
    const MessageBoxCall previous = g_call;
    g_call = call ? call : &SystemMessageBox;
    return previous;
}

}  // namespace app
