// The real program against damaged, odd and unusable Config.ini files: it
// starts, shows the documented defaults where a value cannot be used, writes
// nothing until the user saves, and a save that can write stores what the
// user chose; a save that cannot says so.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/program_fixture.h"
#include "tests/support/skips.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

constexpr char kSaved[] = "设置保存成功!  ";
constexpr char kFailed[] = "设置保存失败";

std::string Ini(const std::string& body) { return "[Kavro]\r\n" + body; }
std::string Keys(const std::string& autoOn, const std::string& interval,
                 const std::string& startup) {
    return Ini("自动优化=" + autoOn + "\r\n优化时间=" + interval + "\r\n开机启动=" + startup +
               "\r\n");
}

const std::string kTenKbText = [] {
    std::string s;
    while (s.size() < 10000) s += "开启否";
    return s;
}();
const std::string kTenKbDigits(10000, '7');

bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// A release under way, or done, shows on the button.
bool ReleaseStarted(HWND main) {
    return OnlyChild(main, "Button", "正在释放...") || OnlyChild(main, "Button", "一键释放.");
}

class BadConfig : public InstalledProgram {
  protected:
    // The user's choice in every case: all on, 25 seconds.
    void SaveTheUsersChoice(HWND settings) { program->ChooseAndSave(settings, true, "25", true); }
    void ExpectTheUsersChoiceStored() {
        const std::string config = program->ConfigPath();
        EXPECT_EQ(IniValue(config, "自动优化"), "开启");
        EXPECT_EQ(IniValue(config, "优化时间"), "25");
        EXPECT_EQ(IniValue(config, "开机启动"), "开启");
        EXPECT_EQ(RunValue(), "\"" + program->ExePath() + "\"");
    }
};

