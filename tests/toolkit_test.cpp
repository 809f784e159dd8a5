// Window-toolkit services and forms, on real windows under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <shlobj.h>

#include "assets/pictures.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/services.h"
#include "toolkit/text_cut.h"
#include "win/dpi.h"
#include "win/gdi_count.h"
#include "win/text.h"
#include "win/handles.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Pump;
using testing_support::PumpUntil;

// TextToInteger is expected to skip leading blanks, take one optional sign, read digits up to the
// first non-digit and give 0 when no digit follows. So "12abc" gives 12, "3.9" gives 3, "007"
// gives 7, and "- 5" gives 0 because the blank after the sign ends the number. A run of digits too
// large for long long saturates at its largest value. 2147483648 is one past the 32-bit maximum
// and must come back whole.
TEST(TextToInteger, TakesTheLeadingDecimalInteger) {
    const struct {
        const char* text;
        long long value;
    } cases[] = {
        {"60", 60},
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"  7", 7},
        {"-15", -15},
        {"+9", 9},
        {"3.9", 3},
        {"007", 7},
        {"- 5", 0},
        {"99999999999999999999999", 0x7FFFFFFFFFFFFFFFLL},
        {"2147483648", 2147483648LL},
    };
    // The streamed text names the failing input in gtest's report, since every case shares this
    // one line.
    for (const auto& c : cases) EXPECT_EQ(tk::TextToInteger(c.text), c.value) << c.text;
}

// Groups are counted from the right, so 12345 becomes "12,345" and not "123,45". A minus sign
// stays ahead of the first group, as in -1234 to "-1,234". The largest long long checks that the
// widest value is grouped in full.
TEST(GroupThousands, PutsACommaBetweenGroupsOfThree) {
    const struct {
        long long value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {16777216, "16,777,216"},
        {9223372036854775807LL, "9,223,372,036,854,775,807"},
    };
    // The value is streamed so that a failure names which case broke.
    for (const auto& c : cases) EXPECT_EQ(tk::GroupThousands(c.value), c.text) << c.value;
}

// The tray's tip and balloon and the INI values are cut by one rule: at most
// so many UTF-16 units, never half of a surrogate pair.
TEST(CutUtf16, NeverLeavesHalfASurrogatePair) {
    // A character outside the Basic Multilingual Plane, stored as a high and a low surrogate, so a
    // limit can fall between its two units.
    const std::wstring pair = L"\U0001F600";  // two units
    // Each Han character here is a single unit, so a limit of 2 keeps two of them. For "a", pair,
    // "b" with 2 units, the pair would need units 2 and 3, so it is dropped whole and "a" remains.
    // With 3 units the pair fits and "b" is dropped. A lone pair under a limit of 1, and any text
    // under a limit of 0, both give an empty result.
    const struct {
        std::wstring text;
        size_t units;
        std::wstring cut;
    } cases[] = {
        {L"内存", 5, L"内存"},
        {L"内存", 2, L"内存"},
        {L"内存占用", 2, L"内存"},
        {L"a" + pair + L"b", 2, L"a"},
        {L"a" + pair + L"b", 3, L"a" + pair},
        {pair, 1, L""},
        {L"abc", 0, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::CutUtf16(c.text, c.units), c.cut) << c.units;
    // The size given to CopyCut counts the terminator, so a 3-unit buffer takes at most 2 text
    // units plus the null. It converts the narrow literal and cuts it by the same rule.
    wchar_t buffer[3];
    tk::CopyCut("内存占用", buffer, std::size(buffer));
    EXPECT_EQ(std::wstring(buffer), L"内存") << "two units and the terminator";
}

// Each test gets a fresh temporary folder. A failed ASSERT in SetUp skips the test body, so no
// test writes into an empty path. TearDown removes the tree even after a failing test.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testing_support::MakeTempDir("vtk");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { testing_support::RemoveTree(dir); }
    std::string dir;
};

// An absent file, an absent key and an absent section all read as an empty string, with no error
// to tell them apart. The second write adds a key to the same section without disturbing the
// first.
TEST_F(TempDir, IniRoundTripAndMissingValues) {
    const std::string ini = dir + "\\Config.ini";
    tk::Services& s = tk::System();
    EXPECT_EQ(s.IniRead(ini, "Kavro", "自动优化"), "");  // no file
    ASSERT_TRUE(s.IniWrite(ini, "Kavro", "自动优化", "开启"));
    ASSERT_TRUE(s.IniWrite(ini, "Kavro", "优化时间", "60"));
    EXPECT_EQ(s.IniRead(ini, "Kavro", "自动优化"), "开启");
    EXPECT_EQ(s.IniRead(ini, "Kavro", "优化时间"), "60");
    EXPECT_EQ(s.IniRead(ini, "Kavro", "开机启动"), "");
    EXPECT_EQ(s.IniRead(ini, "Other", "优化时间"), "");
}

// Reads the whole file as raw bytes; an unopenable file yields an empty string, because the stream
// delivers end-of-file at once.
std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates any existing content; the stream's state after the insertion reports whether both the
// open and the write succeeded.
bool WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    return bool(out << bytes);
}

// Copies the wide string's memory as it lies: two bytes per unit, low byte first on Windows, which
// matches UTF-16LE behind the FF FE mark.
std::string Utf16Bytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Config.ini is GBK whatever the system's code page: the literals here are
// its bytes, so that they say the same under any execution character set.
TEST_F(TempDir, IniIsStoredAsGbkBytesAndReadBackInAnyOfItsEncodings) {
    const std::string ini = dir + "\\Config.ini";
    // The key and value are built from escapes and converted with win::Narrow, so they do not
    // depend on how the source file's literals are encoded.
    const std::string autoKey = win::Narrow(L"\u81ea\u52a8\u4f18\u5316");  // 自动优化
    const std::string on = win::Narrow(L"\u5f00\u542f");                   // 开启
    tk::Services& s = tk::System();
    // One call writes the section header and both pairs in the order given, each line ending in
    // CRLF; the byte comparison pins that layout exactly.
    ASSERT_TRUE(s.IniWriteSection(ini, "Kavro", {{autoKey, on}, {"x", "60"}}));
    EXPECT_EQ(FileBytes(ini),
              "[Kavro]\r\n\xD7\xD4\xB6\xAF\xD3\xC5\xBB\xAF=\xBF\xAA\xC6\xF4\r\nx=60\r\n");

    // Every case stores the same section and pair in another form, and every one except the last
    // must read back the same value. Blanks around '=' and after the value are trimmed, a
    // lower-case section name still matches, bare LF line ends are accepted, surrounding quotes
    // are removed, and the UTF-8 and UTF-16 marks select the decoding. The same pair under another
    // section is not found.
    const struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"GBK, as earlier versions wrote it",
         "[Kavro]\r\n\xD7\xD4\xB6\xAF\xD3\xC5\xBB\xAF = \xBF\xAA\xC6\xF4 \r\n", on},
        {"quoted", "[kavro]\n\xD7\xD4\xB6\xAF\xD3\xC5\xBB\xAF=\"\xBF\xAA\xC6\xF4\"\n", on},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF[Kavro]\r\n\xE8\x87\xAA\xE5\x8A\xA8\xE4\xBC\x98\xE5\x8C\x96="
         "\xE5\xBC\x80\xE5\x90\xAF\r\n",
         on},
        {"UTF-16 with its mark",
         "\xFF\xFE" + Utf16Bytes(L"[Kavro]\n\u81ea\u52a8\u4f18\u5316=\u5f00\u542f\n"), on},
        {"another section", "[Other]\r\n\xD7\xD4\xB6\xAF\xD3\xC5\xBB\xAF=\xBF\xAA\xC6\xF4\r\n", ""},
    };
    // ASSERT stops at a file that could not be written, since reading it would test stale content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBytes(ini, c.bytes));
        EXPECT_EQ(s.IniRead(ini, "Kavro", autoKey), c.expected);
    }

    // A UTF-16 file stays UTF-16 when a value changes.
    ASSERT_TRUE(WriteBytes(ini, cases[3].bytes));
    // The new key is expected as "x=7" in UTF-16, appended after the existing bytes, which stay as
    // they were, including the mark and the bare LF line ends.
    ASSERT_TRUE(s.IniWriteSection(ini, "Kavro", {{"x", "7"}}));
    EXPECT_EQ(FileBytes(ini), cases[3].bytes + Utf16Bytes(L"x=7\r\n"));
    // Appending the key must leave the earlier value readable in the same file.
    EXPECT_EQ(s.IniRead(ini, "Kavro", autoKey), on);
}

