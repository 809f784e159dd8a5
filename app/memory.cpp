/*
 * Wraps the system's process, token, cache and memory-status calls in ProcessApi, whose virtual
 * methods pass straight through to the system, so the whole release can run against a replacement
 * installed with SetProcesses. Every caller reaches the calls through Processes(), which gives the
 * installed replacement or else one shared real instance. On top of that seam sit the display
 * helpers: SampleMemory takes one status sample, CommitPercent turns it into a committed share,
 * and FreedText formats a megabyte figure. ReleaseWorkingSets runs a full release with default
 * choices and no way to stop it.
 */
#include "app/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/release.h"
#include "win/text.h"

namespace app {
namespace {

// Created on first use and kept for the program's life; its address is what SetProcesses compares
// against.
ProcessApi& RealProcesses() {
    static ProcessApi real;
    return real;
}
// Null means the real calls are in use; SetProcesses never stores the real instance's address
// here.
ProcessApi* g_processes = nullptr;

}  // namespace

BOOL ProcessApi::EnumProcesses(DWORD* ids, DWORD bytes, DWORD* returned) {
    return ::EnumProcesses(ids, bytes, returned);
}
HANDLE ProcessApi::OpenProcess(DWORD access, BOOL inherit, DWORD pid) {
    return ::OpenProcess(access, inherit, pid);
}
BOOL ProcessApi::SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum) {
    return ::SetProcessWorkingSetSize(process, minimum, maximum);
}
BOOL ProcessApi::CloseHandle(HANDLE handle) { return ::CloseHandle(handle); }
void ProcessApi::GlobalMemoryStatus(MEMORYSTATUSEX& status) {
    // GlobalMemoryStatusEx needs the record's size set before it fills the rest.
    status.dwLength = sizeof status;
    ::GlobalMemoryStatusEx(&status);
}
BOOL ProcessApi::OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) {
    return ::OpenProcessToken(process, access, token);
}
BOOL ProcessApi::LookupPrivilegeValue(const char* name, LUID* luid) {
    return ::LookupPrivilegeValueA(nullptr, name, luid);
}
BOOL ProcessApi::AdjustTokenPrivileges(HANDLE token, TOKEN_PRIVILEGES& enable) {
    return ::AdjustTokenPrivileges(token, FALSE, &enable, sizeof enable, nullptr, nullptr);
}
bool ProcessApi::TokenHoldsPrivilege(HANDLE token, const LUID& luid) {
    // This first call only asks for the size: with no buffer it fails and writes the bytes the
    // list needs.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    // Too small to hold even the header means no list can be read, so the privilege counts as not
    // held.
    if (size < sizeof(TOKEN_PRIVILEGES)) return false;
    // The list is variable in length; a vector of DWORDs keeps it aligned.
    std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* list = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
    if (!::GetTokenInformation(token, TokenPrivileges, list, size, &size)) return false;
    // LUIDs have no comparison operator, so both halves are compared.
    for (DWORD i = 0; i < list->PrivilegeCount; ++i) {
        const LUID& held = list->Privileges[i].Luid;
        if (held.LowPart == luid.LowPart && held.HighPart == luid.HighPart) return true;
    }
    return false;
}
BOOL ProcessApi::SetSystemFileCacheSize(SIZE_T minimum, SIZE_T maximum, DWORD flags) {
    return ::SetSystemFileCacheSize(minimum, maximum, flags);
}
LONG ProcessApi::NtSetSystemInformation(ULONG infoClass, void* info, ULONG length) {
    using SetInformation = LONG(NTAPI*)(ULONG, void*, ULONG);
    // ntdll is in every process, loaded from the system folder: looked up,
    // never loaded by name. An exported routine is reached through its
    // address, which GetProcAddress hands out untyped.
    static const SetInformation set = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        FARPROC found = ntdll ? GetProcAddress(ntdll, "NtSetSystemInformation") : nullptr;
        return reinterpret_cast<SetInformation>(reinterpret_cast<void*>(found));
    }();
    // The lookup runs once, on the first call; without the export, callers get
    // kStatusNotImplemented instead of a crash.
    return set ? set(infoClass, info, length) : kStatusNotImplemented;
}
DWORD ProcessApi::GetLogicalDriveStrings(DWORD length, char* buffer) {
    return ::GetLogicalDriveStringsA(length, buffer);
}
UINT ProcessApi::GetDriveType(const char* root) { return ::GetDriveTypeA(root); }
HANDLE ProcessApi::CreateFile(const char* path, DWORD access, DWORD share, DWORD disposition) {
    return ::CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
BOOL ProcessApi::FlushFileBuffers(HANDLE file) { return ::FlushFileBuffers(file); }
bool ProcessApi::ProcessImagePath(HANDLE process, std::string& path) {
    wchar_t name[MAX_PATH * 2] = {};
    // The size is in characters; on success the call rewrites it to the length written, without
    // the terminating null.
    DWORD size = DWORD(std::size(name));
    if (::QueryFullProcessImageNameW(process, 0, name, &size)) {
        path = win::Narrow(std::wstring_view(name, size));
        return true;
    }
    // Some processes answer only in the kernel's device form; the file name
    // at its end is the same.
    const DWORD n = ::GetProcessImageFileNameW(process, name, DWORD(std::size(name)));
    // A zero length is failure; otherwise it is the count of characters copied.
    if (n == 0) return false;
    path = win::Narrow(std::wstring_view(name, n));
    return true;
}

// With nothing installed, the real calls answer.
ProcessApi& Processes() { return g_processes ? *g_processes : RealProcesses(); }

ProcessApi* SetProcesses(ProcessApi* api) {
    // The previous one is the effective one, never null, so passing it back to SetProcesses
    // restores it, the real instance included.
    ProcessApi* previous = &Processes();
    // Installing the real instance by address is treated as installing nullptr.
    g_processes = api == &RealProcesses() ? nullptr : api;
    return previous;
}

MEMORYSTATUSEX SampleMemory() {
    MEMORYSTATUSEX status{};
    Processes().GlobalMemoryStatus(status);
    return status;
}

int CommitPercent(const MEMORYSTATUSEX& status) {
    const std::uint64_t limit = status.ullTotalPageFile;
    // A zero limit would divide by zero, so -1 stands for unknown.
    if (limit == 0) return -1;
    // What is left can read above the limit while the limit moves: none used.
    const std::uint64_t left = std::min<std::uint64_t>(status.ullAvailPageFile, limit);
    // Example: limit 1000, 333 left, so 667 used; (66700 + 500) / 1000 gives 67, where plain
    // division would give 66.
    const std::uint64_t used = limit - left;
    // Bytes times 100 overflow 64 bits only beyond 160 PB.
    return int((used * 100 + limit / 2) / limit);
}

ReleaseReport ReleaseWorkingSets() {
    // A fresh Privileges, so no privilege outcome is remembered from an earlier release.
    Privileges privileges;
    // Stays false, so the release always runs every chosen step.
    const std::atomic<bool> never{false};
    return RunRelease(ReleaseChoices{}, privileges, never);
}

std::string FreedText(double megabytes) {
    // The tiny addition lets a value that sits just below a half after the multiplication still
    // round up; the sign is put back afterwards so rounding is away from zero.
    double scaled = std::fabs(megabytes) * 100.0 + 1e-12;
    double whole = std::floor(scaled);
    // Example: 1.235 gives 123.5, whole 123, remainder 0.5, so 124 and 1.24; -0.004 gives 0.4, so
    // 0, shown as "0".
    if (scaled - whole >= 0.5) whole += 1.0;
    double rounded = whole / 100.0;
    // A magnitude rounded to zero is shown as "0", never "-0".
    if (megabytes < 0 && rounded != 0.0) rounded = -rounded;
    char text[64];
    // "%.13g" drops trailing zeros and the binary noise of the division: 124 / 100 prints "1.24",
    // 2.5 prints "2.5".
    std::snprintf(text, sizeof text, "%.13g", rounded);
    return text;
}

}  // namespace app
