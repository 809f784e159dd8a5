// The program's message boxes with the skin on: the CBT hook that hands an
// activating "#32770" dialog to the skin and lives only as long as the box,
// the result of each way of closing a box, the fade-in seen from the box's own
// modal loop, the settings window's confirmation and failure warning, and many
// boxes in a row leaving nothing behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "skin/controls/primitives.h"
#include "skin/dialog.h"
#include "skin/records.h"
#include "tests/support/fake_system.h"
#include "tests/support/test_support.h"
#include "win/gdi_count.h"

namespace {

using namespace std::chrono_literals;
using testing_support::AlphaOf;

// The program's skin for the whole test program, as WinMain holds it.
class SessionEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { session_ = std::make_unique<app::SkinSession>(); }
    void TearDown() override { session_.reset(); }

  private:
    std::unique_ptr<app::SkinSession> session_;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

bool IsDialogClass(HWND hwnd) {
    char name[64] = {};
    return GetClassNameA(hwnd, name, sizeof name) > 0 && std::strcmp(name, "#32770") == 0;
}

// One box shown by ShowMessageBox and driven from inside its modal loop: a
// thread timer runs the script until it says the box is closing.
struct BoxRun {
    using Script = std::function<bool(BoxRun&)>;
    explicit BoxRun(Script s) : script(std::move(s)) {}

    Script script;
    HWND box = nullptr;
    int alphaWhenSkinned = -1;  // seen by a CBT hook that runs after the program's
    bool skinnedWhenActivated = false;
    bool hookGoneWhileShown = false;  // the program's hook was gone while the box showed
    std::vector<int> alphas;          // every alpha the box went through
    std::string midFadeShot;          // screenshot taken while fading in
    int shownTicks = 0;               // ticks since the alpha reached 250
    bool finished = false;
    // A box nobody closed fails its test instead of hanging it.
    std::chrono::steady_clock::time_point giveUp = std::chrono::steady_clock::now() + 60s;

    int Alpha() const { return AlphaOf(box); }
};

BoxRun* g_run = nullptr;
HHOOK g_watch = nullptr;
HHOOK g_messages = nullptr;
int g_shots = 0;

LRESULT CALLBACK WatchActivations(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE && g_run && !g_run->box && IsDialogClass(HWND(wp))) {
        g_run->box = HWND(wp);
        g_run->alphaWhenSkinned = AlphaOf(g_run->box);
        g_run->skinnedWhenActivated = skin::RecordOfWindow(g_run->box) != nullptr;
    }
    return CallNextHookEx(g_watch, code, wp, lp);
}

// Sees the box's own messages (its fade among them) as its loop takes them.
LRESULT CALLBACK WatchMessages(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && g_run && g_run->box && g_run->midFadeShot.empty()) {
        const auto* msg = reinterpret_cast<const MSG*>(lp);
        const int alpha = AlphaOf(g_run->box);
        if (msg->hwnd == g_run->box && alpha > 0 && alpha < 250) {
            g_run->midFadeShot = "message_box_fading_" + std::to_string(++g_shots) + "_alpha" +
                                 std::to_string(alpha) + ".png";
            testing_support::SaveScreenshot(g_run->box, g_run->midFadeShot);
        }
    }
    return CallNextHookEx(g_messages, code, wp, lp);
}

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lp) {
    if (!IsDialogClass(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
}

// Ends whatever box the thread shows, so that a failed run returns.
void GiveUp(BoxRun& run) {
    ADD_FAILURE() << (run.box ? "the script never closed the box; alpha " : "no box activated; ")
                  << run.Alpha();
    run.finished = true;
    HWND box = run.box && IsWindow(run.box) ? run.box : nullptr;
    if (!box) EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&box));
    if (box) EndDialog(box, IDABORT);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    static bool busy = false;  // the system's move loop dispatches timers too
    BoxRun* run = g_run;
    if (busy || !run || run->finished) return;
    busy = true;
    if (run->box && IsWindow(run->box)) {
        if (!app::MessageBoxHook() && run->Alpha() > 0) run->hookGoneWhileShown = true;
        const int alpha = run->Alpha();
        if (run->alphas.empty() || run->alphas.back() != alpha) run->alphas.push_back(alpha);
        if (alpha == 250) ++run->shownTicks;
        run->finished = run->script(*run);
    }
    if (!run->finished && std::chrono::steady_clock::now() > run->giveUp) GiveUp(*run);
    busy = false;
}

