/*
 * Turns the program's arguments into a CommandLine, builds the help and outcome texts written for
 * the console, and packs requests and outcomes into the wParam and lParam of two registered
 * messages. ParseCommandLine reads what ArgumentsOf split, and ParseAreas and WordOf map area
 * words through kAreaWords. That table's order must match MemoryArea, because the parser and both
 * text builders index it by area. OutcomeOf turns a ReleaseReport into a CommandOutcome, which
 * ExitCode and OutcomeText read. PackOutcome and UnpackOutcome carry that outcome between
 * instances, as PackAreas and UnpackAreas carry the request.
 */
#include "app/command_line.h"

#include <shellapi.h>

#include <iterator>
#include <vector>
#include <string_view>

#include "app/language.h"
#include "win/text.h"

namespace app {
namespace {

// Compared with the switch name after its sign is dropped and the rest lower-cased.
constexpr wchar_t kHandOverName[] = L"handover";
// Compared as typed, not lowered: "?" has no case, so "/?" and "-?" both match.
constexpr wchar_t kHelpName[] = L"?";

// The areas as the command line names them, in the release's order, with
// what the user reads for each (AreaLabel).
struct AreaWord {
    MemoryArea area;
    const wchar_t* token;
};
// Indexed directly by size_t(area) in WordOf(MemoryArea), and walked in this order for the usage
// list and the skipped list.
constexpr AreaWord kAreaWords[] = {
    {MemoryArea::WorkingSets, L"ws"},
    {MemoryArea::FileCache, L"cache"},
    {MemoryArea::ModifiedList, L"modified"},
    {MemoryArea::StandbyList, L"standby"},
    {MemoryArea::LowPriorityStandbyList, L"standby0"},
    {MemoryArea::CombinedPageLists, L"combined"},
    {MemoryArea::RegistryCache, L"registry"},
    {MemoryArea::ModifiedFileCache, L"volumes"},
};
// In the order of MemoryArea, which indexes it.
constexpr bool InAreaOrder() {
    // Checked at compile time: entry i must hold the area whose value is i, and the table must
    // cover every area, so a reordered or missing entry fails the static_assert below.
    for (size_t i = 0; i < std::size(kAreaWords); ++i)
        if (size_t(kAreaWords[i].area) != i) return false;
    return std::size(kAreaWords) == kMemoryAreaCount;
}
static_assert(InAreaOrder());

// The {} in each language's text takes the per-area list UsageText builds, one indented line per
// area.
constexpr Text kUsage{
    L"用法: Vantorel.exe [/release[:区域,...] | /?]\r\n"
    L"\r\n"
    L"(无参数)  启动 Vantorel。\r\n"
    L"/release  释放 Config.ini 中选定的内存区域, 不显示窗口, 记入 History.csv, "
    L"然后退出。Vantorel 已在运行时由它释放, 本命令等它释放完毕。\r\n"
    L"/release:区域,...  只在这一次释放列出的区域, 以逗号分隔:\r\n"
    L"{}"
    L"/?  显示本说明。\r\n"
    L"\r\n"
    L"退出代码: 0 选定的区域都已释放; 1 有区域被跳过 (列在标准错误上); 2 出错。",
    L"Usage: Vantorel.exe [/release[:area,...] | /?]\r\n"
    L"\r\n"
    L"(none)  Starts Vantorel.\r\n"
    L"/release  Releases the memory areas chosen in Config.ini without showing a "
    L"window, records the release in History.csv, and exits. When Vantorel is "
    L"running, the release runs there and this command waits for it to end.\r\n"
    L"/release:area,...  Releases only the areas listed, separated by commas, this "
    L"time:\r\n"
    L"{}"
    L"/?  Shows this help.\r\n"
    L"\r\n"
    L"Exit codes: 0 every chosen area was released; 1 some were skipped (listed on "
    L"standard error); 2 an error."};
constexpr Text kNotUnderstood{L"无法识别: {}", L"Not understood: {}"};
constexpr Text kSkipped{L"Vantorel: 以下区域被跳过:", L"Vantorel: these areas were skipped:"};
constexpr Text kJoined{
    L"Vantorel: 一次释放已在进行, 本命令等它结束; 它释放的是它自己选定的区域。",
    L"Vantorel: a release was already under way; this command waited for it to end, "
    L"and it released the areas chosen for it."};
constexpr Text kNoAnswer{L"Vantorel: 正在运行的 Vantorel 没有应答。",
                         L"Vantorel: the running Vantorel did not answer."};
constexpr Text kEnded{L"Vantorel: 正在运行的 Vantorel 在释放完毕前退出了。",
                      L"Vantorel: the running Vantorel ended before the release did."};
constexpr Text kFailed{L"Vantorel: 释放未能完成。",
                       L"Vantorel: the release could not be completed."};
constexpr Text kHistoryNotWritten{L"Vantorel: 已释放, 但未能写入 History.csv。",
                                  L"Vantorel: the release ran, but History.csv could not be "
                                  L"written."};

// wParam of a request: the areas in the low bits, and this bit when given.
constexpr WPARAM kAreasGiven = WPARAM(1) << kMemoryAreaCount;
// wParam of an outcome: two bits an area (0 not chosen, else the outcome + 1),
// then the error, then the joined flag.
constexpr int kErrorShift = 2 * int(kMemoryAreaCount);
// With the eight areas the table holds: areas take bits 0 to 15, the error bits 16 to 19 (read
// back with the mask 0xF), the joined flag bit 20; kAreasGiven is bit 8.
constexpr int kJoinedShift = kErrorShift + 4;

// Lower-cases only ASCII A to Z; every switch and area word compared against is ASCII, so that is
// enough.
std::wstring Lower(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return lower;
}

// Blanks around the word are trimmed and case is ignored, so " Cache " finds the cache entry; null
// when no entry matches.
const AreaWord* WordOf(std::wstring_view token) {
    const std::wstring lower = Lower(win::TrimBlanks(token));
    for (const AreaWord& w : kAreaWords)
        if (lower == w.token) return &w;
    return nullptr;
}

// Relies on InAreaOrder: the entry at the area's index is that area's.
const AreaWord& WordOf(MemoryArea area) { return kAreaWords[size_t(area)]; }

// A Bad command carries no areas, only the text to echo back to the user.
CommandLine Bad(std::wstring what) { return {CommandKind::Bad, std::nullopt, std::move(what)}; }

// "ws,cache": the areas, or the first word that is none.
CommandLine ParseAreas(std::wstring_view list, const std::wstring& argument) {
    // Starts from an all-false choice, so only listed areas are set; an area listed twice is
    // simply set again.
    CommandLine command{CommandKind::Release, AreaChoice{}, {}};
    for (;;) {
        const size_t comma = list.find(L',');
        const std::wstring_view token = list.substr(0, comma);
        // An empty item ("/release:", or a leading, trailing or doubled comma) rejects the whole
        // argument rather than a word.
        if (win::TrimBlanks(token).empty()) return Bad(argument);
        const AreaWord* word = WordOf(token);
        // An unknown word is reported trimmed: "/release:ws, foo" gives the bad text "foo".
        if (!word) return Bad(std::wstring(win::TrimBlanks(token)));
        (*command.areas)[size_t(word->area)] = true;
        // The last item has no comma after it; substr(0, npos) already took the rest of the list.
        if (comma == std::wstring_view::npos) return command;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

// Empty for a null or empty line and when CommandLineToArgvW fails; element 0, the program's own
// name, is dropped, and the system's array is freed with LocalFree.
std::vector<std::wstring> ArgumentsOf(const wchar_t* commandLine) {
    std::vector<std::wstring> arguments;
    if (!commandLine || !*commandLine) return arguments;
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(commandLine, &count);
    if (!split) return arguments;
    for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
    LocalFree(split);
    return arguments;
}

CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
    // Help asked for anywhere is given, whatever else the line holds.
    for (const std::wstring& a : arguments)
        if (a.size() > 1 && (a[0] == L'/' || a[0] == L'-') && a.substr(1) == kHelpName)
            return {CommandKind::Usage, std::nullopt, {}};
    // No arguments: the default Start command.
    if (arguments.empty()) return {};
    // Only one argument is accepted; the second is the one reported.
    if (arguments.size() > 1) return Bad(arguments[1]);
    const std::wstring& argument = arguments[0];
    // An empty argument, given as "", is shown as a pair of quotes so the message names something.
    if (argument.empty()) return Bad(L"\"\"");
    // A lone "/" or a word with no switch sign is rejected whole.
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return Bad(argument);
    // Only the name is lowered; ParseAreas still gets the original argument to quote back on an
    // error.
    const std::wstring name = Lower(std::wstring_view(argument).substr(1));
    if (name == kHandOverName) return {CommandKind::HandOver, std::nullopt, {}};
    if (name == kReleaseSwitch) return {CommandKind::Release, std::nullopt, {}};
    const std::wstring withList = std::wstring(kReleaseSwitch) + L":";
    // For "/Release:WS,cache" the prefix "release:" matches after lowering, and the original text
    // after sign and prefix, "WS,cache", goes to ParseAreas, whose WordOf lowers each word itself.
    if (name.starts_with(withList))
        return ParseAreas(std::wstring_view(argument).substr(1 + withList.size()), argument);
    return Bad(argument);
}

const wchar_t* AreaToken(MemoryArea area) { return WordOf(area).token; }

// Each area line reads four spaces, the token, two spaces and the area's label in the current
// language; a non-empty bad argument puts the not-understood line and a blank line before the
// usage.
std::wstring UsageText(const std::wstring& bad) {
    std::wstring areas;
    for (const AreaWord& w : kAreaWords) {
        areas += L"    ";
        areas += w.token;
        areas += L"  ";
        areas += win::Wide(AreaLabel(w.area));
        areas += L"\r\n";
    }
    std::wstring text;
    if (!bad.empty()) text = FormatWide(kNotUnderstood, {bad}) + L"\r\n\r\n";
    return text + FormatWide(kUsage, {areas});
}

// Areas absent from the report stay empty, meaning not chosen. A stopped release outranks a
// history file that could not be written, so only one error is kept.
CommandOutcome OutcomeOf(const ReleaseReport& report, bool historyKept, bool joined) {
    CommandOutcome outcome;
    for (const AreaResult& a : report.areas) outcome.areas[size_t(a.area)] = a.outcome;
    for (const std::string& volume : report.refusedVolumes) {
        // "D:"; the system names no other kind of fixed volume.
        const char letter = volume.empty() ? '\0' : char(volume[0] & ~0x20);
        // Clearing bit 0x20 upper-cases an ASCII letter, so "d:" and "D:" both set bit 3; an empty
        // name or a non-letter sets nothing.
        if (letter >= 'A' && letter <= 'Z') outcome.refusedVolumes |= 1u << (letter - 'A');
    }
    outcome.joined = joined;
    if (report.stopped)
        outcome.error = CommandError::Failed;
    else if (!historyKept)
        outcome.error = CommandError::HistoryNotWritten;
    return outcome;
}

CommandOutcome ErrorOutcome(CommandError error) {
    CommandOutcome outcome;
    outcome.error = error;
    return outcome;
}

// An error wins over skips; a refused volume counts as a skip even when every area is Done; areas
// not chosen are ignored.
int ExitCode(const CommandOutcome& outcome) {
    if (outcome.error != CommandError::None) return kExitError;
    if (outcome.refusedVolumes) return kExitSkipped;
    for (const auto& area : outcome.areas)
        if (area && *area != AreaOutcome::Done) return kExitSkipped;
    return kExitAllDone;
}

// An area is listed when it was chosen and not Done, or when it is the volumes area and some
// volume refused; a Done volumes area then shows the refused drives in place of a skip reason. The
// heading comes only when some area is listed; the joined note and the error line follow it.
std::wstring OutcomeText(const CommandOutcome& outcome) {
    std::wstring text;
    const auto line = [&](const std::wstring& l) { text += l + L"\r\n"; };
    std::wstring skipped;
    for (const AreaWord& w : kAreaWords) {
        const auto& area = outcome.areas[size_t(w.area)];
        const bool refused = w.area == MemoryArea::ModifiedFileCache && outcome.refusedVolumes;
        if (!area || (*area == AreaOutcome::Done && !refused)) continue;
        skipped += L"  " + std::wstring(w.token) + L" (" + win::Wide(AreaLabel(w.area)) + L"): ";
        if (*area != AreaOutcome::Done) {
            skipped += win::Wide(SkipReasonLabel(*area));
        } else {
            std::vector<std::string> volumes;
            // Rebuilds names like "D:" from the mask, drive A first.
            for (int n = 0; n < 26; ++n)
                if (outcome.refusedVolumes & (1u << n)) volumes.push_back({char('A' + n), ':'});
            skipped += win::Wide(RefusedText(volumes));
        }
        skipped += L"\r\n";
    }
    if (!skipped.empty()) text = SayWide(kSkipped) + L"\r\n" + skipped;
    if (outcome.joined) line(SayWide(kJoined));
    switch (outcome.error) {
        case CommandError::None:
            break;
        case CommandError::NoAnswer:
            line(SayWide(kNoAnswer));
            break;
        case CommandError::Ended:
            line(SayWide(kEnded));
            break;
        case CommandError::Failed:
            line(SayWide(kFailed));
            break;
        case CommandError::HistoryNotWritten:
            line(SayWide(kHistoryNotWritten));
            break;
    }
    return text;
}

// Registered on the first call and kept in a function-local static; 0 when registration failed,
// which HandReleaseTo checks before sending.
UINT CommandReleaseMessage() {
    static const UINT message = RegisterWindowMessageA(kCommandReleaseMessage);
    return message;
}

UINT CommandReleasedMessage() {
    static const UINT message = RegisterWindowMessageA(kCommandReleasedMessage);
    return message;
}

// No choice packs as 0, without kAreasGiven, so the receiver keeps Config.ini's areas; a choice
// with nothing picked still sets kAreasGiven and so differs from none.
WPARAM PackAreas(const std::optional<AreaChoice>& areas) {
    if (!areas) return 0;
    WPARAM packed = kAreasGiven;
    for (size_t i = 0; i < kMemoryAreaCount; ++i)
        if ((*areas)[i]) packed |= WPARAM(1) << i;
    return packed;
}

// Bits other than the area bits and kAreasGiven are ignored.
std::optional<AreaChoice> UnpackAreas(WPARAM packed) {
    if (!(packed & kAreasGiven)) return std::nullopt;
    AreaChoice areas{};
    for (size_t i = 0; i < kMemoryAreaCount; ++i) areas[i] = (packed >> i) & 1;
    return areas;
}

// Each area gets two bits holding its AreaOutcome value plus one, so 0 means not chosen and only
// outcome values 0 to 2 fit; the drive mask travels in lParam.
std::pair<WPARAM, LPARAM> PackOutcome(const CommandOutcome& outcome) {
    WPARAM wp = 0;
    for (size_t i = 0; i < kMemoryAreaCount; ++i)
        if (outcome.areas[i]) wp |= WPARAM(int(*outcome.areas[i]) + 1) << (2 * i);
    wp |= WPARAM(outcome.error) << kErrorShift;
    if (outcome.joined) wp |= WPARAM(1) << kJoinedShift;
    return {wp, LPARAM(outcome.refusedVolumes)};
}

CommandOutcome UnpackOutcome(WPARAM wp, LPARAM lp) {
    CommandOutcome outcome;
    for (size_t i = 0; i < kMemoryAreaCount; ++i) {
        const int value = int((wp >> (2 * i)) & 3);
        if (value) outcome.areas[i] = AreaOutcome(value - 1);
    }
    const auto error = CommandError((wp >> kErrorShift) & 0xF);
    // An error this version does not know is an error all the same.
    outcome.error = error > CommandError::HistoryNotWritten ? CommandError::Failed : error;
    outcome.joined = (wp >> kJoinedShift) & 1;
    // Only the 26 drive bits are kept from lParam.
    outcome.refusedVolumes = uint32_t(lp) & ((1u << 26) - 1);
    return outcome;
}

}  // namespace app
