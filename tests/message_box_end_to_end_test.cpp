// The real program's confirmation box: opened from the settings window's
// save button, skinned and fading in, closed with its OK button, after which
// the settings window closes as before and the program goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::AlphaOf;
using testing_support::CornerCutAway;
using testing_support::PumpUntil;
using testing_support::TextOf;

// Carries the caption sought in and the first matching child out.
struct Found {
    std::string text;
    HWND hwnd = nullptr;
};

BOOL CALLBACK FindChildByText(HWND h, LPARAM lp) {
    auto* found = reinterpret_cast<Found*>(lp);
    if (TextOf(h) != found->text) return TRUE;
    found->hwnd = h;
    // Returning FALSE stops the enumeration, so the first matching child in enumeration order
    // wins.
    return FALSE;
}

// Returns null when no child has exactly that caption.
HWND ChildWithText(HWND parent, const std::string& text) {
    Found found{text};
    EnumChildWindows(parent, FindChildByText, reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file byte for byte; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConfirmationBox : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string exe = testing_support::WindowsPath(VANTOREL_EXE);
        // The program keeps its settings beside itself: put back what was there.
        config_ = exe.substr(0, exe.find_last_of('\\')) + "\\Config.ini";
        hadConfig_ = GetFileAttributesA(config_.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (hadConfig_) savedConfig_ = ReadAll(config_);
        main_ = testing_support::StartProgram(exe, pi_);
        ASSERT_TRUE(main_) << "the main window appears";
    }
    void TearDown() override {
        if (pi_.hProcess) {
            // The program is killed, with exit code 99, only if the test left it running. The
            // config is then restored, or deleted if none existed, so runs do not leak settings.
            if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(pi_.hProcess, 99);
                WaitForSingleObject(pi_.hProcess, 5000);
            }
            CloseHandle(pi_.hProcess);
        }
        if (hadConfig_) {
            std::ofstream(config_, std::ios::binary | std::ios::trunc) << savedConfig_;
        } else {
            DeleteFileA(config_.c_str());
        }
    }
    PROCESS_INFORMATION pi_{};
    HWND main_ = nullptr;
    std::string config_, savedConfig_;
    bool hadConfig_ = false;
};

TEST_F(ConfirmationBox, IsSkinnedFadesInAndClosesTheSettingsWindowAsBefore) {
    HWND gear = ChildWithText(main_, "释放设置");
    ASSERT_TRUE(gear);
    // Posted rather than sent, so the test thread never blocks on the program's handling of the
    // press and release at client point (8, 8).
    PostMessageA(gear, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    PostMessageA(gear, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
    HWND settings = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            settings = FindWindowA(nullptr, "释放设置");
            return settings && IsWindowVisible(settings);
        },
        10s));
    HWND save = ChildWithText(settings, "保存设置");
    ASSERT_TRUE(save);
    PostMessageA(save, BM_CLICK, 0, 0);

    HWND box = nullptr;
    // "#32770" is the system dialog class that standard message boxes use.
    ASSERT_TRUE(PumpUntil([&] { return (box = FindWindowA("#32770", "提示")); }, 10s))
        << "the confirmation box appears";
    // The box exists before it is first activated, which is when the skin
    // takes it over.
    EXPECT_TRUE(PumpUntil([&] { return GetPropA(box, "Hw_lbID") != nullptr; }, 10s))
        << "the skin took the box over";
    EXPECT_TRUE(GetPropA(box, "Hw_hProc")) << "the skin subclassed it";
    EXPECT_GE(reinterpret_cast<INT_PTR>(GetPropA(box, "Hw_lbID")), 1) << "it has a window record";
    EXPECT_TRUE(GetWindowLongPtrA(box, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(CornerCutAway(box)) << "its rounded region";
    // 0xFFFF is the control ID a standard message box gives its text.
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), "设置保存成功!  ");

    // The fade, seen from outside: the alpha only rises, and ends at 250.
    std::vector<int> alphas{AlphaOf(box)};
    bool fadingShot = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const int a = AlphaOf(box);
            if (a != alphas.back()) alphas.push_back(a);
            // Only one mid-fade screenshot is taken; once one is saved, fadingShot stops further
            // attempts.
            if (!fadingShot && a > 0 && a < 250)
                fadingShot = testing_support::SaveScreenshot(box, "e2e_message_box_fading.png");
            return a == 250;
        },
        10s))
        << "alpha stopped at " << AlphaOf(box);
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GT(alphas[i], alphas[i - 1]);
    // After 200 ms the alpha must still be 250, so the fade neither overshoots nor restarts.
    testing_support::Pump(200ms);
    EXPECT_EQ(AlphaOf(box), 250) << "still fully shown";
    EXPECT_TRUE(testing_support::SaveScreenshot(box, "e2e_message_box_shown.png"));

    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(box) && !IsWindow(settings); }, 10s))
        << "OK closes the box, then the settings window";
    EXPECT_TRUE(IsWindow(main_)) << "the program goes on";
    // The config written on save must contain the known entry.
    EXPECT_NE(ReadAll(config_).find("Kavro"), std::string::npos) << "the settings were saved";

    PostMessageA(main_, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(pi_.hProcess, 10000), WAIT_OBJECT_0);
    // code starts nonzero so a failed GetExitCodeProcess cannot pass as a clean exit.
    DWORD code = 1;
    GetExitCodeProcess(pi_.hProcess, &code);
    EXPECT_EQ(code, 0u);
}

}  // namespace
