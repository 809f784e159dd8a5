#pragma once
// The program's message boxes: the system's own box, handed to the skin by a
// CBT hook on the UI thread when it is activated.
#include <windows.h>

#include <string>

namespace app {

// Shows a modal box and returns the identifier of the button that closed it
// minus 1 (0 for OK); a failed call gives -1. The hook lives only while the
// box is shown: it goes at the box's first activation, or when the call
// returns, whichever comes first.
int ShowMessageBox(HWND owner, const std::string& text, UINT style, const std::string& caption);
// The same for a text that holds what the program's own texts may not (a
// name the user typed).
int ShowMessageBox(HWND owner, const std::wstring& text, UINT style, const std::string& caption);

// The thread's CBT hook: an activating "#32770" dialog that the skin does not
// have yet is skinned. Every call goes on down the hook chain unchanged.
LRESULT CALLBACK MessageBoxHookProc(int code, WPARAM wp, LPARAM lp);
// The hook of the box being shown, null when none is installed.
HHOOK MessageBoxHook();

// The call that puts the box on the screen, MessageBoxExW's signature.
using MessageBoxCall = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style,
                               WORD language);
// Replaces the call (nullptr restores MessageBoxExW); returns the previous one.
// Lets tests see what would be shown without a user to close it.
MessageBoxCall SetMessageBoxCall(MessageBoxCall call);

}  // namespace app
