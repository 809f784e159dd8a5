/*
 * Runs a memory release: RunRelease takes each chosen area in kMemoryAreas order, trims every
 * process's working set or issues that area's system command, and records what each step freed.
 * All system calls go through the ProcessApi seam, and the privileges each area needs are enabled
 * through a Privileges object that remembers every answer it has given. The stop flag is checked
 * before each area and before each process, so a stop ends the release between steps. The
 * remaining functions turn a ReleaseReport into the labels and text shown to the user, in the
 * current language.
 */
#include "app/release.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/language.h"
#include "app/memory.h"
#include "win/text.h"

namespace app {
namespace {

// What a trim needs and no more: a process that refuses full access may
// still grant these. Systems before Vista have no limited query right.
constexpr DWORD kTrimAccess = PROCESS_SET_QUOTA | PROCESS_QUERY_LIMITED_INFORMATION;
// Used when the program cannot open even itself with the limited query right.
constexpr DWORD kOldTrimAccess = PROCESS_SET_QUOTA | PROCESS_QUERY_INFORMATION;
// The first capacity of the process-id buffer; ProcessIds doubles it as needed.
constexpr DWORD kInitialIds = 1024;

// The file cache step needs the quota privilege; every NtSetSystemInformation command needs the
// profile privilege.
constexpr char kQuotaPrivilege[] = "SeIncreaseQuotaPrivilege";
constexpr char kProfilePrivilege[] = "SeProfileSingleProcessPrivilege";
// Lets an elevated release open other users' processes.
constexpr char kDebugPrivilege[] = "SeDebugPrivilege";

// NtSetSystemInformation's memory-list class and its commands.
constexpr ULONG kSystemMemoryListInformation = 80;
// Each command is an int handed to NtSetSystemInformation by address with its size.
constexpr int kMemoryFlushModifiedList = 3;
constexpr int kMemoryPurgeStandbyList = 4;
constexpr int kMemoryPurgeLowPriorityStandbyList = 5;
// Windows 10 and later: pages of equal content combined into one.
constexpr ULONG kSystemCombinePhysicalMemoryInformation = 130;
// Handed over zeroed by CombinePageLists.
struct MemoryCombineInformationEx {
    HANDLE handle;
    ULONG_PTR pagesCombined;
    ULONG flags;
};
// Windows 8.1 and later: the registry's cached changes written to its hives.
constexpr ULONG kSystemRegistryReconciliationInformation = 155;

// OutcomeOf maps these two statuses to NeedsAdmin; any other failure reads as Unsupported.
constexpr LONG kStatusAccessDenied = LONG(0xC0000022);
constexpr LONG kStatusPrivilegeNotHeld = LONG(0xC0000061);

// A handle the seam gave out goes back through the seam.
class SeamHandle {
  public:
    SeamHandle(ProcessApi& api, HANDLE h) : api_(api), h_(h) {}
    ~SeamHandle() {
        // A null handle is not closed; copying is deleted so each handle is closed exactly once.
        if (h_) api_.CloseHandle(h_);
    }
    SeamHandle(const SeamHandle&) = delete;
    SeamHandle& operator=(const SeamHandle&) = delete;

