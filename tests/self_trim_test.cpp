// RunSelfTrim through a double of the toolkit's services: what it writes, when,
// and what it starts.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/self_trim.h"
#include "assets/flush_utility.h"
#include "toolkit/services.h"

namespace {

// Records every call; RunSelfTrim may call it from a worker thread.
class RecordingSystem : public tk::Services {
  public:
    // One RunHidden call, with the id of the calling thread, so a test can tell the worker's
    // thread from its own.
    struct Run {
        std::string application, commandLine;
        bool wait;
        DWORD threadId;
    };

    // Installing itself through tk::SetSystem routes RunSelfTrim's calls here for the object's
    // lifetime; the destructor restores the previous services, so each test builds one on its
    // stack before calling RunSelfTrim.
    RecordingSystem() : previous_(tk::SetSystem(this)) {}
    ~RecordingSystem() override { tk::SetSystem(previous_); }

    // The defaults give a set windir naming an existing folder with no utility in it, which is the
    // path the plain case takes.
    std::string windir = "C:\\WINDOWS";
    bool windirSet = true;
    std::set<std::string> files;  // paths that exist
    // Both folders named by the PathCase values exist; any other absolute path, such as
    // C:\NoSuchWindows, does not.
    std::set<std::string> folders = {"C:\\WINDOWS", "D:\\My Windows"};
    std::set<std::string> unwritable;  // folders that refuse new files

    // Entries also begin with "env:" and "dir:"; tests compare the whole list, so an added,
    // dropped or reordered call fails them.
    std::vector<std::string> calls;  // in order: "exists:", "write:", "run:"
    std::vector<std::vector<unsigned char>> written;
    std::vector<Run> runs;

    std::string Environment(const std::string& name) override {
        std::lock_guard lock(m_);
        calls.push_back("env:" + name);
        // An unset windir and an empty one both come back as an empty string, so RunSelfTrim
        // cannot tell them apart through this double.
        return name == "windir" && windirSet ? windir : std::string();
    }
    bool FileExists(const std::string& path) override {
        std::lock_guard lock(m_);
        calls.push_back("exists:" + path);
        return files.count(path) != 0;
    }
    bool DirectoryExists(const std::string& path) override {
        std::lock_guard lock(m_);
        calls.push_back("dir:" + path);
        return folders.count(path) != 0;
    }
    // Runs as the file is written: the program may begin to end meanwhile.
    std::function<void()> whileWriting;
    bool WriteFileBytes(const std::string& path, std::span<const unsigned char> bytes) override {
        // The hook runs before the lock is taken, so it may call back into the app, and before the
        // folder check, so it also runs for refused writes.
        if (whileWriting) whileWriting();
        std::lock_guard lock(m_);
        calls.push_back("write:" + path);
        // A write is refused when the path starts with an unwritable folder plus a backslash, e.g.
        // C:\WINDOWS\empty.exe under C:\WINDOWS; the attempt stays in calls but adds nothing to
        // written or files.
        for (const std::string& folder : unwritable)
            if (path.rfind(folder + "\\", 0) == 0) return false;
        written.emplace_back(bytes.begin(), bytes.end());
        // The new path joins files, so a later FileExists on it in the same test answers true.
        files.insert(path);
        return true;
    }
    bool RunHidden(const std::string& application, const std::string& commandLine,
                   bool wait) override {
        std::lock_guard lock(m_);
        calls.push_back("run:" + application);
        runs.push_back({application, commandLine, wait, GetCurrentThreadId()});
        // Wakes WaitForRuns, which may be blocked on another thread.
        ran_.notify_all();
        return true;
    }

    bool WaitForRuns(size_t n) {
        std::unique_lock lock(m_);
        // Waits up to 20 seconds for at least n recorded runs and returns false on time-out; the
        // predicate runs under m_, the same lock the recording methods hold.
        return ran_.wait_for(lock, std::chrono::seconds(20), [&] { return runs.size() >= n; });
    }

