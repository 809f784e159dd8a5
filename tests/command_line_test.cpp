// The command line: what each argument asks for, the usage, the exit code and
// the text a release's outcome gives, how a request and its answer travel
// between two instances, and the running window's part: it runs the release
// handed to it as its own and answers once that release has reported.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/command_release.h"
#include "app/history_window.h"
#include "app/language.h"
#include "app/main_window.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "win/text.h"

namespace {

using namespace std::chrono_literals;
using app::AreaChoice;
using app::AreaOutcome;
using app::CommandError;
using app::CommandKind;
using app::CommandLine;
using app::CommandOutcome;
using app::MemoryArea;

// Sets just the listed areas in an all-false choice, so an empty list gives a choice with nothing
// chosen, which differs from an absent choice; an area listed twice is simply set twice.
AreaChoice Areas(std::initializer_list<MemoryArea> areas) {
    AreaChoice chosen{};
    for (MemoryArea a : areas) chosen[size_t(a)] = true;
    return chosen;
}

// With no areas, the expected line is a release without a choice of its own, which the case names
// below call a release with Config.ini's areas; the third member stays empty because only a bad
// line carries text.
CommandLine Release(std::optional<AreaChoice> areas = std::nullopt) {
    return {CommandKind::Release, areas, {}};
}
// The text is what the parser names as not understood: the whole switch for a malformed one, the
// single area word for an unknown area, and the whole list when the separator is wrong.
CommandLine Bad(const wchar_t* what) { return {CommandKind::Bad, std::nullopt, what}; }

// The table pins the rules: no arguments give a default `CommandLine`, "/?" wins over any other
// argument (even a bad one), the hand-over switch must stand alone, and an empty argument is shown
// as two quote marks.
TEST(CommandLineParse, EachArgumentAsksForWhatItSays) {
    using enum MemoryArea;
    const struct {
        const char* name;
        std::vector<std::wstring> arguments;
        CommandLine expected;
    } kCases[] = {
        {"nothing: the program as usual", {}, {}},
        {"release with Config.ini's areas", {L"/release"}, Release()},
        {"any case", {L"/ReLeAsE"}, Release()},
        {"a dash for the slash", {L"-release"}, Release()},
        {"one area", {L"/release:ws"}, Release(Areas({WorkingSets}))},
        {"every area",
         {L"/release:ws,cache,modified,standby,standby0,combined,registry,volumes"},
         Release(Areas({WorkingSets, FileCache, ModifiedList, StandbyList, LowPriorityStandbyList,
                        CombinedPageLists, RegistryCache, ModifiedFileCache}))},
        {"standby: the standby lists, not the low-priority one only",
         {L"/release:standby"},
         Release(Areas({StandbyList}))},
        {"standby0: the low-priority standby list",
         {L"/release:standby0"},
         Release(Areas({LowPriorityStandbyList}))},
        {"areas in any case and order, blanks around them",
         {L"/release:VOLUMES, Cache ,combined"},
         Release(Areas({FileCache, CombinedPageLists, ModifiedFileCache}))},
        {"an area twice", {L"/release:registry,registry"}, Release(Areas({RegistryCache}))},
        {"help", {L"/?"}, {CommandKind::Usage, std::nullopt, {}}},
        {"help with a dash", {L"-?"}, {CommandKind::Usage, std::nullopt, {}}},
        {"help beside a release", {L"/release", L"/?"}, {CommandKind::Usage, std::nullopt, {}}},
        {"help beside a bad switch", {L"/nonsense", L"/?"}, {CommandKind::Usage, std::nullopt, {}}},
        {"the elevated restart",
         {win::Wide(app::kHandOverSwitch)},
         {CommandKind::HandOver, std::nullopt, {}}},
        {"a switch no version knows", {L"/bogus"}, Bad(L"/bogus")},
        {"a release without its slash", {L"release"}, Bad(L"release")},
        {"a longer word", {L"/releases"}, Bad(L"/releases")},
        {"areas after an equals sign", {L"/release=ws"}, Bad(L"/release=ws")},
        {"a colon with no area", {L"/release:"}, Bad(L"/release:")},
        {"an empty area at the end", {L"/release:ws,"}, Bad(L"/release:ws,")},
        {"an empty area between two", {L"/release:ws,,cache"}, Bad(L"/release:ws,,cache")},
        {"an area no version knows", {L"/release:ws,swap"}, Bad(L"swap")},
        {"areas with another separator", {L"/release:ws;cache"}, Bad(L"ws;cache")},
        {"a release twice", {L"/release", L"/release"}, Bad(L"/release")},
        {"a word after the release", {L"/release", L"now"}, Bad(L"now")},
        {"a lone slash", {L"/"}, Bad(L"/")},
        {"an empty argument, named as such", {L""}, Bad(L"\"\"")},
        {"the elevated restart with more", {L"/handover", L"/release"}, Bad(L"/release")},
    };
    // The name is streamed so that a failure says which case broke.
    for (const auto& c : kCases)
        EXPECT_EQ(app::ParseCommandLine(c.arguments), c.expected) << c.name;
}

// Builds each switch from `AreaToken` itself, so an area whose word the parser does not accept
// fails here.
TEST(CommandLineParse, EachAreasWordPicksThatAreaAlone) {
    for (MemoryArea area : app::kMemoryAreas) {
        const std::wstring argument = std::wstring(L"/release:") + app::AreaToken(area);
        EXPECT_EQ(app::ParseCommandLine({argument}), Release(Areas({area})))
            << win::Narrow(argument);
    }
}

// The first token, the program's path, is dropped; quotes keep blanks inside one argument, while
// an unquoted blank splits "ws," from "cache" into two arguments.
TEST(CommandLineParse, TheArgumentsAreSplitAsTheRuntimeSplitsThem) {
    const struct {
        const wchar_t* line;
        std::vector<std::wstring> arguments;
    } kCases[] = {
        {L"Vantorel.exe", {}},
        {L"\"C:\\Program Files\\Vantorel\\Vantorel.exe\" /release", {L"/release"}},
        {L"\"C:\\程序 目录\\Vantorel.exe\"  /release:ws,cache ", {L"/release:ws,cache"}},
        {L"Vantorel.exe \"/release:ws, cache\"", {L"/release:ws, cache"}},
        {L"Vantorel.exe /release:ws, cache", {L"/release:ws,", L"cache"}},
        {L"", {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(app::ArgumentsOf(c.line), c.arguments) << win::Narrow(c.line);
}

// `saved_` is initialised when the fixture is built, before the test body switches languages, and
// `TearDown` puts it back so a later test does not run in the language this one left.
class InLanguage : public ::testing::Test {
  protected:
    void TearDown() override { app::SetUiLanguage(saved_); }
    app::Language saved_ = app::UiLanguage();
};

// Each area must appear as a table row: the token indented by four spaces and followed by two, as
// the "standby0" row shows in full.
TEST_F(InLanguage, TheUsageNamesEverySwitchAndAreaInEitherLanguage) {
    for (app::Language language : {app::Language::Chinese, app::Language::English}) {
        app::SetUiLanguage(language);
        const std::wstring usage = app::UsageText();
        const bool english = language == app::Language::English;
        EXPECT_EQ(usage.rfind(english ? L"Usage: Vantorel.exe" : L"用法: Vantorel.exe", 0), 0u)
            << win::Narrow(usage);
        for (const wchar_t* word :
             {L"/release", L"/release:", L"/?", L"Config.ini", L"History.csv"})
            EXPECT_NE(usage.find(word), std::wstring::npos) << win::Narrow(word);
        for (MemoryArea area : app::kMemoryAreas)
            EXPECT_NE(usage.find(std::wstring(L"    ") + app::AreaToken(area) + L"  "),
                      std::wstring::npos)
                << app::AreaName(area);
        EXPECT_NE(usage.find(english ? L"    standby0  Low-priority standby list"
                                     : L"    standby0  低优先级备用列表"),
                  std::wstring::npos);
        EXPECT_NE(usage.find(english ? L"Exit codes: 0" : L"退出代码: 0"), std::wstring::npos);
        // For a bad argument the usage starts with "Not understood: <argument>" and a blank line;
        // taking everything after the first "\r\n\r\n" (+4 skips those four characters) must give
        // exactly the plain usage.
        const std::wstring bad = app::UsageText(L"/bogus");
        EXPECT_EQ(
            bad.rfind(english ? L"Not understood: /bogus\r\n\r\n" : L"无法识别: /bogus\r\n\r\n", 0),
            0u)
            << win::Narrow(bad);
        EXPECT_EQ(bad.substr(bad.find(L"\r\n\r\n") + 4), usage);
    }
}

// Builds a report in which each listed area has its outcome; the third field of each entry is left
// at 0, and `refusedVolumes` and `stopped` keep their defaults.
app::ReleaseReport Report(std::initializer_list<std::pair<MemoryArea, AreaOutcome>> areas) {
    app::ReleaseReport r;
    for (const auto& [area, outcome] : areas) r.areas.push_back({area, outcome, 0});
    return r;
}

// The third argument of `OutcomeOf` marks a joined release. The cases rank the codes: 0 when every
// chosen area is done or none was chosen; 1 when an area is skipped; 2 when the release stopped
// early or the history was not written, even if an area was also skipped.
TEST(CommandOutcomes, TheExitCodeSaysWhetherEveryChosenAreaRan) {
    using enum MemoryArea;
    using enum AreaOutcome;
    // The modified file cache reports Done here, yet the two refused volumes alone make the code
    // 1.
    app::ReleaseReport volumesRefused = Report({{WorkingSets, Done}, {ModifiedFileCache, Done}});
    volumesRefused.refusedVolumes = {"D:", "F:"};
    app::ReleaseReport stopped = Report({{WorkingSets, Done}});
    stopped.stopped = true;
    const struct {
        const char* name;
        app::ReleaseReport report;
        bool historyKept;
        int code;
    } kCases[] = {
        {"every chosen area done", Report({{WorkingSets, Done}, {StandbyList, Done}}), true, 0},
        {"nothing chosen", Report({}), true, 0},
        {"an area that needs administrator rights",
         Report({{WorkingSets, Done}, {FileCache, NeedsAdmin}}), true, 1},
        {"an area the system refuses", Report({{WorkingSets, Done}, {RegistryCache, Unsupported}}),
         true, 1},
        {"a volume refused while others flushed", volumesRefused, true, 1},
        {"ended before every area ran", stopped, true, 2},
        {"the history not written", Report({{WorkingSets, Done}}), false, 2},
        {"skipped, and the history not written", Report({{FileCache, NeedsAdmin}}), false, 2},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(app::ExitCode(app::OutcomeOf(c.report, c.historyKept, false)), c.code) << c.name;
    // Every error outcome, whatever its cause, maps to the one error code.
    for (CommandError e : {CommandError::NoAnswer, CommandError::Ended, CommandError::Failed,
                           CommandError::HistoryNotWritten})
        EXPECT_EQ(app::ExitCode(app::ErrorOutcome(e)), app::kExitError);
    EXPECT_EQ(app::ExitCode(app::OutcomeOf(Report({{WorkingSets, Done}}), true, true)), 0)
        << "a joined release that did all its areas";
}

// Only skipped areas get a line (token, localised name, reason); the refused volumes are
// upper-cased and sorted, so {"E:", "d:"} prints as "D: E:".
TEST_F(InLanguage, TheSkippedAreasAreNamedWithTheirReasons) {
    using enum MemoryArea;
    using enum AreaOutcome;
    app::SetUiLanguage(app::Language::Chinese);
    EXPECT_EQ(app::OutcomeText(app::OutcomeOf(Report({{WorkingSets, Done}}), true, false)), L"")
        << "nothing to say when all went well";
    app::ReleaseReport r = Report({{WorkingSets, Done},
                                   {FileCache, NeedsAdmin},
                                   {RegistryCache, Unsupported},
                                   {ModifiedFileCache, Done}});
    r.refusedVolumes = {"E:", "d:"};
    EXPECT_EQ(app::OutcomeText(app::OutcomeOf(r, true, false)),
              L"Vantorel: 以下区域被跳过:\r\n"
              L"  cache (系统文件缓存): 需要管理员权限\r\n"
              L"  registry (注册表缓存): 此系统不支持\r\n"
              L"  volumes (已修改文件缓存): 未能刷新 D: E:\r\n");
    app::SetUiLanguage(app::Language::English);
    // After the skipped areas come the line for a joined release and then the line for an
    // unwritten history, in that order.
    EXPECT_EQ(
        app::OutcomeText(app::OutcomeOf(Report({{ModifiedFileCache, Unsupported}}), false, true)),
        L"Vantorel: these areas were skipped:\r\n"
        L"  volumes (Modified file cache): not supported on this system\r\n"
        L"Vantorel: a release was already under way; this command waited for it to end, "
        L"and it released the areas chosen for it.\r\n"
        L"Vantorel: the release ran, but History.csv could not be written.\r\n");
    EXPECT_EQ(app::OutcomeText(app::ErrorOutcome(CommandError::NoAnswer)),
              L"Vantorel: the running Vantorel did not answer.\r\n");
}

// An absent choice must stay absent rather than come back as an empty one; a single area and
// all-but-one together catch a bit that is lost or moved.
TEST(CommandMessages, TheAreasAndTheOutcomeTravelWhole) {
    EXPECT_EQ(app::UnpackAreas(app::PackAreas(std::nullopt)), std::nullopt) << "Config.ini's areas";
    EXPECT_EQ(app::UnpackAreas(app::PackAreas(AreaChoice{})), AreaChoice{});
    for (MemoryArea area : app::kMemoryAreas) {
        EXPECT_EQ(app::UnpackAreas(app::PackAreas(Areas({area}))), Areas({area}));
        AreaChoice allBut{};
        allBut.fill(true);
        allBut[size_t(area)] = false;
        EXPECT_EQ(app::UnpackAreas(app::PackAreas(allBut)), allBut);
    }

    std::vector<CommandOutcome> outcomes;
    for (CommandError e : {CommandError::None, CommandError::NoAnswer, CommandError::Ended,
                           CommandError::Failed, CommandError::HistoryNotWritten})
        outcomes.push_back(app::ErrorOutcome(e));
    // Generates 4 × area-count outcomes: (i + 3a) % 4 gives 0 for an area left unchosen, and 1 to
    // 3 for AreaOutcome 0 to 2. For example, i = 1 and a = 2 give 7 % 4 = 3, so that area gets
    // AreaOutcome(2).
    for (int i = 0; i < 4 * int(app::kMemoryAreaCount); ++i) {
        CommandOutcome o;
        for (size_t a = 0; a < app::kMemoryAreaCount; ++a) {
            const int value = (i + int(a) * 3) % 4;  // not chosen, or each outcome
            if (value) o.areas[a] = AreaOutcome(value - 1);
        }
        o.joined = i % 2;
        // Sets bit i % 26, plus bit 25 whenever i is not a multiple of 3, so the highest bit is
        // packed alongside lower ones.
        o.refusedVolumes = (1u << (i % 26)) | (i % 3 ? 1u << 25 : 0u);
        outcomes.push_back(o);
    }
    for (const CommandOutcome& o : outcomes) {
        const auto [wp, lp] = app::PackOutcome(o);
        EXPECT_EQ(app::UnpackOutcome(wp, lp), o);
        // WPARAM is 32 bits wide in a 32-bit build, so the packed outcome must not rely on
        // wParam's upper half.
        EXPECT_LE(uint64_t(wp), 0xFFFFFFFFull) << "fits the 32-bit build's wParam";
    }
}

// The answers that reached the test's reply window, oldest first.
std::vector<CommandOutcome> answers;

// A plain window procedure has no per-test state to write to, hence the global `answers`, which
// `SetUp` clears. The `&& answer` check stops message 0 from being taken for an answer if
// registration returned 0.
LRESULT CALLBACK ReplyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    static const UINT answer = RegisterWindowMessageA(app::kCommandReleasedMessage);
    if (msg == answer && answer) {
        answers.push_back(app::UnpackOutcome(wp, lp));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The running window, with a fake system: a request sent to it as another
// start of the program sends it, and the answer that comes back.
class RunningWindow : public ::testing::Test {
  protected:
    // The fake system and processes take the place of the real calls, so the release this window
    // runs touches only the listed fake processes.
    void SetUp() override {
        answers.clear();
        processes.processes = {{8, "a.exe"}, {12, "b.exe"}};
        processes.stillThread = GetCurrentThreadId();
        ASSERT_TRUE(main.Create());
        using namespace app::main_names;
        for (const std::string& t : {kRefreshTimer, kAdviceTimer, kAutoTimer})
            main.Bind<tk::Timer>(t).SetPeriod(0);
        main.SetReleaseChoices({});  // the working sets only
        // A function-local static registers the class once per process; a second `RegisterClassW`
        // under the same name would fail in the next test's `SetUp`.
        static const ATOM replyClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ReplyProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"CommandLineTestReply";
            return RegisterClassW(&wc);
        }();
        ASSERT_TRUE(replyClass);
        // `HWND_MESSAGE` makes a message-only window: it can receive the posted answer but is
        // never shown.
        reply = CreateWindowExW(0, L"CommandLineTestReply", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(reply);
    }
    void TearDown() override {
        main.Destroy();
        DestroyWindow(reply);
    }
    // What the window answered the request with (0: not taken).
    LRESULT Ask(std::optional<AreaChoice> areas) {
        // `SendMessageW` is synchronous: it returns whether the window took the request (1) or not
        // (0), while the outcome comes later as a message posted to `reply`, whose handle travels
        // in lParam.
        static const UINT request = RegisterWindowMessageA(app::kCommandReleaseMessage);
        return SendMessageW(main.Hwnd(), request, app::PackAreas(areas),
                            reinterpret_cast<LPARAM>(reply));
    }
    // The next answer posted to `reply`, once it comes.
    std::optional<CommandOutcome> Answer(std::chrono::milliseconds limit = 10s) {
        // The main window and `reply` both live on this thread, so its messages must be pumped for
        // the release to run and the answer to arrive; the answers are handed out oldest first,
        // each one once.
        if (!testing_support::PumpUntil([&] { return !answers.empty(); }, limit))
            return std::nullopt;
        const CommandOutcome first = answers.front();
        answers.erase(answers.begin());
        return first;
    }

    // Declared before `main`, the fakes are built before the window and destroyed after it, so the
    // window never outlives them.
    testing_support::FakeSystem system;
    testing_support::FakeProcesses processes;
    app::MainWindow main;
    HWND reply = nullptr;
};

TEST_F(RunningWindow, RunsTheAreasGivenAsItsOwnReleaseAndAnswersWithItsOutcome) {
    using enum MemoryArea;
    // A failed cache call with ERROR_CALL_NOT_IMPLEMENTED makes the file cache come back as
    // Unsupported, which is why the expected exit code is 1.
    processes.cacheResult = FALSE;
    processes.cacheError = ERROR_CALL_NOT_IMPLEMENTED;
    ASSERT_EQ(Ask(Areas({WorkingSets, FileCache, StandbyList})), 1) << "taken";
    const std::optional<CommandOutcome> answer = Answer();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(main.LastReport());
    EXPECT_EQ(main.LastReport()->trigger, app::ReleaseTrigger::CommandLine);
    CommandOutcome expected;
    expected.areas[size_t(WorkingSets)] = AreaOutcome::Done;
    expected.areas[size_t(FileCache)] = AreaOutcome::Unsupported;
    expected.areas[size_t(StandbyList)] = AreaOutcome::Done;
    EXPECT_EQ(*answer, expected) << "the areas given, not the window's own";
    EXPECT_EQ(app::ExitCode(*answer), 1);
    // The window's own choice is unchanged: the areas given apply to the handed-over release only.
    EXPECT_EQ(main.Choices(), app::ReleaseChoices{}) << "the areas given, for that release only";
    ASSERT_FALSE(main.Log().history().Entries().empty());
    EXPECT_EQ(main.Log().history().Entries().back().trigger, app::ReleaseTrigger::CommandLine);

    // With no areas given, the window falls back on its own choice from `SetUp`: the working sets
    // only.
    ASSERT_EQ(Ask(std::nullopt), 1);
    const std::optional<CommandOutcome> own = Answer();
    ASSERT_TRUE(own);
    CommandOutcome workingSets;
    workingSets.areas[size_t(WorkingSets)] = AreaOutcome::Done;
    EXPECT_EQ(*own, workingSets) << "no areas given: the window's choice";
    EXPECT_EQ(app::ExitCode(*own), 0);
}

TEST_F(RunningWindow, ARequestDuringAReleaseJoinsItAndIsAnsweredWhenItEnds) {
    processes.processes.clear();
    // 30 processes at 20 ms each keep the button's release running for about 0.6 s; waiting for
    // the first trim makes sure the request arrives while it is under way.
    for (DWORD pid = 1; pid <= 30; ++pid) processes.processes.push_back({pid * 4, "p.exe"});
    processes.trimTime = 20ms;
    main.StartRelease(app::ReleaseTrigger::Button);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return processes.Trims() > 0; }));
    ASSERT_EQ(Ask(Areas({MemoryArea::RegistryCache})), 1);
    const std::optional<CommandOutcome> answer = Answer();
    ASSERT_TRUE(answer);
    // One enumeration and no registry flush show that the request joined the running release
    // instead of starting its own.
    EXPECT_EQ(processes.Count("enum"), 1) << "one release";
    EXPECT_EQ(processes.Count("registry"), 0) << "the areas of the release under way";
    EXPECT_TRUE(answer->joined);
    EXPECT_EQ(answer->areas[size_t(MemoryArea::WorkingSets)], AreaOutcome::Done);
    EXPECT_EQ(main.LastReport()->trigger, app::ReleaseTrigger::Button);
    // All 30 trims done by the time the answer arrives shows that the answer waited for the
    // release's end.
    EXPECT_EQ(processes.Trims(), 30u) << "answered once the release was over";
}

TEST_F(RunningWindow, AWindowThatEndsBeforeTheReleaseAnswersThatItEnded) {
    processes.processes.clear();
    for (DWORD pid = 1; pid <= 1000; ++pid) processes.processes.push_back({pid * 4, "p.exe"});
    processes.trimTime = 10ms;  // ten seconds
    ASSERT_EQ(Ask(std::nullopt), 1);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return processes.Trims() > 0; }));
    // Destroying the window mid-release must still answer the waiting request, with Ended.
    main.Destroy();
    const std::optional<CommandOutcome> answer = Answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, app::ErrorOutcome(CommandError::Ended));
    // The window's thread is this one: any other answer was posted before now.
    ASSERT_TRUE(testing_support::PumpPosted());
    EXPECT_TRUE(answers.empty()) << "answered once";
}