// Shows the box through ShowMessageBox, or with `plain` as the system's own
// box, with no skin, through MessageBoxExA (whose result is then returned).
int RunBox(BoxRun& run, UINT style, HWND owner = nullptr,
           const std::string& text = app::Say(app::kSavedText), bool plain = false) {
    g_run = &run;
    g_watch = SetWindowsHookExA(WH_CBT, WatchActivations, nullptr, GetCurrentThreadId());
    g_messages = SetWindowsHookExA(WH_GETMESSAGE, WatchMessages, nullptr, GetCurrentThreadId());
    const UINT_PTR timer = SetTimer(nullptr, 0, 15, Tick);
    const int result =
        plain ? MessageBoxExA(owner, text.c_str(), app::Say(app::kSavedCaption).c_str(), style, 0)
              : app::ShowMessageBox(owner, text, style, app::Say(app::kSavedCaption));
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(g_messages);
    UnhookWindowsHookEx(g_watch);
    g_run = nullptr;
    return result;
}

// Screen point of a place given in window coordinates of the box.
LPARAM ScreenPoint(HWND box, int x, int y) {
    RECT r{};
    GetWindowRect(box, &r);
    return MAKELPARAM(r.left + x, r.top + y);
}

HWND FocusIn(HWND box) {
    HWND focus = GetFocus();
    return focus && IsChild(box, focus) ? focus : GetDlgItem(box, IDOK);
}

// The ways a user closes a box, each done once the box is fully shown.
enum class Way { OkButton, CancelButton, Enter, Esc, CloseButton };

