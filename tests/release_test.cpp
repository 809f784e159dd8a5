// The release's memory areas, privileges and exclusions through the process
// seam, and its worker: one release at a time, off the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "app/release.h"
#include "app/release_engine.h"
#include "tests/support/fake_processes.h"
#include "tests/support/test_support.h"
#include "tests/support/watchdog.h"

namespace {

using namespace std::chrono_literals;
using app::AreaOutcome;
using app::MemoryArea;
using testing_support::FakeProcesses;
using Token = FakeProcesses::Token;

constexpr char kQuota[] = "SeIncreaseQuotaPrivilege";
constexpr char kProfile[] = "SeProfileSingleProcessPrivilege";
// Privilege names that key the fake's privilege table: the areas table below pairs kQuota with the
// file cache and kProfile with the memory lists, the combined lists and the registry cache.
constexpr unsigned long long kMb = 1ull << 20;

// Clears every area first, so the result turns on exactly one area whatever ReleaseChoices turns
// on by default; the area's enum value is its index into the array.
app::ReleaseChoices Only(MemoryArea area) {
    app::ReleaseChoices c;
    c.areas = {};
    c.areas[size_t(area)] = true;
    return c;
}

// Turns on every area, the working sets included, so a release runs all eight steps.
app::ReleaseChoices Every() {
    app::ReleaseChoices c;
    c.areas.fill(true);
    return c;
}

// A fresh Privileges on each call means no privilege is remembered from an earlier run, and the
// flag that stays false means the release is never asked to stop.
app::ReleaseReport RunOnce(const app::ReleaseChoices& choices) {
    app::Privileges privileges;
    const std::atomic<bool> never{false};
    return app::RunRelease(choices, privileges, never);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each area other than the working sets, with each way its call can go.
TEST(ReleaseAreas, EachAreaSucceedsOrIsSkippedWithItsReasonAndNeverCountedAsFreed) {
    // Each way the single area's step can end, turned into fake settings by the switch below.
    enum class Play {
        Success,
        PrivilegeNotAssigned,
        AdjustFails,
        TokenFails,
        LookupFails,
        SystemRefuses,
        CallPrivilegeNotHeld,
        CallAccessDenied
    };
    // For each area other than the working sets: the privilege its step enables and the name the
    // fake records when the area's own call is made.
    const struct Area {
        MemoryArea area;
        const char* privilege;
        const char* call;
    } areas[] = {
        {MemoryArea::FileCache, kQuota, "cache"},
        {MemoryArea::ModifiedList, kProfile, "list 3"},
        {MemoryArea::StandbyList, kProfile, "list 4"},
        {MemoryArea::LowPriorityStandbyList, kProfile, "list 5"},
        {MemoryArea::CombinedPageLists, kProfile, "combine"},
        {MemoryArea::RegistryCache, kProfile, "registry"},
    };
    // A failure before the call (token, lookup, adjust) expects no call; a failure the call itself
    // reports expects exactly one. Either way the result is NeedsAdmin or Unsupported, never Done.
    const struct Case {
        const char* what;
        Play play;
        AreaOutcome outcome;
        bool called;  // the area's own call was made
    } cases[] = {
        {"success", Play::Success, AreaOutcome::Done, true},
        {"TRUE with ERROR_NOT_ALL_ASSIGNED", Play::PrivilegeNotAssigned, AreaOutcome::NeedsAdmin,
         false},
        {"AdjustTokenPrivileges fails", Play::AdjustFails, AreaOutcome::NeedsAdmin, false},
        {"the token cannot be opened", Play::TokenFails, AreaOutcome::NeedsAdmin, false},
        {"the system does not know the privilege", Play::LookupFails, AreaOutcome::Unsupported,
         false},
        {"the system refuses the call", Play::SystemRefuses, AreaOutcome::Unsupported, true},
        {"the call says the privilege is not held", Play::CallPrivilegeNotHeld,
         AreaOutcome::NeedsAdmin, true},
        {"the call is refused with access denied", Play::CallAccessDenied, AreaOutcome::NeedsAdmin,
         true},
    };
    // Six areas times eight cases makes 48 releases, each against a fresh fake so counts and
    // settings never carry over.
    for (const Area& a : areas) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(app::AreaName(a.area)) + ": " + c.what);
            FakeProcesses fake;
            // The tests expect each figure the release takes to be availStep above the last, so a
            // step measured before and after frees exactly 10 MB.
            fake.availStep = 10 * kMb;
            // Success leaves the fake at its defaults: the privilege is held and every call
            // succeeds.
            switch (c.play) {
                case Play::PrivilegeNotAssigned:
                    fake.privileges[a.privilege] = Token::NotAllAssigned;
                    break;
                case Play::AdjustFails:
                    fake.privileges[a.privilege] = Token::AdjustFails;
                    break;
                case Play::SystemRefuses:
                    // As Wine answers SetSystemFileCacheSize.
                    fake.cacheResult = FALSE;
                    fake.cacheError = ERROR_CALL_NOT_IMPLEMENTED;
                    // The file cache reads cacheResult and cacheError, the other areas read
                    // listStatus; setting both lets one case serve every area, and only the chosen
                    // area's call sees them.
                    fake.listStatus = LONG(0xC0000003);  // STATUS_INVALID_INFO_CLASS
                    break;
                case Play::TokenFails:
                    fake.privileges[a.privilege] = Token::OpenFails;
                    break;
                case Play::LookupFails:
                    fake.privileges[a.privilege] = Token::LookupFails;
                    break;
                case Play::CallPrivilegeNotHeld:
                    fake.cacheResult = FALSE;
                    fake.cacheError = ERROR_PRIVILEGE_NOT_HELD;
                    fake.listStatus = LONG(0xC0000061);  // STATUS_PRIVILEGE_NOT_HELD
                    break;
                case Play::CallAccessDenied:
                    fake.cacheResult = FALSE;
                    fake.cacheError = ERROR_ACCESS_DENIED;
                    fake.listStatus = LONG(0xC0000022);  // STATUS_ACCESS_DENIED
                    break;
                case Play::Success:
                    break;
            }
            // Only one area is chosen, so the report must hold exactly one entry, for that area.
            const app::ReleaseReport r = RunOnce(Only(a.area));
            ASSERT_EQ(r.areas.size(), 1u);
            EXPECT_EQ(r.areas[0].area, a.area);
            EXPECT_EQ(r.areas[0].outcome, c.outcome);
            EXPECT_EQ(fake.Count(a.call), c.called ? 1 : 0);
            // The fake records a call made with unexpected arguments under these names, so zero
            // means every call got the arguments the area needs.
            EXPECT_EQ(fake.Count("cache with other arguments") +
                          fake.Count("list with other arguments") +
                          fake.Count("combine with other arguments"),
                      0);
            // Checked on every path, including a failed adjust or lookup, which must still give
            // the token handle back.
            EXPECT_EQ(fake.openTokens, 0) << "the token handle is closed";
            const std::string text = app::ReportText(r);
            if (c.outcome == AreaOutcome::Done) {
                // A step that ran reports its measured difference, here one availStep, and the
                // report line shows it as "<area>: 10 MB".
                EXPECT_EQ(r.areas[0].freedBytes, int64_t(10 * kMb));
                EXPECT_TRUE(Contains(text, std::string(app::AreaName(a.area)) + ": 10 MB")) << text;
            } else {
                // A skipped step frees nothing and takes no figure of its own: the single sample
                // is the release's opening one.
                EXPECT_EQ(r.areas[0].freedBytes, 0);
                EXPECT_EQ(fake.samples, 1) << "a skipped step takes no figure";
                EXPECT_TRUE(Contains(
                    text, std::string(app::AreaName(a.area)) + ": " + app::SkipReason(c.outcome)))
                    << text;
                // No line of the report may end in a megabyte figure, since the only area line
                // carries its skip reason instead.
                EXPECT_FALSE(Contains(text, " MB\r\n") || text.ends_with(" MB")) << text;
            }
        }
    }
}

