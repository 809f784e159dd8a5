#pragma once
// The program's message boxes: the system's own box for now, skinned later.
#include <windows.h>

#include <string>

namespace app {

// Shows a modal box and returns the identifier of the button that closed it
// minus 1 (0 for OK); a failed call gives -1.
int ShowMessageBox(HWND owner, const std::string& text, UINT style, const std::string& caption);

// The call that puts the box on the screen, MessageBoxExA's signature.
using MessageBoxCall = int (*)(HWND owner, const char* text, const char* caption, UINT style,
                               WORD language);
// Replaces the call (nullptr restores MessageBoxExA); returns the previous one.
// Lets tests see what would be shown without a user to close it.
MessageBoxCall SetMessageBoxCall(MessageBoxCall call);

}  // namespace app
