#pragma once
// What one release does: the memory areas the user chose, in their order,
// with the privileges each needs, sparing the programs the user excluded,
// and the figures of each step. Draws nothing and knows no window; every
// system call goes through the process seam of memory.h.
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// In the order a release runs them: the modified list is written out before
// the standby lists are purged; the rest come after.
enum class MemoryArea {
    WorkingSets,
    FileCache,
    ModifiedList,
    StandbyList,
    LowPriorityStandbyList,
    CombinedPageLists,
    RegistryCache,
    ModifiedFileCache,  // every fixed volume's file buffers flushed
};
inline constexpr size_t kMemoryAreaCount = 8;
inline constexpr std::array<MemoryArea, kMemoryAreaCount> kMemoryAreas = {
    MemoryArea::WorkingSets,
    MemoryArea::FileCache,
    MemoryArea::ModifiedList,
    MemoryArea::StandbyList,
    MemoryArea::LowPriorityStandbyList,
    MemoryArea::CombinedPageLists,
    MemoryArea::RegistryCache,
    MemoryArea::ModifiedFileCache};

// The area's stored name: its key in Config.ini and its column in the
// history file, the same in every language.
const char* AreaName(MemoryArea area);
// The area's name as the user reads it, in the language in use.
std::string AreaLabel(MemoryArea area);

enum class AreaOutcome {
    Done,
    NeedsAdmin,   // not elevated, or the privilege is not held
    Unsupported,  // the system refuses the call
};
// Stored in the history file: "需要管理员权限", "此系统不支持"; empty for Done.
const char* SkipReason(AreaOutcome outcome);
// The same, as the user reads it.
std::string SkipReasonLabel(AreaOutcome outcome);

// What started a release.
enum class ReleaseTrigger {
    Button,
    TrayCommand,
    Interval,
    LoadThreshold,
    CommitThreshold,
    Hotkey,
    CommandLine,  // "Vantorel.exe /release"
};

struct ReleaseChoices {
    // By MemoryArea: the working sets only, unless the user chose more.
    std::array<bool, kMemoryAreaCount> areas{true};
    // Program file names ("game.exe") whose working sets are never trimmed.
    std::vector<std::string> excluded;

    bool Chosen(MemoryArea a) const { return areas[size_t(a)]; }
    bool operator==(const ReleaseChoices&) const = default;
};

struct AreaResult {
    MemoryArea area;
    AreaOutcome outcome;
    // Rise of available physical memory across the step; 0 unless done.
    int64_t freedBytes = 0;
};

struct ReleaseReport {
    ReleaseTrigger trigger = ReleaseTrigger::Button;
    // Its number among the releases of the engine that ran it, from 1.
    uint64_t run = 0;
    int joinedRequests = 0;  // requests that arrived while it ran
    MEMORYSTATUSEX before{}, after{};
    std::vector<AreaResult> areas;  // the chosen ones, in the order they ran
    int trimmed = 0, excluded = 0, inaccessible = 0;
    // The volumes ("D:") whose buffers could not be flushed, when others were.
    std::vector<std::string> refusedVolumes;
    std::chrono::milliseconds duration{0};
    bool stopped = false;  // the program ended during it: not every step ran
    bool failed = false;   // an error (out of memory) ended it: the steps after it did not run
};

// The privileges the areas need, enabled in the process token the first
// time one is needed; each is asked of the system once.
class Privileges {
  public:
    // Done when held and now enabled.
    AreaOutcome Enable(const char* name);
    // The same, without asking to enable one the token does not hold.
    AreaOutcome EnableIfHeld(const char* name);

  private:
    AreaOutcome Adjust(const char* name, bool onlyIfHeld);
    struct Known {
        std::string name;
        AreaOutcome outcome;
    };
    std::vector<Known> known_;
};

// True when the image path's file name is one of `excluded`, whatever the
// case (compared as the system compares file names).
bool IsExcluded(const std::string& imagePath, const std::vector<std::string>& excluded);

// Runs every chosen area in order. `stop` is looked at between processes
// and between areas: once set, the rest is left undone.
ReleaseReport RunRelease(const ReleaseChoices& choices, Privileges& privileges,
                         const std::atomic<bool>& stop);

// Bytes as megabytes (of 1,048,576 bytes).
inline double Megabytes(double bytes) { return bytes / 1048576.0; }
// What the release gave back: memory in use before it less memory in use
// after it, in megabytes; negative when other programs took more meanwhile.
double FreedMegabytes(const ReleaseReport& report);

// The default release: every process's working set trimmed, failures silent.
ReleaseReport ReleaseWorkingSets();

// "Could not flush D: E:": the volumes whose buffers a release could not flush.
std::string RefusedText(const std::vector<std::string>& volumes);

// "Released 123 MB": the first line of the report and the main window's
// status after a release.
std::string ReleasedText(double megabytes);

// The tray balloon after a release: each area with its megabytes or the
// reason it was skipped.
std::string ReportText(const ReleaseReport& report);

}  // namespace app
