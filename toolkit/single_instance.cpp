#include "toolkit/single_instance.h"

#include "toolkit/form.h"
#include "win/text.h"

namespace tk {

SingleInstance::SingleInstance(const std::string& name) : name_(name) { Take(); }

void SingleInstance::Take() {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, win::WideText("Local\\" + name_));
    const DWORD error = GetLastError();
    mutex_.reset(mutex);
    // Access denied: the mutex is there, made by the same user elevated.
    first_ = error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
}

bool SingleInstance::TryAgain() {
    if (first_) return true;
    // The mutex lives while any handle to it is open, this one's too.
    mutex_.reset();
    Take();
    return first_;
}

HWND WaitForFirstForm(SingleInstance& instance, const std::string& caption,
                      DWORD limitMilliseconds) {
    // The first start may still be making its window.
    for (DWORD waited = 0;; waited += 50) {
        if (HWND first = FindWindowW(kFormClass, win::WideText(caption))) return first;
        if (instance.TryAgain() || waited >= limitMilliseconds) return nullptr;
        Sleep(50);
    }
}

bool BringFirstForward(HWND first) {
    static const UINT bringForward = RegisterWindowMessageA(kBringForwardMessage);
    if (!first || !bringForward) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(first, &pid);
    // This start came from the user, so it may hand the foreground on.
    AllowSetForegroundWindow(pid);
    return PostMessageW(first, bringForward, 0, 0) != FALSE;
}

bool TakeOverFromFirst(const std::string& caption, WPARAM code, DWORD limitMilliseconds) {
    HWND first = FindWindowW(kFormClass, win::WideText(caption));
    if (!first) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(first, &pid);
    const win::Handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process || !PostToForm(first, code, LPARAM(GetCurrentProcessId()))) return false;
    return WaitForSingleObject(process.get(), limitMilliseconds) == WAIT_OBJECT_0;
}

}  // namespace tk
