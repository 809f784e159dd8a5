/*
 * Keeps the release history as a CSV file: HistoryCsv writes entries under a header of named
 * columns, and ParseHistoryCsv reads one back by finding each column by name, so columns may move
 * and columns this version does not know survive a rewrite. History loads the file in its
 * constructor and moves an unparsable or unreadable one aside. After each Record or SetReclaimed,
 * Save writes a whole new file beside it and moves that over the old one. HistoryFiles holds the
 * file calls, and a History uses the one its constructor is given in place of the real one. The
 * flags leaveFileAlone_ and inMemoryOnly_ tell Save whether to touch the file and callers whether
 * the last save reached it.
 */
#include "app/history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <type_traits>
#include <string_view>
#include <utility>

#include "app/language.h"
#include "app/memory.h"
#include "win/handles.h"
#include "win/text.h"

namespace app {
namespace {

// FILETIME counts 100-nanosecond ticks, so this many make one second; times are kept as whole
// seconds of the FILETIME epoch.
constexpr int64_t kTicksPerSecond = 10000000;
// Far beyond 1,000 lines: anything larger was not written by the program.
constexpr LONGLONG kLargestFile = 64ll << 20;
// Spreadsheets on Chinese systems read a file without it as GBK.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// Every trigger a file may name; ParseEntry accepts only these.
constexpr ReleaseTrigger kTriggers[] = {
    ReleaseTrigger::Button,        ReleaseTrigger::TrayCommand,     ReleaseTrigger::Interval,
    ReleaseTrigger::LoadThreshold, ReleaseTrigger::CommitThreshold, ReleaseTrigger::Hotkey,
    ReleaseTrigger::CommandLine};

// Two decimals: 3.14159 becomes 314.159, rounds to 314, and divides back to 3.14.
double RoundedMegabytes(double megabytes) { return std::round(megabytes * 100.0) / 100.0; }

// The columns this version writes, by name; a reader finds each by its name.
enum class Column {
    Time,
    Trigger,
    Freed,
    Reclaimed,
    LoadBefore,
    LoadAfter,
    Trimmed,
    Excluded,
    Inaccessible,
    Duration
};
// The names as written in the header; ColumnName looks a column up here, and LayoutOf requires the
// first three.
constexpr struct {
    Column column;
    const char* name;
} kNamedColumns[] = {
    {Column::Time, "时间"},
    {Column::Trigger, "触发"},
    {Column::Freed, "释放 MB"},
    {Column::Reclaimed, "60 秒内回收"},
    {Column::LoadBefore, "释放前负载 %"},
    {Column::LoadAfter, "释放后负载 %"},
    {Column::Trimmed, "修剪进程数"},
    {Column::Excluded, "排除进程数"},
    {Column::Inaccessible, "无法访问进程数"},
    {Column::Duration, "用时 ms"},
};
// Linear search; every Column is listed in the table, so the empty fallback is not reached for
// them.
const char* ColumnName(Column c) {
    for (const auto& n : kNamedColumns)
        if (n.column == c) return n.name;
    return "";
}

// The header order this version writes: six fixed columns, one column per memory area by AreaName,
// then three process counts and the duration; HistoryCsv writes each row's fields in this same
// order.
std::vector<std::string> HeaderFields() {
    std::vector<std::string> h;
    for (Column c : {Column::Time, Column::Trigger, Column::Freed, Column::Reclaimed,
                     Column::LoadBefore, Column::LoadAfter})
        h.push_back(ColumnName(c));
    for (MemoryArea area : kMemoryAreas) h.push_back(AreaName(area));
    for (Column c : {Column::Trimmed, Column::Excluded, Column::Inaccessible, Column::Duration})
        h.push_back(ColumnName(c));
    return h;
}

// Each field is quoted as CsvField needs; each line ends with CR LF.
std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        line += CsvField(fields[i]);
    }
    return line + "\r\n";
}

// %.13g keeps up to 13 significant digits and drops trailing zeros, so 3.5 prints as "3.5" and
// 12.0 as "12".
std::string NumberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.13g", value);
    return text;
}

