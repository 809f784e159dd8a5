// The advanced settings against real Config.ini files: the section writer
// that changes nothing but its own keys, the defaults for what cannot be
// used, and the window's save with its confirmation and failure.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/advanced_settings.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/program_driver.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/test_support.h"
#include "toolkit/services.h"

namespace {

using testing_support::FileBytes;
using testing_support::Listing;
using testing_support::WriteBytes;
using Values = std::vector<std::pair<std::string, std::string>>;

// Reads a value through the system's own profile reader. The default keeps a missing key apart
// from an empty value, and values longer than the 255-character buffer come back cut short.
std::string Profile(const std::string& file, const char* section, const char* key) {
    char buf[256] = {};
    GetPrivateProfileStringA(section, key, "\x01", buf, sizeof buf, file.c_str());
    return buf;
}

std::string Utf8Marked(const char8_t* text) {
    // The char8_t bytes are reinterpreted as char unchanged and placed after the mark.
    return "\xEF\xBB\xBF" + std::string(reinterpret_cast<const char*>(text));
}

// Little-endian 16-bit units behind their mark, as Notepad saves "Unicode".
std::string Utf16Marked(const wchar_t* text) {
    // Each wchar_t is written low byte first, then high byte. For example, L"A" (0x0041) adds the
    // bytes 0x41 and 0x00 after the mark.
    std::string bytes = "\xFF\xFE";
    for (const wchar_t* c = text; *c; ++c) {
        bytes += char(*c & 0xFF);
        bytes += char(*c >> 8 & 0xFF);
    }
    return bytes;
}

class ConfigFiles : public ::testing::Test {
  protected:
    // A test stops at setup if its folders cannot be made. Tests expect each new config to be the
    // only entry, named Config.ini, in its folder.
    void SetUp() override { ASSERT_TRUE(folders_.Made()); }
    std::string NewConfig() { return folders_.NewConfig(); }
    static std::string FolderOf(const std::string& file) {
        return testing_support::ConfigFolders::FolderOf(file);
    }

