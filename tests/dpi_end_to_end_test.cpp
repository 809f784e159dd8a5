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

constexpr SIZE kMain96{495, 235};

// A picture button of the main window (its place in the client area at 96
// DPI), the window it opens and that window's size at 96 DPI.
struct Opener {
    const char* caption;  // the button's name and the window's caption
    RECT button;
    SIZE window;
    const char* shot;  // the screenshot's name
};
const Opener kOpeners[] = {
    {"释放设置", {328, 198, 344, 214}, {395, 220}, "settings"},
    {"释放记录", {350, 198, 366, 214}, {660, 540}, "history"},
};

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

// Its size at 96 DPI times the scale, on the screen; one larger than the
// screen with its top-left corner (and so its caption) on it.
void ExpectScaled(HWND h, SIZE at96, int dpi, const char* what) {
    const SIZE size = SizeOf(h);
    EXPECT_NEAR(size.cx, win::Scale(int(at96.cx), dpi), 1) << what;
    EXPECT_NEAR(size.cy, win::Scale(int(at96.cy), dpi), 1) << what;
    if (size.cx <= GetSystemMetrics(SM_CXSCREEN) && size.cy <= GetSystemMetrics(SM_CYSCREEN)) {
        EXPECT_TRUE(OnScreen(h)) << what;
    } else {
        RECT r{};
        GetWindowRect(h, &r);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0) << what << " at " << r.left << ", " << r.top;
    }
}

// Clicks the main window where the button is drawn at `dpi`: the control
// there must be the button, and the window it opens comes.
HWND OpenAtScaledPlace(const ProgramDriver& p, const Opener& o, int dpi) {
    const RECT button = win::Scale(o.button, dpi);
    const POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    HWND under = ChildWindowFromPointEx(p.Main(), centre, CWP_SKIPINVISIBLE);
    EXPECT_NE(under, p.Main()) << o.caption;
    EXPECT_EQ(RemoteText(under), o.caption);
    POINT local = centre;
    MapWindowPoints(p.Main(), under, &local, 1);
    PostMessageA(under, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
    PostMessageA(under, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    return p.WaitWindow(o.caption);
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

TEST_F(DpiEndToEnd, EachWindowComesAtItsSizeTimesTheScaleAndItsButtonsActAtTheirScaledPlaces) {
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        const SystemScale scale{DWORD(dpi)};
        ASSERT_TRUE(scale.Set());
        ProgramDriver& p = Install();
        ASSERT_TRUE(p.Start(windir_));
        ExpectScaled(p.Main(), kMain96, dpi, "main window");
        const std::string percent = std::to_string(win::Scale(100, dpi));
        if (dpi != 96) SaveScreenshot(p.Main(), "e2e_main_" + percent + ".png");
        for (const Opener& o : kOpeners) {
            HWND opened = OpenAtScaledPlace(p, o, dpi);
            ASSERT_NE(opened, nullptr) << o.caption;
            ExpectScaled(opened, o.window, dpi, o.caption);
            if (dpi != 96)
                SaveScreenshot(opened,
                               "e2e_" + std::to_string(&o - kOpeners) + "_" + percent + ".png");
            PostMessageA(opened, WM_CLOSE, 0, 0);
            EXPECT_TRUE(p.WaitGone(opened)) << o.caption;
        }
        EXPECT_TRUE(p.CloseAndWait());
    }
}

}  // namespace