void Close(HWND box, Way way) {
    switch (way) {
        case Way::OkButton:
            PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
            break;
        case Way::CancelButton:
            PostMessageA(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
            break;
        case Way::Enter:
            PostMessageA(FocusIn(box), WM_KEYDOWN, VK_RETURN, 0);
            break;
        case Way::Esc:
            PostMessageA(FocusIn(box), WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        case Way::CloseButton: {
            if (!GetPropA(box, "Hw_lbID")) {
                // The system's own box: its own close button.
                PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
            RECT r{};
            GetWindowRect(box, &r);
            const LPARAM at = ScreenPoint(box, r.right - r.left - 20, 12);
            const auto hit = WPARAM(SendMessageA(box, WM_NCHITTEST, 0, at));
            if (hit != HTCLOSE) {
                // A press anywhere else would start the system's move loop.
                ADD_FAILURE() << "hit test " << hit << " at the close button";
                PostMessageA(box, WM_CLOSE, 0, 0);
                break;
            }
            PostMessageA(box, WM_NCMOUSEMOVE, hit, at);
            PostMessageA(box, WM_NCLBUTTONDOWN, hit, at);
            PostMessageA(box, WM_NCLBUTTONUP, hit, at);
            break;
        }
    }
}

BoxRun::Script CloseWhenShown(Way way) {
    return [way](BoxRun& run) {
        if (run.Alpha() != 250) return false;
        Close(run.box, way);
        return true;
    };
}

// What the system's own box, without the skin, gives for the same way of
// closing it, minus 1 as ShowMessageBox counts.
int SystemResult(UINT style, Way way) {
    BoxRun run([way](BoxRun& r) {
        if (!IsWindowVisible(r.box)) return false;
        Close(r.box, way);
        return true;
    });
    return RunBox(run, style, nullptr, app::Say(app::kSavedText), true) - 1;
}

BOOL CALLBACK CountDialogs(HWND hwnd, LPARAM lp) {
    if (IsDialogClass(hwnd)) ++*reinterpret_cast<int*>(lp);
    return TRUE;
}

int ThreadDialogs() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountDialogs, reinterpret_cast<LPARAM>(&n));
    return n;
}

// A bare window of the dialog class, as a box's dialog is before it shows.
HWND NewDialogWindow(const char* cls = "#32770") {
    return CreateWindowExA(0, cls, "提示", WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 200, 260, 120,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

const char* OtherClass() {
    static const char* name = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VantorelNotADialog";
        RegisterClassExA(&wc);
        return "VantorelNotADialog";
    }();
    return name;
}

class MessageBoxes : public ::testing::Test {
  protected:
    void SetUp() override {
        records_ = skin::WindowCount();
        ASSERT_FALSE(app::MessageBoxHook());
    }
    void TearDown() override {
        EXPECT_FALSE(app::MessageBoxHook()) << "a hook outlived its box";
        EXPECT_EQ(skin::WindowCount(), records_);
        EXPECT_EQ(ThreadDialogs(), 0);
    }
    int records_ = 0;
};

// --- The hook procedure. ---

// A dialog the skin took and let go again: still on the skin's procedure, so
// that taking it again would chain it to itself.
void TakeAndLetGo(HWND dialog) {
    skin::SkinMessageBox(dialog);
    skin::ForgetWindow(dialog);
}

TEST_F(MessageBoxes, HookSkinsOnlyAnActivatingDialogTheSkinDoesNotHaveYet) {
    const struct {
        const char* what;
        const char* cls;
        int code;
        bool preSkinned;
        bool skinned;
    } cases[] = {
        {"an activating dialog", "#32770", HCBT_ACTIVATE, false, true},
        {"a dialog the skin took and let go", "#32770", HCBT_ACTIVATE, true, false},
        {"another class", OtherClass(), HCBT_ACTIVATE, false, false},
        {"a dialog getting the focus", "#32770", HCBT_SETFOCUS, false, false},
        {"a negative code", "#32770", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win::Window w(NewDialogWindow(c.cls));
        ASSERT_TRUE(w);
        if (c.preSkinned) TakeAndLetGo(w.get());
        const LONG_PTR proc = GetWindowLongPtrW(w.get(), GWLP_WNDPROC);
        const bool layered = GetWindowLongPtrA(w.get(), GWL_EXSTYLE) & WS_EX_LAYERED;

        EXPECT_EQ(app::MessageBoxHookProc(c.code, reinterpret_cast<WPARAM>(w.get()), 0), 0)
            << "the activation is let through";

        EXPECT_EQ(skin::RecordOfWindow(w.get()) != nullptr, c.skinned);
        EXPECT_EQ(bool(GetWindowLongPtrA(w.get(), GWL_EXSTYLE) & WS_EX_LAYERED),
                  c.skinned || layered);
        if (c.skinned) {
            EXPECT_EQ(GetWindowLongPtrW(w.get(), GWLP_WNDPROC),
                      reinterpret_cast<LONG_PTR>(&skin::DialogFrameProc));
            // Once: a second activation finds it skinned and leaves it.
            const int count = skin::WindowCount();
            app::MessageBoxHookProc(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(w.get()), 0);
            EXPECT_EQ(skin::WindowCount(), count);
            EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(w.get(), "Hw_hProc")), proc);
        } else {
            EXPECT_EQ(GetWindowLongPtrW(w.get(), GWLP_WNDPROC), proc) << "not taken again";
        }
    }
}

// --- The hook's life around the call. ---

HHOOK g_hookDuringCall = nullptr;
bool g_lateDialogSkinned = false;

int FailingCall(HWND, const wchar_t*, const wchar_t*, UINT, WORD) {
    g_hookDuringCall = app::MessageBoxHook();
    return 0;
}

// A box whose dialog the skin already has: activated, left alone, and the
// hook still there when the call returns.
int UnskinnedBoxCall(HWND, const wchar_t*, const wchar_t*, UINT, WORD) {
    HWND dlg = NewDialogWindow();
    TakeAndLetGo(dlg);
    ShowWindow(dlg, SW_SHOW);
    SetActiveWindow(dlg);
    g_lateDialogSkinned = skin::RecordOfWindow(dlg) != nullptr;
    g_hookDuringCall = app::MessageBoxHook();
    DestroyWindow(dlg);
    return IDOK;
}

TEST_F(MessageBoxes, TheHookGoesWhenTheCallReturnsIfTheBoxDidNotTakeItAway) {
    const struct {
        const char* what;
        app::MessageBoxCall call;
        int result;
    } cases[] = {
        {"a failing call", &FailingCall, -1},
        {"a box the skin leaves alone", &UnskinnedBoxCall, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_hookDuringCall = nullptr;
        g_lateDialogSkinned = true;
        const app::MessageBoxCall previous = app::SetMessageBoxCall(c.call);
        const int result = app::ShowMessageBox(nullptr, app::Say(app::kSavedText), MB_OK, "提示");
        app::SetMessageBoxCall(previous);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(g_hookDuringCall) << "installed for the call";
        EXPECT_FALSE(app::MessageBoxHook());
        if (c.call == &UnskinnedBoxCall) {
            EXPECT_FALSE(g_lateDialogSkinned);
        }

        // A dialog activated afterwards is no business of the hook any more.
        win::Window later(NewDialogWindow());
        ShowWindow(later.get(), SW_SHOW);
        SetActiveWindow(later.get());
        EXPECT_EQ(skin::RecordOfWindow(later.get()), nullptr);
    }
}

TEST_F(MessageBoxes, TheSystemFailingToShowTheBoxLeavesNoHook) {
    // An owner that is no window: the system cannot make the box.
    BoxRun run(CloseWhenShown(Way::OkButton));
    const int result = RunBox(run, MB_OK, reinterpret_cast<HWND>(0x7FFF0));
    EXPECT_FALSE(run.box) << "no box was shown";
    EXPECT_LT(result, 0);
    EXPECT_FALSE(app::MessageBoxHook());
    win::Window later(NewDialogWindow());
    ShowWindow(later.get(), SW_SHOW);
    SetActiveWindow(later.get());
    EXPECT_EQ(skin::RecordOfWindow(later.get()), nullptr);
}

// --- Real boxes. ---

// Esc or the close button on a box with only OK: Windows answers IDOK,
// other implementations of its interface IDCANCEL. The skinned box must
// answer as the system's own.
constexpr int kAsTheSystem = -100;

TEST_F(MessageBoxes, EachWayOfClosingGivesItsResult) {
    const struct {
        const char* what;
        UINT style;
        Way way;
        int result;
    } cases[] = {
        {"OK", MB_OK | MB_ICONINFORMATION, Way::OkButton, 0},
        {"Enter", MB_OK | MB_ICONINFORMATION, Way::Enter, 0},
        {"Esc", MB_OK | MB_ICONINFORMATION, Way::Esc, kAsTheSystem},
        {"close button", MB_OK | MB_ICONINFORMATION, Way::CloseButton, kAsTheSystem},
        {"Enter on OK and Cancel", MB_OKCANCEL, Way::Enter, 0},
        {"Cancel", MB_OKCANCEL, Way::CancelButton, IDCANCEL - 1},
        {"Esc on OK and Cancel", MB_OKCANCEL, Way::Esc, IDCANCEL - 1},
        {"close button on OK and Cancel", MB_OKCANCEL, Way::CloseButton, IDCANCEL - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int expected = c.result;
        if (expected == kAsTheSystem) {
            expected = SystemResult(c.style, c.way);
            EXPECT_TRUE(expected == IDOK - 1 || expected == IDCANCEL - 1) << expected;
        }
        BoxRun run(CloseWhenShown(c.way));
        EXPECT_EQ(RunBox(run, c.style), expected);
        ASSERT_TRUE(run.box);
        EXPECT_TRUE(run.skinnedWhenActivated);
        EXPECT_EQ(run.alphaWhenSkinned, 0) << "invisible right after skinning";
        EXPECT_TRUE(run.hookGoneWhileShown) << "the box's activation takes the hook away";
        EXPECT_FALSE(IsWindow(run.box));
        EXPECT_EQ(skin::WindowCount(), records_);
    }
}

TEST_F(MessageBoxes, TheBoxFadesInOnceAndStaysShownThroughFocusChanges) {
    win::Window other(NewDialogWindow(OtherClass()));
    int phase = 0;
    BoxRun run([&](BoxRun& r) {
        switch (phase) {
            case 0:
                if (r.Alpha() != 250) return false;
                testing_support::SaveScreenshot(r.box, "message_box_shown.png");
                // Away and back: the focus and the activation go to another
                // window and return.
                ShowWindow(other.get(), SW_SHOW);
                SetActiveWindow(other.get());
                SetFocus(other.get());
                SetActiveWindow(r.box);
                SetFocus(GetDlgItem(r.box, IDOK));
                SendMessageA(r.box, WM_SETFOCUS, 0, 0);
                RedrawWindow(r.box, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
                phase = 1;
                r.shownTicks = 0;
                return false;
            default:
                // Some turns of the loop later, still fully shown.
                if (r.Alpha() == 250 && r.shownTicks < 10) return false;
                Close(r.box, Way::OkButton);
                return true;
        }
    });
    EXPECT_EQ(RunBox(run, MB_OK | MB_ICONINFORMATION), 0);
    ASSERT_FALSE(run.alphas.empty());
    // It rose from below its end: invisible when the skin took it, part-way
    // seen by the box's own loop, fully shown at the end.
    EXPECT_EQ(run.alphaWhenSkinned, 0);
    if (run.alphas.front() != run.alphaWhenSkinned)
        run.alphas.insert(run.alphas.begin(), run.alphaWhenSkinned);
    EXPECT_FALSE(run.midFadeShot.empty()) << "an alpha between 0 and 250 on the way";
    EXPECT_EQ(run.alphas.back(), 250) << "still fully shown after the focus came back";
    EXPECT_EQ(run.shownTicks, 10);
    for (size_t i = 1; i < run.alphas.size(); ++i)
        EXPECT_GT(run.alphas[i], run.alphas[i - 1]) << "the alpha never goes down";
    EXPECT_FALSE(run.midFadeShot.empty()) << "a screenshot of the box while it fades in";
}

// The dialog manager gives the default button BS_DEFPUSHBUTTON whenever the
// focus or the default moves; a skinned button must stay owner-drawn, or
// the system paints it over the skin.
TEST_F(MessageBoxes, ItsButtonsStayOwnerDrawnWhileTheBoxIsShownAndTheFocusMoves) {
    for (const UINT style :
         {UINT(MB_OK | MB_ICONINFORMATION), UINT(MB_OKCANCEL | MB_ICONQUESTION)}) {
        SCOPED_TRACE(style);
        std::vector<std::pair<std::string, LONG_PTR>> types;  // when, the OK button's type bits
        BoxRun run([&](BoxRun& r) {
            if (r.Alpha() != 250) return false;
            HWND ok = GetDlgItem(r.box, IDOK);
            auto note = [&](const char* when) {
                types.emplace_back(when, GetWindowLongPtrA(ok, GWL_STYLE) & BS_TYPEMASK);
            };
            note("shown");
            SetFocus(ok);
            note("focus set");
            if (HWND cancel = GetDlgItem(r.box, IDCANCEL)) {
                SendMessageA(r.box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(cancel), TRUE);
                SendMessageA(r.box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ok), TRUE);
                note("focus away and back");
            }
            SendMessageA(r.box, DM_SETDEFID, IDOK, 0);
            note("made the default");
            Close(r.box, Way::OkButton);
            return true;
        });
        EXPECT_EQ(RunBox(run, style), 0);
        ASSERT_GE(types.size(), 3u);
        for (const auto& [when, type] : types) EXPECT_EQ(type, BS_OWNERDRAW) << when;
    }
}

TEST_F(MessageBoxes, ASecondBoxAfterTheFirstFadesInAgain) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        BoxRun run(CloseWhenShown(Way::OkButton));
        EXPECT_EQ(RunBox(run, MB_OK | MB_ICONINFORMATION), 0);
        EXPECT_EQ(run.alphaWhenSkinned, 0);
        ASSERT_FALSE(run.alphas.empty());
        EXPECT_EQ(run.alphas.back(), 250);
    }
}

TEST_F(MessageBoxes, FiftyBoxesInARowLeaveNoWindowHookOrObjectBehind) {
    const long live = win::gdi_count::Live();
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        // Closed at once, or after a step or two of the fade.
        BoxRun run([i](BoxRun& r) {
            if (r.Alpha() < 50 * (i % 3)) return false;
            Close(r.box, i % 2 ? Way::Enter : Way::OkButton);
            return true;
        });
        ASSERT_EQ(RunBox(run, MB_OK | MB_ICONINFORMATION), 0);
        EXPECT_TRUE(run.skinnedWhenActivated);
    }
    EXPECT_FALSE(app::MessageBoxHook());
    EXPECT_EQ(ThreadDialogs(), 0);
    EXPECT_EQ(skin::WindowCount(), records_);
    EXPECT_EQ(skin::MemoryDcCount(), 0);
    EXPECT_EQ(win::gdi_count::Live(), live);
}

