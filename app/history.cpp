#include "app/history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "app/memory.h"
#include "win/handles.h"
#include "win/text.h"

namespace app {
namespace {

constexpr double kMegabyte = 1048576.0;
constexpr int64_t kTicksPerSecond = 10000000;
// Far beyond 1,000 lines: anything larger was not written by the program.
constexpr LONGLONG kLargestFile = 64ll << 20;
// Spreadsheets on Chinese systems read a file without it as GBK.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr size_t kColumns = 9 + kMemoryAreaCount;

constexpr ReleaseTrigger kTriggers[] = {
    ReleaseTrigger::Button,        ReleaseTrigger::TrayCommand,     ReleaseTrigger::Interval,
    ReleaseTrigger::LoadThreshold, ReleaseTrigger::CommitThreshold, ReleaseTrigger::Hotkey};

double RoundedMegabytes(double megabytes) { return std::round(megabytes * 100.0) / 100.0; }

std::vector<std::string> HeaderFields() {
    std::vector<std::string> h = {"时间", "触发", "释放 MB", "释放前负载 %", "释放后负载 %"};
    for (MemoryArea area : kMemoryAreas) h.push_back(AreaName(area));
    for (const char* name : {"修剪进程数", "排除进程数", "无法访问进程数", "用时 ms"})
        h.push_back(name);
    return h;
}

std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        line += CsvField(fields[i]);
    }
    return line + "\r\n";
}

std::string NumberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.13g", value);
    return text;
}

bool ParseInteger(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

bool ParseInt(const std::string& text, int& value, int low, int high) {
    int64_t v = 0;
    if (!ParseInteger(text, v) || v < low || v > high) return false;
    value = int(v);
    return true;
}

bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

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
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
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
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

bool ParseEntry(const std::vector<std::string>& f, HistoryEntry& e) {
    if (f.size() != kColumns) return false;
    if (!ParseTime(f[0], e.when)) return false;
    bool known = false;
    for (ReleaseTrigger t : kTriggers) {
        if (f[1] == TriggerName(t)) e.trigger = t, known = true;
    }
    if (!known || !ParseNumber(f[2], e.freedMegabytes)) return false;
    if (!ParseInt(f[3], e.loadBefore, 0, 100) || !ParseInt(f[4], e.loadAfter, 0, 100)) return false;
    for (size_t a = 0; a < kMemoryAreaCount; ++a)
        if (!ParseArea(f[5 + a], e.areas[a])) return false;
    const size_t c = 5 + kMemoryAreaCount;
    constexpr int kMost = 1 << 30;
    return ParseInt(f[c], e.trimmed, 0, kMost) && ParseInt(f[c + 1], e.excluded, 0, kMost) &&
           ParseInt(f[c + 2], e.inaccessible, 0, kMost) && ParseInteger(f[c + 3], e.durationMs) &&
           e.durationMs >= 0;
}

}  // namespace