// The exact texts a skipped area shows; the window's balloon test expects these same strings.
TEST(ReleaseAreas, SkipReasonsAreTheProgramsTexts) {
    EXPECT_STREQ(app::SkipReason(AreaOutcome::NeedsAdmin), "需要管理员权限");
    EXPECT_STREQ(app::SkipReason(AreaOutcome::Unsupported), "此系统不支持");
}

// The file cache fails as unimplemented while everything else succeeds, so all eight areas run and
// only that one is Unsupported.
TEST(ReleaseAreas, AllAreasRunInOrderAndOneFailureStopsNoOther) {
    FakeProcesses fake;
    fake.processes = {{4, "a.exe"}, {8, "b.exe"}};
    fake.cacheResult = FALSE;
    fake.cacheError = ERROR_CALL_NOT_IMPLEMENTED;
    fake.privileges[kProfile] = Token::Held;
    fake.volumes = {{"C:\\"}};
    fake.availStep = 5 * kMb;
    const app::ReleaseReport r = RunOnce(Every());
    // The calls in order: list the processes, check and enable the debug privilege, trim each
    // process, enable the quota privilege for the cache, enable the profile privilege once for all
    // five areas that share it, then open and flush the one fixed volume.
    EXPECT_EQ(fake.Calls(),
              (std::vector<std::string>{"enum", "holds SeDebugPrivilege", "adjust SeDebugPrivilege",
                                        "trim 4", "trim 8", "adjust SeIncreaseQuotaPrivilege",
                                        "cache", "adjust SeProfileSingleProcessPrivilege", "list 3",
                                        "list 4", "list 5", "combine", "registry",
                                        "open \\\\.\\C: for writing", "flush C:"}));
    // One entry per area, in the order of app::kMemoryAreas.
    ASSERT_EQ(r.areas.size(), 8u);
    const AreaOutcome expected[] = {AreaOutcome::Done, AreaOutcome::Unsupported, AreaOutcome::Done,
                                    AreaOutcome::Done, AreaOutcome::Done,        AreaOutcome::Done,
                                    AreaOutcome::Done, AreaOutcome::Done};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(r.areas[i].area, app::kMemoryAreas[i]);
        EXPECT_EQ(r.areas[i].outcome, expected[i]) << i;
        // Every step that ran freed one availStep, 5 MB; the skipped one reports zero.
        EXPECT_EQ(r.areas[i].freedBytes, expected[i] == AreaOutcome::Done ? int64_t(5 * kMb) : 0);
    }
    // The total covers the whole release: before the first step to after the last.
    EXPECT_EQ(r.after.ullAvailPhys - r.before.ullAvailPhys, 35 * kMb);
    // Seven steps ran at 5 MB each: 7 * 5 = 35 MB. The skipped cache took no figure, so it adds
    // nothing to the total.
    EXPECT_DOUBLE_EQ(app::FreedMegabytes(r), 35.0);
    // The total line comes first, then one line per area in release order, joined by "\r\n" with
    // no trailing break.
    EXPECT_EQ(app::ReportText(r),
              "本次共释放 35 MB 内存!\r\n进程工作集: 5 MB\r\n系统文件缓存: 此系统不支持\r\n"
              "已修改页面列表: 5 MB\r\n备用列表: 5 MB\r\n低优先级备用列表: 5 MB\r\n"
              "组合页面列表: 5 MB\r\n注册表缓存: 5 MB\r\n已修改文件缓存: 5 MB");
    // Each volume opened for the flush is closed again.
    EXPECT_EQ(fake.openVolumes, 0) << "every volume handle is closed";
}

