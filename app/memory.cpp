#include "app/memory.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace app {
namespace {

constexpr DWORD kFullAccess = 0x1F0FFF;
constexpr DWORD kInitialIds = 1024;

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

void ReleaseWorkingSets() {
    ProcessApi& api = Processes();
    // A full buffer may mean more processes than it holds: grow until not full.
    std::vector<DWORD> ids(kInitialIds, 0);
    DWORD returned = 0;
    for (;;) {
        returned = 0;
        const DWORD bytes = DWORD(ids.size() * sizeof(DWORD));
        if (!api.EnumProcesses(ids.data(), bytes, &returned)) {
            returned = 0;
            break;
        }
        if (returned < bytes) break;
        ids.assign(ids.size() * 2, 0);
    }

    const MEMORYSTATUSEX before = SampleMemory();
    const int64_t usedBefore = int64_t(before.ullTotalPhys) - int64_t(before.ullAvailPhys);

    const DWORD count = returned / sizeof(DWORD);
    for (DWORD i = 0; i < count; ++i) {
        HANDLE process = api.OpenProcess(kFullAccess, FALSE, ids[i]);
        api.SetProcessWorkingSetSize(process, SIZE_T(-1), SIZE_T(-1));
        api.CloseHandle(process);
    }

    const MEMORYSTATUSEX after = SampleMemory();
    ReleaseFigures& f = Figures();
    f.usedBeforeRelease = usedBefore;
    f.afterReleaseStatus = after;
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