// --- The settings window's boxes. ---

class FailingIni : public testing_support::FakeSystem {
  public:
    bool fail = false;
    bool IniWrite(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) override {
        return !fail && tk::Services::IniWrite(file, section, key, value);
    }
};

TEST_F(MessageBoxes, TheSettingsConfirmationAndFailureWarningAreSkinnedBoxes) {
    FailingIni system;
    app::MainWindow main;
    ASSERT_TRUE(main.Create());
    const std::string dir = testing_support::MakeTempDir("vantorel_box_");
    const struct {
        const char* what;
        bool failing;
        const char* textStart;
        bool settingsStays;
    } cases[] = {
        {"confirmation", false, "设置保存成功!", false},
        {"failure warning", true, "设置保存失败!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system.fail = c.failing;
        app::SettingsWindow settings(main, dir + "\\Config.ini");
        ASSERT_TRUE(settings.Create(main.Hwnd()));
        HWND settingsHwnd = settings.Hwnd();
        std::string shownText;
        HWND owner = nullptr;
        BoxRun run([&](BoxRun& r) {
            if (r.Alpha() != 250) return false;
            owner = GetWindow(r.box, GW_OWNER);
            shownText = testing_support::TextOf(GetDlgItem(r.box, 0xFFFF));
            testing_support::SaveScreenshot(r.box, std::string("message_box_settings_") +
                                                       (c.failing ? "failed" : "saved") + ".png");
            Close(r.box, Way::OkButton);
            return true;
        });
        g_run = &run;
        g_watch = SetWindowsHookExA(WH_CBT, WatchActivations, nullptr, GetCurrentThreadId());
        const UINT_PTR timer = SetTimer(nullptr, 0, 15, Tick);
        SendMessageA(settings.Control(app::settings_names::kSave), BM_CLICK, 0, 0);
        KillTimer(nullptr, timer);
        UnhookWindowsHookEx(g_watch);
        g_run = nullptr;

        ASSERT_TRUE(run.box) << "a box was shown";
        EXPECT_TRUE(run.skinnedWhenActivated);
        EXPECT_EQ(owner, settingsHwnd) << "the settings window owns its box";
        EXPECT_EQ(shownText.rfind(c.textStart, 0), 0u) << shownText;
        EXPECT_EQ(bool(IsWindow(settingsHwnd)), c.settingsStays);
        EXPECT_FALSE(app::MessageBoxHook());
        if (IsWindow(settingsHwnd)) settings.Destroy();
    }
    main.Destroy();
    testing_support::RemoveTree(dir);
}

}  // namespace