// The modified file cache: every fixed local volume opened for writing and
// flushed; one that refuses is named and stops no other.
TEST(ReleaseAreas, EveryFixedVolumeIsFlushedAndOneThatRefusesIsNamed) {
    using Volume = FakeProcesses::Volume;
    // Only C: and D: keep the default drive type; the removable, remote and optical drives must
    // never be opened or flushed.
    const std::vector<Volume> kMachine = {{"C:\\"},
                                          {"D:\\"},
                                          {"E:\\", DRIVE_REMOVABLE},
                                          {"F:\\", DRIVE_REMOTE},
                                          {"G:\\", DRIVE_CDROM}};
    // openC and openD are the errors returned when opening each volume, flushD says whether D:
    // accepts the flush, and noVolumes makes both C: and D: refuse it.
    const struct Case {
        const char* what;
        DWORD openC = ERROR_SUCCESS, openD = ERROR_SUCCESS;
        bool flushD = true;
        bool noVolumes = false;
        AreaOutcome outcome;
        std::vector<std::string> refused, flushed;
    } kCases[] = {
        {"both fixed volumes flushed", {}, {}, true, false, AreaOutcome::Done, {}, {"C:", "D:"}},
        {"D: refuses the flush", {}, {}, false, false, AreaOutcome::Done, {"D:"}, {"C:", "D:"}},
        {"C: cannot be opened",
         ERROR_SHARING_VIOLATION,
         {},
         true,
         false,
         AreaOutcome::Done,
         {"C:"},
         {"D:"}},
        {"not elevated: no volume opens for writing",
         ERROR_ACCESS_DENIED,
         ERROR_ACCESS_DENIED,
         true,
         false,
         AreaOutcome::NeedsAdmin,
         {},
         {}},
        {"no volume flushes", {}, {}, false, true, AreaOutcome::Unsupported, {}, {"C:", "D:"}},
    };
    // One volume that flushes makes the step Done, and any volume that failed is listed. If both
    // fail to open with access denied the step is NeedsAdmin. If both open but neither flushes it
    // is Unsupported and no volume is listed.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        FakeProcesses fake;
        fake.availStep = 3 * kMb;
        fake.volumes = kMachine;
        // Entries 0 and 1 of kMachine are C: and D:.
        fake.volumes[0].openError = c.openC;
        fake.volumes[1].openError = c.openD;
        fake.volumes[1].flushes = c.flushD;
        if (c.noVolumes) fake.volumes[0].flushes = fake.volumes[1].flushes = false;
        const app::ReleaseReport r = RunOnce(Only(MemoryArea::ModifiedFileCache));
        ASSERT_EQ(r.areas.size(), 1u);
        EXPECT_EQ(r.areas[0].outcome, c.outcome);
        EXPECT_EQ(r.refusedVolumes, c.refused);
        // Only the fixed ones, each opened once for writing.
        EXPECT_EQ(fake.Count("open \\\\.\\C: for writing"), 1);
        EXPECT_EQ(fake.Count("open \\\\.\\D: for writing"), 1);
        // No recorded call may name a drive that is not fixed.
        for (const char* other : {"E:", "F:", "G:"})
            for (const std::string& call : fake.Calls())
                EXPECT_EQ(call.find(other), std::string::npos) << call;
        // A volume counts as flushed when its flush call was made, whether or not the volume
        // accepted it.
        for (const char* v : {"C:", "D:"}) {
            const bool flushed =
                std::find(c.flushed.begin(), c.flushed.end(), v) != c.flushed.end();
            EXPECT_EQ(fake.Count(std::string("flush ") + v), flushed ? 1 : 0) << v;
        }
        EXPECT_EQ(fake.openVolumes, 0);
        const std::string text = app::ReportText(r);
        // The area line shows 3 MB when Done, or the skip reason; with a refusal the first refused
        // volume follows in parentheses, e.g. "...: 3 MB (未能刷新 D:)".
        const std::string line =
            std::string(app::AreaName(MemoryArea::ModifiedFileCache)) + ": " +
            (c.outcome == AreaOutcome::Done ? "3 MB" : app::SkipReason(c.outcome));
        EXPECT_TRUE(
            Contains(text, c.refused.empty() ? line : line + " (未能刷新 " + c.refused[0] + ")"))
            << text;
    }
    // A machine without a fixed volume has no file cache to write out.
    FakeProcesses bare;
    // The only drive is removable, so no volume qualifies and the step reports Unsupported.
    bare.volumes = {{"A:\\", DRIVE_REMOVABLE}};
    EXPECT_EQ(RunOnce(Only(MemoryArea::ModifiedFileCache)).areas[0].outcome,
              AreaOutcome::Unsupported);
}

