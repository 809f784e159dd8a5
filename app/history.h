#pragma once
// Every release the program ran, newest last: kept in History.csv beside the
// executable, written by replace-after-write so that a crash or a full disk
// never leaves half a file. Knows no window.
#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/release.h"

namespace app {

inline constexpr char kHistoryFileName[] = "History.csv";
inline constexpr char kHistoryBadSuffix[] = ".bad";
inline constexpr size_t kHistoryLimit = 1000;

// The file calls of the history, overridable so that tests can make any step
// fail.
class HistoryFiles {
  public:
    // Locked: another program holds it and lets no reader in.
    enum class ReadResult { Ok, Missing, Unreadable, Locked };
    virtual ~HistoryFiles() = default;
    virtual ReadResult Read(const std::string& path, std::string& bytes);
    // Creates or truncates `path`, writes every byte and flushes it to disk.
    virtual bool Write(const std::string& path, const std::string& bytes);
    // Moves `from` over `to`, replacing it.
    virtual bool Replace(const std::string& from, const std::string& to);
    virtual void Remove(const std::string& path);
};

struct AreaRecord {
    AreaOutcome outcome = AreaOutcome::Done;
    double megabytes = 0;  // when done
    bool operator==(const AreaRecord&) const = default;
};

struct HistoryEntry {
    // Local time, whole seconds since 1601 (FILETIME's epoch).
    int64_t when = 0;
    ReleaseTrigger trigger = ReleaseTrigger::Button;
    double freedMegabytes = 0;  // what the status line reported
    int loadBefore = 0, loadAfter = 0;
    // By MemoryArea; empty when the area was not chosen.
    std::array<std::optional<AreaRecord>, kMemoryAreaCount> areas{};
    int trimmed = 0, excluded = 0, inaccessible = 0;
    int64_t durationMs = 0;
    // Megabytes of the freed memory the system took back within 60 seconds;
    // empty while unknown (not yet a minute, or another release within it).
    std::optional<double> reclaimedMegabytes;
    // Under the columns a newer version wrote and this one does not know.
    std::vector<std::string> otherValues;

    bool operator==(const HistoryEntry&) const = default;
};

HistoryEntry EntryOf(const ReleaseReport& report, int64_t when);

// "按钮", "托盘菜单", ... as the list and the file name them.
const char* TriggerName(ReleaseTrigger trigger);
// What started the release, as the user reads it.
std::string TriggerLabel(ReleaseTrigger trigger);
// Local time now, in the entries' unit.
int64_t LocalSecondsNow();
// "2026-03-01 08:05:09"
std::string TimeText(int64_t when);
// "12.5 MB", or "未知" when the 60-second figure is not known.
std::string ReclaimedText(const HistoryEntry& entry);
// "进程工作集 12.5 MB, 系统文件缓存 需要管理员权限"
std::string AreasText(const HistoryEntry& entry);

// The file's text (UTF-8, a header line, one entry a line) and back. Columns
// are found by their header names: a file of an earlier version reads with its
// missing columns empty, and a later version's columns (`otherColumns`, in
// their order) are kept and written back after ours. Parsing fails on
// anything no version wrote.
std::string HistoryCsv(const std::deque<HistoryEntry>& entries,
                       const std::vector<std::string>& otherColumns = {});
bool ParseHistoryCsv(const std::string& text, std::deque<HistoryEntry>& entries,
                     std::vector<std::string>* otherColumns = nullptr);
// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

class History {
  public:
    // Reads `path`. A file that cannot be read or parsed is moved aside to
    // `path` + ".bad" (an older one there moves on to `path` + ".1.bad", ...)
    // and a fresh history starts; when even that fails, or another program
    // holds the file, the history stays in memory and the file is left alone.
    explicit History(std::string path, HistoryFiles* files = nullptr);

    // Keeps the release, dropping the oldest beyond the limit, and rewrites
    // the file. No error is reported: a folder that takes no file keeps the
    // history in memory.
    void Record(const HistoryEntry& entry);
    // The 60-second figure of the latest release, when it is the one of
    // `when`; the file is rewritten. False when that release is not the latest.
    bool SetReclaimed(int64_t when, double megabytes);

    const std::deque<HistoryEntry>& Entries() const { return entries_; }
    const std::string& Path() const { return path_; }
    // The history could not be kept in its file: the window says so once.
    bool InMemoryOnly() const { return inMemoryOnly_; }
    // A damaged file was moved aside at start.
    bool MovedAside() const { return movedAside_; }

  private:
    void Save();
    bool MoveAside();
    HistoryFiles& Files();

    std::string path_;
    HistoryFiles* files_;
    std::deque<HistoryEntry> entries_;
    std::vector<std::string> otherColumns_;  // a later version's, kept
    bool inMemoryOnly_ = false;
    bool leaveFileAlone_ = false;  // a damaged file that could not be moved aside
    bool movedAside_ = false;
};

}  // namespace app
