// The real program started on a system at 100, 125, 150 and 200 % scale
// (Wine takes the system's DPI from the user's LogPixels): its windows come
// at their 96-DPI sizes times the scale, on the screen, and the gear button
// acts where it is drawn at that scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/program_fixture.h"
#include "win/dpi.h"
#include "win/handles.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

constexpr char kSettingsCaption[] = "释放设置";
constexpr SIZE kMain96{495, 235}, kSettings96{395, 220};
constexpr RECT kGear96{328, 198, 344, 214};  // in the main window's client area

// The user's LogPixels for programs started while it lives, put back after.
class SystemScale {
  public:
    explicit SystemScale(DWORD dpi) {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                            nullptr) != ERROR_SUCCESS)
            return;
        DWORD old = 0, size = sizeof old, type = 0;
        if (RegQueryValueExA(key_, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&old), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            old_ = old;
        set_ = RegSetValueExA(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                              sizeof dpi) == ERROR_SUCCESS;
    }
    ~SystemScale() {
        if (!key_) return;
        if (old_)
            RegSetValueExA(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*old_),
                           sizeof *old_);
        else
            RegDeleteValueA(key_, kValue);
        RegCloseKey(key_);
    }
    SystemScale(const SystemScale&) = delete;
    SystemScale& operator=(const SystemScale&) = delete;
    bool Set() const { return set_; }

  private:
    static constexpr char kValue[] = "LogPixels";
    HKEY key_ = nullptr;
    std::optional<DWORD> old_;
    bool set_ = false;
};

SIZE SizeOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return {r.right - r.left, r.bottom - r.top};
}

bool OnScreen(HWND h) {
    RECT r{},
        screen{0, 0, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    GetWindowRect(h, &r);
    return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right &&
           r.bottom <= screen.bottom;
}

void ExpectScaled(HWND h, SIZE at96, int dpi, const char* what) {
    const SIZE size = SizeOf(h);
    EXPECT_NEAR(size.cx, win::Scale(int(at96.cx), dpi), 1) << what << " at " << dpi;
    EXPECT_NEAR(size.cy, win::Scale(int(at96.cy), dpi), 1) << what << " at " << dpi;
    EXPECT_TRUE(OnScreen(h)) << what << " at " << dpi;
}

class DpiEndToEnd : public InstalledProgram {
  protected:
    void SetUp() override {
        InstalledProgram::SetUp();
        // Seen from an unaware thread, the program's windows would be
        // brought back to 96 DPI.
        using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
        if (const FARPROC f =
                GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext"))
            reinterpret_cast<SetContext>(reinterpret_cast<void*>(f))(
                DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
};

TEST_F(DpiEndToEnd, EachWindowComesAtItsSizeTimesTheScaleAndTheGearActsAtItsScaledPlace) {
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        const SystemScale scale{DWORD(dpi)};
        ASSERT_TRUE(scale.Set());
        ProgramDriver& p = Install();
        ASSERT_TRUE(p.Start(windir_));
        ExpectScaled(p.Main(), kMain96, dpi, "main window");
        const std::string percent = std::to_string(win::Scale(100, dpi));
        if (dpi != 96) SaveScreenshot(p.Main(), "e2e_main_" + percent + ".png");

        // The control under the gear's scaled centre is the gear, and a click
        // there opens the settings window.
        const RECT gear = win::Scale(kGear96, dpi);
        const POINT centre{(gear.left + gear.right) / 2, (gear.top + gear.bottom) / 2};
        HWND under = ChildWindowFromPointEx(p.Main(), centre, CWP_SKIPINVISIBLE);
        ASSERT_NE(under, p.Main());
        EXPECT_EQ(RemoteText(under), kSettingsCaption);
        POINT local = centre;
        MapWindowPoints(p.Main(), under, &local, 1);
        PostMessageA(under, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
        PostMessageA(under, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
        HWND settings = p.WaitWindow(kSettingsCaption);
        ASSERT_NE(settings, nullptr);
        ExpectScaled(settings, kSettings96, dpi, "settings window");
        if (dpi != 96) SaveScreenshot(settings, "e2e_settings_" + percent + ".png");
        PostMessageA(settings, WM_CLOSE, 0, 0);
        EXPECT_TRUE(p.WaitGone(settings));
        EXPECT_TRUE(p.CloseAndWait());
    }
}

}  // namespace