// One Privileges shared over three runs: the quota privilege is never assigned, so areas[1] (the
// file cache) is NeedsAdmin each time, while areas[4] (the low-priority standby list) succeeds
// each time under the profile privilege.
TEST(ReleaseAreas, PrivilegesAreEnabledOnceAndNotAskedAgain) {
    FakeProcesses fake;
    fake.privileges[kQuota] = Token::NotAllAssigned;
    app::Privileges privileges;
    const std::atomic<bool> never{false};
    for (int i = 0; i < 3; ++i) {
        const app::ReleaseReport r = app::RunRelease(Every(), privileges, never);
        EXPECT_EQ(r.areas[1].outcome, AreaOutcome::NeedsAdmin);
        EXPECT_EQ(r.areas[4].outcome, AreaOutcome::Done);
    }
    // Each privilege is adjusted once and the result is remembered, whether or not it was granted.
    EXPECT_EQ(fake.Count("adjust SeIncreaseQuotaPrivilege"), 1);
    EXPECT_EQ(fake.Count("adjust SeProfileSingleProcessPrivilege"), 1);
    EXPECT_EQ(fake.Count("cache"), 0) << "not held: never asked";
    // The granted profile privilege lets the standby-list call run on every one of the three runs.
    EXPECT_EQ(fake.Count("list 4"), 3);
}

