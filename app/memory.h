#pragma once
// Physical-memory figures and the release that trims every process's working set.
#include <windows.h>
// psapi renames EnumProcesses by macro; everyone must see the same name.
#include <psapi.h>

#include <cstdint>
#include <string>

namespace app {

inline constexpr LONG kStatusNotImplemented = LONG(0xC0000002);

// The process and memory calls of a release, overridable so that tests can
// see what the program asked the system to do.
class ProcessApi {
  public:
    virtual ~ProcessApi() = default;
    virtual BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* returned);
    virtual HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid);
    virtual BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum);
    virtual BOOL CloseHandle(HANDLE handle);
    // Fills a zeroed record; 64-bit figures, not capped at 2 GB.
    virtual void GlobalMemoryStatus(MEMORYSTATUSEX& status);

    // The calls of the other memory areas and of the exclusions. A failing
    // call leaves its reason in the thread's last error (or its NTSTATUS).
    virtual BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
    virtual BOOL LookupPrivilegeValue(const char* name, LUID* luid);
    virtual BOOL AdjustTokenPrivileges(HANDLE token, TOKEN_PRIVILEGES& enable);
    // Whether the token holds the privilege, enabled or not.
    virtual bool TokenHoldsPrivilege(HANDLE token, const LUID& luid);
    // Reached through kernel32 at run time: older systems lack it (then
    // ERROR_CALL_NOT_IMPLEMENTED).
    virtual BOOL SetSystemFileCacheSize(SIZE_T minimum, SIZE_T maximum, DWORD flags);
    // ntdll's NtSetSystemInformation; STATUS_NOT_IMPLEMENTED when ntdll has none.
    virtual LONG NtSetSystemInformation(ULONG infoClass, void* info, ULONG length);
    // The modified file cache: the volumes, their kind, and each volume's
    // buffers flushed through a handle opened for writing.
    virtual DWORD GetLogicalDriveStrings(DWORD length, char* buffer);
    virtual UINT GetDriveType(const char* root);
    virtual HANDLE CreateFile(const char* path, DWORD access, DWORD share, DWORD disposition);
    virtual BOOL FlushFileBuffers(HANDLE file);
    // Full path of a process's image, in the system code page; false when it
    // cannot be read.
    virtual bool ProcessImagePath(HANDLE process, std::string& path);
    // The program has asked the release under way to stop and now waits for
    // its step to end; no system call. A double orders its steps by it.
    virtual void ReleaseStopping() {}
};

ProcessApi& Processes();
// Installs `api` (nullptr: the real calls); returns the previous one.
ProcessApi* SetProcesses(ProcessApi* api);

// One sample for display.
MEMORYSTATUSEX SampleMemory();

// Committed memory as a whole percentage of the commit limit, from the same
// sample as the load (ullTotalPageFile is the limit, ullAvailPageFile what is
// left of it): rounded to nearest, 0 to 100; -1 when the limit is 0.
int CommitPercent(const MEMORYSTATUSEX& status);

// `megabytes` rounded half away from zero to two places, as "%.13g".
std::string FreedText(double megabytes);

}  // namespace app
