/*
 * Pumps the program's messages, offering each to Form::PreTranslate first, and starts the program
 * by creating its startup form and looping.
 */
#include "toolkit/message_loop.h"

#include <windows.h>

#include "toolkit/form.h"

namespace tk {

LoopEnd MessageLoop(const std::function<bool()>& done) {
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return {true, false, int(msg.wParam)};
        if (got < 0) return {false, true, 1};
        if (Form::PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return {};
}

int Run(Form& startup) {
    Form::startupForm = &startup;
    if (!startup.Hwnd() && !startup.Create()) return 1;
    // Since done never returns true here, only WM_QUIT or a failed queue ends this loop.
    const LoopEnd end = MessageLoop([] { return false; });
    Form::startupForm = nullptr;
    return end.code;
}

}  // namespace tk