// Each process is opened with the rights a trim needs and no more, so one
// that refuses full access is trimmed all the same.
TEST(ReleaseAccess, ProcessesAreOpenedWithTheLeastAccessATrimNeeds) {
    // The two rights sets the release may ask for: set-quota with the limited query right, or
    // set-quota with the full query right when the fake reports that the limited right is not
    // available.
    constexpr DWORD kTrim = PROCESS_SET_QUOTA | PROCESS_QUERY_LIMITED_INFORMATION;
    constexpr DWORD kOldTrim = PROCESS_SET_QUOTA | PROCESS_QUERY_INFORMATION;
    const struct Case {
        const char* what;
        bool noLimitedRight;
        DWORD asked;
        int trimmed, inaccessible;
    } kCases[] = {
        {"the limited query right", false, kTrim, 3, 1},
        {"a system without it: the full query right", true, kOldTrim, 2, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        FakeProcesses fake;
        fake.noLimitedRight = c.noLimitedRight;
        fake.processes = {{4, "full.exe"},
                          {8, "quota-and-limited.exe", true, kTrim},
                          {12, "quota-and-query.exe", true, kOldTrim},
                          {16, "query-only.exe", true, PROCESS_QUERY_INFORMATION}};
        const app::ReleaseReport r = RunOnce(app::ReleaseChoices{});
        EXPECT_EQ(r.trimmed, c.trimmed);
        EXPECT_EQ(r.inaccessible, c.inaccessible);
        // Each open is recorded as a pid with the rights asked; the program's own process is
        // opened with other rights and is left out here.
        for (const auto& [pid, access] : fake.opened) {
            if (pid == GetCurrentProcessId()) continue;
            EXPECT_EQ(access, c.asked) << pid;
        }
        // Five opens: the program's own process plus each of the four processes once.
        EXPECT_EQ(fake.opened.size(), 5u) << "the program's own process, then each once";
    }
}

TEST(ReleaseAccess, TheDebugPrivilegeIsEnabledOnceWhenHeldAndNeverAskedWhenNot) {
    // Over three runs with one Privileges, the debug privilege is checked once; it is enabled only
    // when held, and the trims run every time either way.
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        FakeProcesses fake;
        fake.processes = {{4, "a.exe"}};
        if (!held) fake.privileges["SeDebugPrivilege"] = Token::NotAllAssigned;
        app::Privileges privileges;
        const std::atomic<bool> never{false};
        for (int i = 0; i < 3; ++i) app::RunRelease(app::ReleaseChoices{}, privileges, never);
        EXPECT_EQ(fake.Count("holds SeDebugPrivilege"), 1);
        EXPECT_EQ(fake.Count("adjust SeDebugPrivilege"), held ? 1 : 0);
        EXPECT_EQ(fake.Count("trim 4"), 3);
        EXPECT_EQ(fake.openTokens, 0);
    }
}

// Default ReleaseChoices turn on only the working sets: no privilege other than debug, and no area
// call.
TEST(ReleaseAreas, NothingButTheWorkingSetsByDefault) {
    FakeProcesses fake;
    fake.processes = {{4, "a.exe"}};
    const app::ReleaseReport r = RunOnce(app::ReleaseChoices{});
    EXPECT_EQ(fake.Calls(), (std::vector<std::string>{"enum", "holds SeDebugPrivilege",
                                                      "adjust SeDebugPrivilege", "trim 4"}));
    ASSERT_EQ(r.areas.size(), 1u);
    EXPECT_EQ(r.areas[0].area, MemoryArea::WorkingSets);
}