// A write the file's encoding cannot represent must fail as a whole and leave every existing byte
// untouched.
TEST_F(TempDir, AnIniValueTheFileCannotHoldIsRefusedAndTheFileStaysWhole) {
    const std::string ini = dir + "\\Config.ini";
    const std::string before = "[Kavro]\r\nx=1\r\n";
    ASSERT_TRUE(WriteBytes(ini, before));
    // A name with characters assumed to lie outside GBK, such as the accented letter and the check
    // mark.
    std::string unstorable = win::Narrow(L"Zo\u00eb\u2713.exe");
    // If this system's narrow text happens to convert to GBK anyway, bytes that are not valid
    // narrow text take its place, so the value stays unstorable on every code page.
    if (win::ToCodePage(unstorable, win::kGbkCodePage)) unstorable = "a\xBF";  // not even text
    // The section write fails as a unit: the storable pair "x=2" must not be written either.
    EXPECT_FALSE(tk::System().IniWriteSection(ini, "Kavro", {{"x", "2"}, {"y", unstorable}}));
    // An unstorable key is refused the same way as an unstorable value.
    EXPECT_FALSE(tk::System().IniWrite(ini, "Kavro", unstorable, "2"));
    EXPECT_EQ(FileBytes(ini), before);
}

// The return value of GetFileAttributesExW is ignored, so a failed call gives the zeroed FILETIME
// from the initialiser.
FILETIME WrittenAt(const std::string& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(win::Wide(file).c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Opens the file for attribute writing only, sharing read and write so the open does not conflict
// with other handles; false if the open or SetFileTime fails.
bool SetWrittenAt(const std::string& file, FILETIME when) {
    win::Handle f(CreateFileW(win::Wide(file).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
    return f && SetFileTime(f.get(), nullptr, nullptr, &when);
}

// Every window reads Config.ini when it opens: the file is read once and
// served from memory while its time and size stay, and a change made outside
// the program (either of them) or by the program is seen at the next read.
TEST_F(TempDir, IniIsServedFromMemoryUntilTheFileChanges) {
    // The first read loads the file into memory; the scoped blocks then change the file in one way
    // each.
    const std::string ini = dir + "\\Config.ini";
    tk::Services& s = tk::System();
    ASSERT_TRUE(WriteBytes(ini, "[Kavro]\r\nx=1\r\n"));
    EXPECT_EQ(s.IniRead(ini, "Kavro", "x"), "1");
    {
        SCOPED_TRACE("held by another program, unchanged: from memory");
        // A share mode of 0 denies every other open while this handle lives, so only the cached
        // copy can answer.
        win::Handle held(CreateFileW(win::Wide(ini).c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        // IniReadable reports whether the file can be opened right now; it must be false here, or
        // the reads below would not prove they came from memory.
        ASSERT_FALSE(s.IniReadable(ini)) << "the file could still be opened";
        // Time and size are unchanged, so the cache answers, and a key the file lacks still reads
        // empty.
        EXPECT_EQ(s.IniRead(ini, "Kavro", "x"), "1");
        EXPECT_EQ(s.IniRead(ini, "Kavro", "y"), "");
    }
    // Taken after the handle closed; the file's content has not changed since the read above.
    FILETIME at = WrittenAt(ini);
    {
        SCOPED_TRACE("changed outside, the same size, another time");
        // "x=2" has the same byte count as "x=1", so only the altered time can reveal the change.
        ASSERT_TRUE(WriteBytes(ini, "[Kavro]\r\nx=2\r\n"));
        // Adding 1 to the high word moves the time by 2^32 × 100 ns, about 429 seconds, far from
        // anything the write itself could set.
        at.dwHighDateTime += 1;
        ASSERT_TRUE(SetWrittenAt(ini, at));
        EXPECT_EQ(s.IniRead(ini, "Kavro", "x"), "2");
    }
    {
        SCOPED_TRACE("changed outside, another size, the same time");
        // Two bytes longer, with the time put back to the previous step's value, so only the size
        // reveals the change.
        ASSERT_TRUE(WriteBytes(ini, "[Kavro]\r\nx=345\r\n"));
        ASSERT_TRUE(SetWrittenAt(ini, at));
        EXPECT_EQ(s.IniRead(ini, "Kavro", "x"), "345");
    }
    {
        SCOPED_TRACE("written by the program");
        // The program's own write must refresh or drop the cached copy; the byte check shows the
        // whole file rewritten with CRLF.
        ASSERT_TRUE(s.IniWrite(ini, "Kavro", "x", "6"));
        EXPECT_EQ(s.IniRead(ini, "Kavro", "x"), "6");
        EXPECT_EQ(FileBytes(ini), "[Kavro]\r\nx=6\r\n");
    }
    {
        SCOPED_TRACE("deleted");
        // Once the file is gone, a read must not fall back on the cached copy.
        ASSERT_TRUE(DeleteFileW(win::Wide(ini).c_str()));
        EXPECT_EQ(s.IniRead(ini, "Kavro", "x"), "");
    }
}

// 12000 characters go in, and 10239 come back: a limit of 10240 that includes a terminator. The
// test does not show whether the write or the read does the cutting.
TEST_F(TempDir, IniValuesAreCutAtTheLimit) {
    const std::string ini = dir + "\\Long.ini";
    const std::string longText(12000, 'x');
    ASSERT_TRUE(tk::System().IniWrite(ini, "S", "K", longText));
    EXPECT_EQ(tk::System().IniRead(ini, "S", "K").size(), 10240u - 1);
}

// A shorter second write must truncate: the size is 2, not the 6 that an overwrite in place would
// leave. The low size word is enough for so small a file.
TEST_F(TempDir, FilesAreWrittenWholeAndTruncated) {
    const std::string file = dir + "\\data.bin";
    tk::Services& s = tk::System();
    EXPECT_FALSE(s.FileExists(file));
    // FileExists must be false for a folder, even though the path exists.
    EXPECT_FALSE(s.FileExists(dir));  // a folder is not a file
    const unsigned char big[] = {1, 2, 3, 4, 5, 6};
    const unsigned char small[] = {9, 8};
    ASSERT_TRUE(s.WriteFileBytes(file, big));
    ASSERT_TRUE(s.WriteFileBytes(file, small));
    EXPECT_TRUE(s.FileExists(file));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 2u);
    // A missing parent folder makes the write fail; folders are not created on the way.
    EXPECT_FALSE(s.WriteFileBytes(dir + "\\missing\\x.bin", small));
}

// The text after the last backslash is the value name and the rest is the key, so the value
// "Kavro" lives under "...\Sub". The first delete clears anything left by an earlier run; its
// result is ignored.
TEST(Registry, ValueExistsWriteDeleteSplitAtLastBackslash) {
    tk::Services& s = tk::System();
    const std::string path = "Software\\VantorelTest\\Sub\\Kavro";
    s.RegistryDelete(tk::RegistryRoot::CurrentUser, path);
    EXPECT_FALSE(s.RegistryValueExists(tk::RegistryRoot::CurrentUser, path));
    ASSERT_TRUE(s.RegistryWrite(tk::RegistryRoot::CurrentUser, path,
                                "\"C:\\Program Files\\V\\Vantorel.exe\""));
    EXPECT_TRUE(s.RegistryValueExists(tk::RegistryRoot::CurrentUser, path));
    char data[256] = {};
    DWORD size = sizeof data;
    // Reads the value straight from the registry, bypassing the service: it must be a REG_SZ
    // holding the quotes and the spaces as written.
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\VantorelTest\\Sub", "Kavro", RRF_RT_REG_SZ,
                           nullptr, data, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(data, "\"C:\\Program Files\\V\\Vantorel.exe\"");
    EXPECT_TRUE(s.RegistryDelete(tk::RegistryRoot::CurrentUser, path));
    EXPECT_FALSE(s.RegistryValueExists(tk::RegistryRoot::CurrentUser, path));
    // Deleting a value that is already gone reports false.
    EXPECT_FALSE(s.RegistryDelete(tk::RegistryRoot::CurrentUser, path));
    // A path with no backslash has no key part and is refused.
    EXPECT_FALSE(s.RegistryWrite(tk::RegistryRoot::CurrentUser, "NoBackslash", "x"));
    // A root number outside the enumeration is refused instead of falling back to any real hive.
    EXPECT_FALSE(s.RegistryValueExists(tk::RegistryRoot(99), path));
    // Removes the whole test key tree, including the intermediate keys the write created.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VantorelTest");
}

TEST(Environment, ReadsSetAndUnsetVariables) {
    // Passing nullptr at 290 removes the variable; the service then gives an empty string, the
    // same as for an empty value.
    SetEnvironmentVariableA("VANTOREL_TEST_VAR", "C:\\Win Dir");
    EXPECT_EQ(tk::System().Environment("VANTOREL_TEST_VAR"), "C:\\Win Dir");
    SetEnvironmentVariableA("VANTOREL_TEST_VAR", nullptr);
    EXPECT_EQ(tk::System().Environment("VANTOREL_TEST_VAR"), "");
}

// Values come back whole whatever their length and characters (a Windows
// folder with Chinese characters used to come back cut short under Wine).
TEST(Environment, ValuesComeBackWhole) {
    // 100 repetitions of the two characters give 200 characters, and the last case adds a drive
    // prefix, so long values are tried with non-ASCII text as well as ASCII.
    std::string chinese;
    for (int i = 0; i < 100; ++i) chinese += "视窗";
    // The 300-character case is longer than MAX_PATH, so any fixed path-sized buffer would be too
    // short.
    const std::string cases[] = {
        "C:\\视窗 目录", "D:\\系统\\Windows", std::string(300, 'x'), chinese, "C:\\" + chinese,
    };
    for (const std::string& value : cases) {
        ASSERT_TRUE(SetEnvironmentVariableA("VANTOREL_TEST_VAR", value.c_str()));
        EXPECT_EQ(tk::System().Environment("VANTOREL_TEST_VAR"), value) << value.size() << " bytes";
    }
    SetEnvironmentVariableA("VANTOREL_TEST_VAR", nullptr);
}

// RunDirectory has no trailing backslash, so joining it with one backslash and the file name must
// reproduce the path GetModuleFileNameA gives.
TEST(RunDirectory, IsTheExecutablesFolderWithoutTrailingBackslash) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string dir = tk::RunDirectory(), name = tk::ExecutableFileName();
    EXPECT_NE(dir.back(), '\\');
    EXPECT_EQ(dir + "\\" + name, path);
    EXPECT_EQ(name, "toolkit_test.exe");
}

// ShortcutCreate appends ".lnk" to the name given; ShortcutTarget takes the same name without the
// extension and gives "" when no shortcut exists.
TEST_F(TempDir, ShortcutsByFullPathAndByBareName) {
    tk::Services& s = tk::System();
    const std::string target = tk::RunDirectory() + "\\" + tk::ExecutableFileName();
    EXPECT_EQ(s.ShortcutTarget(dir + "\\Nothing"), "");
    ASSERT_TRUE(s.ShortcutCreate(dir + "\\Vantorel", target));
    EXPECT_TRUE(s.FileExists(dir + "\\Vantorel.lnk"));
    EXPECT_EQ(s.ShortcutTarget(dir + "\\Vantorel"), target);

    // A bare name lives on the desktop, where users look for it.
    const std::string bare = "VantorelToolkitTest";
    // The desktop folder is looked up independently, so the test does not depend on how the
    // service finds it.
    char desktop[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
    const std::string onDesktop = std::string(desktop) + "\\" + bare + ".lnk";
    // Removes any shortcut left by an earlier run, so the empty read that follows proves nothing
    // is found.
    DeleteFileA(onDesktop.c_str());
    EXPECT_EQ(s.ShortcutTarget(bare), "");
    ASSERT_TRUE(s.ShortcutCreate(bare, target));
    EXPECT_TRUE(s.FileExists(onDesktop));
    EXPECT_EQ(s.ShortcutTarget(bare), target);
    // Cleanup; it is skipped when an ASSERT above fails.
    DeleteFileA(onDesktop.c_str());
}

// With waiting requested, the call returns only after cmd.exe has written the marker, so the file
// is checked at once with no polling.
TEST_F(TempDir, RunHiddenWaitsOrNot) {
    const std::string marker = dir + "\\done.txt";
    const std::string cmd = "cmd.exe /c echo x> \"" + marker + "\"";
    ASSERT_TRUE(tk::System().RunHidden("", cmd, true));
    EXPECT_TRUE(tk::System().FileExists(marker));  // it ended before the call returned
    // A program that cannot be started makes RunHidden return false, even when waiting is
    // requested.
    EXPECT_FALSE(tk::System().RunHidden("", "Z:\\no\\such\\program.exe", true));
}

// A form with the kinds the application uses, for property and timer checks.
class FormFixture : public ::testing::Test {
  public:
    // Each control and timer bound once, at construction, its callback
    // saying which one it is.
    class Probe : public tk::Form {
      public:
        // Bind looks each name up in the form's table and checks its kind; a failure throws
        // BindError. The handles for the button, picture and radio are dropped once their
        // callbacks are set, and the click tests show those callbacks still run. So the form keeps
        // them, not the handle. Members are initialised in declaration order, which matches the
        // list here.
        explicit Probe(tk::FormSpec def)
            : tk::Form(std::move(def)),
              label(Bind<tk::Label>("label")),
              bar(Bind<tk::ProgressBar>("bar")),
              edit(Bind<tk::Edit>("edit")),
              check(Bind<tk::CheckBox>("check")),
              t1(Bind<tk::Timer>("t1")),
              t2(Bind<tk::Timer>("t2")) {
            Bind<tk::PushButton>("button").OnClick([this] { clicks.push_back("button"); });
            Bind<tk::PictureButton>("picture").OnClick([this] { clicks.push_back("picture"); });
            check.OnClick([this] { clicks.push_back("check"); });
            Bind<tk::CheckBox>("radio").OnClick([this] { clicks.push_back("radio"); });
            edit.OnFocus([this] { focus.push_back("edit"); });
            t1.OnTick([this] { ticks.push_back("t1"); });
            t2.OnTick([this] { ticks.push_back("t2"); });
        }
        // Handles kept so tests can read and set properties of these controls directly.
        tk::Label label;
        tk::ProgressBar bar;
        tk::Edit edit;
        tk::CheckBox check;
        tk::Timer t1, t2;
        // Each callback appends its control's or timer's name, so tests check both which callback
        // ran and how many times.
        std::vector<std::string> ticks, clicks, focus;
        // Incremented by each OnCreated; after SetUp's single Create it must be 1.
        int created = 0;
        // Records the caption as it stood when OnCreated ran.
        std::string captionAtCreation;
        // Menu command ids passed to OnMenuItem, in the order they arrived.
        std::vector<UINT> menuItems;
        // Answered with the sum of its arguments.
        UINT answered = 0;

      protected:
        void OnCreated() override {
            ++created;
            captionAtCreation = Caption();
        }
        void OnMenuItem(UINT id) override { menuItems.push_back(id); }
        // Only the message whose id equals answered is handled. Returning false leaves any other
        // message to the form's normal handling.
        bool OnRegisteredMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
            if (msg != answered) return false;
            result = LRESULT(wp) + lp;
            return true;
        }
    };

    // Coordinates are in 96-DPI units; the DPI test scales them. rangeMax of 40000 lies beyond the
    // 16-bit position limit, and the clamping test shows reads stop at 32767. "over" sits on the
    // bar with its own font and centred text; the other controls keep the default font.
    static tk::FormSpec Definition() {
        tk::FormSpec f;
        f.w = 300;
        f.h = 160;
        f.escCloses = true;
        tk::ControlSpec bar{"bar", tk::Kind::Progress, 20, 60, 200, 24, ""};
        bar.rangeMax = 40000;
        tk::ControlSpec over{"over", tk::Kind::Label, 90, 60, 60, 24, "88 %"};
        over.font = {"微软雅黑", 16};
        over.align = tk::Align::Centre;
        f.controls = {
            {"label", tk::Kind::Label, 10, 10, 200, 24, "内存"},
            bar,
            over,
            {"button", tk::Kind::PushButton, 20, 100, 100, 30, "一键释放"},
            {"check", tk::Kind::CheckBox, 150, 100, 100, 20, "自动优化"},
            {"edit", tk::Kind::Edit, 150, 125, 60, 22, "60"},
        };
        // At this point back() is the edit, because the picture and the radio are appended only
        // afterwards.
        f.controls.back().numberOnly = true;
        tk::ControlSpec picture{"picture", tk::Kind::PictureButton, 230, 20, 16, 16, ""};
        picture.picture = assets::ImgSettingsGear;
        f.controls.push_back(picture);
        tk::ControlSpec radio{"radio", tk::Kind::Radio, 230, 100, 60, 20, "中文"};
        radio.groupStart = true;
        f.controls.push_back(radio);
        f.timers = {"t1", "t2"};
        f.menu = {{0x6001, "显示主界面 (&O)"}, {0, ""}, {0x6002, "退出 (&X)"}};
        return f;
    }

    void SetUp() override {
        // GetLastError is read in the failure message right after Create, while it still describes
        // the failed creation.
        ASSERT_TRUE(form.Create()) << "window creation failed, error " << GetLastError();
    }
    // The object is built with the fixture, before SetUp; its window exists only once SetUp's
    // Create succeeds.
    Probe form{Definition()};
};

// The label uses the toolkit's own class with WS_EX_TRANSPARENT; the rest are common controls.
// EXPECT_STRCASEEQ allows the class name to differ in case. Each check masks the style, so extra
// bits are allowed.
TEST_F(FormFixture, ControlsAreStandardClassesWithTheirStyles) {
    const struct {
        const char* name;
        const char* cls;
        LONG_PTR styleBits;
        LONG_PTR exBits;
    } cases[] = {
        {"label", "VantorelLabel", 0, WS_EX_TRANSPARENT},
        {"bar", "msctls_progress32", 0, 0},
        {"button", "Button", BS_PUSHBUTTON, 0},
        {"check", "Button", BS_AUTOCHECKBOX, 0},
        {"edit", "Edit", ES_NUMBER, 0},
    };
    for (const auto& c : cases) {
        HWND h = form.Control(c.name);
        ASSERT_TRUE(h) << c.name;
        char cls[64] = {};
        GetClassNameA(h, cls, sizeof cls);
        EXPECT_STRCASEEQ(cls, c.cls) << c.name;
        EXPECT_EQ(GetWindowLongPtrA(h, GWL_STYLE) & c.styleBits, c.styleBits) << c.name;
        EXPECT_EQ(GetWindowLongPtrA(h, GWL_EXSTYLE) & c.exBits, c.exBits) << c.name;
        // Standard controls must not clip the labels above them out.
        EXPECT_FALSE(GetWindowLongPtrA(h, GWL_STYLE) & WS_CLIPSIBLINGS) << c.name;
    }
    // The label's text comes from the table entry that created it.
    EXPECT_EQ(form.label.Text(), "内存");
    EXPECT_EQ(form.created, 1);
    // A popup with WS_EX_APPWINDOW, so the frameless form still gets a taskbar button.
    const LONG_PTR style = GetWindowLongPtrA(form.Hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(GetWindowLongPtrA(form.Hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

// Reads are clamped to 0..32767 even though rangeMax is 40000: -5 reads 0, and 40000 and 100000
// both read 32767.
TEST_F(FormFixture, ProgressPositionIsClampedAndReadBackClamped) {
    const struct {
        int set, read;
    } cases[] = {{-5, 0}, {0, 0}, {57, 57}, {32767, 32767}, {40000, 32767}, {100000, 32767}};
    for (const auto& c : cases) {
        form.bar.SetPosition(c.set);
        EXPECT_EQ(form.bar.Position(), c.read) << c.set;
    }
}

TEST_F(FormFixture, PropertiesReadBackWhatWasSet) {
    form.check.SetChecked(true);
    EXPECT_TRUE(form.check.Checked());
    form.edit.SetDisabled(true);
    EXPECT_TRUE(form.edit.Disabled());
    form.edit.SetText("15");
    EXPECT_EQ(form.edit.Text(), "15");
    // A COLORREF keeps red in its low byte, so 0x0000FF is pure red.
    form.label.SetTextColour(0x0000FF);
    EXPECT_EQ(form.label.TextColour(), 0x0000FFu);
    form.SetCaption("释放设置");
    EXPECT_EQ(form.Caption(), "释放设置");
}

// The table has "check", not "chek", so the constructor throws while initialising box, and no
// object is ever made.
struct Misspelt : tk::Form {
    explicit Misspelt(tk::FormSpec def)
        : tk::Form(std::move(def)), box(Bind<tk::CheckBox>("chek")) {}
    tk::CheckBox box;
};

// A misspelt or misused name fails where it is bound, naming it, whether
// the form has its window yet or not.
TEST_F(FormFixture, BindingANameTheTableLacksFailsNamingIt) {
    // Never created, so binding is shown to check the table, not any window.
    Probe unmade{Definition()};
    const struct {
        const char* what;
        std::function<void(tk::Form&)> bind;
        std::string named;
    } cases[] = {
        {"no such control", [](tk::Form& f) { f.Bind<tk::Label>("按钮_保存x"); }, "按钮_保存x"},
        {"no such control, any kind", [](tk::Form& f) { f.Bind<tk::Control>("labe"); }, "labe"},
        {"another kind", [](tk::Form& f) { f.Bind<tk::CheckBox>("button"); }, "button"},
        {"a label as a push button", [](tk::Form& f) { f.Bind<tk::PushButton>("label"); }, "label"},
        {"no such timer", [](tk::Form& f) { f.Bind<tk::Timer>("时钟9"); }, "时钟9"},
        {"a control is no timer", [](tk::Form& f) { f.Bind<tk::Timer>("bar"); }, "bar"},
    };
    // Every case runs on both the created and the uncreated form.
    for (tk::Form* f : {static_cast<tk::Form*>(&form), static_cast<tk::Form*>(&unmade)})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // If Bind returns, the case fails. A BindError must carry the name in double quotes,
            // so that a message naming "label" is not satisfied by "labe".
            try {
                c.bind(*f);
                ADD_FAILURE() << "bound";
            } catch (const tk::BindError& e) {
                EXPECT_NE(std::string(e.what()).find("\"" + c.named + "\""), std::string::npos)
                    << e.what();
            }
        }
    // A form whose constructor binds a name its table lacks is never made.
    EXPECT_THROW(std::make_unique<Misspelt>(Definition()), tk::BindError);
    // The look-up from outside says "none" instead.
    EXPECT_EQ(form.Control("no such control"), nullptr);
}

TEST_F(FormFixture, TimerPeriodRules) {
    // A negative period is stored as 0, the value a stopped timer shows.
    form.t1.SetPeriod(-20);
    EXPECT_EQ(form.t1.Period(), 0);
    form.t1.SetPeriod(30);
    EXPECT_EQ(form.t1.Period(), 30);
    // At 30 ms two ticks come quickly; the 5 s limit only guards against a hang.
    ASSERT_TRUE(PumpUntil([&] { return form.ticks.size() >= 2; }, 5s));
    for (const auto& t : form.ticks) EXPECT_EQ(t, "t1");
    form.t1.SetPeriod(0);
    // A second timer of the same period ticks three times: a stopped one none.
    form.ticks.clear();
    // t1 is already stopped, so every tick recorded from here on should come from t2.
    form.t2.SetPeriod(30);
    ASSERT_TRUE(PumpUntil([&] { return form.ticks.size() >= 3; }, 5s));
    form.t2.SetPeriod(0);
    EXPECT_EQ(std::count(form.ticks.begin(), form.ticks.end(), "t1"), 0) << "t1 was stopped";
}

// Setting a running timer's period again must not restart its count; another
// period must. Told apart by order against a second timer started part-way,
// which ticks between the two outcomes, not by a time limit.
TEST_F(FormFixture, SamePeriodKeepsTheCountAnotherRestartsIt) {
    // t1 starts at 1000 ms; at 500 ms it is set again and t2 starts at 750 ms, due at 1250.
    // Keeping the count, t1 fires at 1000, 250 ms before t2. Restarting at 1001 puts t1 at 1501,
    // 251 ms after t2. The margins decide it, not the timing limit.
    const struct {
        const char* what;
        int again;          // t1's period set again 500 ms into its first 1000 ms
        const char* first;  // the timer that ticks first afterwards
    } cases[] = {
        {"the same period keeps the count: t1 at 1000 ms, t2 at 1250 ms", 1000, "t1"},
        {"another period restarts it: t2 at 1250 ms, t1 at 1501 ms", 1001, "t2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool told = false;
        // At most three attempts; an attempt counts only if no tick came during the first 500 ms.
        for (int attempt = 0; attempt < 3 && !told; ++attempt) {
            form.ticks.clear();
            form.t1.SetPeriod(1000);
            Pump(500ms);
            // A machine that stalled past the first tick cannot tell: try again.
            told = form.ticks.empty();
            if (told) {
                form.t1.SetPeriod(c.again);
                form.t2.SetPeriod(750);
                ASSERT_TRUE(PumpUntil([&] { return !form.ticks.empty(); }, 10s));
                EXPECT_EQ(form.ticks.front(), c.first);
            }
            // Both timers are stopped after every attempt, so the next one begins from a clean
            // count.
            form.t1.SetPeriod(0);
            form.t2.SetPeriod(0);
        }
        EXPECT_TRUE(told) << "every attempt saw a tick before the period was set again";
    }
}

// Press and release at (5,5), inside the 16×16 picture. SendMessage is synchronous, so any click
// callback has run before this returns.
void ClickPicture(HWND picture) {
    SendMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(picture, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// A click on each control runs the callback bound to that control, once.
TEST_F(FormFixture, EachClickReachesTheCallbackBoundToItsControl) {
    // BM_CLICK drives the push button, the check box and the radio alike.
    const auto button = [](HWND h) { SendMessageA(h, BM_CLICK, 0, 0); };
    const struct {
        const char* name;
        void (*click)(HWND);
    } cases[] = {
        {"button", button},
        {"check", button},
        {"radio", button},
        {"picture", ClickPicture},
    };
    // Each click must yield exactly one entry, its own name: no other callback runs and none runs
    // twice.
    for (const auto& c : cases) {
        form.clicks.clear();
        c.click(form.Control(c.name));
        EXPECT_EQ(form.clicks, std::vector<std::string>{c.name}) << c.name;
    }
    // The single BM_CLICK toggled the auto check box from unchecked to checked.
    EXPECT_TRUE(form.check.Checked());
    // A picture let go outside itself is no click.
    form.clicks.clear();
    HWND picture = form.Control("picture");
    SendMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Released at x = 40, outside the 16-pixel-wide picture.
    SendMessageA(picture, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
    EXPECT_TRUE(form.clicks.empty());
    // Labels and bars have no click; the edit reports its focus.
    SetFocus(form.Control("edit"));
    // The focus callback may arrive through queued messages, so the loop is pumped until it shows.
    PumpUntil([&] { return !form.focus.empty(); }, 5s);
    EXPECT_EQ(form.focus, std::vector<std::string>{"edit"});
    EXPECT_TRUE(form.clicks.empty());
}

// Tab goes by where the controls lie, top to bottom and then left to right,
// whatever order the table made them in; hidden and disabled ones are
// passed over, and it comes round both ways.
TEST_F(FormFixture, TabStopsFollowThePlacesAndComeRound) {
    // Maps control names to their window handles, in the order given.
    const auto stops = [&](std::initializer_list<const char*> names) {
        std::vector<HWND> order;
        for (const char* n : names) order.push_back(form.Control(n));
        return order;
    };
    // By y, then x: picture at y 20; then button, check and radio at y 100 with x 20, 150 and 230;
    // then edit at y 125. The labels and the bar are not tab stops.
    const std::vector<HWND> all = stops({"picture", "button", "check", "radio", "edit"});
    EXPECT_EQ(tk::TabStops(form.Hwnd()), all);
    // With the form itself focused, the first Tab lands on the first stop.
    SetFocus(form.Hwnd());
    // One more Tab than there are stops, so the last Tab wraps from edit round to picture.
    for (size_t i = 0; i <= all.size(); ++i) {
        ASSERT_TRUE(tk::MoveFocusByTab(form.Hwnd(), false));
        EXPECT_EQ(GetFocus(), all[i % all.size()]) << "Tab number " << i + 1;
    }
    // Focus starts on picture, so the first Shift+Tab wraps back to edit, and the loop walks down
    // to picture again.
    for (size_t i = all.size(); i-- > 0;) {
        ASSERT_TRUE(tk::MoveFocusByTab(form.Hwnd(), true));
        EXPECT_EQ(GetFocus(), all[i]) << "Shift+Tab back to " << i;
    }
    // The check box disabled and the button hidden both drop out; both are put back afterwards.
    EnableWindow(form.Control("check"), FALSE);
    ShowWindow(form.Control("button"), SW_HIDE);
    EXPECT_EQ(tk::TabStops(form.Hwnd()), stops({"picture", "radio", "edit"}));
    EnableWindow(form.Control("check"), TRUE);
    ShowWindow(form.Control("button"), SW_SHOW);
}

// A form in columns reads each column down before the next; a column
// begins at its start and takes everything up to the next one.
TEST_F(FormFixture, TabStopsReadEachColumnDownBeforeTheNext) {
    // Starts are x positions where columns begin. With {150}: only the button (x 20) lies left of
    // 150; then picture, check, radio and edit by y and x. With {230, 150}: button; then check and
    // edit; then picture and radio, so starts need not be sorted. With {21}, the button at x 20
    // still falls in the first column.
    const struct {
        std::vector<int> starts;
        std::vector<const char*> order;
    } cases[] = {
        {{}, {"picture", "button", "check", "radio", "edit"}},
        {{150}, {"button", "picture", "check", "radio", "edit"}},
        {{230, 150}, {"button", "check", "edit", "picture", "radio"}},
        {{21}, {"button", "picture", "check", "radio", "edit"}},
    };
    for (const auto& c : cases) {
        std::vector<HWND> expected;
        for (const char* n : c.order) expected.push_back(form.Control(n));
        EXPECT_EQ(tk::TabStops(form.Hwnd(), c.starts), expected) << c.starts.size() << " columns";
        // From the last stop, one Tab must wrap to the first stop of the first column.
        SetFocus(form.Control(c.order.back()));
        ASSERT_TRUE(tk::MoveFocusByTab(form.Hwnd(), false, c.starts));
        EXPECT_EQ(GetFocus(), expected.front()) << "round from the last column to the first";
    }
}

// Space and Enter press a picture button as a click does; a box and a
// button take Enter too.
TEST_F(FormFixture, EnterAndSpacePressTheFocusedPictureButtonBoxOrButton) {
    // Space is sent straight to the picture's window, so it is tested only for the picture cases;
    // Enter goes through PressFocusedButton on the form.
    HWND picture = form.Control("picture");
    const struct {
        const char* name;
        bool space;
    } cases[] = {{"picture", true}, {"picture", false}, {"button", false}, {"check", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.space ? ", Space" : ", Enter"));
        form.clicks.clear();
        SetFocus(form.Control(c.name));
        // The click comes on key release; a key press alone must not fire it.
        if (c.space) {
            SendMessageA(picture, WM_KEYDOWN, VK_SPACE, 0);
            EXPECT_TRUE(form.clicks.empty()) << "pressed, not yet let go";
            SendMessageA(picture, WM_KEYUP, VK_SPACE, 0);
        } else {
            EXPECT_TRUE(tk::PressFocusedButton(form.Hwnd()));
        }
        EXPECT_EQ(form.clicks, std::vector<std::string>{c.name});
    }
    SetFocus(form.Control("edit"));
    // With an edit focused, PressFocusedButton returns false and clicks nothing, leaving Enter to
    // the edit.
    EXPECT_FALSE(tk::PressFocusedButton(form.Hwnd())) << "Enter in an edit is the edit's";
}

// The focused picture button shows a mark along its edges, as wide as a
// pixel at its scale; without the focus it shows its picture alone.
TEST_F(FormFixture, AFocusedPictureButtonShowsAFrame) {
    HWND picture = form.Control("picture");
    RECT r{};
    GetClientRect(picture, &r);
    // Forces pending paints, then reads the picture's top row and left column of client pixels,
    // corner included in both.
    const auto shown = [&] {
        RedrawWindow(form.Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        const win::WindowDc dc(picture);
        std::vector<COLORREF> edge;
        for (int x = 0; x < r.right; ++x) edge.push_back(GetPixel(dc.get(), x, 0));
        for (int y = 0; y < r.bottom; ++y) edge.push_back(GetPixel(dc.get(), 0, y));
        return edge;
    };
    SetFocus(form.Hwnd());
    const std::vector<COLORREF> before = shown();
    SetFocus(picture);
    const std::vector<COLORREF> focused = shown();
    // Every edge pixel must be the system highlight colour.
    const std::vector<COLORREF> mark(focused.size(), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(focused, mark) << "the top and left edges in the focus colour";
    // Unfocused, the edges must not be all highlight, or the focused comparison would prove
    // nothing.
    EXPECT_NE(before, mark);
    SetFocus(form.Control("button"));
    EXPECT_EQ(shown(), before) << "the mark goes with the focus";
    // Saves an image for inspection by eye only; it asserts nothing.
    testing_support::SaveScreenshot(form.Hwnd(), "toolkit_picture_focus.png");
}

// The callbacks belong to the form object: its next window has them too.
TEST_F(FormFixture, BoundCallbacksServeTheFormsNextWindow) {
    // After Destroy, the control handles report no window and reads give empty text, not stale
    // values.
    form.Destroy();
    ASSERT_EQ(form.Hwnd(), nullptr);
    EXPECT_EQ(form.label.Window(), nullptr);
    EXPECT_EQ(form.label.Text(), "") << "no window, nothing to read";
    // Create on the same object again; the callbacks bound in the constructor must serve the new
    // windows.
    ASSERT_TRUE(form.Create());
    EXPECT_EQ(form.label.Window(), form.Control("label"));
    form.clicks.clear();
    ClickPicture(form.Control("picture"));
    SendMessageA(form.Control("button"), BM_CLICK, 0, 0);
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"picture", "button"}));
}

// Run's loop and a modal form's are one: a modal form opened from a tick of
// the outer form ends when destroyed, the outer form goes on ticking, and a
// quit during a modal form reaches Run.
TEST(MessageLoop, AModalFormsLoopEndsAndTheOuterOneGoesOn) {
    const struct {
        const char* what;
        bool quitInModal;
        int code;
        std::vector<std::string> events;
    } cases[] = {
        {"closed", false, 0, {"modal shown", "modal ticked", "modal returned", "outer ticked"}},
        {"quit", true, 7, {"modal shown", "modal ticked", "modal returned"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh forms for each case, so no callbacks, timers or windows carry over from the first
        // case.
        FormFixture::Probe outer{FormFixture::Definition()}, modal{FormFixture::Definition()};
        std::vector<std::string> events;
        ASSERT_TRUE(outer.Create());
        int modalTicks = 0;
        // The first outer tick opens the modal form and is blocked in LoadModal until that form
        // ends. Ticks that arrive meanwhile return at once while the modal window exists. In the
        // quit case any tick after the first event does nothing. In the close case the next free
        // tick destroys the outer form, which ends Run with 0.
        outer.t1.OnTick([&] {
            // Its ticks go on while the modal form is up; they wait for it.
            if (modal.Hwnd() || (c.quitInModal && !events.empty())) return;
            if (events.empty()) {
                events.push_back("modal shown");
                modal.LoadModal(outer);
                events.push_back("modal returned");
                EXPECT_TRUE(IsWindowEnabled(outer.Hwnd()));
                EXPECT_EQ(modal.Hwnd(), nullptr);
            } else {
                events.push_back("outer ticked");
                outer.Destroy();
            }
        });
        // Acts on the first modal tick only. With the owner still disabled, it either posts a quit
        // with code 7, which must end the nested loop and then reach Run, or it destroys the modal
        // form.
        modal.t1.OnTick([&] {
            if (modalTicks++) return;
            events.push_back("modal ticked");
            EXPECT_FALSE(IsWindowEnabled(outer.Hwnd())) << "the owner waits";
            if (c.quitInModal)
                PostQuitMessage(c.code);
            else
                modal.Destroy();
        });
        // modal has no window yet, so its period is recorded now and applies from creation.
        modal.t1.SetPeriod(10);  // runs from the modal window's creation
        outer.t1.SetPeriod(10);
        EXPECT_EQ(tk::Run(outer), c.code);
        EXPECT_EQ(events, c.events);
        // In the quit case the outer window still exists when Run returns, so it is destroyed
        // here.
        outer.Destroy();
    }
}

TEST_F(FormFixture, MenuCommandsReachTheForm) {
    SendMessageA(form.Hwnd(), WM_COMMAND, 0x6002, 0);
    // 0x7777 is no item of the table's menu, so OnMenuItem must not see it.
    SendMessageA(form.Hwnd(), WM_COMMAND, 0x7777, 0);  // not an item of the menu
    EXPECT_EQ(form.menuItems, std::vector<UINT>{0x6002});
}

TEST_F(FormFixture, EscClosesTheForm) {
    SetForegroundWindow(form.Hwnd());
    SetFocus(form.Control("button"));
    // The toolkit's loops translate Esc before dispatching.
    PostMessageA(form.Control("button"), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntil([&] { return form.Hwnd() == nullptr; }, 3s);
    EXPECT_EQ(form.Hwnd(), nullptr);
}

TEST_F(FormFixture, PositionStateReadsMinimizedAndRestoresCentred) {
    EXPECT_EQ(form.PositionState(), tk::WindowState::Normal);
    ShowWindow(form.Hwnd(), SW_MINIMIZE);
    EXPECT_EQ(form.PositionState(), tk::WindowState::Minimized);
    form.SetPositionState(tk::WindowState::Normal);
    EXPECT_EQ(form.PositionState(), tk::WindowState::Normal);
    RECT r;
    GetWindowRect(form.Hwnd(), &r);
    // The centre is compared within 1 pixel, to allow for halving odd sizes.
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

// EnumThreadWindows callback; it keeps the last visible tooltip found and returns TRUE so that
// every window of the thread is visited.
BOOL CALLBACK FindVisibleTooltip(HWND h, LPARAM lp) {
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (strcmp(cls, TOOLTIPS_CLASSA) == 0 && IsWindowVisible(h)) *reinterpret_cast<HWND*>(lp) = h;
    return TRUE;
}

TEST_F(FormFixture, BalloonShowsAndHidesAutomaticallyOrNot) {
    // With Never the balloon stays; with Automatic it must go by itself within three times
    // kBalloonMilliseconds.
    form.ShowBalloon({200, 200}, "推荐10秒以上", tk::BalloonHide::Never);
    EXPECT_TRUE(form.BalloonVisible());
    testing_support::SaveScreenshot(nullptr, "toolkit_balloon.png");
    form.ShowBalloon({220, 220}, "开启开机启动", tk::BalloonHide::Automatic);
    EXPECT_TRUE(form.BalloonVisible());
    EXPECT_TRUE(PumpUntil([&] { return !form.BalloonVisible(); },
                          std::chrono::milliseconds(tk::kBalloonMilliseconds * 3)));
    // A balloon that stays, and another form's automatic one shown after it:
    // once that one has gone by itself, the first must still be there.
    form.ShowBalloon({200, 200}, "推荐10秒以上", tk::BalloonHide::Never);
    Probe reference{Definition()};
    ASSERT_TRUE(reference.Create());
    reference.ShowBalloon({300, 300}, "开启开机启动", tk::BalloonHide::Automatic);
    ASSERT_TRUE(PumpUntil([&] { return !reference.BalloonVisible(); },
                          std::chrono::milliseconds(tk::kBalloonMilliseconds * 3)));
    EXPECT_TRUE(form.BalloonVisible()) << "the earlier automatic hiding no longer applies";
    reference.Destroy();
    // The reference form is gone, so the only visible tooltip left on this thread should be this
    // form's balloon.
    HWND balloon = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleTooltip, reinterpret_cast<LPARAM>(&balloon));
    ASSERT_TRUE(balloon);
    // A button-down on the balloon window hides it.
    SendMessageA(balloon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(form.BalloonVisible()) << "a click puts it away";
}

TEST_F(FormFixture, DestroyingTheObjectRemovesItsTrayIcon) {
    // FakeSystem records tray icon calls, so the test needs no real notification area.
    testing_support::FakeSystem system;
    {
        Probe other{Definition()};
        ASSERT_TRUE(other.Create()) << "window creation failed, error " << GetLastError();
        // Four bytes are no usable image, so the icon shows with its tip only.
        const unsigned char ico[] = {0, 0, 1, 0};  // no usable image: tip only
        other.SetTrayIcon(ico, "Vantorel");
        EXPECT_EQ(system.icons.size(), 1u);
    }
    // Leaving the block destroys the Probe, and its icon must be removed from the fake's records.
    EXPECT_TRUE(system.icons.empty());
}

// Explorer restarted: the new notification area knows no icons, and only a
// form that had one adds it again, with the same image and tip.
TEST_F(FormFixture, ANewNotificationAreaGetsTheIconAgain) {
    // RegisterWindowMessageA gives the same id for the same name, so this is the message the
    // system broadcasts when the notification area is recreated.
    static const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    testing_support::FakeSystem system;
    Probe other{Definition()};
    ASSERT_TRUE(other.Create()) << "window creation failed, error " << GetLastError();

    // A form that never set an icon makes no tray call on this message.
    SendMessageA(form.Hwnd(), taskbarCreated, 0, 0);
    EXPECT_TRUE(system.iconCalls.empty()) << "no icon, nothing to add";

    other.SetTrayIcon(assets::ImgTrayIcon, "Vantorel 托盘");
    const HICON shown = system.lastIcon;
    ASSERT_NE(shown, nullptr);
    // Twice over, the fake's records are cleared to mimic a fresh notification area. Then exactly
    // one NIM_ADD must come, keyed by the form's window and id 1, with the same HICON, not a new
    // one, and the same tip.
    for (int restart = 1; restart <= 2; ++restart) {
        system.icons.clear();
        system.iconCalls.clear();
        system.lastTip.clear();
        system.lastIcon = nullptr;
        SendMessageA(other.Hwnd(), taskbarCreated, 0, 0);
        EXPECT_EQ(system.iconCalls, std::vector<DWORD>{NIM_ADD}) << "restart " << restart;
        EXPECT_EQ(system.icons.count({other.Hwnd(), 1u}), 1u);
        EXPECT_EQ(system.lastIcon, shown);
        EXPECT_EQ(system.lastTip, "Vantorel 托盘");
        EXPECT_TRUE(other.TrayIconShown());
    }

    // Taken away, the icon stays away when the notification area comes back.
    other.SetTrayIcon({}, {});
    system.iconCalls.clear();
    SendMessageA(other.Hwnd(), taskbarCreated, 0, 0);
    EXPECT_TRUE(system.iconCalls.empty());
    EXPECT_TRUE(system.icons.empty());
}

// Counts dark pixels of the percentage label's text in the window as drawn.
int DarkPixelsIn(HWND hwnd, const RECT& r) {
    const win::WindowDc dc(hwnd);
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = GetPixel(dc.get(), x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
        }
    return dark;
}

// The window's pixels in `r`, row by row.
std::vector<COLORREF> PixelsIn(HWND hwnd, const RECT& r) {
    const win::WindowDc dc(hwnd);
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(dc.get(), x, y));
    return pixels;
}

// The figures are set every second, mostly to what they already show: only
// a change draws the label again, and it draws what a repaint of everything
// beneath it would.
TEST_F(FormFixture, OnlyANewLabelTextRepaints) {
    // The label's rectangle is mapped into the form's client coordinates, the frame in which
    // PixelsIn reads.
    HWND label = form.Control("label");
    RECT box;
    GetWindowRect(label, &box);
    MapWindowPoints(nullptr, form.Hwnd(), reinterpret_cast<POINT*>(&box), 2);
    // Forces every pending paint, then confirms neither the form nor the label has anything left
    // to draw.
    auto settled = [&] {
        RedrawWindow(form.Hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return !GetUpdateRect(form.Hwnd(), nullptr, FALSE) && !GetUpdateRect(label, nullptr, FALSE);
    };
    ASSERT_TRUE(settled());
    // A trailing space lengthens the text and repaints once, yet adds no visible pixels. Setting
    // the same text again repaints nothing. Swapping one character keeps the length but repaints
    // and changes pixels.
    const struct {
        const char* text;
        long repaints;
        bool newPixels;
        const char* what;
    } steps[] = {
        {"内存", 0, false, "the same text"},
        {"内存 ", 1, false, "a longer text"},
        {"内存 ", 0, false, "the same text again"},
        {"外存 ", 1, true, "a text of the same length"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<COLORREF> before = PixelsIn(form.Hwnd(), box);
        // CountedControlWrites keeps a running total, so the difference across SetText is this
        // step's repaints.
        const long repaints = tk::CountedControlWrites().repaints;
        form.label.SetText(step.text);
        EXPECT_EQ(tk::CountedControlWrites().repaints - repaints, step.repaints);
        EXPECT_EQ(form.label.Text(), step.text);
        if (!step.repaints) {
            EXPECT_FALSE(GetUpdateRect(form.Hwnd(), nullptr, FALSE));
            EXPECT_FALSE(GetUpdateRect(label, nullptr, FALSE));
        }
        ASSERT_TRUE(settled());
        const std::vector<COLORREF> shown = PixelsIn(form.Hwnd(), box);
        EXPECT_EQ(shown != before, step.newPixels);
        // A full invalidate, erase and repaint must give the same pixels as the label's own
        // redraw: it draws over the parent's background as a full repaint does.
        RedrawWindow(form.Hwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(PixelsIn(form.Hwnd(), box), shown) << "as a repaint of everything draws it";
    }
}

// True once the form and every control have painted what was invalidated.
bool Painted(HWND form) {
    if (GetUpdateRect(form, nullptr, FALSE)) return false;
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetUpdateRect(c, nullptr, FALSE)) return false;
    return true;
}

TEST_F(FormFixture, LabelOverTheBarIsDrawnAgainAfterTheBarRepaints) {
    SetForegroundWindow(form.Hwnd());
    ASSERT_TRUE(PumpUntil([&] { return Painted(form.Hwnd()); }, 5s));
    // The "over" label spans x 90..150 and y 60..84; this rectangle lies inside it, away from its
    // edges.
    const RECT text{95, 62, 145, 82};  // the label's text area, over the bar
    // Position 0 leaves the trough empty and light, so dark pixels are text.
    EXPECT_GT(DarkPixelsIn(form.Hwnd(), text), 10) << "the label text is visible over the bar";
    // 10000 and 30000 lie within the 0..32767 readable range; after each, the bar goes back to 0
    // and the label text must show again over the redrawn trough.
    for (int pos : {10000, 30000}) {
        form.bar.SetPosition(pos);
        UpdateWindow(form.Control("bar"));
        ASSERT_TRUE(PumpUntil([&] { return Painted(form.Hwnd()); }, 5s));
        form.bar.SetPosition(0);
        UpdateWindow(form.Control("bar"));
        ASSERT_TRUE(PumpUntil([&] { return Painted(form.Hwnd()); }, 5s));
        EXPECT_GT(DarkPixelsIn(form.Hwnd(), text), 10) << "after the bar went to " << pos;
    }
    testing_support::SaveScreenshot(form.Hwnd(), "toolkit_form.png");
}

TEST_F(FormFixture, ARegisteredMessageReachesTheFormWhichAnswersIt) {
    form.answered = RegisterWindowMessageA("VantorelToolkitTestAnswered");
    const UINT other = RegisterWindowMessageA("VantorelToolkitTestOther");
    ASSERT_TRUE(form.answered && other);
    // 2 + 3 = 5 is OnRegisteredMessage's answer.
    EXPECT_EQ(SendMessageW(form.Hwnd(), form.answered, 2, 3), 5);
    // An unhandled registered message falls through to default processing, which answers 0.
    EXPECT_EQ(SendMessageW(form.Hwnd(), other, 2, 3), 0) << "not handled: the default answer";
}

// The process id in the name keeps concurrent test processes from sharing an instance.
std::string TestInstanceName() {
    return "VantorelToolkitTest." + std::to_string(GetCurrentProcessId());
}

TEST(SingleInstance, AStartTakesTheInstanceOnceAHolderWithoutAFormHasGone) {
    const std::string name = TestInstanceName();
    const std::string caption = "no form has this caption " + name;
    // On the heap, so the thread below can release it by resetting the pointer.
    auto holder = std::make_unique<tk::SingleInstance>(name);
    ASSERT_TRUE(holder->First());
    tk::SingleInstance start(name);
    EXPECT_FALSE(start.First());
    EXPECT_FALSE(start.TryAgain()) << "still held";

    const auto before = std::chrono::steady_clock::now();
    // No window has this caption, so the wait gives nullptr, but only after its full 300 ms limit.
    EXPECT_EQ(tk::WaitForFirstForm(start, caption, 300), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms) << "waited its limit";
    EXPECT_FALSE(start.First()) << "neither came in time";

    // Releases the holder 300 ms into the wait, from another thread.
    std::thread ends([&] {
        Sleep(300);
        holder.reset();
    });
    // The wait still returns nullptr, since no form exists, but meanwhile the start must have
    // taken the instance once the holder went.
    EXPECT_EQ(tk::WaitForFirstForm(start, caption, 10000), nullptr);
    ends.join();
    EXPECT_TRUE(start.First()) << "the holder went: the start holds the instance";
    // Once the start holds the instance, a third one is not first.
    const tk::SingleInstance later(name);
    EXPECT_FALSE(later.First());
}

TEST_F(FormFixture, AStartFindsTheFirstInstancesFormByItsCaption) {
    const std::string name = TestInstanceName() + ".form";
    form.SetCaption(name);
    const tk::SingleInstance first(name);
    tk::SingleInstance start(name);
    ASSERT_FALSE(start.First());
    // The caption is the instance name, so the wait finds this form and returns its window, well
    // within 5 s.
    EXPECT_EQ(tk::WaitForFirstForm(start, name, 5000), form.Hwnd());
    // Finding the first instance's form does not take the instance over.
    EXPECT_FALSE(start.First());
}

}  // namespace

namespace dpi_layout {

// The child's screen rectangle in its parent's client coordinates.
RECT ChildPlace(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Reads the control's font through WM_GETFONT; 0 when it has none or GetObjectW fails. A negative
// lfHeight gives the character height.
LONG FontHeight(HWND control) {
    LOGFONTW font{};
    auto handle = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    return handle && GetObjectW(handle, sizeof font, &font) ? font.lfHeight : 0;
}

}  // namespace dpi_layout

TEST_F(FormFixture, AtANewDpiTheFormTakesTheSuggestedRectangleAndScalesEveryControl) {
    using namespace dpi_layout;
    ASSERT_EQ(form.Dpi(), win::SystemDpi());
    RECT at96{};
    GetWindowRect(form.Hwnd(), &at96);
    const tk::FormSpec table = FormFixture::Definition();
    // Each table control's rectangle, scaled with win::Scale, must match the real one exactly,
    // edge by edge. Its font height must be the negated scaled size, with 12 for controls that
    // name no face and the table's height otherwise.
    auto check = [&](int dpi) {
        for (const tk::ControlSpec& c : table.controls) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << dpi << " DPI");
            HWND h = form.Control(c.name);
            ASSERT_TRUE(h);
            const RECT want = win::Scale(RECT{c.x, c.y, c.x + c.w, c.y + c.h}, dpi);
            const RECT got = ChildPlace(h);
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.right, want.right);
            EXPECT_EQ(got.bottom, want.bottom);
            const int height = c.font.face.empty() ? 12 : c.font.height;
            EXPECT_EQ(FontHeight(h), -win::Scale(height, dpi));
        }
    };
    // The first round lets each label keep what lies beneath it anew.
    long live = 0;
    // Four rounds over four DPIs, each round ending at 96. The GDI count is taken as round 1
    // begins; by the end it must be back at that count.
    for (int round = 0; round < 4; ++round)
        for (int dpi : {144, 120, 192, 96}) {
            if (round == 1 && dpi == 144) live = win::gdi_count::Live();
            // Top-left kept, width and height scaled, as the system's suggested rectangle would
            // be.
            RECT suggested{at96.left, at96.top, at96.left + win::Scale(at96.right - at96.left, dpi),
                           at96.top + win::Scale(at96.bottom - at96.top, dpi)};
            // WM_DPICHANGED carries the new x and y DPI in the low and high words of wParam, and
            // lParam points to the suggested window rectangle.
            SendMessageW(form.Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                         reinterpret_cast<LPARAM>(&suggested));
            EXPECT_EQ(form.Dpi(), dpi);
            RECT now{};
            GetWindowRect(form.Hwnd(), &now);
            // The form must take the suggested size exactly, with no rounding of its own.
            EXPECT_EQ(now.right - now.left, suggested.right - suggested.left) << dpi;
            EXPECT_EQ(now.bottom - now.top, suggested.bottom - suggested.top) << dpi;
            check(dpi);
        }
    EXPECT_EQ(win::gdi_count::Live(), live) << "each font replaced frees the one before";
}