HistoryFiles::ReadResult HistoryFiles::Read(const std::string& path, std::string& bytes) {
    // Another program may hold it open for writing (a spreadsheet): still readable.
    win::Handle file(CreateFileW(win::WideText(path), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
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

bool HistoryFiles::Write(const std::string& path, const std::string& bytes) {
    win::Handle file(CreateFileW(win::WideText(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size() && FlushFileBuffers(file.get());
}

bool HistoryFiles::Replace(const std::string& from, const std::string& to) {
    return MoveFileExW(win::WideText(from), win::WideText(to),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void HistoryFiles::Remove(const std::string& path) { DeleteFileW(win::WideText(path)); }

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
    }
    return "";
}

HistoryEntry EntryOf(const ReleaseReport& report, int64_t when) {
    HistoryEntry e;
    e.when = when;
    e.trigger = report.trigger;
    const double usedBefore =
        double(report.before.ullTotalPhys) - double(report.before.ullAvailPhys);
    const double usedAfter = double(report.after.ullTotalPhys) - double(report.after.ullAvailPhys);
    e.freedMegabytes = RoundedMegabytes((usedBefore - usedAfter) / kMegabyte);
    e.loadBefore = int(report.before.dwMemoryLoad);
    e.loadAfter = int(report.after.dwMemoryLoad);
    for (const AreaResult& a : report.areas)
        e.areas[size_t(a.area)] = AreaRecord{a.outcome, RoundedMegabytes(a.freedBytes / kMegabyte)};
    e.trimmed = report.trimmed;
    e.excluded = report.excluded;
    e.inaccessible = report.inaccessible;
    e.durationMs = report.duration.count();
    return e;
}

int64_t LocalSecondsNow() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    return int64_t((uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / kTicksPerSecond);
}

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

std::string AreasText(const HistoryEntry& entry) {
    std::string text;
    for (MemoryArea area : kMemoryAreas) {
        const auto& a = entry.areas[size_t(area)];
        if (!a) continue;
        if (!text.empty()) text += ", ";
        text += AreaName(area);
        text += ' ';
        text += a->outcome == AreaOutcome::Done ? FreedText(a->megabytes) + " MB"
                                                : std::string(SkipReason(a->outcome));
    }
    return text;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string HistoryCsv(const std::deque<HistoryEntry>& entries) {
    std::string text = Line(HeaderFields());
    for (const HistoryEntry& e : entries) {
        std::vector<std::string> f = {TimeText(e.when), TriggerName(e.trigger),
                                      NumberText(e.freedMegabytes), std::to_string(e.loadBefore),
                                      std::to_string(e.loadAfter)};
        for (const auto& a : e.areas) {
            f.push_back(!a                                ? std::string()
                        : a->outcome == AreaOutcome::Done ? NumberText(a->megabytes)
                                                          : std::string(SkipReason(a->outcome)));
        }
        for (int64_t n :
             {int64_t(e.trimmed), int64_t(e.excluded), int64_t(e.inaccessible), e.durationMs})
            f.push_back(std::to_string(n));
        text += Line(f);
    }
    return kUtf8Mark + win::ToCodePage(text, CP_UTF8).value_or(std::string());
}

bool ParseHistoryCsv(const std::string& utf8, std::deque<HistoryEntry>& entries) {
    std::string_view body(utf8);
    if (body.starts_with(kUtf8Mark)) body.remove_prefix(3);
    if (body.empty()) return false;
    const std::string text = win::FromCodePage(body, CP_UTF8).value_or(std::string());
    std::vector<std::vector<std::string>> rows;
    if (text.empty() || !SplitCsv(text, rows) || rows.empty() || rows[0] != HeaderFields())
        return false;
    std::deque<HistoryEntry> parsed;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].size() == 1 && rows[i][0].empty()) continue;  // a blank line
        HistoryEntry e;
        if (!ParseEntry(rows[i], e)) return false;
        parsed.push_back(e);
    }
    while (parsed.size() > kHistoryLimit) parsed.pop_front();
    entries = std::move(parsed);
    return true;
}

History::History(std::string path, HistoryFiles* files) : path_(std::move(path)), files_(files) {
    std::string bytes;
    const HistoryFiles::ReadResult read = Files().Read(path_, bytes);
    if (read == HistoryFiles::ReadResult::Missing) return;
    if (read == HistoryFiles::ReadResult::Ok && ParseHistoryCsv(bytes, entries_)) return;
    // Kept for whoever wants to look at it; a fresh file takes its place.
    if (Files().Replace(path_, path_ + kHistoryBadSuffix)) {
        movedAside_ = true;
        return;
    }
    leaveFileAlone_ = true;
    inMemoryOnly_ = true;
}

void History::Record(const HistoryEntry& entry) {
    entries_.push_back(entry);
    while (entries_.size() > kHistoryLimit) entries_.pop_front();
    Save();
}

void History::Save() {
    if (leaveFileAlone_) return;
    const std::string fresh = path_ + ".new";
    if (Files().Write(fresh, HistoryCsv(entries_)) && Files().Replace(fresh, path_)) {
        inMemoryOnly_ = false;
        return;
    }
    Files().Remove(fresh);
    inMemoryOnly_ = true;
}

HistoryFiles& History::Files() {
    static HistoryFiles real;
    return files_ ? *files_ : real;
}

}  // namespace app