// With the reply window gone, the request is refused with 0 and no release starts.
TEST_F(RunningWindow, AReplyWindowThatIsGoneIsNotTaken) {
    DestroyWindow(reply);
    EXPECT_EQ(Ask(std::nullopt), 0);
    EXPECT_FALSE(main.ReleaseRunning());
}

// The command's side: from a thread of its own, as another process would,
// while this one's window keeps answering.
TEST_F(RunningWindow, TheCommandWaitsForTheWindowsAnswer) {
    processes.processes.clear();
    for (DWORD pid = 1; pid <= 20; ++pid) processes.processes.push_back({pid * 4, "p.exe"});
    processes.trimTime = 20ms;
    std::atomic<bool> done{false};
    CommandOutcome outcome = app::ErrorOutcome(CommandError::Failed);
    const HWND window = main.Hwnd();
    // `HandReleaseTo` blocks this second thread, while the test thread keeps pumping so that the
    // window, which lives on it, can run the release and answer.
    std::thread command([&] {
        outcome = app::HandReleaseTo(window, Areas({MemoryArea::WorkingSets}));
        done = true;
    });
    const bool answered = testing_support::PumpUntil([&] { return done.load(); }, 20s);
    // Joined before any assertion: an early return would destroy `done` and `outcome` while the
    // thread still wrote to them.
    command.join();
    ASSERT_TRUE(answered);
    CommandOutcome expected;
    expected.areas[size_t(MemoryArea::WorkingSets)] = AreaOutcome::Done;
    EXPECT_EQ(outcome, expected);
    EXPECT_EQ(processes.Trims(), 20u) << "it returned once the release was over";
    EXPECT_EQ(main.LastReport()->trigger, app::ReleaseTrigger::CommandLine);
}

// 1000 processes at 10 ms each would take about ten seconds, so the window is destroyed long
// before the release could finish, and the blocked command must come back with Ended.
TEST_F(RunningWindow, TheCommandIsToldWhenTheWindowEndsFirst) {
    processes.processes.clear();
    for (DWORD pid = 1; pid <= 1000; ++pid) processes.processes.push_back({pid * 4, "p.exe"});
    processes.trimTime = 10ms;
    std::atomic<bool> done{false};
    CommandOutcome outcome;
    const HWND window = main.Hwnd();
    std::thread command([&] {
        outcome = app::HandReleaseTo(window, std::nullopt);
        done = true;
    });
    ASSERT_TRUE(testing_support::PumpUntil([&] { return processes.Trims() > 0; }));
    main.Destroy();
    const bool answered = testing_support::PumpUntil([&] { return done.load(); }, 10s);
    command.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(outcome, app::ErrorOutcome(CommandError::Ended));
}

}  // namespace
