#pragma once
// Another process's windows and files in UTF-16, what a user of any code page
// reads, for the tests that drive the real program from outside. Header-only:
// a test that runs under another code page links nothing else.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support::wide {

inline std::wstring FromCodePage(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

inline std::wstring FromUtf8(std::string_view text) { return FromCodePage(text, CP_UTF8); }

inline std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The text of a window of any process; empty when it does not answer.
inline std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

inline std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, int(std::size(name)));
    return name;
}

struct WindowSearch {
    DWORD pid;  // 0: every process
    std::vector<HWND> found;
};

inline BOOL CALLBACK AddVisibleWindowOf(HWND w, LPARAM lp) {
    auto* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if ((!s->pid || owner == s->pid) && IsWindowVisible(w)) s->found.push_back(w);
    return TRUE;
}

inline BOOL CALLBACK AddChild(HWND w, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
    return TRUE;
}

// Visible top-level windows of the process (of every process for 0).
inline std::vector<HWND> VisibleWindowsOf(DWORD pid) {
    WindowSearch search{pid, {}};
    EnumWindows(AddVisibleWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Every child of `parent`, theirs included.
inline std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, AddChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

inline HWND WindowWithCaption(DWORD pid, std::wstring_view caption) {
    for (HWND w : VisibleWindowsOf(pid))
        if (TextOf(w) == caption) return w;
    return nullptr;
}

inline HWND ChildWithText(HWND parent, std::wstring_view text) {
    for (HWND c : Children(parent))
        if (TextOf(c) == text) return c;
    return nullptr;
}

// Polls `done` until it holds or `limit` passes; no messages dispatched.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Runs `commandLine` (in `folder`, or this process's when empty) and waits for
// its end; its exit code, or -1 when it did not start or end within `limit`
// (it is ended then).
inline long RunAndWait(std::wstring commandLine, const std::wstring& folder = {},
                       std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, DWORD(limit.count())) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    return long(code);
}

}  // namespace testing_support::wide