// The whole text must be a base-10 integer; "12x" fails because end stops at the x.
bool ParseInteger(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

// Also rejects infinities and NaN, which strtod reads from words such as "inf".
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// Exactly six numbers are needed: any character after the seconds fills %c, making the count 7 and
// rejecting the text. SystemTimeToFileTime rejects impossible dates such as month 13. The seconds
// come out in the same units LocalSecondsNow gives, with no time-zone conversion.
bool ParseTime(const std::string& text, int64_t& when) {
    SYSTEMTIME t{};
    int y, mo, d, h, mi, s;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &rest) !=
        6)
        return false;
    t.wYear = WORD(y), t.wMonth = WORD(mo), t.wDay = WORD(d);
    t.wHour = WORD(h), t.wMinute = WORD(mi), t.wSecond = WORD(s);
    FILETIME f{};
    if (!SystemTimeToFileTime(&t, &f)) return false;
    when = int64_t((uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / kTicksPerSecond);
    return true;
}

// An empty field means the area was not chosen and leaves it empty; a skip reason's name gives
// that outcome with 0 MB; anything else must be a number of megabytes, marked Done.
bool ParseArea(const std::string& text, std::optional<AreaRecord>& area) {
    if (text.empty()) return true;
    for (AreaOutcome skipped : {AreaOutcome::NeedsAdmin, AreaOutcome::Unsupported}) {
        if (text == SkipReason(skipped)) {
            area = AreaRecord{skipped, 0};
            return true;
        }
    }
    double mb = 0;
    if (!ParseNumber(text, mb)) return false;
    area = AreaRecord{AreaOutcome::Done, mb};
    return true;
}

// Splits CSV text into lines of fields; false on an unclosed quote.
bool SplitCsv(const std::string& text, std::vector<std::vector<std::string>>& rows) {
    // any marks a line with content, even only commas or an empty quoted field, so such a last
    // line still yields a row.
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote, and commas and line breaks are
            // kept as text.
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else
                quoted = false;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break, and a lone CR or LF also ends a line; an empty line
            // yields a row of one empty field, which ParseHistoryCsv skips.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted) return false;
    // A last line without a final break is kept; text ending in a break adds no extra row.
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

// Where each column of a file's header stands; a version's columns that this
// one does not know are kept by name, in their order.
struct Layout {
    // Name to index in the file for the columns this version writes.
    std::map<std::string, size_t> known;
    // Indexes of the other columns, in file order, matching otherColumns.
    std::vector<size_t> others;
    // The header's field count; every data row must have exactly this many fields.
    size_t width = 0;
};

// False when the header is not a history's: a column named twice, or one of
// the columns every version wrote missing.
bool LayoutOf(const std::vector<std::string>& header, Layout& layout,
              std::vector<std::string>& otherColumns) {
    const std::vector<std::string> ours = HeaderFields();
    layout.width = header.size();
    for (size_t i = 0; i < header.size(); ++i) {
        // An unknown name goes to the others; a name repeated among the others, or among the known
        // ones (emplace fails), rejects the header.
        if (std::find(ours.begin(), ours.end(), header[i]) == ours.end()) {
            if (std::find(otherColumns.begin(), otherColumns.end(), header[i]) !=
                otherColumns.end())
                return false;
            layout.others.push_back(i);
            otherColumns.push_back(header[i]);
        } else if (!layout.known.emplace(header[i], i).second) {
            return false;
        }
    }
    // Only time, trigger and freed are required; other known columns may be absent and then read
    // as empty or keep the entry's defaults.
    for (Column c : {Column::Time, Column::Trigger, Column::Freed})
        if (!layout.known.count(ColumnName(c))) return false;
    return true;
}

bool ParseEntry(const std::vector<std::string>& f, const Layout& layout, HistoryEntry& e) {
    // A row with more or fewer fields than the header fails, and with it the whole file.
    if (f.size() != layout.width) return false;
    // A column the file does not have reads as empty.
    const auto field = [&](const std::string& name) -> const std::string& {
        // Static so the reference returned outlives the lambda call.
        static const std::string kEmpty;
        const auto it = layout.known.find(name);
        return it == layout.known.end() ? kEmpty : f[it->second];
    };
    // An absent count column keeps the entry's default; a present one must hold an integer from 0
    // to most, so a load of 101 rejects the row.
    const auto count = [&](Column c, auto& value, int64_t most) {
        if (!layout.known.count(ColumnName(c))) return true;
        int64_t v = 0;
        if (!ParseInteger(field(ColumnName(c)), v) || v < 0 || v > most) return false;
        value = std::remove_reference_t<decltype(value)>(v);
        return true;
    };
    if (!ParseTime(field(ColumnName(Column::Time)), e.when)) return false;
    bool known = false;
    for (ReleaseTrigger t : kTriggers) {
        // Matched against the stored name, not the shown label, so the language shown does not
        // affect reading.
        if (field(ColumnName(Column::Trigger)) == TriggerName(t)) e.trigger = t, known = true;
    }
    if (!known || !ParseNumber(field(ColumnName(Column::Freed)), e.freedMegabytes)) return false;
    // An empty field leaves reclaimedMegabytes empty, which ReclaimedText shows as unknown.
    if (const std::string& reclaimed = field(ColumnName(Column::Reclaimed)); !reclaimed.empty()) {
        double mb = 0;
        if (!ParseNumber(reclaimed, mb) || mb < 0) return false;
        e.reclaimedMegabytes = mb;
    }
    for (MemoryArea area : kMemoryAreas)
        if (!ParseArea(field(AreaName(area)), e.areas[size_t(area)])) return false;
    for (size_t i : layout.others) e.otherValues.push_back(f[i]);
    // 1 << 30 is 1073741824, the cap on each process count; the duration takes any non-negative
    // value.
    constexpr int64_t kMost = 1 << 30;
    return count(Column::LoadBefore, e.loadBefore, 100) &&
           count(Column::LoadAfter, e.loadAfter, 100) && count(Column::Trimmed, e.trimmed, kMost) &&
           count(Column::Excluded, e.excluded, kMost) &&
           count(Column::Inaccessible, e.inaccessible, kMost) &&
           count(Column::Duration, e.durationMs, std::numeric_limits<int64_t>::max());
}

}  // namespace

