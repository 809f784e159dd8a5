// The release history: one line per release in History.csv, at most the last
// 1,000, written beside and then swapped in, a damaged file moved aside and a
// folder that takes no file kept in memory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <sstream>

#include "app/history.h"
#include "app/reclaim_watch.h"
#include "tests/support/program_driver.h"
#include "tests/support/test_support.h"

namespace {

using app::AreaOutcome;
using app::HistoryEntry;
using app::MemoryArea;
using app::ReleaseTrigger;

// One mebibyte in bytes, so that report figures read as megabytes, e.g. 8192 * kMb is an 8 GiB
// machine.
constexpr unsigned long long kMb = 1ull << 20;

// A u8 literal is an array of char8_t, which does not convert to std::string, so the bytes are
// reinterpreted as char to compare with what the history writes.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Reads in binary mode, so the CRLF line ends and the UTF-8 BOM come back exactly as they were
// written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary, so no line ends are translated; the temporary stream is flushed and closed at the end of
// the statement, before the next line opens the file.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Also true for a folder, which is what the folder tests rely on.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Splits on '\n' and drops a trailing '\r', so CRLF text compares as plain lines; a final newline
// adds no empty line, and lines[0] is the header.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A fixed report whose figures the expected CSV line is built from: available memory goes from
// 1000 MB to 1512.5 MB, so 512.5 MB is freed, and the load goes from 81 to 64.
app::ReleaseReport Report(ReleaseTrigger trigger) {
    app::ReleaseReport r;
    r.trigger = trigger;
    r.before.dwMemoryLoad = 81;
    r.before.ullTotalPhys = 8192 * kMb;
    r.before.ullAvailPhys = 1000 * kMb;
    r.after.dwMemoryLoad = 64;
    r.after.ullTotalPhys = 8192 * kMb;
    r.after.ullAvailPhys = 1512 * kMb + kMb / 2;
    // One area done with 400 MB, one skipped for lack of admin rights and one unsupported; every
    // other area is left out and reads as not chosen.
    r.areas = {{MemoryArea::WorkingSets, AreaOutcome::Done, int64_t(400 * kMb)},
               {MemoryArea::FileCache, AreaOutcome::NeedsAdmin, 0},
               {MemoryArea::StandbyList, AreaOutcome::Unsupported, 0}};
    r.trimmed = 97;
    r.excluded = 2;
    r.inaccessible = 11;
    r.duration = std::chrono::milliseconds(1234);
    return r;
}

// Replaces the first occurrence only. A text that is not found is a test failure and leaves the
// text unchanged, so a mistyped case cannot pass by testing the untouched valid file.
std::string Swap(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The trigger cycles through the first six values and the time steps a minute per n. For example,
// Entry(7) has trigger 1 and time 13400000420, so different n give different, ordered entries.
HistoryEntry Entry(int n) {
    return app::EntryOf(Report(ReleaseTrigger(n % 6)), 13400000000ll + n * 60);
}

// A disk in memory whose every step can fail.
class FakeFiles : public app::HistoryFiles {
  public:
    // Path to the file's bytes; Replace moves entries between keys the way a rename would.
    std::map<std::string, std::string> disk;
    // failWrite refuses every Write without touching the disk; failReplace refuses every Replace.
    bool failWrite = false, failReplace = false;
    bool writeHalf = false;  // the process "dies" half way through the new file

    ReadResult Read(const std::string& path, std::string& bytes) override {
        auto it = disk.find(path);
        if (it == disk.end()) return ReadResult::Missing;
        bytes = it->second;
        return ReadResult::Ok;
    }
    bool Write(const std::string& path, const std::string& bytes) override {
        if (failWrite) return false;
        // With writeHalf set, 10 bytes store 5 and the call reports failure, like a crash part way
        // through the write.
        disk[path] = writeHalf ? bytes.substr(0, bytes.size() / 2) : bytes;
        return !writeHalf;
    }
    bool Replace(const std::string& from, const std::string& to) override {
        // A replace needs its source and overwrites any target, so a later move aside or swap-in
        // ends with one copy under the new name.
        if (failReplace || !disk.count(from)) return false;
        disk[to] = disk[from];
        disk.erase(from);
        return true;
    }
    void Remove(const std::string& path) override { disk.erase(path); }
};

class HistoryFile : public testing::Test {
  protected:
    // Each test gets its own temporary folder, deleted in TearDown, so .bad and .new files never
    // carry over between tests.
    void SetUp() override {
        dir_ = testing_support::MakeTempDir("history");
        path_ = dir_ + "\\History.csv";
    }
    void TearDown() override { testing_support::RemoveTree(dir_); }
    std::string dir_, path_;
};

TEST_F(HistoryFile, EachTriggerWritesItsLineInUtf8AndReadsBackTheSame) {
    const struct {
        ReleaseTrigger trigger;
        const char8_t* name;
    } kCases[] = {
        {ReleaseTrigger::Button, u8"按钮"},
        {ReleaseTrigger::TrayCommand, u8"托盘菜单"},
        {ReleaseTrigger::Interval, u8"定时"},
        {ReleaseTrigger::LoadThreshold, u8"负载阈值"},
        {ReleaseTrigger::CommitThreshold, u8"提交阈值"},
        {ReleaseTrigger::Hotkey, u8"热键"},
        {ReleaseTrigger::CommandLine, u8"命令行"},
    };
    std::vector<HistoryEntry> written;
    for (const auto& c : kCases) {
        // A new History each round reads back what the earlier rounds wrote, so the file grows by
        // one line per trigger.
        app::History history(path_);
        const HistoryEntry entry = app::EntryOf(Report(c.trigger), app::LocalSecondsNow());
        history.Record(entry);
        written.push_back(entry);
        EXPECT_FALSE(history.InMemoryOnly());

        const std::vector<std::string> lines = Lines(ReadAll(path_));
        // One more line than the entries written: the header.
        ASSERT_EQ(lines.size(), written.size() + 1);
        // rfind at position 0 is a starts-with test: the BOM, then the first column names.
        EXPECT_EQ(lines[0].rfind("\xEF\xBB\xBF" + Utf8(u8"时间,触发,释放 MB,"), 0), 0u) << lines[0];
        const std::string& line = lines.back();
        // The time text fills the first 19 characters, followed by a comma, so the trigger name
        // starts at character 20.
        EXPECT_EQ(line.substr(0, 20), app::TimeText(entry.when) + ",") << line;
        // Freed 512.5 MB; 400 MB from the working sets; two areas skipped, two not chosen.
        EXPECT_EQ(line.substr(20), Utf8(c.name) + Utf8(u8",512.5,,81,64,400,需要管理员权限,,"
                                                       u8"此系统不支持,,,,,97,2,11,1234"));
    }
    // The whole file, read back in order, equals what was recorded; no .new file is left behind by
    // the swap.
    const app::History reread(path_);
    EXPECT_EQ(std::vector<HistoryEntry>(reread.Entries().begin(), reread.Entries().end()), written);
    EXPECT_FALSE(Exists(path_ + ".new"));
}

// A 32-bit program under emulation is told loads far beyond 100 %.
TEST_F(HistoryFile, ALoadTheSystemReportsBeyondAHundredIsKeptReadable) {
    app::ReleaseReport report = Report(ReleaseTrigger::CommandLine);
    // Neither this value nor 101 comes back as written; both read as 100. A line holding 181 is
    // rejected on reading (see the damaged cases), so the limit has to be applied before or while
    // writing.
    report.before.dwMemoryLoad = 4259077563u;
    report.after.dwMemoryLoad = 101;
    {
        // Scoped so the writer is gone before the file is read again.
        app::History history(path_);
        history.Record(app::EntryOf(report, app::LocalSecondsNow()));
    }
    const app::History reread(path_);
    EXPECT_FALSE(reread.MovedAside()) << "the file it wrote reads back";
    ASSERT_EQ(reread.Entries().size(), 1u);
    EXPECT_EQ(reread.Entries()[0].loadBefore, 100);
    EXPECT_EQ(reread.Entries()[0].loadAfter, 100);
}

TEST_F(HistoryFile, TheThousandAndFirstReleaseDropsTheOldest) {
    std::deque<HistoryEntry> full;
    for (int i = 0; i < 1000; ++i) full.push_back(Entry(i));
    // Written straight to disk, so the History reads a full file rather than building one up.
    WriteAll(path_, app::HistoryCsv(full));

    app::History history(path_);
    ASSERT_EQ(history.Entries().size(), 1000u);
    // Entry(0) goes; the rewritten file holds the header plus Entry(1) through Entry(1000), oldest
    // first.
    history.Record(Entry(1000));
    EXPECT_EQ(history.Entries().size(), 1000u);
    EXPECT_EQ(history.Entries().front(), Entry(1));
    EXPECT_EQ(history.Entries().back(), Entry(1000));

    const std::vector<std::string> lines = Lines(ReadAll(path_));
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines[1].substr(0, 19), app::TimeText(Entry(1).when));
    EXPECT_EQ(lines[1000].substr(0, 19), app::TimeText(Entry(1000).when));
}

// A file longer than the limit is read as written: the oldest beyond it are
// dropped, the newest 1,000 kept, and the file is not touched until a release.
TEST_F(HistoryFile, ReadingAFileOfMoreThanAThousandKeepsTheNewestThousand) {
    std::deque<HistoryEntry> longer;
    // Entries 0 to 1004: entries 0 to 4 are dropped on reading and Entry(5) becomes the oldest.
    for (int i = 0; i < 1005; ++i) longer.push_back(Entry(i));
    const std::string bytes = app::HistoryCsv(longer);
    WriteAll(path_, bytes);
    const app::History history(path_);
    EXPECT_FALSE(history.MovedAside());
    ASSERT_EQ(history.Entries().size(), 1000u);
    EXPECT_EQ(history.Entries().front(), Entry(5));
    EXPECT_EQ(history.Entries().back(), Entry(1004));
    // Reading alone never rewrites the file.
    EXPECT_EQ(ReadAll(path_), bytes);
}

// Each damaged start keeps what the ones before kept: the newest damaged file
// is History.csv.bad, as the window says, the older ones numbered.
TEST_F(HistoryFile, ASecondDamagedStartKeepsTheFirstBadFile) {
    const char* damaged[] = {"first damage", "second damage", "third damage"};
    // In round one the damage becomes .bad. In round two the old .bad becomes .1.bad. In round
    // three the old .bad becomes .2.bad, since .1 is taken. The newest is always .bad.
    for (const char* bytes : damaged) {
        SCOPED_TRACE(bytes);
        WriteAll(path_, bytes);
        app::History history(path_);
        EXPECT_TRUE(history.MovedAside());
        EXPECT_TRUE(history.Entries().empty());
        // Each round starts a fresh file, which the next round overwrites with new damage.
        history.Record(Entry(1));
        EXPECT_FALSE(history.InMemoryOnly());
        EXPECT_EQ(ReadAll(path_ + ".bad"), bytes);
    }
    EXPECT_EQ(ReadAll(path_ + ".1.bad"), "first damage");
    EXPECT_EQ(ReadAll(path_ + ".2.bad"), "second damage");
    EXPECT_FALSE(Exists(path_ + ".3.bad"));
}

// Another program holds History.csv with no reader let in (a spreadsheet that
// locks): the file may be sound, so it is neither moved aside nor written; the
// releases are kept in memory, and the file reads whole once let go.
TEST_F(HistoryFile, AFileAnotherProgramLocksIsLeftAloneAndTheHistoryKeptInMemory) {
    const std::string before = app::HistoryCsv({Entry(0)});
    WriteAll(path_, before);
    // Share mode 0 lets no other handle in, not even a reader.
    HANDLE lock = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // A probe: if a reader still gets in, the locked case cannot be made here, so the test is
    // skipped.
    HANDLE reader = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (reader != INVALID_HANDLE_VALUE) {
        CloseHandle(reader);
        CloseHandle(lock);
        GTEST_SKIP() << "this system lets a reader into a locked file";
    }
    {
        app::History history(path_);
        EXPECT_FALSE(history.MovedAside());
        EXPECT_TRUE(history.InMemoryOnly());
        // The record stays in memory; nothing is written into or beside the locked file.
        history.Record(Entry(1));
        EXPECT_EQ(history.Entries().size(), 1u);
        EXPECT_TRUE(history.InMemoryOnly());
    }
    CloseHandle(lock);
    // Once unlocked, the file holds only Entry(0): Entry(1) never reached the disk.
    EXPECT_EQ(ReadAll(path_), before);
    EXPECT_FALSE(Exists(path_ + ".bad"));
    const app::History later(path_);
    ASSERT_EQ(later.Entries().size(), 1u);
    EXPECT_EQ(later.Entries()[0], Entry(0));
}

// No history the program writes comes near 64 MB: a larger file is not read
// into memory but moved aside whole.
TEST_F(HistoryFile, AFileLargerThanAnyHistoryIsMovedAsideUnread) {
    // One byte past 64 MiB, appended after a valid history so that only the size makes it bad.
    constexpr size_t kOversized = (64u << 20) + 1;
    WriteAll(path_, app::HistoryCsv({Entry(0)}) + std::string(kOversized, 'x'));
    app::History history(path_);
    EXPECT_TRUE(history.MovedAside());
    EXPECT_TRUE(history.Entries().empty());
    WIN32_FILE_ATTRIBUTE_DATA bad{};
    ASSERT_TRUE(GetFileAttributesExA((path_ + ".bad").c_str(), GetFileExInfoStandard, &bad));
    // nFileSizeLow is the whole size here because the file is far below 4 GiB.
    EXPECT_GT(bad.nFileSizeLow, kOversized);
    history.Record(Entry(1));
    // Two lines: the header and Entry(1).
    EXPECT_EQ(Lines(ReadAll(path_)).size(), 2u) << "a fresh file with the new release";
}

TEST_F(HistoryFile, ADamagedFileIsKeptAsBadAndAFreshOneStarted) {
    std::deque<HistoryEntry> good{Entry(1)};
    const std::string valid = app::HistoryCsv(good);
    // The header runs up to and including the first '\n'; the rest is the one entry line with its
    // line end.
    const std::string header = valid.substr(0, valid.find('\n') + 1);
    const std::string line = valid.substr(header.size());
    const struct {
        const char* why;
        std::string bytes;
    } kCases[] = {
        {"not a history at all", "\x89PNG\r\n\x1a\n binary"},
        {"empty", ""},
        {"another header", "a,b,c\r\n" + line},
        {"a line cut short", header + line.substr(0, line.size() / 2)},
        {"a load above 100", header + Swap(line, ",81,", ",181,")},
        {"an unclosed quote", header + "\"" + line},
        {"not UTF-8", header + Swap(line, Utf8(u8"托盘菜单"), "\xCD\xD0\xC5\xCC\xB2\xCB\xB5\xA5")},
        {"a column named twice", Swap(header, Utf8(u8"修剪进程数"), Utf8(u8"用时 ms")) + line},
        {"no time column", Swap(header, Utf8(u8"时间"), Utf8(u8"日期")) + line},
        {"an empty count under its column", header + Swap(line, ",97,", ",,")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        WriteAll(path_, c.bytes);
        // Removed so each case's .bad holds that case's bytes and older ones are not renamed into
        // numbered files.
        DeleteFileA((path_ + ".bad").c_str());
        app::History history(path_);
        EXPECT_TRUE(history.Entries().empty());
        EXPECT_TRUE(history.MovedAside());
        // An empty file counts as damaged too and is moved aside as it is.
        EXPECT_EQ(ReadAll(path_ + ".bad"), c.bytes);
        history.Record(Entry(2));
        EXPECT_FALSE(history.InMemoryOnly());
        EXPECT_EQ(Lines(ReadAll(path_)).size(), 2u);
        // Recording writes only the fresh file; the moved-aside copy is left untouched.
        EXPECT_EQ(ReadAll(path_ + ".bad"), c.bytes);
    }
    // The sound file and one with a quoted field and a blank last line read as they are.
    WriteAll(path_, valid);
    EXPECT_EQ(app::History(path_).Entries().size(), 1u);
    // The 19-character time field is quoted, and an empty line follows the entry; both must parse
    // as the plain file does.
    WriteAll(path_, header + "\"" + line.substr(0, 19) + "\"" + line.substr(19) + "\r\n");
    const app::History quoted(path_);
    EXPECT_FALSE(quoted.MovedAside());
    ASSERT_EQ(quoted.Entries().size(), 1u);
    EXPECT_EQ(quoted.Entries()[0], Entry(1));
}

// The file as the version before this one wrote it, byte for byte.
TEST_F(HistoryFile, AFileInTheEarlierFormatReadsWholeAndIsRewrittenInTheNewOne) {
    const std::string fixture = ReadAll(VANTOREL_FIXTURES "/history_today.csv");
    ASSERT_FALSE(fixture.empty());
    WriteAll(path_, fixture);
    app::History history(path_);
    EXPECT_FALSE(history.MovedAside());
    // Four entries in the earlier format, each checked field by field below.
    ASSERT_EQ(history.Entries().size(), 4u);

    const HistoryEntry& first = history.Entries()[0];
    EXPECT_EQ(app::TimeText(first.when), "2026-03-01 08:05:09");
    EXPECT_EQ(first.trigger, ReleaseTrigger::Button);
    EXPECT_EQ(first.freedMegabytes, 512.5);
    EXPECT_EQ(first.loadBefore, 81);
    EXPECT_EQ(first.loadAfter, 64);
    EXPECT_EQ(first.areas[size_t(MemoryArea::WorkingSets)],
              (app::AreaRecord{AreaOutcome::Done, 400}));
    EXPECT_EQ(first.areas[size_t(MemoryArea::FileCache)],
              (app::AreaRecord{AreaOutcome::NeedsAdmin, 0}));
    // An area the line left empty reads as not chosen, which is a false record.
    EXPECT_FALSE(first.areas[size_t(MemoryArea::ModifiedList)]);
    EXPECT_EQ(first.areas[size_t(MemoryArea::StandbyList)],
              (app::AreaRecord{AreaOutcome::Unsupported, 0}));
    EXPECT_EQ(std::tie(first.trimmed, first.excluded, first.inaccessible, first.durationMs),
              std::make_tuple(97, 2, 11, int64_t(1234)));
    EXPECT_EQ(history.Entries()[1].freedMegabytes, -3.21);
    EXPECT_EQ(history.Entries()[3].trigger, ReleaseTrigger::LoadThreshold);
    EXPECT_EQ(history.Entries()[3].areas[size_t(MemoryArea::ModifiedList)],
              (app::AreaRecord{AreaOutcome::Done, 24}));
    // Every area this version knows and the file did not have reads as not chosen.
    for (const HistoryEntry& e : history.Entries())
        for (size_t a = app::kMemoryAreaCount; a-- > 5;) EXPECT_FALSE(e.areas[a]) << a;

    const std::deque<HistoryEntry> read = history.Entries();
    history.Record(Entry(7));
    // After one record the file is rewritten with the current header, the header-only CSV of an
    // empty history.
    EXPECT_EQ(Lines(ReadAll(path_))[0], Lines(app::HistoryCsv({}))[0]);
    const app::History reread(path_);
    ASSERT_EQ(reread.Entries().size(), 5u);
    // The four old entries survive the rewrite unchanged, and the new one follows them.
    EXPECT_TRUE(std::equal(read.begin(), read.end(), reread.Entries().begin()));
    EXPECT_FALSE(Exists(path_ + ".bad"));
}

TEST_F(HistoryFile, ColumnsAreFoundByNameAndALaterVersionsColumnsAreKept) {
    const std::string valid = app::HistoryCsv({Entry(1)});
    const std::string header = valid.substr(0, valid.find('\n') + 1);
    const std::string line = valid.substr(header.size());
    const std::string trimmed = Utf8(u8"修剪进程数"), load = Utf8(u8"释放前负载 %");
    // Columns moved about, a column of a later version in the middle, one that
    // version dropped: each release reads as it was written.
    const struct {
        const char* why;
        // Applied to the header; the row gets its matching change in the branches below.
        std::string from, to;  // the same text in header and line
        std::vector<std::string> others;
    } kCases[] = {
        {"two columns swapped",
         "," + trimmed + "," + Utf8(u8"排除进程数"),
         std::string(",") + Utf8(u8"排除进程数") + "," + trimmed,
         {}},
        {"a later column in the middle",
         "," + load,
         std::string(",") + Utf8(u8"新的列") + "," + load,
         {Utf8(u8"新的列")}},
        {"two later columns at the front",
         Utf8(u8"时间,"),
         std::string("a,\"b,c\",") + Utf8(u8"时间,"),
         {"a", "b,c"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // The three branches mirror the header change: values 97 and 2 swapped; "x y" inserted
        // before the 81 of the load column; or "1" and "2,3" (quoted, since it holds a comma) put
        // in front.
        std::string head = Swap(header, c.from, c.to), row = line;
        // The line's own values follow the header's moves.
        if (c.others.empty())
            row = Swap(line, ",97,2,", ",2,97,");
        else if (c.others.size() == 1)
            row = Swap(line, ",81,", ",x y,81,");
        else
            row = std::string("1,\"2,3\",") + line;
        WriteAll(path_, head + row);
        DeleteFileA((path_ + ".bad").c_str());
        app::History history(path_);
        EXPECT_FALSE(history.MovedAside());
        ASSERT_EQ(history.Entries().size(), 1u);
        HistoryEntry expected = Entry(1);
        // Values of columns this version does not know are kept in header order.
        if (c.others.size() == 1) expected.otherValues = {"x y"};
        if (c.others.size() == 2) expected.otherValues = {"1", "2,3"};
        EXPECT_EQ(history.Entries()[0], expected);

        // Rewritten: ours first, the later version's after them, with their values.
        history.Record(Entry(2));
        const std::vector<std::string> lines = Lines(ReadAll(path_));
        ASSERT_EQ(lines.size(), 3u);
        // The rewritten header is this version's columns, then the unknown ones, each passed
        // through CsvField, e.g. b,c becomes "b,c" in quotes.
        std::string ours = Lines(app::HistoryCsv({}))[0];
        for (const std::string& o : c.others) {
            ours += ',';
            ours += app::CsvField(o);
        }
        EXPECT_EQ(lines[0], ours);
        const app::History reread(path_);
        ASSERT_EQ(reread.Entries().size(), 2u);
        EXPECT_EQ(reread.Entries()[0], expected);
        HistoryEntry added = Entry(2);
        // A new release has an empty value under each kept unknown column.
        added.otherValues.assign(c.others.size(), "");
        EXPECT_EQ(reread.Entries()[1], added);
    }
}

// The 60-second figure: available memory right after a release minus the
// same a minute later, at least 0; unknown when another release comes first.
TEST(HistoryReclaimed, TheMinuteAfterAReleaseSaysHowMuchTheSystemTookBack) {
    using namespace std::chrono_literals;
    const struct Case {
        const char* what;
        unsigned long long after, later;  // available, MB
        bool anotherRelease;
        std::optional<double> figure;
    } kCases[] = {
        {"taken back", 3000, 2800, false, 200.0},
        {"nothing taken back: more available than right after", 3000, 3100, false, 0.0},
        {"another release within the minute", 3000, 2800, true, std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::chrono::steady_clock::time_point now{};
        // The clock is the captured `now`, so moving it forward moves the watch's time without
        // waiting.
        app::ReclaimWatch watch([&] { return now; });
        watch.ReleaseStarting();
        watch.ReleaseEnded(c.after * kMb);
        now += 59s;
        EXPECT_EQ(watch.Sample(c.later * kMb), std::nullopt) << "not yet a minute";
        // A release starting inside the minute cancels the figure for the one before.
        if (c.anotherRelease) watch.ReleaseStarting();
        now += 1s;
        EXPECT_EQ(watch.Sample(c.later * kMb), c.figure);
        now += 60s;
        // After the figure has been taken once, later samples give nothing.
        EXPECT_EQ(watch.Sample(1), std::nullopt) << "the figure is given once";
    }

    // Kept in its column, and read back; unknown stays empty.
    FakeFiles files;
    const std::string path = "C:\\p\\History.csv";
    // A History on the in-memory disk; the path exists only as a key.
    app::History history(path, &files);
    history.Record(Entry(1));
    history.Record(Entry(2));
    // Only the newest entry can take the figure; an older entry returns false and changes nothing.
    EXPECT_FALSE(history.SetReclaimed(Entry(1).when, 5)) << "only the latest release's";
    EXPECT_TRUE(history.SetReclaimed(Entry(2).when, 12.25));
    const std::vector<std::string> lines = Lines(files.disk[path]);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(Utf8(u8",释放 MB,60 秒内回收,")), std::string::npos) << lines[0];
    // An unknown figure is written as an empty field between the freed megabytes and the load.
    EXPECT_NE(lines[1].find(",512.5,,81,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(",512.5,12.25,81,"), std::string::npos) << lines[2];
    const app::History reread(path, &files);
    EXPECT_EQ(reread.Entries()[0].reclaimedMegabytes, std::nullopt);
    EXPECT_EQ(reread.Entries()[1].reclaimedMegabytes, 12.25);
    EXPECT_EQ(app::ReclaimedText(reread.Entries()[1]), "12.25 MB");
    EXPECT_EQ(app::ReclaimedText(reread.Entries()[0]), "未知");
}

TEST_F(HistoryFile, AFolderThatTakesNoFileKeepsTheHistoryInMemory) {
    // The folder is not created; records pile up in memory.
    app::History missing(dir_ + "\\missing folder\\History.csv");
    for (int i = 0; i < 3; ++i) missing.Record(Entry(i));
    EXPECT_EQ(missing.Entries().size(), 3u);
    EXPECT_TRUE(missing.InMemoryOnly());
    EXPECT_FALSE(Exists(dir_ + "\\missing folder"));

    // A folder that refuses new files, with the history of an earlier run in it.
    WriteAll(path_, app::HistoryCsv({Entry(0)}));
    const std::string old = ReadAll(path_);
    // The folder refuses new files, so the .new file cannot be made beside History.csv.
    testing_support::UnwritableFolder locked(dir_);
    if (!locked.Refuses()) GTEST_SKIP() << "this system lets the test write anywhere";
    app::History history(path_);
    ASSERT_EQ(history.Entries().size(), 1u);
    for (int i = 1; i < 4; ++i) history.Record(Entry(i));
    EXPECT_EQ(history.Entries().size(), 4u);
    EXPECT_TRUE(history.InMemoryOnly());
    locked.Undo();
    // After the lock is undone the earlier run's file is unchanged and no .new file is left.
    EXPECT_EQ(ReadAll(path_), old);
    EXPECT_FALSE(Exists(path_ + ".new"));
}

TEST(HistoryReplace, AFailedSwapOrADeathMidWriteLeavesTheOldHistoryWhole) {
    for (bool half : {false, true}) {
        SCOPED_TRACE(half ? "the new file half written" : "the replace step fails");
        FakeFiles files;
        const std::string path = "C:\\p\\History.csv";
        files.disk[path] = app::HistoryCsv({Entry(1), Entry(2)});
        const std::string old = files.disk[path];

        app::History history(path, &files);
        (half ? files.writeHalf : files.failReplace) = true;
        history.Record(Entry(3));
        EXPECT_EQ(files.disk[path], old);
        // The failed new file is removed, so no partial history is left beside the old one.
        EXPECT_EQ(files.disk.count(path + ".new"), 0u);
        EXPECT_TRUE(history.InMemoryOnly());
        EXPECT_EQ(history.Entries().size(), 3u);

        // Once the disk takes files again, nothing kept in memory is lost.
        files.writeHalf = files.failReplace = false;
        // The next record writes all four entries, including Entry(3), which had been held only in
        // memory.
        history.Record(Entry(4));
        EXPECT_FALSE(history.InMemoryOnly());
        // A fresh read from disk equals what was in memory.
        EXPECT_EQ(app::History(path, &files).Entries(), history.Entries());
    }
}

TEST(HistoryReplace, ADamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
    FakeFiles files;
    const std::string path = "C:\\p\\History.csv";
    files.disk[path] = "garbage";
    // The damaged file cannot be moved aside, so from construction on the history stays in memory.
    files.failReplace = true;
    app::History history(path, &files);
    EXPECT_TRUE(history.InMemoryOnly());
    files.failReplace = false;
    // Even with replace working again the garbage is not overwritten and the history stays in
    // memory.
    history.Record(Entry(1));
    EXPECT_EQ(files.disk[path], "garbage");
    EXPECT_EQ(history.Entries().size(), 1u);
    EXPECT_TRUE(history.InMemoryOnly());
}

TEST(HistoryCsv, FieldsWithCommasQuotesOrLineBreaksAreQuoted) {
    const struct {
        std::string in, out;
    } kCases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"", ""},
    };
    // A field holding a comma, a quote or a line break is wrapped in quotes with inner quotes
    // doubled; a plain or empty field is written as it is.
    for (const auto& c : kCases) EXPECT_EQ(app::CsvField(c.in), c.out) << c.in;
}

TEST(HistoryText, AreasListDoneWithMegabytesAndSkippedWithTheirReason) {
    // Done areas show their megabytes, skipped areas show their reason, joined by ", "; areas that
    // were not chosen are left out.
    EXPECT_EQ(app::AreasText(Entry(0)), std::string(app::AreaName(MemoryArea::WorkingSets)) +
                                            " 400 MB, " + app::AreaName(MemoryArea::FileCache) +
                                            " " + app::SkipReason(AreaOutcome::NeedsAdmin) + ", " +
                                            app::AreaName(MemoryArea::StandbyList) + " " +
                                            app::SkipReason(AreaOutcome::Unsupported));
}

}  // namespace