// Matching is by file name only and ignores case, also for non-ASCII names and device paths. An
// excluded entry given as a path counts by its file name. Part of a name, a folder name, or a name
// without its extension does not match.
TEST(ReleaseExclusions, AnExcludedNameIsNeverTrimmedWhateverItsCase) {
    const struct Case {
        const char* image;
        const char* excluded;
        bool spared;
    } cases[] = {
        {"C:\\Games\\game.exe", "game.exe", true},
        {"C:\\Games\\GAME.EXE", "game.exe", true},
        {"C:\\Games\\Game.Exe", "GAME.exe", true},
        {"\\Device\\HarddiskVolume2\\Games\\game.exe", "game.exe", true},
        {"C:\\游戏\\游戏.exe", "游戏.EXE", true},
        {"C:\\Games\\game.exe", "C:\\Other\\GAME.exe", true},  // a path: its file name counts
        {"C:\\Games\\mygame.exe", "game.exe", false},
        {"C:\\game.exe\\run.exe", "game.exe", false},
        {"C:\\Games\\game.exe", "game", false},
        // A trail byte that reads as "\" is part of its character, not a folder.
        {"C:\\x\\\xD5\x5C.exe", "\xD5\x5C.exe", true},
        {"C:\\x\\\xD5\x5C.exe", "\xD6\x5C.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " / " + c.excluded);
        FakeProcesses fake;
        // pids 4 and 12 never match the exclusion; only pid 8 is spared or trimmed, depending on
        // the case.
        fake.processes = {{4, "C:\\Windows\\explorer.exe"}, {8, c.image}, {12, "C:\\x\\y.exe"}};
        app::ReleaseChoices choices;
        // "other.exe" shows that a list with several names still matches each of them.
        choices.excluded = {"other.exe", c.excluded};
        const app::ReleaseReport r = RunOnce(choices);
        const std::vector<DWORD> trimmed =
            c.spared ? std::vector<DWORD>{4, 12} : std::vector<DWORD>{4, 8, 12};
        EXPECT_EQ(fake.trimmedPids, trimmed);
        EXPECT_EQ(r.excluded, c.spared ? 1 : 0);
        EXPECT_EQ(r.trimmed, c.spared ? 2 : 3);
    }
}

TEST(ReleaseExclusions, UnreadableNamesAndUnopenableProcessesDoNotStopTheRelease) {
    FakeProcesses fake;
    // pid 8 cannot be opened and counts as inaccessible, not as excluded, though its name matches.
    // pid 12 is excluded. pids 4, 16 and 20 are trimmed.
    fake.processes = {{4, ""},  // its name cannot be read: trimmed all the same
                      {8, "C:\\game.exe", false},
                      {12, "C:\\GAME.EXE"},
                      {16, "C:\\a.exe"},
                      {20, ""}};
    app::ReleaseChoices choices = Every();
    choices.excluded = {"game.exe"};
    const app::ReleaseReport r = RunOnce(choices);
    EXPECT_EQ(fake.trimmedPids, (std::vector<DWORD>{4, 16, 20}));
    EXPECT_EQ(r.trimmed, 3);
    EXPECT_EQ(r.excluded, 1);
    EXPECT_EQ(r.inaccessible, 1);
    // Trim failures and exclusions inside the working-set step do not keep the later areas from
    // running.
    EXPECT_EQ(r.areas.size(), app::kMemoryAreaCount) << "every area ran";
}

// The worker: a fake whose trims wait for the test, and a callback counter.
class Engine : public ::testing::Test {
  protected:
    // Replaces the fake's default processes with 20 processes, pids 4 to 80.
    void SetUp() override {
        fake.processes = {};
        for (DWORD pid = 1; pid <= 20; ++pid) fake.processes.push_back({pid * 4, "p.exe"});
    }
    // Polls through PumpUntil until the engine's callback has run at least once, or gives up at
    // the limit.
    bool WaitReport(std::chrono::milliseconds limit = 10s) {
        return testing_support::PumpUntil([&] { return finished.load() > 0; }, limit);
    }
    FakeProcesses fake;
    // Counts callback runs; atomic because the engine runs the callback while the test's wait loop
    // reads it.
    std::atomic<int> finished{0};
};

// Request returns true when it starts a new release; TakeReport hands the report out once and then
// returns empty.
TEST_F(Engine, TheReleaseRunsOffTheCallersThreadAndReportsOnce) {
    app::ReleaseEngine engine([&] { ++finished; });
    EXPECT_TRUE(engine.Request(app::ReleaseTrigger::TrayCommand, app::ReleaseChoices{}));
    ASSERT_TRUE(WaitReport());
    std::optional<app::ReleaseReport> r = engine.TakeReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->trigger, app::ReleaseTrigger::TrayCommand);
    EXPECT_EQ(r->trimmed, 20);
    EXPECT_FALSE(engine.TakeReport()) << "a report is taken once";
    EXPECT_FALSE(engine.Busy());
    std::lock_guard g(fake.lock);
    ASSERT_EQ(fake.trimThreads.size(), 20u);
    // The fake records the thread of each trim under its lock; none may be the test's thread.
    for (DWORD t : fake.trimThreads) EXPECT_NE(t, GetCurrentThreadId());
}

