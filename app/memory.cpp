#include "app/memory.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/release.h"
#include "win/text.h"

namespace app {
namespace {

ProcessApi& RealProcesses() {
    static ProcessApi real;
    return real;
}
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
    status.dwLength = sizeof status;
    ::GlobalMemoryStatusEx(&status);
}
BOOL ProcessApi::GetPerformanceInfo(PERFORMANCE_INFORMATION& info) {
    info.cb = sizeof info;
    return ::GetPerformanceInfo(&info, sizeof info);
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
    return set ? set(infoClass, info, length) : kStatusNotImplemented;
}
bool ProcessApi::ProcessImagePath(HANDLE process, std::string& path) {
    wchar_t name[MAX_PATH * 2] = {};
    DWORD size = DWORD(std::size(name));
    if (::QueryFullProcessImageNameW(process, 0, name, &size)) {
        path = win::Narrow(std::wstring_view(name, size));
        return true;
    }
    // Some processes answer only in the kernel's device form; the file name
    // at its end is the same.
    const DWORD n = ::GetProcessImageFileNameW(process, name, DWORD(std::size(name)));
    if (n == 0) return false;
    path = win::Narrow(std::wstring_view(name, n));
    return true;
}

ProcessApi& Processes() { return g_processes ? *g_processes : RealProcesses(); }

ProcessApi* SetProcesses(ProcessApi* api) {
    ProcessApi* previous = &Processes();
    g_processes = api == &RealProcesses() ? nullptr : api;
    return previous;
}

ReleaseFigures& Figures() {
    static ReleaseFigures figures;
    return figures;
}

MEMORYSTATUSEX SampleMemory() {
    MEMORYSTATUSEX status{};
    Processes().GlobalMemoryStatus(status);
    return status;
}

int SampleCommitPercent() {
    PERFORMANCE_INFORMATION info{};
    info.cb = sizeof info;
    if (!Processes().GetPerformanceInfo(info) || info.CommitLimit == 0) return -1;
    // Both are counted in pages; the limit can pass 4 G pages only in theory,
    // but the product would overflow 32 bits long before.
    const std::uint64_t total = info.CommitTotal, limit = info.CommitLimit;
    const std::uint64_t percent = (total * 100 + limit / 2) / limit;
    return percent > 100 ? 100 : int(percent);
}

void ReleaseWorkingSets() {
    Privileges privileges;
    const std::atomic<bool> never{false};
    StoreFigures(RunRelease(ReleaseChoices{}, privileges, never));
}

double FreedMegabytes() {
    const ReleaseFigures& f = Figures();
    const double usedAfter =
        double(f.afterReleaseStatus.ullTotalPhys) - double(f.afterReleaseStatus.ullAvailPhys);
    return (double(f.usedBeforeRelease) - usedAfter) / 1048576.0;
}

std::string FreedText(double megabytes) {
    double scaled = std::fabs(megabytes) * 100.0 + 1e-12;
    double whole = std::floor(scaled);
    if (scaled - whole >= 0.5) whole += 1.0;
    double rounded = whole / 100.0;
    // A magnitude rounded to zero is shown as "0", never "-0".
    if (megabytes < 0 && rounded != 0.0) rounded = -rounded;
    char text[64];
    std::snprintf(text, sizeof text, "%.13g", rounded);
    return text;
}

}  // namespace app