  private:
    ProcessApi& api_;
    HANDLE h_;
};

// The file name of a path, upper-cased as UTF-16.
std::wstring UpperFileName(const std::string& path) {
    std::wstring wide = win::Wide(path);
    // Both slash kinds end a folder, so "C:/tools/App.exe" and "C:\tools\App.exe" both give
    // "APP.EXE"; a path ending in a slash gives an empty name.
    const auto slash = wide.find_last_of(L"\\/");
    if (slash != std::wstring::npos) wide.erase(0, slash + 1);
    // Upper-cased in place, so names differing only in case compare equal.
    CharUpperBuffW(wide.data(), DWORD(wide.size()));
    return wide;
}

std::vector<DWORD> ProcessIds(ProcessApi& api) {
    // A full buffer may mean more processes than it holds: grow until not full.
    std::vector<DWORD> ids(kInitialIds, 0);
    for (;;) {
        DWORD returned = 0;
        const DWORD bytes = DWORD(ids.size() * sizeof(DWORD));
        // A failed enumeration gives no ids, so no process is trimmed.
        if (!api.EnumProcesses(ids.data(), bytes, &returned)) return {};
        // EnumProcesses reports bytes, not ids. Example: 1024 slots are 4096 bytes; 4096 returned
        // means the list may be cut, so the buffer grows to 2048; 1200 returned then means 300
        // ids.
        if (returned < bytes) {
            ids.resize(returned / sizeof(DWORD));
            return ids;
        }
        ids.assign(ids.size() * 2, 0);
    }
}

// The program's own process grants it every right the system has: where it
// refuses the limited one, the system does not know it.
DWORD TrimAccess(ProcessApi& api) {
    HANDLE self = api.OpenProcess(kTrimAccess, FALSE, GetCurrentProcessId());
    // A refusal on its own process means the limited right is unknown to this system.
    if (!self) return kOldTrimAccess;
    api.CloseHandle(self);
    return kTrimAccess;
}

void TrimWorkingSets(ProcessApi& api, Privileges& privileges, const std::vector<DWORD>& ids,
                     const std::vector<std::string>& excluded, ReleaseReport& report,
                     const std::atomic<bool>& stop) {
    // Nothing to trim, either because the area was not chosen or because enumeration failed; no
    // privilege is touched then.
    if (ids.empty()) return;
    // Only enabled if the token already holds it; its outcome is ignored, since trimming goes on
    // without it.
    privileges.EnableIfHeld(kDebugPrivilege);
    const DWORD access = TrimAccess(api);
    for (DWORD pid : ids) {
        if (stop.load()) {
            // The caller sees stopped and ends the release after recording this step.
            report.stopped = true;
            return;
        }
        HANDLE process = api.OpenProcess(access, FALSE, pid);
        std::string path;
        // A process is only checked against the exclusions when it was opened and its image path
        // could be read; otherwise it is trimmed like any other.
        if (process && !excluded.empty() && api.ProcessImagePath(process, path) &&
            IsExcluded(path, excluded)) {
            ++report.excluded;
            api.CloseHandle(process);
            continue;
        }
        // A process that cannot be opened is asked all the same: the calls
        // fail on the null handle and the loop goes on.
        const BOOL trimmed = api.SetProcessWorkingSetSize(process, SIZE_T(-1), SIZE_T(-1));
        api.CloseHandle(process);
        if (process && trimmed)
            ++report.trimmed;
        else
            ++report.inaccessible;
    }
}

AreaOutcome FlushFileCache(ProcessApi& api, Privileges& privileges) {
    // Without the privilege the step is not tried, and the privilege's own outcome is reported.
    const AreaOutcome allowed = privileges.Enable(kQuotaPrivilege);
    if (allowed != AreaOutcome::Done) return allowed;
    // Cleared so the error read after a failure is the one this call set.
    SetLastError(ERROR_SUCCESS);
    if (api.SetSystemFileCacheSize(SIZE_T(-1), SIZE_T(-1), 0)) return AreaOutcome::Done;
    const DWORD error = GetLastError();
    // A refused privilege or access means administrator rights would help; any other error means
    // the system cannot do it.
    return error == ERROR_PRIVILEGE_NOT_HELD || error == ERROR_ACCESS_DENIED
               ? AreaOutcome::NeedsAdmin
               : AreaOutcome::Unsupported;
}

AreaOutcome OutcomeOf(LONG status) {
    // A non-negative NTSTATUS is success, informational codes included.
    if (status >= 0) return AreaOutcome::Done;
    return status == kStatusPrivilegeNotHeld || status == kStatusAccessDenied
               ? AreaOutcome::NeedsAdmin
               : AreaOutcome::Unsupported;
}

AreaOutcome MemoryListCommand(ProcessApi& api, Privileges& privileges, int command) {
    const AreaOutcome allowed = privileges.Enable(kProfilePrivilege);
    if (allowed != AreaOutcome::Done) return allowed;
    return OutcomeOf(
        api.NtSetSystemInformation(kSystemMemoryListInformation, &command, sizeof command));
}

AreaOutcome CombinePageLists(ProcessApi& api, Privileges& privileges) {
    const AreaOutcome allowed = privileges.Enable(kProfilePrivilege);
    if (allowed != AreaOutcome::Done) return allowed;
    MemoryCombineInformationEx info{};
    return OutcomeOf(
        api.NtSetSystemInformation(kSystemCombinePhysicalMemoryInformation, &info, sizeof info));
}

AreaOutcome ReconcileRegistry(ProcessApi& api, Privileges& privileges) {
    const AreaOutcome allowed = privileges.Enable(kProfilePrivilege);
    if (allowed != AreaOutcome::Done) return allowed;
    return OutcomeOf(
        api.NtSetSystemInformation(kSystemRegistryReconciliationInformation, nullptr, 0));
}

std::vector<std::string> FixedVolumes(ProcessApi& api) {
    // Room for all 26 roots as "X:\" plus a null each, and the final null: 4 × 26 + 1.
    std::vector<char> roots(4 * 26 + 1, '\0');
    DWORD n = api.GetLogicalDriveStrings(DWORD(roots.size()), roots.data());
    // When the buffer is too small, the call returns the size it needs instead of filling it.
    if (n > roots.size()) {
        roots.assign(n + 1, '\0');
        n = api.GetLogicalDriveStrings(DWORD(roots.size()), roots.data());
    }
    std::vector<std::string> volumes;
    // Zero is failure; a size still too large after the retry also gives no volumes.
    if (n == 0 || n > roots.size()) return volumes;
    // "C:\" NUL "D:\" NUL NUL
    for (const char* root = roots.data(); *root; root += std::strlen(root) + 1) {
        if (api.GetDriveType(root) != DRIVE_FIXED) continue;
        std::string volume(root);
        while (!volume.empty() && volume.back() == '\\') volume.pop_back();
        volumes.push_back(volume);
    }
    return volumes;
}

// Every fixed volume's buffers written out: one that refuses is named and
// stops no other. Opening a volume for writing needs administrator rights.
AreaOutcome FlushVolumes(ProcessApi& api, std::vector<std::string>& refused) {
    const std::vector<std::string> volumes = FixedVolumes(api);
    int flushed = 0, denied = 0;
    for (const std::string& volume : volumes) {
        const std::string device = "\\\\.\\" + volume;
        HANDLE file = api.CreateFile(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        // Every failure names the volume, but only access and privilege refusals count towards
        // NeedsAdmin.
        if (file == INVALID_HANDLE_VALUE || !file) {
            const DWORD error = GetLastError();
            if (error == ERROR_ACCESS_DENIED || error == ERROR_PRIVILEGE_NOT_HELD) ++denied;
            refused.push_back(volume);
            continue;
        }
        // Closes the volume through the seam once it has been flushed or has failed.
        SeamHandle owner(api, file);
        if (api.FlushFileBuffers(file))
            ++flushed;
        else
            refused.push_back(volume);
    }
    // One flushed volume is enough for Done; the refused ones are still listed.
    if (flushed > 0) return AreaOutcome::Done;
    refused.clear();
    // Example: two volumes both denied give NeedsAdmin; one denied and one failing otherwise give
    // Unsupported, as does having no fixed volume at all, since nothing was denied.
    return denied > 0 && denied == int(volumes.size()) ? AreaOutcome::NeedsAdmin
                                                       : AreaOutcome::Unsupported;
}

AreaOutcome RunArea(MemoryArea area, ProcessApi& api, Privileges& privileges,
                    std::vector<std::string>& refused) {
    switch (area) {
        case MemoryArea::FileCache:
            return FlushFileCache(api, privileges);
        case MemoryArea::ModifiedList:
            return MemoryListCommand(api, privileges, kMemoryFlushModifiedList);
        case MemoryArea::StandbyList:
            return MemoryListCommand(api, privileges, kMemoryPurgeStandbyList);
        case MemoryArea::LowPriorityStandbyList:
            return MemoryListCommand(api, privileges, kMemoryPurgeLowPriorityStandbyList);
        case MemoryArea::CombinedPageLists:
            return CombinePageLists(api, privileges);
        case MemoryArea::RegistryCache:
            return ReconcileRegistry(api, privileges);
        case MemoryArea::ModifiedFileCache:
            return FlushVolumes(api, refused);
        case MemoryArea::WorkingSets:
            break;
    }
    // Working sets are trimmed by RunRelease itself; here they count as done.
    return AreaOutcome::Done;
}

}  // namespace

// The area names without translation, Chinese only; AreaLabel gives them in the current language.
const char* AreaName(MemoryArea area) {
    switch (area) {
        case MemoryArea::WorkingSets:
            return "进程工作集";
        case MemoryArea::FileCache:
            return "系统文件缓存";
        case MemoryArea::ModifiedList:
            return "已修改页面列表";
        case MemoryArea::StandbyList:
            return "备用列表";
        case MemoryArea::LowPriorityStandbyList:
            return "低优先级备用列表";
        case MemoryArea::CombinedPageLists:
            return "组合页面列表";
        case MemoryArea::RegistryCache:
            return "注册表缓存";
        case MemoryArea::ModifiedFileCache:
            return "已修改文件缓存";
    }
    return "";
}

std::string AreaLabel(MemoryArea area) {
    static const Text kLabels[] = {
        {L"进程工作集", L"Working sets of processes"},
        {L"系统文件缓存", L"System file cache"},
        {L"已修改页面列表", L"Modified page list"},
        {L"备用列表", L"Standby list"},
        {L"低优先级备用列表", L"Low-priority standby list"},
        {L"组合页面列表", L"Combined page lists"},
        {L"注册表缓存", L"Registry cache"},
        {L"已修改文件缓存", L"Modified file cache"},
    };
    // The table is indexed by the area's value, so it must hold one entry per area in the enum's
    // order.
    static_assert(std::size(kLabels) == std::size(kMemoryAreas));
    return Say(kLabels[size_t(area)]);
}

std::string SkipReasonLabel(AreaOutcome outcome) {
    static const Text kNeedsAdmin{L"需要管理员权限", L"needs administrator rights"};
    static const Text kUnsupported{L"此系统不支持", L"not supported on this system"};
    if (outcome == AreaOutcome::NeedsAdmin) return Say(kNeedsAdmin);
    if (outcome == AreaOutcome::Unsupported) return Say(kUnsupported);
    // Done has no reason, so the text is empty.
    return {};
}

// Example in English: volumes "C:" and "D:" give "could not flush C: D:".
std::string RefusedText(const std::vector<std::string>& volumes) {
    static const Text kRefused{L"未能刷新", L"could not flush"};
    std::string text = Say(kRefused);
    for (const std::string& v : volumes) text += " " + v;
    return text;
}

// Like SkipReasonLabel, but always the Chinese text.
const char* SkipReason(AreaOutcome outcome) {
    switch (outcome) {
        case AreaOutcome::NeedsAdmin:
            return "需要管理员权限";
        case AreaOutcome::Unsupported:
            return "此系统不支持";
        case AreaOutcome::Done:
            break;
    }
    return "";
}

AreaOutcome Privileges::Enable(const char* name) { return Adjust(name, false); }

AreaOutcome Privileges::EnableIfHeld(const char* name) { return Adjust(name, true); }

AreaOutcome Privileges::Adjust(const char* name, bool onlyIfHeld) {
    // A name asked about before returns the outcome stored then, whether Enable or EnableIfHeld
    // asked, and the token is not touched again.
    for (const Known& k : known_)
        if (k.name == name) return k.outcome;

    ProcessApi& api = Processes();
    // The outcome when the token cannot even be opened.
    AreaOutcome outcome = AreaOutcome::NeedsAdmin;
    HANDLE token = nullptr;
    if (api.OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        SeamHandle owner(api, token);
        TOKEN_PRIVILEGES enable{};
        enable.PrivilegeCount = 1;
        enable.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (!api.LookupPrivilegeValue(name, &enable.Privileges[0].Luid)) {
            outcome = AreaOutcome::Unsupported;
        } else if (onlyIfHeld && !api.TokenHoldsPrivilege(token, enable.Privileges[0].Luid)) {
            outcome = AreaOutcome::NeedsAdmin;
        } else {
            SetLastError(ERROR_SUCCESS);
            // TRUE alone does not mean enabled: a privilege the token lacks
            // is reported only through the last error.
            if (api.AdjustTokenPrivileges(token, enable) &&
                GetLastError() != ERROR_NOT_ALL_ASSIGNED)
                outcome = AreaOutcome::Done;
        }
    }
    // Failures are stored too, so a privilege refused once is not asked for again by this
    // Privileges object.
    known_.push_back({name, outcome});
    return outcome;
}

bool IsExcluded(const std::string& imagePath, const std::vector<std::string>& excluded) {
    const std::wstring name = UpperFileName(imagePath);
    // A path with no file name never matches.
    if (name.empty()) return false;
    // Only file names are compared, case-insensitively: "D:\Games\game.exe" is excluded by
    // "GAME.EXE" or "C:\x\Game.exe", but not by "game".
    return std::any_of(excluded.begin(), excluded.end(),
                       [&](const std::string& e) { return UpperFileName(e) == name; });
}

ReleaseReport RunRelease(const ReleaseChoices& choices, Privileges& privileges,
                         const std::atomic<bool>& stop) {
    ProcessApi& api = Processes();
    const auto started = std::chrono::steady_clock::now();
    ReleaseReport report;
    // The ids are gathered before the first sample, so the time spent enumerating is not charged
    // to any step.
    const std::vector<DWORD> ids =
        choices.Chosen(MemoryArea::WorkingSets) ? ProcessIds(api) : std::vector<DWORD>{};

    // Each step's figure is the move of available memory between the samples
    // on either side of it; one sample closes a step and opens the next.
    report.before = SampleMemory();
    MEMORYSTATUSEX last = report.before;
    for (MemoryArea area : kMemoryAreas) {
        if (!choices.Chosen(area)) continue;
        // Checked before each chosen area; an area not yet begun is not recorded.
        if (stop.load()) {
            report.stopped = true;
            break;
        }
        AreaResult result{area, AreaOutcome::Done, 0};
        if (area == MemoryArea::WorkingSets)
            TrimWorkingSets(api, privileges, ids, choices.excluded, report, stop);
        else
            result.outcome = RunArea(area, api, privileges, report.refusedVolumes);
        // A skipped area takes no sample, so it records zero and the next step's figure starts
        // from the same sample.
        if (result.outcome == AreaOutcome::Done) {
            const MEMORYSTATUSEX now = SampleMemory();
            // Signed, so memory that shrank during the step shows as a negative figure. Example:
            // 4000 MB available before the step and 4300 MB after record 300 MB.
            result.freedBytes = int64_t(now.ullAvailPhys) - int64_t(last.ullAvailPhys);
            last = now;
        }
        report.areas.push_back(result);
        // A stop during the working sets still records their figure before ending.
        if (report.stopped) break;
    }
    // The last sample taken; when no step succeeded, it is the sample from before.
    report.after = last;
    report.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    return report;
}

double FreedMegabytes(const ReleaseReport& report) {
    // Used memory rather than available, so a change in the total is taken into account as well.
    const auto used = [](const MEMORYSTATUSEX& s) {
        return double(s.ullTotalPhys) - double(s.ullAvailPhys);
    };
    // Example: before, 16384 MB total and 4000 MB available is 12384 MB used; after, 4500 MB
    // available is 11884 MB used, so 500 MB freed.
    return Megabytes(used(report.before) - used(report.after));
}

std::string ReleasedText(double megabytes) {
    static const Text kReleased{L"本次共释放 {} MB 内存!", L"Released {} MB"};
    // The total goes into the text through FreedText, so it shows at most two decimals.
    return Format(kReleased, {win::Wide(FreedText(megabytes))});
}

std::string ReportText(const ReleaseReport& report) {
    // The first line is the total; each recorded area then follows on its own line.
    std::string text = ReleasedText(FreedMegabytes(report));
    for (const AreaResult& a : report.areas) {
        text += "\r\n";
        text += AreaLabel(a.area);
        text += ": ";
        if (a.outcome == AreaOutcome::Done)
            text += FreedText(Megabytes(double(a.freedBytes))) + " MB";
        else
            text += SkipReasonLabel(a.outcome);
        // Only the modified file cache line names the volumes that could not be flushed.
        if (a.area == MemoryArea::ModifiedFileCache && !report.refusedVolumes.empty())
            text += " (" + RefusedText(report.refusedVolumes) + ")";
    }
    static const Text kFailed{L"释放因错误中止，其余步骤未完成",
                              L"The release stopped on an error; the steps after it were not done"};
    // Appended after every area line, whatever the areas reported.
    if (report.failed) text += "\r\n" + Say(kFailed);
    return text;
}

}  // namespace app
