// The real program under Wine: every memory area chosen in the advanced
// settings window, a release, and the balloon read back from the program's
// own balloon window. Wine answers SetSystemFileCacheSize with
// ERROR_CALL_NOT_IMPLEMENTED and the memory-list commands with success that
// changes nothing: the file cache is reported as not supported, the lists as
// done with whatever the machine's available memory moved by meanwhile.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/program_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

constexpr char kSaved[] = "设置保存成功!  ";
constexpr const char* kAreas[] = {"进程工作集", "系统文件缓存",     "已修改页面列表",
                                  "备用列表",   "低优先级备用列表", "组合页面列表",
                                  "注册表缓存", "已修改文件缓存"};

struct Found {
    DWORD pid;
    std::string text;
};
BOOL CALLBACK FindBalloon(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (pid == f->pid && IsWindowVisible(h) && lstrcmpiA(cls, "tooltips_class32") == 0)
        f->text = RemoteText(h);
    return f->text.empty();
}
// The text of the program's balloon that is showing; empty when none is.
std::string ShownBalloon(DWORD pid) {
    Found f{pid, {}};
    EnumWindows(FindBalloon, reinterpret_cast<LPARAM>(&f));
    return f.text;
}

bool Checked(HWND box) {
    DWORD_PTR r = 0;
    SendMessageTimeoutA(box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
    return r == BST_CHECKED;
}

class ReleaseEndToEnd : public InstalledProgram {};

TEST_F(ReleaseEndToEnd, EveryAreaChosenInTheAdvancedWindowIsReleasedOrNamedAsSkipped) {
    ProgramDriver& p = Install();
    // The user's file: a comment, the settings window's section written by
    // hand (spaces around "="), another program's section, and a key of the
    // advanced section that this version does not know.
    const std::string kavro = "[Kavro]\r\n自动优化 = 关闭\r\n优化时间=30\r\n开机启动=关闭\r\n\r\n";
    const std::string before =
        "; 用户的注释\r\n" + kavro +
        "[其他程序]\r\n键=值\r\n[高级]\r\n未知键=保留\r\n进程工作集=关闭\r\n";
    ASSERT_TRUE(WriteBytes(p.ConfigPath(), before));
    ASSERT_TRUE(p.Start(windir_));

    HWND settings = p.OpenSettings();
    ASSERT_TRUE(settings);
    HWND more = OnlyChild(settings, "Button", "高级设置...");
    ASSERT_TRUE(more) << "the settings window has its advanced button";
    SaveScreenshot(settings, "settings_window_with_advanced_button.png");
    PostMessageA(more, BM_CLICK, 0, 0);  // the advanced window is modal
    HWND advanced = p.WaitWindow("高级设置");
    ASSERT_TRUE(advanced);
    for (const char* area : kAreas) {
        HWND box = OnlyChild(advanced, "Button", area);
        ASSERT_TRUE(box) << area;
        EXPECT_FALSE(Checked(box)) << area
                                   << ": the file turned the working sets off, the rest "
                                      "are off by default";
        DWORD_PTR r = 0;
        SendMessageTimeoutA(box, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &r);
        EXPECT_TRUE(Checked(box)) << area;
    }
    // The one box of many lines; the others take a number or a hotkey.
    HWND list = nullptr;
    for (HWND edit : ChildrenOf(advanced, "Edit"))
        if (GetWindowLongPtrA(edit, GWL_STYLE) & ES_MULTILINE) list = list ? nullptr : edit;
    ASSERT_TRUE(list);
    const char names[] = "game.exe\r\n  GAME.EXE \r\n\r\nnotepad.exe";
    DWORD_PTR r = 0;
    SendMessageTimeoutA(list, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names), SMTO_ABORTIFHUNG,
                        5000, &r);
    SaveScreenshot(advanced, "advanced_settings.png");
    PostMessageA(OnlyChild(advanced, "Button", "保存设置"), BM_CLICK, 0, 0);
    const auto box = p.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, kSaved);
    EXPECT_TRUE(p.WaitGone(advanced));
    EXPECT_TRUE(IsWindow(settings)) << "the settings window stays open";
    PostMessageA(settings, WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.WaitGone(settings));

    // Only the advanced section's own keys changed; every other byte stayed.
    const std::string after =
        "; 用户的注释\r\n" + kavro +
        "[其他程序]\r\n键=值\r\n[高级]\r\n未知键=保留\r\n进程工作集=开启\r\n"
        "系统文件缓存=开启\r\n已修改页面列表=开启\r\n备用列表=开启\r\n"
        "低优先级备用列表=开启\r\n组合页面列表=开启\r\n注册表缓存=开启\r\n"
        "已修改文件缓存=开启\r\n排除程序=game.exe|notepad.exe\r\n界面语言=跟随系统\r\n"
        "外观=跟随系统\r\n"
        "[自动触发]\r\n内存占用率自动释放=关闭\r\n内存占用率阈值=85\r\n"
        "提交内存自动释放=关闭\r\n提交内存阈值=85\r\n冷却分钟=5\r\n"
        "快捷键释放=关闭\r\n快捷键=Ctrl+Alt+M\r\n"
        "托盘图标显示内存占用率=关闭\r\n";
    EXPECT_EQ(FileBytes(p.ConfigPath()), after);

    // A release: the balloon over the button names every area.
    HWND release = OnlyChild(p.Main(), "Button", "一键释放");
    ASSERT_TRUE(release);
    PostMessageA(release, BM_CLICK, 0, 0);
    std::string balloon;
    ASSERT_TRUE(WaitFor(
        [&] {
            balloon = ShownBalloon(p.ProcessId());
            return balloon.rfind("本次共释放 ", 0) == 0;
        },
        30s))
        << "no balloon; last seen: " << balloon;
    SaveScreenshot(nullptr, "release_balloon_end_to_end.png");
    const std::string mb = "-?[0-9]+(\\.[0-9]+)? MB";
    const std::regex expected("本次共释放 " + mb + " 内存!\r\n进程工作集: " + mb +
                              "\r\n系统文件缓存: 此系统不支持\r\n已修改页面列表: " + mb +
                              "\r\n备用列表: " + mb + "\r\n低优先级备用列表: " + mb +
                              // Wine accepts the combine and registry classes and changes
                              // nothing; no volume of its flushes.
                              "\r\n组合页面列表: " + mb + "\r\n注册表缓存: " + mb +
                              "\r\n已修改文件缓存: 此系统不支持");
    EXPECT_TRUE(std::regex_match(balloon, expected)) << balloon;

    // The status line keeps its report: the same total as the balloon's first line.
    const std::string total = balloon.substr(0, balloon.find('\r'));
    EXPECT_EQ(ChildrenOf(p.Main(), nullptr, total.c_str()).size(), 1u) << total;
    EXPECT_TRUE(OnlyChild(p.Main(), "Button", "一键释放."));
    EXPECT_TRUE(p.Responds());
    EXPECT_TRUE(p.CloseAndWait());
}

// Closing the program while a release runs: it ends at once with code 0,
// and a save made before stays whole.
TEST_F(ReleaseEndToEnd, ClosingDuringAReleaseEndsCleanly) {
    ProgramDriver& p = Install();
    ASSERT_TRUE(WriteBytes(p.ConfigPath(), "[高级]\r\n系统文件缓存=开启\r\n备用列表=开启\r\n"));
    ASSERT_TRUE(p.Start(windir_));
    for (int round = 0; round < 5; ++round) {
        HWND release = OnlyChild(p.Main(), "Button", nullptr);
        ASSERT_TRUE(release);
        PostMessageA(release, BM_CLICK, 0, 0);
    }
    EXPECT_TRUE(p.CloseAndWait(20s)) << "ended with code 0";
    EXPECT_EQ(FileBytes(p.ConfigPath()), "[高级]\r\n系统文件缓存=开启\r\n备用列表=开启\r\n");
}

}  // namespace