TEST_F(Engine, RequestsDuringAReleaseJoinItInsteadOfRunningAgain) {
    // The first trim blocks until LetTrimsGo, so the release is still under way when the next two
    // requests arrive.
    fake.HoldTrimsFrom(1);
    app::ReleaseEngine engine([&] { ++finished; });
    EXPECT_TRUE(engine.Request(app::ReleaseTrigger::Button, app::ReleaseChoices{}));
    ASSERT_TRUE(fake.WaitTrimsBegun(1)) << "the release never reached its first trim";
    EXPECT_TRUE(engine.Busy());
    // A request made while a release is under way returns false and is counted in that release's
    // joinedRequests, whatever its trigger or choices.
    EXPECT_FALSE(engine.Request(app::ReleaseTrigger::TrayCommand, app::ReleaseChoices{}));
    EXPECT_FALSE(engine.Request(app::ReleaseTrigger::Interval, Every()));
    fake.LetTrimsGo();
    ASSERT_TRUE(WaitReport());
    EXPECT_EQ(fake.Trims(), 20u);
    const auto r = engine.TakeReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->joinedRequests, 2);
    // The report keeps the trigger of the request that started the release.
    EXPECT_EQ(r->trigger, app::ReleaseTrigger::Button);
    // Once it is over, the next request is a release of its own.
    EXPECT_TRUE(engine.Request(app::ReleaseTrigger::Interval, app::ReleaseChoices{}));
    ASSERT_TRUE(testing_support::PumpUntil([&] { return finished.load() == 2; }, 10s));
    {
        testing_support::Watchdog bound("the release worker, stopped when idle");
        // Called once the worker is idle, so Stop ends nothing half done and the counts below are
        // final.
        engine.Stop();  // the worker has ended: what it did is all it did
    }
    EXPECT_EQ(finished.load(), 2);
    // Three requests gave one release and the fourth its own: two process listings.
    EXPECT_EQ(fake.Count("enum"), 2) << "one release for the three requests, one for the fourth";
}

// A command waiting for its release knows which report answers it.
TEST_F(Engine, EachRequestIsToldWhichReleaseAnswersIt) {
    fake.HoldTrimsFrom(1);
    app::ReleaseEngine engine([&] { ++finished; });
    // Request writes the run number of the release that answers the call into the optional out
    // parameter.
    uint64_t first = 0, joined = 0, next = 0;
    EXPECT_TRUE(engine.Request(app::ReleaseTrigger::Button, app::ReleaseChoices{}, &first));
    ASSERT_TRUE(fake.WaitTrimsBegun(1));
    EXPECT_FALSE(engine.Request(app::ReleaseTrigger::CommandLine, app::ReleaseChoices{}, &joined));
    EXPECT_EQ(joined, first) << "joined: the release under way answers it";
    fake.LetTrimsGo();
    ASSERT_TRUE(WaitReport());
    const auto r = engine.TakeReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->run, first);
    EXPECT_TRUE(engine.Request(app::ReleaseTrigger::CommandLine, app::ReleaseChoices{}, &next));
    // Run numbers go up by one per release.
    EXPECT_EQ(next, first + 1) << "a release of its own";
    ASSERT_TRUE(testing_support::PumpUntil([&] { return finished.load() == 2; }, 10s));
    const auto second = engine.TakeReport();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->run, next);
    EXPECT_EQ(second->trigger, app::ReleaseTrigger::CommandLine);
}