TEST_F(BadConfig, ContentsThatCannotBeUsedGiveTheDefaultsAndASaveStoresTheChoice) {
    const struct Case {
        const char* what;
        std::optional<std::string> file;  // nullopt: no Config.ini
        bool autoChecked;
        const char* interval;  // the box's text; nullptr: not checked
        bool startupChecked;
        bool releasesSoon;          // the interval gives a short automatic release
        const char* keptAfterSave;  // text of the old file a save must not lose
    } cases[] = {
        // clang-format off
        {"missing", std::nullopt, false, "", false, false, nullptr},
        {"empty", "", false, "", false, false, nullptr},
        {"only the section header", "[Kavro]\r\n", false, "", false, false, nullptr},
        {"another section only", "[Other]\r\n自动优化=开启\r\n优化时间=5\r\n开机启动=开启\r\n",
         false, "", false, false, "[Other]\r\n自动优化=开启\r\n优化时间=5\r\n开机启动=开启"},
        {"the section twice: the first counts",
         "[Kavro]\r\n自动优化=开启\r\n优化时间=20\r\n[Kavro]\r\n开机启动=开启\r\n优化时间=40\r\n",
         true, "20", false, false, "开机启动=开启\r\n优化时间=40"},
        {"是", Keys("是", "30", "是"), false, "30", false, false, nullptr},
        {"1", Keys("1", "30", "1"), false, "30", false, false, nullptr},
        {"empty values", Keys("", "", ""), false, "", false, false, nullptr},
        {"10 KB of text", Keys(kTenKbText, "30", kTenKbText), false, "30", false, false, nullptr},
        {"interval empty", Keys("开启", "", "关闭"), true, "", false, false, nullptr},
        {"interval 0", Keys("开启", "0", "关闭"), true, "0", false, false, nullptr},
        {"interval -5", Keys("开启", "-5", "关闭"), true, "-5", false, false, nullptr},
        {"interval abc", Keys("开启", "abc", "关闭"), true, "abc", false, false, nullptr},
        {"interval 3.5", Keys("开启", "3.5", "关闭"), true, "3.5", false, true, nullptr},
        {"interval with spaces", Keys("开启", " 7 ", "关闭"), true, "7", false, true, nullptr},
        {"interval 99999999999", Keys("开启", "99999999999", "关闭"), true, "99999999999", false,
         false, nullptr},
        {"interval 0x10", Keys("开启", "0x10", "关闭"), true, "0x10", false, false, nullptr},
        {"interval of 10 KB of digits", Keys("开启", kTenKbDigits, "关闭"), true,
         kTenKbDigits.c_str(), false, false, nullptr},
        {"bytes that are not GBK", Keys("\xFF\xFE\x80", "\x81\x30\xB0", "\xB0"), false, nullptr,
         false, false, nullptr},
        {"triggers out of range or not understood",
         Keys("关闭", "30", "关闭") + "[自动触发]\r\n内存占用率自动释放=开启\r\n内存占用率阈值=abc\r\n"
         "提交内存阈值=100\r\n冷却分钟=0\r\n快捷键释放=是\r\n快捷键=Ctrl+\r\n",
         false, "30", false, false, "[自动触发]\r\n内存占用率自动释放=开启\r\n内存占用率阈值=abc"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteRunValue();
        ProgramDriver& p = Install();
        const std::string config = p.ConfigPath();
        if (c.file) {
            ASSERT_TRUE(WriteBytes(config, *c.file));
        }
        ASSERT_TRUE(p.Start(windir_)) << "the main window appears";

        HWND settings = p.OpenSettings();
        ASSERT_TRUE(settings);
        const SettingsView v = p.ReadSettings(settings);
        EXPECT_EQ(v.autoChecked, c.autoChecked);
        EXPECT_EQ(v.intervalEnabled, c.autoChecked);
        if (c.interval) {
            EXPECT_EQ(v.interval, c.interval);
        }
        EXPECT_EQ(v.startupChecked, c.startupChecked);
        if (c.releasesSoon) {
            EXPECT_TRUE(WaitFor([&] { return ReleaseStarted(p.Main()); }, 20s))
                << "the leading integer of the interval runs the automatic release";
        }
        SaveScreenshot(settings, std::string("bad_config_") + std::to_string(&c - cases) + ".png");

        // Closing without saving writes nothing.
        PostMessageA(settings, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p.WaitGone(settings));
        if (c.file) {
            EXPECT_EQ(FileBytes(config), *c.file) << "opening wrote to the file";
        } else {
            EXPECT_EQ(GetFileAttributesA(config.c_str()), INVALID_FILE_ATTRIBUTES);
        }
        EXPECT_EQ(RunValue(), std::nullopt);

        // A save stores what the user chose, and keeps the rest.
        settings = p.OpenSettings();
        ASSERT_TRUE(settings);
        SaveTheUsersChoice(settings);
        const auto box = p.AnswerBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, kSaved);
        EXPECT_TRUE(p.WaitGone(settings));
        ExpectTheUsersChoiceStored();
        if (c.keptAfterSave) {
            EXPECT_NE(FileBytes(config).find(c.keptAfterSave), std::string::npos)
                << FileBytes(config);
        }
        EXPECT_TRUE(p.Responds());
        EXPECT_TRUE(p.CloseAndWait()) << "the program ends normally";
    }
}