// Shares reading and writing so a file another program holds open can still be read; a sharing or
// lock failure is reported as Locked, which History treats apart from Unreadable. A file over
// kLargestFile is unreadable without being read, a short read fails, and an empty file reads as Ok
// with no bytes.
HistoryFiles::ReadResult HistoryFiles::Read(const std::string& path, std::string& bytes) {
    // Another program may hold it open for writing (a spreadsheet): still readable.
    win::Handle file(CreateFileW(win::WideText(path), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            return ReadResult::Locked;
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? ReadResult::Missing
                   : ReadResult::Unreadable;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kLargestFile)
        return ReadResult::Unreadable;
    bytes.assign(size_t(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        return ReadResult::Unreadable;
    return ReadResult::Ok;
}

// CREATE_ALWAYS creates or truncates, with no sharing while open; true only when every byte was
// written and the buffers were flushed.
bool HistoryFiles::Write(const std::string& path, const std::string& bytes) {
    win::Handle file(CreateFileW(win::WideText(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size() && FlushFileBuffers(file.get());
}

// Replaces an existing target; MOVEFILE_WRITE_THROUGH makes the call return only once the move is
// flushed.
bool HistoryFiles::Replace(const std::string& from, const std::string& to) {
    return MoveFileExW(win::WideText(from), win::WideText(to),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A failed delete is not reported.
void HistoryFiles::Remove(const std::string& path) { DeleteFileW(win::WideText(path)); }

// The names written to the trigger column; ParseEntry matches them back, so a changed name would
// make older files unreadable. An unknown value gives an empty name.
const char* TriggerName(ReleaseTrigger trigger) {
    switch (trigger) {
        case ReleaseTrigger::Button:
            return "按钮";
        case ReleaseTrigger::TrayCommand:
            return "托盘菜单";
        case ReleaseTrigger::Interval:
            return "定时";
        case ReleaseTrigger::LoadThreshold:
            return "负载阈值";
        case ReleaseTrigger::CommitThreshold:
            return "提交阈值";
        case ReleaseTrigger::Hotkey:
            return "热键";
        case ReleaseTrigger::CommandLine:
            return "命令行";
    }
    return "";
}

// Freed figures are rounded to two decimals before they are kept.
HistoryEntry EntryOf(const ReleaseReport& report, int64_t when) {
    HistoryEntry e;
    e.when = when;
    e.trigger = report.trigger;
    e.freedMegabytes = RoundedMegabytes(FreedMegabytes(report));
    // Only what the reader takes back: a system that reports a load beyond
    // 100 % (a 32-bit program under emulation) must not make the file unreadable.
    e.loadBefore = int(std::min<DWORD>(report.before.dwMemoryLoad, 100));
    e.loadAfter = int(std::min<DWORD>(report.after.dwMemoryLoad, 100));
    for (const AreaResult& a : report.areas)
        e.areas[size_t(a.area)] =
            AreaRecord{a.outcome, RoundedMegabytes(Megabytes(double(a.freedBytes)))};
    e.trimmed = report.trimmed;
    e.excluded = report.excluded;
    e.inaccessible = report.inaccessible;
    e.durationMs = report.duration.count();
    return e;
}

// Local wall-clock time treated as a FILETIME, in whole seconds, the unit ParseTime and TimeText
// use.
int64_t LocalSecondsNow() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    return int64_t((uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / kTicksPerSecond);
}

// Seconds back to ticks, then "YYYY-MM-DD hh:mm:ss", the form ParseTime reads.
std::string TimeText(int64_t when) {
    const uint64_t ticks = uint64_t(when) * kTicksPerSecond;
    const FILETIME f{DWORD(ticks), DWORD(ticks >> 32)};
    SYSTEMTIME t{};
    FileTimeToSystemTime(&f, &t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Indexed by the trigger's value, so the labels follow ReleaseTrigger's order; a value past the
// table falls back to the stored name.
std::string TriggerLabel(ReleaseTrigger trigger) {
    static const Text kLabels[] = {
        {L"按钮", L"Button"},          {L"托盘菜单", L"Tray menu"}, {L"定时", L"Timer"},
        {L"负载阈值", L"Memory load"}, {L"提交阈值", L"Committed"}, {L"热键", L"Hotkey"},
        {L"命令行", L"Command line"},
    };
    const size_t i = size_t(trigger);
    return i < std::size(kLabels) ? Say(kLabels[i]) : TriggerName(trigger);
}

// Empty when no figure was recorded for the entry.
std::string ReclaimedText(const HistoryEntry& entry) {
    static const Text kUnknown{L"未知", L"unknown"};
    return entry.reclaimedMegabytes ? FreedText(*entry.reclaimedMegabytes) + " MB" : Say(kUnknown);
}

// Only chosen areas, in kMemoryAreas order, joined by commas: a freed area with its MB, a skipped
// one with its reason.
std::string AreasText(const HistoryEntry& entry) {
    std::string text;
    for (MemoryArea area : kMemoryAreas) {
        const auto& a = entry.areas[size_t(area)];
        if (!a) continue;
        if (!text.empty()) text += ", ";
        text += AreaLabel(area);
        text += ' ';
        text += a->outcome == AreaOutcome::Done ? FreedText(a->megabytes) + " MB"
                                                : SkipReasonLabel(a->outcome);
    }
    return text;
}

// Quotes only a field holding a comma, quote or line break, doubling each quote: a"b becomes
// "a""b".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Rows go out in deque order, oldest first, since Record appends at the back and drops from the
// front.
std::string HistoryCsv(const std::deque<HistoryEntry>& entries,
                       const std::vector<std::string>& otherColumns) {
    std::vector<std::string> header = HeaderFields();
    header.insert(header.end(), otherColumns.begin(), otherColumns.end());
    std::string text = Line(header);
    for (const HistoryEntry& e : entries) {
        std::vector<std::string> f = {
            TimeText(e.when),
            TriggerName(e.trigger),
            NumberText(e.freedMegabytes),
            e.reclaimedMegabytes ? NumberText(*e.reclaimedMegabytes) : std::string(),
            std::to_string(e.loadBefore),
            std::to_string(e.loadAfter)};
        for (const auto& a : e.areas) {
            // Mirror of ParseArea: empty when not chosen, the megabytes when Done, the skip
            // reason's name otherwise.
            f.push_back(!a                                ? std::string()
                        : a->outcome == AreaOutcome::Done ? NumberText(a->megabytes)
                                                          : std::string(SkipReason(a->outcome)));
        }
        for (int64_t n :
             {int64_t(e.trimmed), int64_t(e.excluded), int64_t(e.inaccessible), e.durationMs})
            f.push_back(std::to_string(n));
        // A newer version's columns go back as they were read; a release
        // recorded here leaves them empty.
        for (size_t i = 0; i < otherColumns.size(); ++i)
            f.push_back(i < e.otherValues.size() ? e.otherValues[i] : std::string());
        text += Line(f);
    }
    // A failed conversion leaves the mark alone, which ParseHistoryCsv rejects as an empty body.
    return kUtf8Mark + win::ToCodePage(text, CP_UTF8).value_or(std::string());
}

// Nothing in entries or otherColumns changes unless the whole file parses; a file holding only the
// mark fails.
bool ParseHistoryCsv(const std::string& utf8, std::deque<HistoryEntry>& entries,
                     std::vector<std::string>* otherColumns) {
    std::string_view body(utf8);
    if (body.starts_with(kUtf8Mark)) body.remove_prefix(3);
    if (body.empty()) return false;
    const std::string text = win::FromCodePage(body, CP_UTF8).value_or(std::string());
    std::vector<std::vector<std::string>> rows;
    Layout layout;
    std::vector<std::string> others;
    if (text.empty() || !SplitCsv(text, rows) || rows.empty() || !LayoutOf(rows[0], layout, others))
        return false;
    // Parsed into a separate deque so one bad row leaves entries untouched; after the loop the
    // oldest rows beyond kHistoryLimit are dropped.
    std::deque<HistoryEntry> parsed;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].size() == 1 && rows[i][0].empty()) continue;  // a blank line
        HistoryEntry e;
        if (!ParseEntry(rows[i], layout, e)) return false;
        parsed.push_back(e);
    }
    while (parsed.size() > kHistoryLimit) parsed.pop_front();
    entries = std::move(parsed);
    if (otherColumns) *otherColumns = std::move(others);
    return true;
}

// A missing file starts an empty history that the first Save creates. A file that cannot be read
// or does not parse is moved aside so the next Save writes a fresh one. A locked file, or one that
// could not be moved, is never written: Save returns at once and the history stays in memory only.
History::History(std::string path, HistoryFiles* files) : path_(std::move(path)), files_(files) {
    std::string bytes;
    const HistoryFiles::ReadResult read = Files().Read(path_, bytes);
    if (read == HistoryFiles::ReadResult::Missing) return;
    if (read == HistoryFiles::ReadResult::Ok && ParseHistoryCsv(bytes, entries_, &otherColumns_))
        return;
    // Held by another program, it may be sound: not ours to move.
    if (read != HistoryFiles::ReadResult::Locked && MoveAside()) {
        movedAside_ = true;
        return;
    }
    leaveFileAlone_ = true;
    inMemoryOnly_ = true;
}

// Kept for whoever wants to look at it; a fresh file takes its place. The one
// an earlier start kept moves on to the first free numbered name.
bool History::MoveAside() {
    // The copy an earlier start kept moves to path_ plus ".1" plus the suffix, or ".2" and so on
    // up to 99, taking only a name whose read reports Missing; the current file then takes the bad
    // name.
    const std::string bad = path_ + kHistoryBadSuffix;
    std::string scratch;
    if (Files().Read(bad, scratch) != HistoryFiles::ReadResult::Missing) {
        bool kept = false;
        for (int n = 1; n < 100 && !kept; ++n) {
            const std::string older = path_ + "." + std::to_string(n) + kHistoryBadSuffix;
            if (Files().Read(older, scratch) == HistoryFiles::ReadResult::Missing)
                kept = Files().Replace(bad, older);
        }
        // No free number: the current file stays where it is and MoveAside fails.
        if (!kept) return false;
    }
    return Files().Replace(path_, bad);
}

// The oldest entries drop once the count passes kHistoryLimit.
void History::Record(const HistoryEntry& entry) {
    entries_.push_back(entry);
    while (entries_.size() > kHistoryLimit) entries_.pop_front();
    Save();
}

// Only the newest entry can take the figure, and only when its time matches, so a figure for a
// release already followed by another is refused.
bool History::SetReclaimed(int64_t when, double megabytes) {
    if (entries_.empty() || entries_.back().when != when) return false;
    entries_.back().reclaimedMegabytes = megabytes;
    Save();
    return true;
}

// Writes the whole history to path_ plus ".new" and moves it over the file, so a failed write
// leaves the old file whole; the leftover new file is removed, and inMemoryOnly_ tells whether
// this save reached the file.
void History::Save() {
    if (leaveFileAlone_) return;
    const std::string fresh = path_ + ".new";
    if (Files().Write(fresh, HistoryCsv(entries_, otherColumns_)) &&
        Files().Replace(fresh, path_)) {
        inMemoryOnly_ = false;
        return;
    }
    Files().Remove(fresh);
    inMemoryOnly_ = true;
}

// The real file calls live in one function-local static shared by every History given no
// HistoryFiles.
HistoryFiles& History::Files() {
    static HistoryFiles real;
    return files_ ? *files_ : real;
}

}  // namespace app