  private:
    testing_support::ConfigFolders folders_{"vantorel_advanced_"};
};

// Each case states the whole file before and after one write of A then B. Existing keys are
// replaced in place and keep their line ending. Missing keys are added at the end of the section,
// before a blank line, with CRLF even in a file of bare line feeds. Headers and keys match despite
// blanks and case, and only the first copy of the section changes. Comments, unknown keys and
// bytes outside the section are kept as they were.
TEST_F(ConfigFiles, TheSectionWriterChangesOnlyItsOwnKeysAndKeepsEveryOtherByte) {
    const Values values = {{"A", "1"}, {"B", "开启"}};
    const struct Case {
        const char* what;
        std::optional<std::string> before;  // nullopt: no file
        std::string after;
    } cases[] = {
        {"no file", std::nullopt, "[高级]\r\nA=1\r\nB=开启\r\n"},
        {"an empty file", "", "[高级]\r\nA=1\r\nB=开启\r\n"},
        {"another section without a last line end", "[Kavro]\r\n自动优化 = 开启",
         "[Kavro]\r\n自动优化 = 开启\r\n[高级]\r\nA=1\r\nB=开启\r\n"},
        {"a key replaced in place, a missing one added before the blank line, "
         "unknown keys and the same key of another section kept",
         "[高级]\r\nB=关闭\r\n未知=保留\r\n\r\n[其他]\r\nA=x\r\n",
         "[高级]\r\nB=开启\r\n未知=保留\r\nA=1\r\n\r\n[其他]\r\nA=x\r\n"},
        {"header and key with blanks and another case", "[ 高级 ]\r\n b = old \r\n",
         "[ 高级 ]\r\nB=开启\r\nA=1\r\n"},
        {"line feeds only", "[高级]\nA=0\n[Kavro]\n优化时间=30\n",
         "[高级]\nA=1\nB=开启\r\n[Kavro]\n优化时间=30\n"},
        {"the section twice: the first is the one read", "[高级]\r\nA=0\r\n[高级]\r\nA=9\r\n",
         "[高级]\r\nA=1\r\nB=开启\r\n[高级]\r\nA=9\r\n"},
        {"a comment is no key", "[高级]\r\n;A=0\r\n", "[高级]\r\n;A=0\r\nA=1\r\nB=开启\r\n"},
        {"bytes that are not GBK elsewhere", "\x80\xFF\x80\r\n[x]\r\nk=\x81\x30\r\n",
         "\x80\xFF\x80\r\n[x]\r\nk=\x81\x30\r\n[高级]\r\nA=1\r\nB=开启\r\n"},
        // A byte-order mark says how the rest is written: kept, and the keys
        // written the same way.
        {"UTF-8 with its mark", Utf8Marked(u8"[Kavro]\r\n自动优化=开启\r\n"),
         Utf8Marked(u8"[Kavro]\r\n自动优化=开启\r\n[高级]\r\nA=1\r\nB=开启\r\n")},
        {"UTF-16 with its mark", Utf16Marked(L"[高级]\r\nB=关闭\r\n[Kavro]\r\n优化时间=30\r\n"),
         Utf16Marked(L"[高级]\r\nB=开启\r\nA=1\r\n[Kavro]\r\n优化时间=30\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh file, so one case cannot see another's leftovers.
        const std::string file = NewConfig();
        if (c.before) {
            ASSERT_TRUE(WriteBytes(file, *c.before));
        }
        ASSERT_TRUE(tk::System().IniWriteSection(file, "高级", values));
        EXPECT_EQ(FileBytes(file), c.after);
        // A temporary file left beside Config.ini would show up in this listing.
        EXPECT_EQ(Listing(FolderOf(file)), std::vector<std::string>{"Config.ini"})
            << "nothing left beside it";
        EXPECT_EQ(Profile(file, "高级", "A"), "1") << "the system reads what was written";
        EXPECT_EQ(Profile(file, "高级", "B"), "开启");
    }
}

// For each way a file can refuse a write, the write must fail, leave the bytes as they were, and
// leave no other file in the folder.
TEST_F(ConfigFiles, AFileThatCannotBeWrittenIsLeftWholeAndTheWriteFails) {
    enum class Trouble { ReadOnly, Locked, HeldByAReader, Directory };
    const struct Case {
        const char* what;
        Trouble trouble;
    } cases[] = {
        {"read-only", Trouble::ReadOnly},
        {"locked by another program", Trouble::Locked},
        {"held by a reader that shuts writers out", Trouble::HeldByAReader},
        {"a directory named Config.ini", Trouble::Directory},
    };
    const std::string before = "[Kavro]\r\n自动优化=开启\r\n[高级]\r\n备用列表=关闭\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = NewConfig();
        HANDLE hold = INVALID_HANDLE_VALUE;
        if (c.trouble == Trouble::Directory) {
            ASSERT_TRUE(CreateDirectoryA(file.c_str(), nullptr));
        } else {
            ASSERT_TRUE(WriteBytes(file, before));
        }
        if (c.trouble == Trouble::ReadOnly)
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
        // Share mode 0 shuts out every other open of the file. FILE_SHARE_READ lets readers in but
        // keeps writers out.
        if (c.trouble == Trouble::Locked || c.trouble == Trouble::HeldByAReader) {
            hold = CreateFileA(file.c_str(), GENERIC_READ,
                               c.trouble == Trouble::Locked ? 0 : FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(hold, INVALID_HANDLE_VALUE);
        }
        EXPECT_FALSE(tk::System().IniWriteSection(file, "高级", {{"备用列表", "开启"}}));
        // The handle is closed and the attribute cleared before the bytes are read and the folder
        // is cleaned up. The directory is removed, so its folder is expected to be empty.
        if (hold != INVALID_HANDLE_VALUE) CloseHandle(hold);
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (c.trouble == Trouble::Directory) {
            RemoveDirectoryA(file.c_str());
        } else {
            EXPECT_EQ(FileBytes(file), before);
        }
        EXPECT_EQ(Listing(FolderOf(file)).size(), c.trouble == Trouble::Directory ? 0u : 1u)
            << "nothing left beside it";
    }
}

// Without a usable value, the first area is on, the others are off and nothing is excluded. The
// last case shows how the excluded list is parsed. Names are split on '|' and trimmed, and empty
// names are dropped. A repeat that differs only in case is dropped, keeping the first spelling.
TEST_F(ConfigFiles, ValuesThatCannotBeUsedTakeTheDefaults) {
    const std::string kTenKbText = [] {
        std::string s;
        while (s.size() < 10000) s += "开启否";
        return s;
    }();
    const struct Case {
        const char* what;
        std::optional<std::string> file;
        std::array<bool, app::kMemoryAreaCount> areas;
        std::vector<std::string> excluded;
    } cases[] = {
        {"no file", std::nullopt, {true, false, false, false, false}, {}},
        {"an empty section", "[高级]\r\n", {true, false, false, false, false}, {}},
        {"another section's keys",
         "[Kavro]\r\n系统文件缓存=开启\r\n",
         {true, false, false, false, false},
         {}},
        {"every area on",
         "[高级]\r\n系统文件缓存=开启\r\n已修改页面列表=开启\r\n备用列表=开启\r\n"
         "低优先级备用列表=开启\r\n",
         {true, true, true, true, true},
         {}},
        {"the working sets off",
         "[高级]\r\n进程工作集=关闭\r\n",
         {false, false, false, false, false},
         {}},
        {"unusable values",
         "[高级]\r\n进程工作集=是\r\n系统文件缓存=1\r\n备用列表=\r\n",
         {true, false, false, false, false},
         {}},
        {"10 KB of text",
         "[高级]\r\n进程工作集=" + kTenKbText + "\r\n系统文件缓存=" + kTenKbText + "\r\n",
         {true, false, false, false, false},
         {}},
        {"names with blanks, empty ones and repeats",
         "[高级]\r\n排除程序= game.exe ||GAME.EXE|游戏.exe|  |notepad.exe\r\n",
         {true, false, false, false, false},
         {"game.exe", "游戏.exe", "notepad.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = NewConfig();
        if (c.file) {
            ASSERT_TRUE(WriteBytes(file, *c.file));
        }
        const app::ReleaseChoices choices = app::LoadReleaseChoices(file);
        EXPECT_EQ(choices.areas, c.areas);
        EXPECT_EQ(choices.excluded, c.excluded);
    }
}

// --- The window. ---

// The left column is laid out from the list of areas: each area has its box,
// in the release's order, and nothing overlaps or leaves the window.
TEST(AdvancedWindowLayout, EveryAreaHasItsBoxInOrderAndNoControlOverlapsAnother) {
    // Both rights states are checked, because the form can differ when the program is not
    // elevated.
    for (bool elevated : {true, false}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        testing_support::FakeSystem system;
        system.elevated = elevated;
        const tk::FormSpec f = app::AdvancedWindowForm();
        int below = 0;
        for (app::MemoryArea area : app::kMemoryAreas) {
            const auto box = std::find_if(f.controls.begin(), f.controls.end(), [&](const auto& c) {
                return c.name == app::advanced_names::AreaBox(area);
            });
            ASSERT_NE(box, f.controls.end()) << app::AreaName(area);
            EXPECT_EQ(box->text, app::AreaName(area));
            // Each box must start at or below the bottom of the previous area's box, which keeps
            // the boxes in the order of kMemoryAreas.
            EXPECT_GE(box->y, below) << app::AreaName(area);
            below = box->y + box->h;
        }
        for (size_t i = 0; i < f.controls.size(); ++i) {
            const tk::ControlSpec& a = f.controls[i];
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= f.w && a.y + a.h <= f.h) << a.name;
            for (size_t j = i + 1; j < f.controls.size(); ++j) {
                const tk::ControlSpec& b = f.controls[j];
                // Two controls are apart when one lies wholly left of, right of, above or below
                // the other; edges that touch count as apart.
                const bool apart =
                    a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << a.name << " over " << b.name;
            }
        }
    }
}

// Each test gets its own main window, created after the folders and destroyed in TearDown. The
// recorded boxes and the fakes are in place before the window exists.
class AdvancedWindowTest : public ConfigFiles {
  protected:
    void SetUp() override {
        ConfigFiles::SetUp();
        ASSERT_TRUE(main.Create());
    }
    void TearDown() override { main.Destroy(); }
    testing_support::RecordedBoxes boxes;
    testing_support::FakeSystem system;
    testing_support::FakeProcesses processes;
    app::MainWindow main;
};

// The stored section sets only the standby list and two exclusions. Working sets and file cache
// show their defaults, on and off. The clicks turn file cache on and working sets off. The edited
// list holds a blank line, a padded name and a case repeat, and the save reduces it to
// a.exe|c.exe.
TEST_F(AdvancedWindowTest, ShowsTheStoredChoicesAndASaveStoresAndHandsThemOver) {
    const std::string file = NewConfig();
    const std::string kavro = "[Kavro]\r\n自动优化=开启\r\n优化时间=25\r\n开机启动=关闭\r\n";
    ASSERT_TRUE(WriteBytes(file, kavro + "[高级]\r\n备用列表=开启\r\n排除程序=a.exe|b.exe\r\n"));
    app::AdvancedWindow w(main, file);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    using app::MemoryArea;
    EXPECT_TRUE(
        w.Bind<tk::CheckBox>(app::advanced_names::AreaBox(MemoryArea::WorkingSets)).Checked());
    EXPECT_FALSE(
        w.Bind<tk::CheckBox>(app::advanced_names::AreaBox(MemoryArea::FileCache)).Checked());
    EXPECT_TRUE(
        w.Bind<tk::CheckBox>(app::advanced_names::AreaBox(MemoryArea::StandbyList)).Checked());
    EXPECT_EQ(w.Bind<tk::Control>(app::advanced_names::kExcluded).Text(), "a.exe\r\nb.exe");
    testing_support::SaveScreenshot(w.Hwnd(), "advanced_window.png");

    SendMessageA(w.Control(app::advanced_names::AreaBox(MemoryArea::FileCache)), BM_CLICK, 0, 0);
    SendMessageA(w.Control(app::advanced_names::AreaBox(MemoryArea::WorkingSets)), BM_CLICK, 0, 0);
    w.Bind<tk::Control>(app::advanced_names::kExcluded).SetText("a.exe\r\n\r\n  c.exe  \r\nA.EXE");
    SendMessageA(w.Control(app::advanced_names::kSave), BM_CLICK, 0, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "设置保存成功!  ");
    EXPECT_EQ(boxes.shown[0].caption, "提示");
    EXPECT_EQ(w.Hwnd(), nullptr) << "the window closes";
    // The first section is kept byte for byte. Keys already in the section are replaced in place,
    // and every other setting is appended with its current value, followed by a second section.
    EXPECT_EQ(FileBytes(file),
              kavro +
                  "[高级]\r\n备用列表=开启\r\n排除程序=a.exe|c.exe\r\n进程工作集=关闭\r\n"
                  "系统文件缓存=开启\r\n已修改页面列表=关闭\r\n低优先级备用列表=关闭\r\n"
                  "组合页面列表=关闭\r\n注册表缓存=关闭\r\n已修改文件缓存=关闭\r\n"
                  "界面语言=跟随系统\r\n外观=跟随系统\r\n"
                  // The column beside the areas, in a section of its own.
                  "[自动触发]\r\n内存占用率自动释放=关闭\r\n内存占用率阈值=85\r\n"
                  "提交内存自动释放=关闭\r\n提交内存阈值=85\r\n冷却分钟=5\r\n"
                  "快捷键释放=关闭\r\n快捷键=Ctrl+Alt+M\r\n托盘图标显示内存占用率=关闭\r\n");
    // A successful save also hands the new choices to the main window.
    const app::ReleaseChoices& now = main.Choices();
    EXPECT_EQ(now.areas,
              (std::array<bool, app::kMemoryAreaCount>{false, true, false, true, false}));
    EXPECT_EQ(now.excluded, (std::vector<std::string>{"a.exe", "c.exe"}));
}

TEST_F(AdvancedWindowTest, AFailedSaveSaysWhatWasNotStoredAndStaysOpen) {
    const std::string file = NewConfig();
    const std::string before = "[高级]\r\n系统文件缓存=关闭\r\n";
    ASSERT_TRUE(WriteBytes(file, before));
    // Share mode 0 makes the save fail while this handle is open.
    HANDLE lock = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    app::AdvancedWindow w(main, file);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    SendMessageA(w.Control(app::advanced_names::AreaBox(app::MemoryArea::FileCache)), BM_CLICK, 0,
                 0);
    // A copy is taken before the save, so it can show that a failed save hands nothing over.
    const app::ReleaseChoices was = main.Choices();
    EXPECT_FALSE(w.SaveChoices());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("设置保存失败! 以下设置未能保存:", 0), 0u)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find(file), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find("系统文件缓存"), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find("排除程序"), std::string::npos);
    EXPECT_EQ(boxes.shown[0].style, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_NE(w.Hwnd(), nullptr) << "the window stays open";
    EXPECT_EQ(main.Choices(), was) << "nothing handed over that was not stored";
    // The lock is closed first, because FileBytes could not open the file while it is held with no
    // sharing.
    CloseHandle(lock);
    EXPECT_EQ(FileBytes(file), before);
    // The cause gone, the same window saves.
    EXPECT_TRUE(w.SaveChoices());
    EXPECT_EQ(Profile(file, "高级", "系统文件缓存"), "开启");
}

// The typed name holds characters the stored file cannot hold. The save is refused before any
// write, with a message built by UnstorableNameText that names the program as typed.
TEST_F(AdvancedWindowTest, AProgramNameConfigIniCannotHoldIsRefusedByNameAndTheFileStaysWhole) {
    const std::string file = NewConfig();
    const std::string before = "[\xB8\xDF\xBC\xB6]\r\n\xC5\xC5\xB3\xFD\xB3\xCC\xD0\xF2=a.exe\r\n";
    ASSERT_TRUE(WriteBytes(file, before));
    app::AdvancedWindow w(main, file);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    const std::wstring name = L"Zo\u00eb\u2713.exe";
    // The wide call puts the name into the edit control unchanged.
    SetWindowTextW(w.Control(app::advanced_names::kExcluded), (L"a.exe\r\n" + name).c_str());
    const app::ReleaseChoices was = main.Choices();
    EXPECT_FALSE(w.SaveChoices());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].wideText, app::UnstorableNameText(name));
    EXPECT_NE(boxes.shown[0].wideText.find(name), std::wstring::npos) << "named as typed";
    EXPECT_EQ(boxes.shown[0].caption, "提示");
    EXPECT_EQ(boxes.shown[0].style, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_NE(w.Hwnd(), nullptr) << "the window stays open";
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_EQ(main.Choices(), was);
}

// Without administrator rights the window names what a release cannot do,
// above its save button; with them it says nothing of the kind.
TEST_F(AdvancedWindowTest, SaysWhatIsLimitedWithoutAdministratorRights) {
    using namespace app::advanced_names;
    // Each pass sets the rights first, then makes and destroys its own window with a new config.
    for (bool elevated : {true, false}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        system.elevated = elevated;
        app::AdvancedWindow w(main, NewConfig());
        ASSERT_TRUE(w.Create(main.Hwnd()));
        // Either text control may be absent, and an absent one adds nothing. The elevated case
        // therefore expects an empty combined text.
        const std::string said =
            (w.Control(kLimited) ? w.Bind<tk::Control>(kLimited).Text() : "") +
            (w.Control(kLimitedMore) ? w.Bind<tk::Control>(kLimitedMore).Text() : "");
        if (elevated) {
            EXPECT_EQ(said, "");
        } else {
            testing_support::SaveScreenshot(w.Hwnd(), "advanced_window_not_elevated.png");
            for (const char* named : {"管理员", "其他用户和系统的进程"})
                EXPECT_NE(said.find(named), std::string::npos) << named << " in " << said;
            RECT text{}, save{};
            GetWindowRect(w.Control(kLimitedMore), &text);
            GetWindowRect(w.Control(kSave), &save);
            EXPECT_LE(text.bottom, save.top) << "the text stands above the button";
            RECT client{};
            GetClientRect(w.Hwnd(), &client);
            // The window rectangle is on the screen, so the button's bottom-right corner is
            // converted to client coordinates before being compared with the client area.
            POINT corner{save.right, save.bottom};
            ScreenToClient(w.Hwnd(), &corner);
            EXPECT_LE(corner.y, client.bottom) << "the button stays inside the window";
        }
        w.Destroy();
    }
}

}  // namespace
