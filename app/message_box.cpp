#include "app/message_box.h"

namespace app {
namespace {

int SystemMessageBox(HWND owner, const char* text, const char* caption, UINT style, WORD language) {
    return MessageBoxExA(owner, text, caption, style, language);
}

MessageBoxCall g_call = &SystemMessageBox;

}  // namespace

int ShowMessageBox(HWND owner, const std::string& text, UINT style, const std::string& caption) {
    return g_call(owner, text.c_str(), caption.c_str(), style, 0) - 1;
}

MessageBoxCall SetMessageBoxCall(MessageBoxCall call) {
    const MessageBoxCall previous = g_call;
    g_call = call ? call : &SystemMessageBox;
    return previous;
}

}  // namespace app
