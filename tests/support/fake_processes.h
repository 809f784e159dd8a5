#pragma once
// A double of the release's system calls: processes with image names, the
// token's privileges, the file cache and the memory lists, each playable as
// success, a privilege not held or a system that refuses. It records what
// was asked and on which thread. Safe to call from the release worker while
// the test reads it under its lock.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/memory.h"

namespace testing_support {

class FakeProcesses : public app::ProcessApi {
  public:
    enum class Token { Held, NotAllAssigned, AdjustFails, OpenFails };

    struct Process {
        DWORD pid;
        std::string image;  // empty: the name cannot be read
        bool opens = true;
        // The rights it grants; more asked for and it refuses.
        DWORD grants = PROCESS_ALL_ACCESS;
    };

    FakeProcesses() : previous_(app::SetProcesses(this)) {}
    ~FakeProcesses() override { app::SetProcesses(previous_); }
    FakeProcesses(const FakeProcesses&) = delete;
    FakeProcesses& operator=(const FakeProcesses&) = delete;

    // Set up before a release; read after it, or under `lock`.
    std::vector<Process> processes;
    std::map<std::string, Token> privileges;  // missing: held
    // A system before Vista: the limited query right is refused everywhere.
    bool noLimitedRight = false;
    BOOL cacheResult = TRUE;
    DWORD cacheError = ERROR_SUCCESS;
    LONG listStatus = 0;  // STATUS_SUCCESS
    std::chrono::milliseconds trimTime{0};
    // Available memory grows by this much at each sample, except those taken
    // on `stillThread` (a window's refresh).
    unsigned long long availStep = 0;
    DWORD stillThread = 0;
    unsigned long long total = 8ull << 30, avail = 2ull << 30;
    // Committed and limit in pages; a limit of 0: the system cannot say.
    unsigned long long commitTotal = 0, commitLimit = 0;

    mutable std::mutex lock;
    std::vector<std::string> calls;  // "enum", "trim 12", "cache", "list 4", "adjust Se..."
    std::vector<DWORD> trimThreads;
    std::vector<DWORD> trimmedPids;
    std::vector<std::pair<DWORD, DWORD>> opened;  // pid and the access asked, each open
    int samples = 0;
    int openTokens = 0;  // token handles given out and not yet closed

    std::vector<std::string> Calls() const {
        std::lock_guard g(lock);
        return calls;
    }
    size_t Trims() const {
        std::lock_guard g(lock);
        return trimmedPids.size();
    }
    int Count(const std::string& call) const {
        std::lock_guard g(lock);
        return int(std::count(calls.begin(), calls.end(), call));
    }

    BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* returned) override {
        std::lock_guard g(lock);
        calls.push_back("enum");
        const size_t n = std::min<size_t>(processes.size(), bytes / sizeof(DWORD));
        for (size_t i = 0; i < n; ++i) ids[i] = processes[i].pid;
        *returned = DWORD(n * sizeof(DWORD));
        return TRUE;
    }
    HANDLE OpenProcess(DWORD access, BOOL, DWORD pid) override {
        {
            std::lock_guard g(lock);
            opened.emplace_back(pid, access);
            const Process* p = Find(pid);
            const bool self = !p && pid == GetCurrentProcessId();
            DWORD grants = self ? PROCESS_ALL_ACCESS : p ? p->grants : 0;
            // As the system does: the full query right holds the limited one.
            if (grants & PROCESS_QUERY_INFORMATION) grants |= PROCESS_QUERY_LIMITED_INFORMATION;
            const bool known = !(noLimitedRight && (access & PROCESS_QUERY_LIMITED_INFORMATION));
            if ((self || (p && p->opens)) && known && (access & ~grants) == 0) return HandleOf(pid);
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T, SIZE_T) override {
        if (trimTime.count()) std::this_thread::sleep_for(trimTime);
        std::lock_guard g(lock);
        if (!process) return FALSE;
        const DWORD pid = PidOf(process);
        calls.push_back("trim " + std::to_string(pid));
        trimThreads.push_back(GetCurrentThreadId());
        trimmedPids.push_back(pid);
        return TRUE;
    }
    BOOL CloseHandle(HANDLE handle) override {
        std::lock_guard g(lock);
        if (handle == TokenHandle()) --openTokens;
        return handle != nullptr;
    }
    void GlobalMemoryStatus(MEMORYSTATUSEX& status) override {
        std::lock_guard g(lock);
        ++samples;
        if (GetCurrentThreadId() != stillThread) avail += availStep;
        status.dwMemoryLoad = DWORD(100 - avail * 100 / total);
        status.ullTotalPhys = total;
        status.ullAvailPhys = avail;
    }
    BOOL GetPerformanceInfo(PERFORMANCE_INFORMATION& info) override {
        std::lock_guard g(lock);
        info.CommitTotal = SIZE_T(commitTotal);
        info.CommitLimit = SIZE_T(commitLimit);
        return commitLimit != 0;
    }
    // The last error is set once the lock is let go, which may touch it.
    BOOL OpenProcessToken(HANDLE, DWORD, HANDLE* token) override {
        {
            std::lock_guard g(lock);
            bool fails = false;
            for (const auto& entry : privileges) fails = fails || entry.second == Token::OpenFails;
            if (!fails) {
                ++openTokens;
                *token = TokenHandle();
                return TRUE;
            }
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    BOOL LookupPrivilegeValue(const char* name, LUID* luid) override {
        std::lock_guard g(lock);
        luid->LowPart = DWORD(luids_.size() + 1);
        luid->HighPart = 0;
        luids_.push_back(name);
        return TRUE;
    }
    BOOL AdjustTokenPrivileges(HANDLE token, TOKEN_PRIVILEGES& enable) override {
        Token t = Token::Held;
        {
            std::lock_guard g(lock);
            const std::string name = luids_.at(enable.Privileges[0].Luid.LowPart - 1);
            calls.push_back("adjust " + name);
            if (token != TokenHandle() || enable.PrivilegeCount != 1 ||
                enable.Privileges[0].Attributes != SE_PRIVILEGE_ENABLED)
                t = Token::AdjustFails;
            else if (const auto it = privileges.find(name); it != privileges.end())
                t = it->second;
        }
        if (t == Token::AdjustFails) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // As the system does: TRUE, with the news in the last error.
        SetLastError(t == Token::NotAllAssigned ? ERROR_NOT_ALL_ASSIGNED : ERROR_SUCCESS);
        return TRUE;
    }
    bool TokenHoldsPrivilege(HANDLE token, const LUID& luid) override {
        std::lock_guard g(lock);
        const std::string name = luids_.at(luid.LowPart - 1);
        calls.push_back("holds " + name);
        const auto it = privileges.find(name);
        return token == TokenHandle() &&
               (it == privileges.end() || it->second != Token::NotAllAssigned);
    }
    BOOL SetSystemFileCacheSize(SIZE_T minimum, SIZE_T maximum, DWORD flags) override {
        {
            std::lock_guard g(lock);
            calls.push_back(minimum == SIZE_T(-1) && maximum == SIZE_T(-1) && flags == 0
                                ? "cache"
                                : "cache with other arguments");
        }
        if (!cacheResult) SetLastError(cacheError);
        return cacheResult;
    }
    LONG NtSetSystemInformation(ULONG infoClass, void* info, ULONG length) override {
        std::lock_guard g(lock);
        if (infoClass != 80 || length != sizeof(int)) {
            calls.push_back("list with other arguments");
            return LONG(0xC0000003);
        }
        calls.push_back("list " + std::to_string(*static_cast<int*>(info)));
        return listStatus;
    }
    bool ProcessImagePath(HANDLE process, std::string& path) override {
        std::lock_guard g(lock);
        const Process* p = Find(PidOf(process));
        if (!p || p->image.empty()) return false;
        path = p->image;
        return true;
    }

  private:
    static HANDLE HandleOf(DWORD pid) {
        return reinterpret_cast<HANDLE>(uintptr_t(0x10000 + pid * 4));
    }
    static DWORD PidOf(HANDLE h) { return DWORD((reinterpret_cast<uintptr_t>(h) - 0x10000) / 4); }
    static HANDLE TokenHandle() { return reinterpret_cast<HANDLE>(uintptr_t(0x7770)); }
    const Process* Find(DWORD pid) const {
        for (const auto& p : processes)
            if (p.pid == pid) return &p;
        return nullptr;
    }

    app::ProcessApi* previous_;
    std::vector<std::string> luids_;
};

}  // namespace testing_support