// Where Config.ini cannot be read or written, the window shows the defaults
// (or what could be read), a save says that it failed and what was not stored,
// the window stays open, nothing stored is lost, and once the cause is gone
// the next save stores the choice.
TEST_F(BadConfig, AConfigIniThatCannotBeUsedIsReportedAndLosesNothing) {
    enum class Trouble { ReadOnly, Locked, Directory, FolderUnwritable };
    const struct Case {
        const char* what;
        Trouble trouble;
        bool file;           // Config.ini with all on, 30 s, beforehand
        SettingsView shown;  // what the window shows
        // Start with the system stored as on beforehand; opening keeps it
        // unless there is no Config.ini at all (a first run turns it off).
        bool runValueKept;
    } cases[] = {
        {"read-only", Trouble::ReadOnly, true, {true, true, "30", true}, true},
        {"locked by another program", Trouble::Locked, true, {false, false, "", false}, true},
        {"a directory named Config.ini",
         Trouble::Directory,
         false,
         {false, false, "", false},
         true},
        {"the program's folder unwritable",
         Trouble::FolderUnwritable,
         false,
         {false, false, "", false},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDriver& p = Install();
        const std::string config = p.ConfigPath();
        const std::string before = Keys("开启", "30", "开启");
        if (c.file) {
            ASSERT_TRUE(WriteBytes(config, before));
        }
        ASSERT_TRUE(SetRunValue("\"" + p.ExePath() + "\""));

        HANDLE lock = INVALID_HANDLE_VALUE;
        std::unique_ptr<UnwritableFolder> unwritable;
        switch (c.trouble) {
            case Trouble::ReadOnly:
                ASSERT_TRUE(SetFileAttributesA(config.c_str(), FILE_ATTRIBUTE_READONLY));
                // Wine as root writes a read-only file all the same; a reader
                // that shuts writers out refuses the write as the attribute
                // does on Windows.
                lock = CreateFileA(config.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
                break;
            case Trouble::Locked:
                lock = CreateFileA(config.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
                break;
            case Trouble::Directory:
                ASSERT_TRUE(CreateDirectoryA(config.c_str(), nullptr));
                break;
            case Trouble::FolderUnwritable:
                unwritable = std::make_unique<UnwritableFolder>(p.Folder());
                break;
        }
        if (c.trouble == Trouble::ReadOnly || c.trouble == Trouble::Locked) {
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        }
        if (unwritable && !unwritable->Refuses()) {
            testing_support::SkipRow(c.what, "no way to make a folder unwritable here");
            continue;
        }
        auto removeTrouble = [&] {
            if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
            lock = INVALID_HANDLE_VALUE;
            SetFileAttributesA(config.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (c.trouble == Trouble::Directory) RemoveDirectoryA(config.c_str());
            if (unwritable) unwritable->Undo();
        };

        ASSERT_TRUE(p.Start(windir_));
        HWND settings = p.OpenSettings();
        ASSERT_TRUE(settings);
        const SettingsView v = p.ReadSettings(settings);
        EXPECT_EQ(v.autoChecked, c.shown.autoChecked);
        EXPECT_EQ(v.intervalEnabled, c.shown.intervalEnabled);
        EXPECT_EQ(v.interval, c.shown.interval);
        EXPECT_EQ(v.startupChecked, c.shown.startupChecked);
        if (c.runValueKept) {
            EXPECT_EQ(RunValue(), "\"" + p.ExePath() + "\"")
                << "a file that could not be read does not turn start with the system off";
        } else {
            EXPECT_EQ(RunValue(), std::nullopt);
        }

        SaveTheUsersChoice(settings);
        const auto failure = p.AnswerBox();
        ASSERT_TRUE(failure);
        EXPECT_TRUE(StartsWith(failure->text, kFailed)) << failure->text;
        EXPECT_NE(failure->text.find(config), std::string::npos) << failure->text;
        for (const char* key : {"自动优化", "优化时间", "开机启动"})
            EXPECT_NE(failure->text.find(key), std::string::npos) << key << " in " << failure->text;
        EXPECT_TRUE(IsWindow(settings) && IsWindowVisible(settings)) << "the window stays open";
        SaveScreenshot(settings,
                       std::string("bad_config_file_") + std::to_string(&c - cases) + ".png");
        removeTrouble();
        if (c.file) {
            EXPECT_EQ(FileBytes(config), before) << "the failed save changed the file";
        }

        // The cause is gone: the same window saves.
        PostMessageA(OnlyChild(settings, "Button", "保存设置"), BM_CLICK, 0, 0);
        const auto saved = p.AnswerBox();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->text, kSaved);
        EXPECT_TRUE(p.WaitGone(settings));
        ExpectTheUsersChoiceStored();
        EXPECT_TRUE(p.CloseAndWait());
    }
}

}  // namespace
