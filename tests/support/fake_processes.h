#pragma once
// A double of the release's system calls: processes with image names, the
// token's privileges, the file cache and the memory lists, each playable as
// success, a privilege not held or a system that refuses. It records what
// was asked and on which thread. Safe to call from the release worker while
// the test reads it under its lock.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/memory.h"

namespace testing_support {

class FakeProcesses : public app::ProcessApi {
  public:
    // LookupFails: the system does not know the privilege's name.
    enum class Token { Held, NotAllAssigned, AdjustFails, OpenFails, LookupFails };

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
    LONG listStatus = 0;  // every NtSetSystemInformation call's answer: STATUS_SUCCESS
    // The volumes GetLogicalDriveStrings lists, as the system would see them.
    struct Volume {
        std::string root;  // "C:\\"
        UINT type = DRIVE_FIXED;
        DWORD openError = ERROR_SUCCESS;  // CreateFile fails with it
        bool flushes = true;
    };
    std::vector<Volume> volumes;
    int openVolumes = 0;  // volume handles given out and not yet closed
    std::chrono::milliseconds trimTime{0};
    // Listing the processes fails as an allocation that finds no memory.
    bool enumThrows = false;
    // Runs on the worker at each call named so ("trim 12", "cache", "list 4"),
    // once the call is made.
    std::function<void(const std::string& call)> reached;
    // Available memory grows by this much at each sample, except those taken
    // on `stillThread` (a window's refresh).
    unsigned long long availStep = 0;
    DWORD stillThread = 0;
    unsigned long long total = 8ull << 30, avail = 2ull << 30;
    // Committed and the commit limit; a limit of 0: the system cannot say.
    unsigned long long commitTotal = 0, commitLimit = 0;

    mutable std::mutex lock;
    // "enum", "trim 12", "cache", "list 4", "combine", "registry", "adjust Se...",
    // "open \\.\C: for writing", "flush C:"
    std::vector<std::string> calls;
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

    // From the `from`-th trim on (1: the first), each trim waits until the
    // program asks the release to stop or the test lets it go: a release is
    // seen under way, and cut short, without timing it. A wait is bounded, so
    // a stop that never comes fails the test instead of hanging it.
    void HoldTrimsFrom(size_t from) {
        std::lock_guard g(gateLock_);
        holdFrom_ = from;
    }
    void LetTrimsGo() {
        {
            std::lock_guard g(gateLock_);
            holdFrom_ = 0;
        }
        gate_.notify_all();
    }
    // True once `n` trims have begun (the last may be waiting to go on).
    bool WaitTrimsBegun(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock g(gateLock_);
        return gate_.wait_for(g, limit, [&] { return begun_ >= n; });
    }
    bool StopAsked() const {
        std::lock_guard g(gateLock_);
        return stopAsked_;
    }
    void ReleaseStopping() override {
        {
            std::lock_guard g(gateLock_);
            stopAsked_ = true;
        }
        gate_.notify_all();
    }

    BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* returned) override {
        std::lock_guard g(lock);
        calls.push_back("enum");
        if (enumThrows) throw std::bad_alloc();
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
        {
            std::unique_lock g(gateLock_);
            ++begun_;
            gate_.notify_all();
            if (holdFrom_ && begun_ >= holdFrom_)
                gate_.wait_for(g, std::chrono::seconds(10),
                               [&] { return stopAsked_ || !holdFrom_; });
        }
        if (trimTime.count()) std::this_thread::sleep_for(trimTime);
        std::string call;
        {
            std::lock_guard g(lock);
            if (!process) return FALSE;
            const DWORD pid = PidOf(process);
            call = "trim " + std::to_string(pid);
            calls.push_back(call);
            trimThreads.push_back(GetCurrentThreadId());
            trimmedPids.push_back(pid);
        }
        if (reached) reached(call);
        return TRUE;
    }
    BOOL CloseHandle(HANDLE handle) override {
        std::lock_guard g(lock);
        if (handle == TokenHandle()) --openTokens;
        if (VolumeOf(handle)) --openVolumes;
        return handle != nullptr;
    }
    void GlobalMemoryStatus(MEMORYSTATUSEX& status) override {
        std::lock_guard g(lock);
        ++samples;
        if (GetCurrentThreadId() != stillThread) avail += availStep;
        status.dwMemoryLoad = DWORD(100 - avail * 100 / total);
        status.ullTotalPhys = total;
        status.ullAvailPhys = avail;
        status.ullTotalPageFile = commitLimit;
        status.ullAvailPageFile = commitLimit > commitTotal ? commitLimit - commitTotal : 0;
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
        {
            std::lock_guard g(lock);
            const auto it = privileges.find(name);
            if (it == privileges.end() || it->second != Token::LookupFails) {
                luid->LowPart = DWORD(luids_.size() + 1);
                luid->HighPart = 0;
                luids_.push_back(name);
                return TRUE;
            }
        }
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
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
        const std::string call = minimum == SIZE_T(-1) && maximum == SIZE_T(-1) && flags == 0
                                     ? "cache"
                                     : "cache with other arguments";
        {
            std::lock_guard g(lock);
            calls.push_back(call);
        }
        if (reached) reached(call);
        if (!cacheResult) SetLastError(cacheError);
        return cacheResult;
    }
    LONG NtSetSystemInformation(ULONG infoClass, void* info, ULONG length) override {
        std::lock_guard g(lock);
        // The combine record: a handle, a count and flags, pointer-sized but the last.
        constexpr ULONG kCombineSize = 3 * sizeof(void*);
        if (infoClass == 80 && info && length == sizeof(int)) {
            calls.push_back("list " + std::to_string(*static_cast<int*>(info)));
        } else if (infoClass == 130 && info && length == kCombineSize) {
            const auto* bytes = static_cast<const unsigned char*>(info);
            const bool zero =
                std::all_of(bytes, bytes + length, [](unsigned char b) { return !b; });
            calls.push_back(zero ? "combine" : "combine with other arguments");
        } else if (infoClass == 155 && !info && length == 0) {
            calls.push_back("registry");
        } else {
            calls.push_back("list with other arguments");
            return LONG(0xC0000003);
        }
        return listStatus;
    }
    DWORD GetLogicalDriveStrings(DWORD length, char* buffer) override {
        std::lock_guard g(lock);
        std::string all;
        for (const Volume& v : volumes) all += v.root + '\0';
        if (all.empty()) return 0;
        if (all.size() + 1 > length) return DWORD(all.size() + 1);
        std::copy(all.begin(), all.end(), buffer);
        buffer[all.size()] = '\0';
        return DWORD(all.size());
    }
    UINT GetDriveType(const char* root) override {
        std::lock_guard g(lock);
        for (const Volume& v : volumes)
            if (v.root == root) return v.type;
        return DRIVE_NO_ROOT_DIR;
    }
    HANDLE CreateFile(const char* path, DWORD access, DWORD share, DWORD disposition) override {
        DWORD error = ERROR_FILE_NOT_FOUND;
        {
            std::lock_guard g(lock);
            const bool writing = access == (GENERIC_READ | GENERIC_WRITE) &&
                                 share == (FILE_SHARE_READ | FILE_SHARE_WRITE) &&
                                 disposition == OPEN_EXISTING;
            calls.push_back(std::string("open ") + path +
                            (writing ? " for writing" : " otherwise"));
            for (size_t i = 0; i < volumes.size(); ++i) {
                if ("\\\\.\\" + volumes[i].root.substr(0, 2) != path) continue;
                error = volumes[i].openError;
                if (error == ERROR_SUCCESS) {
                    ++openVolumes;
                    return reinterpret_cast<HANDLE>(uintptr_t(0x50000 + i * 4));
                }
            }
        }
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    BOOL FlushFileBuffers(HANDLE file) override {
        bool flushes = false;
        {
            std::lock_guard g(lock);
            const Volume* v = VolumeOf(file);
            if (!v) return FALSE;
            calls.push_back("flush " + v->root.substr(0, 2));
            flushes = v->flushes;
        }
        if (!flushes) SetLastError(ERROR_INVALID_FUNCTION);
        return flushes;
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
    const Volume* VolumeOf(HANDLE h) const {
        const uintptr_t v = reinterpret_cast<uintptr_t>(h);
        if (v < 0x50000 || (v - 0x50000) / 4 >= volumes.size()) return nullptr;
        return &volumes[(v - 0x50000) / 4];
    }
    const Process* Find(DWORD pid) const {
        for (const auto& p : processes)
            if (p.pid == pid) return &p;
        return nullptr;
    }

    app::ProcessApi* previous_;
    std::vector<std::string> luids_;
    mutable std::mutex gateLock_;
    std::condition_variable gate_;
    size_t holdFrom_ = 0, begun_ = 0;
    bool stopAsked_ = false;
};

}  // namespace testing_support