  private:
    std::mutex m_;
    std::condition_variable ran_;
    tk::Services* previous_;
};

std::string OwnPid() { return std::to_string(GetCurrentProcessId()); }

struct PathCase {
    const char* name;
    const char* windir;
    bool set;
    const char* expectedPath;
};

// Lets gtest show a case by its name instead of its raw bytes in failure messages.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class SelfTrimPath : public testing::TestWithParam<PathCase> {};

TEST_P(SelfTrimPath, WritesTheMissingUtilityThenRunsItQuotedOnTheOwnPid) {
    const PathCase& c = GetParam();
    RecordingSystem sys;
    sys.windir = c.windir;
    sys.windirSet = c.set;

    app::RunSelfTrim();

    const std::string path = c.expectedPath;
    // The exact call order: windir, a check that its folder exists, a check for the file, the
    // write, then the run, with nothing before, between or after.
    EXPECT_THAT(sys.calls, testing::ElementsAre("env:windir", "dir:" + std::string(c.windir),
                                                "exists:" + path, "write:" + path, "run:" + path));
    ASSERT_EQ(sys.written.size(), 1u);
    EXPECT_TRUE(std::equal(sys.written[0].begin(), sys.written[0].end(),
                           assets::FlushUtilityImage.begin(), assets::FlushUtilityImage.end()))
        << "the file holds FlushUtilityImage byte for byte";
    ASSERT_EQ(sys.runs.size(), 1u);
    EXPECT_EQ(sys.runs[0].application, path);
    // The utility's path in quotes, one space, then this process's id, e.g. "D:\My
    // Windows\empty.exe" 1234 in the spaced case.
    EXPECT_EQ(sys.runs[0].commandLine, "\"" + path + "\" " + OwnPid());
    EXPECT_TRUE(sys.runs[0].wait);
}

// Test names take each case's name field, so the two runs end in /Plain and /WithSpaces.
INSTANTIATE_TEST_SUITE_P(
    Windir, SelfTrimPath,
    testing::Values(PathCase{"Plain", "C:\\WINDOWS", true, "C:\\WINDOWS\\empty.exe"},
                    PathCase{"WithSpaces", "D:\\My Windows", true, "D:\\My Windows\\empty.exe"}),
    [](const testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

// Where windir cannot hold the utility, nothing is written or started
// anywhere (an unset windir used to put it at the root of the current drive).
TEST(SelfTrim, IsSkippedWithoutAUsableWindowsFolder) {
    // Each case lists the only calls allowed: relative and drive-relative values must be turned
    // down from the text alone, without asking whether the folder exists, while an absolute value
    // is checked with DirectoryExists.
    const struct {
        const char* what;
        const char* windir;
        bool set;
        std::vector<std::string> calls;
    } cases[] = {
        {"unset", "", false, {"env:windir"}},
        {"empty", "", true, {"env:windir"}},
        {"a folder that does not exist",
         "C:\\NoSuchWindows",
         true,
         {"env:windir", "dir:C:\\NoSuchWindows"}},
        {"a relative path", "WINDOWS", true, {"env:windir"}},
        {"a drive-relative path", "\\WINDOWS", true, {"env:windir"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSystem sys;
        // Both relative names count as existing folders here, so their rejection cannot come from
        // DirectoryExists answering false.
        sys.folders.insert("WINDOWS");
        sys.folders.insert("\\WINDOWS");
        sys.windir = c.windir;
        sys.windirSet = c.set;

        app::RunSelfTrim();

        EXPECT_EQ(sys.calls, c.calls);
        EXPECT_TRUE(sys.written.empty());
        EXPECT_TRUE(sys.runs.empty());
    }
}

// The file counts as present from the start, so both calls skip the write and start it with the
// same command line.
TEST(SelfTrim, AnExistingFileIsNeverRewrittenButStillRun) {
    RecordingSystem sys;
    sys.files.insert("C:\\WINDOWS\\empty.exe");

    app::RunSelfTrim();
    app::RunSelfTrim();

    EXPECT_TRUE(sys.written.empty());
    ASSERT_EQ(sys.runs.size(), 2u);
    for (const auto& run : sys.runs)
        EXPECT_EQ(run.commandLine, "\"C:\\WINDOWS\\empty.exe\" " + OwnPid());
}

// The first call's write adds the path to files, so the second call finds it and only runs it.
TEST(SelfTrim, OnlyTheFirstOfTwoRunsWritesTheFile) {
    RecordingSystem sys;

    app::RunSelfTrim();
    app::RunSelfTrim();

    EXPECT_EQ(sys.written.size(), 1u);
    EXPECT_EQ(sys.runs.size(), 2u);
}

// Ending the program must not write and start the utility for a process
// about to exit, whether the end came before the trim or while it wrote.
TEST(SelfTrim, NothingIsStartedOnceTheProgramIsEnding) {
    const struct {
        const char* what;
        bool endedBefore, endedWhileWriting, present;
        size_t writes;
    } cases[] = {
        {"ended before, file missing", true, false, false, 0},
        {"ended before, file present", true, false, true, 0},
        {"ended while the file was written", false, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSystem sys;
        if (c.present) sys.files.insert("C:\\WINDOWS\\empty.exe");
        // The hook turns self-trim off during the write, so the write still counts but the run
        // that would follow must be skipped.
        if (c.endedWhileWriting) sys.whileWriting = [] { app::AllowSelfTrim(false); };
        app::AllowSelfTrim(!c.endedBefore);
        app::RunSelfTrim();
        // RunSelfTrim leaves the switch off; it is turned on again at once, so the next case and
        // later tests start allowed.
        EXPECT_FALSE(app::SelfTrimAllowed());
        app::AllowSelfTrim(true);
        EXPECT_TRUE(sys.runs.empty()) << "the utility was started";
        EXPECT_EQ(sys.written.size(), c.writes);
    }
    // A fresh double after the loop shows that, once allowed again, a single call runs the
    // utility.
    RecordingSystem sys;
    app::RunSelfTrim();
    EXPECT_EQ(sys.runs.size(), 1u) << "allowed again, it runs";
}

TEST(SelfTrim, TheWorkerRunsItOnAnotherThread) {
    RecordingSystem sys;

    // StartSelfTrimWorker returns before the run happens, so the test waits for the run instead of
    // reading runs at once.
    ASSERT_TRUE(app::StartSelfTrimWorker());
    ASSERT_TRUE(sys.WaitForRuns(1)) << "the worker never started the utility";

    // A thread id other than the test's own shows that RunHidden was called from the worker.
    EXPECT_NE(sys.runs[0].threadId, GetCurrentThreadId());
    EXPECT_EQ(sys.runs[0].commandLine, "\"C:\\WINDOWS\\empty.exe\" " + OwnPid());
    EXPECT_EQ(sys.written.size(), 1u);
}

// Without write access to the Windows folder (no administrator rights) the
// program's own folder holds the utility, run from there by its quoted path.
TEST(SelfTrim, AWindowsFolderThatCannotBeWrittenLeavesItInTheProgramsFolder) {
    // The fallback path is the executable's own folder plus empty.exe, computed once for all three
    // parts.
    const std::string own = tk::RunDirectory() + "\\empty.exe";
    {
        SCOPED_TRACE("first time: written there");
        RecordingSystem sys;
        sys.unwritable = {"C:\\WINDOWS"};

        app::RunSelfTrim();

        // The Windows folder is tried first, with its existence check and a refused write, and
        // only then the program's folder.
        EXPECT_THAT(sys.calls, testing::ElementsAre("env:windir", "dir:C:\\WINDOWS",
                                                    "exists:C:\\WINDOWS\\empty.exe",
                                                    "write:C:\\WINDOWS\\empty.exe", "exists:" + own,
                                                    "write:" + own, "run:" + own));
        ASSERT_EQ(sys.written.size(), 1u);
        EXPECT_TRUE(std::equal(sys.written[0].begin(), sys.written[0].end(),
                               assets::FlushUtilityImage.begin(), assets::FlushUtilityImage.end()));
        ASSERT_EQ(sys.runs.size(), 1u);
        EXPECT_EQ(sys.runs[0].application, own);
        EXPECT_EQ(sys.runs[0].commandLine, "\"" + own + "\" " + OwnPid());
        EXPECT_TRUE(sys.runs[0].wait);
    }
    {
        SCOPED_TRACE("later: the copy there is run as it is");
        RecordingSystem sys;
        sys.unwritable = {"C:\\WINDOWS"};
        // A copy already in the program's folder is run as found, with nothing added to written.
        sys.files.insert(own);

        app::RunSelfTrim();

        EXPECT_TRUE(sys.written.empty());
        ASSERT_EQ(sys.runs.size(), 1u);
        EXPECT_EQ(sys.runs[0].commandLine, "\"" + own + "\" " + OwnPid());
    }
    {
        SCOPED_TRACE("neither folder takes it: nothing runs");
        RecordingSystem sys;
        // Both folders refuse the write, so no path holds the utility and RunHidden must not be
        // called.
        sys.unwritable = {"C:\\WINDOWS", tk::RunDirectory()};

        app::RunSelfTrim();

        EXPECT_TRUE(sys.runs.empty());
    }
}

}  // namespace