// The third trim is under way when the program stops the worker: that trim
// ends, no other begins, nothing is reported, and later requests are refused.
TEST_F(Engine, StoppingMidReleaseWaitsForTheCurrentStepOnlyAndReportsNothing) {
    fake.processes.clear();
    // 1000 processes keep the release far from its end, and the hold blocks the third trim.
    for (DWORD pid = 1; pid <= 1000; ++pid) fake.processes.push_back({pid * 4, "p.exe"});
    fake.HoldTrimsFrom(3);
    auto engine = std::make_unique<app::ReleaseEngine>([&] { ++finished; });
    ASSERT_TRUE(engine->Request(app::ReleaseTrigger::Button, Every()));
    ASSERT_TRUE(fake.WaitTrimsBegun(3)) << "the release never reached its third trim";
    EXPECT_TRUE(engine->Busy()) << "a release is under way";
    {
        testing_support::Watchdog bound("the release worker, stopped mid-release");
        // Under a watchdog so that a Stop which never returns fails the test instead of hanging
        // it.
        engine->Stop();
    }
    // The fake saw the stop request, and Stop returned only after the held trim ended; the next
    // 997 trims and every later area never started.
    EXPECT_TRUE(fake.StopAsked());
    EXPECT_EQ(fake.Trims(), 3u) << "the trim under way ended and no other began";
    EXPECT_EQ(fake.Count("cache"), 0) << "the areas after it were left undone";
    EXPECT_FALSE(engine->Busy());
    // A release cut short produces no report, and the callback never runs (finished stays 0).
    EXPECT_FALSE(engine->TakeReport()) << "a release cut short reports nothing";

    uint64_t run = 0;
    // A stopped engine refuses every later request and starts no release.
    EXPECT_FALSE(engine->Request(app::ReleaseTrigger::Hotkey, Every(), &run))
        << "a request after stopping starts nothing";
    {
        testing_support::Watchdog bound("the release engine's end, after a stop");
        engine.reset();
    }
    EXPECT_EQ(fake.Count("enum"), 1);
    EXPECT_EQ(fake.Trims(), 3u);
    EXPECT_EQ(finished.load(), 0);
}

// Stopped while it holds a privilege for the file cache: that call ends, the
// memory lists after it are not touched, and the token is given back.
TEST_F(Engine, StoppingDuringAPrivilegedAreaEndsAfterItsCallAndClosesTheToken) {
    // engine is declared before the hook so the hook can reach it by reference once the engine
    // exists.
    std::unique_ptr<app::ReleaseEngine> engine;
    // The fake calls reached with each call name as the release makes it; on "cache" the hook
    // stops the engine from its own worker thread.
    fake.reached = [&](const std::string& call) {
        if (call == "cache") engine->Stop();  // on the worker: asks, does not wait
    };
    engine = std::make_unique<app::ReleaseEngine>([&] { ++finished; });
    ASSERT_TRUE(engine->Request(app::ReleaseTrigger::Button, Every()));
    // Polls Busy, because the callback never runs for a release cut short.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !engine->Busy(); }, 10s))
        << "the worker did not end after the stop";
    EXPECT_EQ(fake.Count("cache"), 1);
    // The file cache call finished, but no memory list area after it began.
    EXPECT_EQ(fake.Count("list 3") + fake.Count("list 4") + fake.Count("combine"), 0)
        << "nothing after the area under way";
    EXPECT_FALSE(engine->Request(app::ReleaseTrigger::Interval, Every()));
    {
        testing_support::Watchdog bound("the release engine's end, after a stop from its worker");
        engine.reset();
    }
    // The quota privilege's token was closed even though the stop came in the middle of that area.
    EXPECT_EQ(fake.openTokens, 0) << "the token handle is closed";
    EXPECT_EQ(fake.Count("enum"), 1) << "the request after the stop started nothing";
    EXPECT_EQ(finished.load(), 0);
}

// An error the release cannot handle (no memory to list the processes): the
// worker lives on, reports the release as ended by an error, and runs the next.
TEST_F(Engine, AReleaseEndedByAnErrorIsReportedAsSuchAndTheNextOneRuns) {
    // The process listing throws, so the release ends before any area finishes.
    fake.enumThrows = true;
    app::ReleaseEngine engine([&] { ++finished; });
    ASSERT_TRUE(engine.Request(app::ReleaseTrigger::Button, Every()));
    ASSERT_TRUE(WaitReport());
    const auto r = engine.TakeReport();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->failed);
    // The report is marked failed and lists no area, and its text adds the line saying the rest
    // was not done.
    EXPECT_TRUE(r->areas.empty()) << "no area is reported as done or skipped";
    EXPECT_FALSE(engine.Busy());
    const std::string text = app::ReportText(*r);
    EXPECT_NE(text.find("\r\n释放因错误中止，其余步骤未完成"), std::string::npos) << text;

    // The worker survived the error: the next request runs a full release, trims all 20 processes
    // and reports no failure.
    fake.enumThrows = false;
    ASSERT_TRUE(engine.Request(app::ReleaseTrigger::Button, app::ReleaseChoices{}));
    ASSERT_TRUE(testing_support::PumpUntil([&] { return finished.load() == 2; }, 10s));
    const auto next = engine.TakeReport();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->failed);
    EXPECT_EQ(next->trimmed, 20);
    EXPECT_EQ(app::ReportText(*next).find("释放因错误中止"), std::string::npos);
}

}  // namespace
