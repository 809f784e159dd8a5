// Every window without a mouse: Tab and Shift+Tab reach each control in
// reading order and come round, the focused control shows it in its pixels,
// Enter and Space press buttons and boxes, Esc and Alt+F4 close. Keys go
// through the system's input, as a keyboard gives them.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/advanced_settings.h"
#include "app/history_window.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/settings_window.h"
#include "app/skin_setup.h"
#include "tests/support/fake_processes.h"
#include "tests/support/fake_system.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/test_support.h"
#include "toolkit/keyboard.h"
#include "win/handles.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PumpUntil;

// --- Keys. ---

// The keys of `chord` pressed in turn and let go the other way round; back
// once every message they bring has been handled.
void Type(std::initializer_list<WORD> chord) {
    // All downs and ups go into one array so SendInput injects them as one uninterrupted run.
    // Downs follow the chord's order and ups the reverse, so {VK_SHIFT, VK_TAB} gives Shift down,
    // Tab down, Tab up, Shift up, and Tab arrives while Shift is held.
    std::vector<INPUT> in;
    auto add = [&](WORD key, DWORD flags) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
        i.ki.dwFlags = flags;
        in.push_back(i);
    };
    for (WORD key : chord) add(key, 0);
    for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) add(*key, KEYEVENTF_KEYUP);
    // SendInput returns how many events it inserted; fewer than asked means the input was blocked,
    // and the ASSERT returns from this helper at once instead of waiting for keys that never came.
    ASSERT_EQ(SendInput(UINT(in.size()), in.data(), sizeof(INPUT)), UINT(in.size()));
    // The high word of GetQueueStatus lists the kinds of input still queued for this thread, so
    // zero means every key event has been taken; the messages the handlers posted are then pumped
    // as well.
    EXPECT_TRUE(PumpUntil([] { return HIWORD(GetQueueStatus(QS_INPUT)) == 0; }, 5s));
    EXPECT_TRUE(testing_support::PumpPosted());
}

// --- What the screen shows. ---

bool IsEdit(HWND control) {
    // The class name is compared without regard to case; a name longer than the buffer is cut and
    // cannot match "Edit".
    char cls[32] = {};
    GetClassNameA(control, cls, sizeof cls);
    return lstrcmpiA(cls, "Edit") == 0;
}

HWND CaretWindow() {
    // GetGUIThreadInfo needs cbSize filled in; hwndCaret names the window holding this thread's
    // caret, and a failed call counts as no caret at all.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) ? info.hwndCaret : nullptr;
}

// Screen coordinates; the tab-order check converts them to the form's client area where it needs
// columns.
POINT TopLeft(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    return {r.left, r.top};
}

// Builds labels such as Button "Save" for failure messages.
std::string Named(HWND control) {
    char cls[64] = {};
    GetClassNameA(control, cls, sizeof cls);
    return std::string(cls) + " \"" + testing_support::TextOf(control) + "\"";
}

// --- The windows. ---

enum class Which { Main, Settings, Advanced, History };

// name gives the test's suffix and part of each screenshot's file name; skinned decides whether a
// skin session is started before the main window, language is set before any window is built, and
// elevated goes to the fake system.
struct Variant {
    const char* name;
    bool skinned;
    app::Language language;
    bool elevated;
};

// Nothing on disk: the history starts empty and keeps what it is given.
class NoFiles : public app::HistoryFiles {
  public:
    ReadResult Read(const std::string&, std::string&) override { return ReadResult::Missing; }
    bool Write(const std::string&, const std::string&) override { return true; }
    bool Replace(const std::string&, const std::string&) override { return true; }
    void Remove(const std::string&) override {}
};

// The controls a window's table says Tab must reach: buttons, boxes, edits,
// picture buttons and the checked radio button of each group.
std::vector<HWND> TableStops(const tk::Form& form, const tk::FormSpec& table) {
    // Stops are collected in the table's order, which is not taken to be Tab's order: the round
    // test sorts both lists before comparing them.
    std::vector<HWND> stops;
    for (const tk::ControlSpec& c : table.controls) {
        HWND control = form.Control(c.name);
        // Tab passes over disabled and hidden controls, so they are not expected; this is why Open
        // turns on the automatic release before the settings window's stops are read.
        if (!IsWindowEnabled(control) || !IsWindowVisible(control)) continue;
        switch (c.kind) {
            case tk::Kind::PushButton:
            case tk::Kind::CheckBox:
            case tk::Kind::Edit:
            case tk::Kind::PictureButton:
                stops.push_back(control);
                break;
            case tk::Kind::Radio:
                // Within a radio group Tab lands only on the checked button, so an unchecked one
                // is never a stop; arrows move between them instead.
                if (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    stops.push_back(control);
                break;
            case tk::Kind::Label:
            case tk::Kind::Progress:
                break;
        }
    }
    return stops;
}

// Each test runs once per Variant; the main window is built fresh in SetUp and torn down after, so
// windows and stored choices don't carry from one test to the next.
class Keyboard : public testing::TestWithParam<Variant> {
  protected:
    void SetUp() override {
        // The language in use is saved before it is changed and put back at the end of TearDown.
        saved_ = app::UiLanguage();
        app::UseLanguage(GetParam().language);
        system.elevated = GetParam().elevated;
        if (GetParam().skinned) skin_.emplace();
        SetCursorPos(0, 0);  // nothing lit by the mouse
        // The skin session is started before the main window is made, and TearDown resets it only
        // after the main window.
        main_.emplace();
        ASSERT_TRUE(main_->Create()) << "window creation failed, error " << GetLastError();
        // The configuration folders must exist before Open asks folders_ for a new config file.
        ASSERT_TRUE(folders_.Made());
    }
    void TearDown() override {
        // Windows go before the main window they were opened from: the settings or advanced window
        // first, then the history window, which can only be reached through main_.
        if (opened_) opened_->Destroy();
        opened_.reset();
        if (HistoryWindow()) HistoryWindow()->Destroy();
        main_.reset();
        skin_.reset();
        app::UseLanguage(saved_);
    }

    app::MainWindow& Main() { return *main_; }
    // Null once main_ is reset, or while the log has no window open.
    app::HistoryWindow* HistoryWindow() { return main_ ? main_->Log().Window() : nullptr; }

    // Opens the window, brought forward; its table stops (the history
    // window's list besides).
    tk::Form* Open(Which which, std::vector<HWND>* stops = nullptr) {
        // Resetting opened_ first closes any settings or advanced window a previous Open left, so
        // at most one of them exists at a time.
        tk::Form* form = nullptr;
        tk::FormSpec table;
        opened_.reset();
        switch (which) {
            case Which::Main:
                // The main window already exists; it is only brought forward, never re-created.
                form = &Main();
                table = app::MainWindowForm();
                break;
            case Which::Settings:
                // Each window gets a fresh config file from folders_, so choices saved through one
                // call are not seen by the next.
                opened_ = std::make_unique<app::SettingsWindow>(Main(), folders_.NewConfig());
                table = app::SettingsWindowForm();
                break;
            case Which::Advanced:
                opened_ = std::make_unique<app::AdvancedWindow>(Main(), folders_.NewConfig());
                table = app::AdvancedWindowForm();
                break;
            case Which::History: {
                app::HistoryEntry release;
                // One entry a minute old, recorded before the window opens, so the history list
                // has a row.
                release.when = app::LocalSecondsNow() - 60;
                release.freedMegabytes = 12;
                Main().Log().Record(release);
                Main().Log().OpenWindow();
                form = HistoryWindow();
                table = app::HistoryWindowForm();
                break;
            }
        }
        if (opened_) {
            form = opened_.get();
            // Created with the main window's handle; a failure leaves Hwnd null and Open returns
            // nullptr below.
            EXPECT_TRUE(opened_->Create(Main().Hwnd()));
        }
        if (!form || !form->Hwnd()) return nullptr;
        // The form must be foreground for the injected keys to reach it; focusing the form itself
        // leaves no control focused, which is the start TabRound relies on.
        SetForegroundWindow(form->Hwnd());
        SetFocus(form->Hwnd());
        testing_support::PumpPosted();
        if (which == Which::Settings) {
            // The interval is only there to change with the automatic release on.
            HWND automatic = form->Control(app::settings_names::kAuto);
            // BM_CLICK only when unchecked, so a box already on is not turned off; the focus goes
            // back to the form since the click may have moved it.
            if (SendMessageW(automatic, BM_GETCHECK, 0, 0) != BST_CHECKED)
                SendMessageW(automatic, BM_CLICK, 0, 0);
            SetFocus(form->Hwnd());
        }
        if (stops) {
            *stops = TableStops(*form, table);
            // The list is not in the window's table, so it is added as the last expected stop.
            if (which == Which::History) stops->push_back(HistoryWindow()->List());
        }
        return form;
    }

    // Message boxes the code under test showed; the button test clears and reads shown.
    testing_support::RecordedBoxes boxes;
    testing_support::FakeSystem system;
    // The release test counts the "enum" entries in its calls under its lock.
    testing_support::FakeProcesses processes;

  private:
    // Overwritten in SetUp before anything reads it.
    app::Language saved_ = app::Language::Chinese;
    testing_support::ConfigFolders folders_{"keyboard"};
    std::optional<app::SkinSession> skin_;
    std::optional<app::MainWindow> main_;
    // Owns only a settings or advanced window; the main window lives in main_ and the history
    // window belongs to the main window's log.
    std::unique_ptr<tk::Form> opened_;
};

// --- Tab. ---

const Which kEveryWindow[] = {Which::Main, Which::Settings, Which::Advanced, Which::History};

// Labels each window in SCOPED_TRACE messages.
const char* NameOf(Which which) {
    switch (which) {
        case Which::Main:
            return "main window";
        case Which::Settings:
            return "settings window";
        case Which::Advanced:
            return "advanced settings window";
        case Which::History:
            return "history window";
    }
    return "";
}

// Where Tab went, and what each control showed before it had the focus,
// with it, and once the focus went back to the form.
struct Round {
    std::vector<HWND> visited;  // the first again at the end
    // Each is indexed like stops: focused is captured while that stop has the focus, unfocused
    // before the first Tab, left after the focus went back to the form.
    std::vector<std::vector<std::uint32_t>> focused, unfocused, left;
    // Whether the caret sat in the stop while it had the focus.
    std::vector<bool> caret;
};

// From the form itself (no control focused), Tab as many times as there are
// stops and once more.
Round TabRound(HWND form, const std::vector<HWND>& stops) {
    // Unfocused pixels are taken before any Tab, while the form holds the focus.
    Round round;
    for (HWND s : stops) round.unfocused.push_back(testing_support::ShownPixels(s));
    round.focused.resize(stops.size());
    round.caret.resize(stops.size());
    // stops.size() + 1 Tabs: with stops A, B, C the four presses should give A, B, C, A.
    for (size_t step = 0; step <= stops.size(); ++step) {
        Type({VK_TAB});
        HWND now = GetFocus();
        round.visited.push_back(now);
        for (size_t i = 0; i < stops.size(); ++i) {
            // Pixels and caret are captured only in the first lap, so the wrap step doesn't write
            // over the first stop's entries; a stop Tab never reached keeps an empty pixel vector.
            if (stops[i] == now && step < stops.size()) {
                round.focused[i] = testing_support::ShownPixels(stops[i]);
                round.caret[i] = CaretWindow() == now;
            }
        }
    }
    // Taking the focus back to the form lets left show whether the focus drawing disappears again.
    SetFocus(form);
    for (HWND s : stops) round.left.push_back(testing_support::ShownPixels(s));
    return round;
}

TEST_P(Keyboard, TabVisitsEveryControlOnceInReadingOrderAndComesRound) {
    for (Which which : kEveryWindow) {
        SCOPED_TRACE(NameOf(which));
        std::vector<HWND> stops;
        // ASSERTs in this loop end the whole test, not only the current window.
        tk::Form* form = Open(which, &stops);
        ASSERT_TRUE(form);
        ASSERT_FALSE(stops.empty());
        const Round round = TabRound(form->Hwnd(), stops);
        // Guarantees that the front, back and end() - 1 used below exist.
        ASSERT_EQ(round.visited.size(), stops.size() + 1);
        EXPECT_EQ(round.visited.back(), round.visited.front()) << "round to the first";
        // Without the wrap entry and sorted, equal lists mean each stop was visited exactly once:
        // with equal lengths, a repeat would leave some other stop missing.
        std::vector<HWND> once(round.visited.begin(), round.visited.end() - 1);
        std::vector<HWND> expected = stops;
        std::sort(once.begin(), once.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(once, expected) << "each control once";
        // Down each of the form's reading columns before the next.
        const std::vector<int> columns = form->ReadingColumns();
        // Starts at the second visit and stops before the wrap, so each consecutive pair of the
        // first lap is checked.
        for (size_t i = 1; i + 1 < round.visited.size(); ++i) {
            const POINT a = TopLeft(round.visited[i - 1]), b = TopLeft(round.visited[i]);
            POINT ia = a, ib = b;
            ScreenToClient(form->Hwnd(), &ia);
            ScreenToClient(form->Hwnd(), &ib);
            // Columns are found from client x, while rows compare screen y and x; within one form
            // both share the same offset.
            const int ca = tk::ColumnAt(ia.x, columns), cb = tk::ColumnAt(ib.x, columns);
            // The order key is column, then top, then left: two controls in one column at y 40 and
            // y 80 pass, and a later column passes whatever its y.
            EXPECT_TRUE(ca < cb || (ca == cb && (a.y < b.y || (a.y == b.y && a.x < b.x))))
                << Named(round.visited[i]) << " at (" << b.x << ", " << b.y << ") after "
                << Named(round.visited[i - 1]) << " at (" << a.x << ", " << a.y << ")";
        }

        // Shift+Tab: the same round the other way.
        std::vector<HWND> back;
        // Starting on the first stop, where the round ended, stops.size() presses of Shift+Tab
        // should walk the round backwards.
        for (size_t step = 0; step < stops.size(); ++step) {
            Type({VK_SHIFT, VK_TAB});
            back.push_back(GetFocus());
        }
        // For visited A, B, C, A, skipping the last A and reversing gives C, B, A, the order
        // Shift+Tab should give from A.
        std::vector<HWND> reversed(round.visited.rbegin() + 1, round.visited.rend());
        EXPECT_EQ(back, reversed);

        for (size_t i = 0; i < stops.size(); ++i) {
            SCOPED_TRACE(Named(stops[i]));
            // Unskinned edits are judged by the caret alone; skinned ones must also change their
            // pixels.
            if (IsEdit(stops[i])) {
                // An edit shows the focus by its caret (and, skinned, its frame).
                EXPECT_TRUE(round.caret[i]) << "the caret is in it";
                if (!GetParam().skinned) continue;
            }
            // Comparing left with unfocused also shows that the focus leaves no trace behind.
            EXPECT_NE(round.focused[i], round.unfocused[i]) << "the focus shows";
            EXPECT_EQ(round.left[i], round.unfocused[i]) << "and goes with it";
        }
        const std::string shot =
            std::string("keyboard_") + GetParam().name + "_" + std::to_string(int(which)) + ".png";
        testing_support::SaveScreenshot(form->Hwnd(), shot);
        // The main window is kept for the next window and for TearDown; the others are closed
        // here.
        if (which != Which::Main) form->Destroy();
    }
}

TEST_P(Keyboard, TheSettingsWindowsTabOrderIsItsRowsTopDown) {
    using namespace app::settings_names;
    // Open turns on the automatic release, so the interval edit is enabled and is the second stop.
    tk::Form* form = Open(Which::Settings);
    ASSERT_TRUE(form);
    std::vector<HWND> visited;
    // Five Tabs from the form itself, one per expected row.
    for (int i = 0; i < 5; ++i) {
        Type({VK_TAB});
        visited.push_back(GetFocus());
    }
    const std::vector<HWND> expected = {form->Control(kAuto), form->Control(kInterval),
                                        form->Control(kStartup), form->Control(kSave),
                                        form->Control(kAdvanced)};
    EXPECT_EQ(visited, expected);
}

TEST_P(Keyboard, ThePictureButtonsAreTabStopsNamedAsTheTableNamesThem) {
    using namespace app::main_names;
    // Each button must be marked WS_TABSTOP and carry the text its table entry gives, and the two
    // texts must be non-empty and differ.
    const tk::FormSpec table = app::MainWindowForm();
    std::vector<std::string> names;
    for (const std::string& name : {kSettings, kHistory}) {
        SCOPED_TRACE(name);
        const auto c = std::find_if(table.controls.begin(), table.controls.end(),
                                    [&](const tk::ControlSpec& d) { return d.name == name; });
        ASSERT_NE(c, table.controls.end());
        HWND button = Main().Control(name);
        EXPECT_TRUE(GetWindowLongPtrW(button, GWL_STYLE) & WS_TABSTOP);
        EXPECT_EQ(testing_support::TextOf(button), c->text) << "for screen readers";
        names.push_back(testing_support::TextOf(button));
    }
    // Both entries exist here, since a failed ASSERT inside the loop ends the test first.
    EXPECT_FALSE(names[0].empty());
    EXPECT_NE(names[0], names[1]);
}

// --- Enter, Space, Esc, Alt+F4. ---

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

TEST_P(Keyboard, EnterAndSpaceToggleTheFocusedBox) {
    using namespace app::advanced_names;
    // Pairs of window and control name, two boxes in each of the settings and advanced windows.
    const struct {
        Which window;
        const std::string& box;
    } boxes[] = {{Which::Settings, app::settings_names::kAuto},
                 {Which::Settings, app::settings_names::kStartup},
                 {Which::Advanced, kLoadOn},
                 {Which::Advanced, AreaBox(app::MemoryArea::FileCache)}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        tk::Form* form = Open(b.window);
        ASSERT_TRUE(form);
        HWND box = form->Control(b.box);
        SetFocus(box);
        // Four presses in turn, each expected to flip the box: from unchecked it goes checked,
        // unchecked, checked, unchecked, ending where it started.
        for (WORD key : {VK_SPACE, VK_RETURN, VK_SPACE, VK_RETURN}) {
            const bool before = Checked(box);
            Type({key});
            EXPECT_NE(Checked(box), before) << (key == VK_SPACE ? "Space" : "Enter");
            EXPECT_EQ(GetFocus(), box) << "the focus stays";
        }
        // Closed so the next entry's Open starts from a fresh window.
        form->Destroy();
    }
}

TEST_P(Keyboard, ArrowsMoveTheChoiceWithinTheRadioButtons) {
    using namespace app::advanced_names;
    tk::Form* form = Open(Which::Advanced);
    ASSERT_TRUE(form);
    const HWND radios[] = {form->Control(kLanguageSystemRadio),
                           form->Control(kLanguageChineseRadio),
                           form->Control(kLanguageEnglishRadio)};
    // Clicking the first radio makes it the checked one, so the steps start from a known choice.
    SendMessageW(radios[0], BM_CLICK, 0, 0);
    SetFocus(radios[0]);
    const struct {
        WORD key;
        size_t chosen;
    } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_LEFT, 1}, {VK_UP, 0}};
    for (const auto& step : steps) {
        Type({step.key});
        EXPECT_EQ(GetFocus(), radios[step.chosen]);
        for (size_t j = 0; j < std::size(radios); ++j)
            EXPECT_EQ(Checked(radios[j]), step.chosen == j) << "to " << step.chosen;
    }
}

TEST_P(Keyboard, EnterAndSpacePressTheFocusedButton) {
    using namespace app::settings_names;
    for (WORD key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key == VK_SPACE ? "Space" : "Enter");
        // Cleared each pass so only the box shown by this key press is counted.
        boxes.shown.clear();
        tk::Form* form = Open(Which::Settings);
        ASSERT_TRUE(form);
        SetFocus(form->Control(kSave));
        Type({key});
        // Exactly one box, with the saved text, and the window gone afterwards.
        ASSERT_EQ(boxes.shown.size(), 1u) << "saved";
        EXPECT_EQ(boxes.shown[0].text, app::Say(app::kSavedText));
        EXPECT_EQ(form->Hwnd(), nullptr) << "and closed, as a click does";
    }
    // The fake processes are read under their lock; each release adds one "enum" call.
    auto releases = [&] {
        const std::lock_guard<std::mutex> hold(processes.lock);
        return std::count(processes.calls.begin(), processes.calls.end(), "enum");
    };
    const auto before = releases();
    // The main window must be foreground and its release button focused for Enter to press it.
    SetForegroundWindow(Main().Hwnd());
    SetFocus(Main().Control(app::main_names::kRelease));
    Type({VK_RETURN});
    // Waits until the main window has a report of the release before counting calls.
    EXPECT_TRUE(PumpUntil([&] { return Main().LastReport().has_value(); }));
    EXPECT_EQ(releases(), before + 1) << "Enter on the main window's button releases";
}

// The modal settings window a picture button opened, seen from a timer of
// the loop that holds it, then closed by Esc as a user would.
HWND g_modal = nullptr;
// Globals, since a timer callback has no context argument: FindModal reads the owner and writes
// the window it finds.
HWND g_modalOwner = nullptr;

BOOL CALLBACK FindModal(HWND hwnd, LPARAM) {
    // Skips the owner itself, hidden windows and windows owned by anything else.
    if (hwnd == g_modalOwner || !IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER) != g_modalOwner)
        return TRUE;
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    // Only a window of the forms' own class counts; returning FALSE stops the enumeration at the
    // first match.
    if (lstrcmpA(cls, "VantorelForm") != 0) return TRUE;
    g_modal = hwnd;
    return FALSE;
}

void CALLBACK CloseModalByEsc(HWND, UINT, UINT_PTR id, DWORD) {
    // Runs from this thread's timer, which the modal loop dispatches while Type is still waiting;
    // until the window shows up it returns and keeps the timer.
    EnumThreadWindows(GetCurrentThreadId(), FindModal, 0);
    if (!g_modal) return;
    // The timer is killed first so Esc is sent only once; the window is brought forward so the
    // keys reach it.
    KillTimer(nullptr, id);
    SetForegroundWindow(g_modal);
    INPUT esc[2]{};
    esc[0].type = esc[1].type = INPUT_KEYBOARD;
    esc[0].ki.wVk = esc[1].ki.wVk = VK_ESCAPE;
    esc[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, esc, sizeof(INPUT));
}

TEST_P(Keyboard, ThePictureButtonsOpenTheirWindowsByEnterAndSpace) {
    using namespace app::main_names;
    for (WORD key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key == VK_SPACE ? "Space" : "Enter");
        g_modal = nullptr;
        g_modalOwner = Main().Hwnd();
        SetForegroundWindow(Main().Hwnd());
        SetFocus(Main().Control(kSettings));
        // A thread timer with no window, every 50 ms; it fires inside whichever message loop runs
        // on this thread, including the modal one the key starts.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseModalByEsc);
        Type({key});  // back once the settings window is gone
        // Killed here too in case the callback never found the window.
        KillTimer(nullptr, timer);
        EXPECT_NE(g_modal, nullptr) << "the settings window opened";
        EXPECT_FALSE(IsWindow(g_modal)) << "and Esc closed it";

        SetForegroundWindow(Main().Hwnd());
        SetFocus(Main().Control(kHistory));
        Type({key});
        // The history window is not modal: Type returns with it open, and destroying it lets the
        // next key open a new one.
        app::HistoryWindow* history = HistoryWindow();
        ASSERT_TRUE(history) << "the history window opened";
        history->Destroy();
    }
}

TEST_P(Keyboard, EscClosesTheSettingsAdvancedAndHistoryWindows) {
    for (Which which : {Which::Settings, Which::Advanced, Which::History}) {
        SCOPED_TRACE(NameOf(which));
        tk::Form* form = Open(which);
        ASSERT_TRUE(form);
        Type({VK_TAB});  // on a control, as a user would be
        Type({VK_ESCAPE});
        // The form's Hwnd becomes null once its window is destroyed.
        EXPECT_EQ(form->Hwnd(), nullptr);
        EXPECT_TRUE(Main().Hwnd()) << "the main window stays";
    }
}

TEST_P(Keyboard, AltF4ClosesEveryWindow) {
    // The main window comes last, since the other windows are opened from it.
    for (Which which : {Which::Settings, Which::Advanced, Which::History, Which::Main}) {
        SCOPED_TRACE(NameOf(which));
        tk::Form* form = Open(which);
        ASSERT_TRUE(form);
        Type({VK_MENU, VK_F4});
        // Up to three seconds for the window to go.
        EXPECT_TRUE(PumpUntil([&] { return form->Hwnd() == nullptr; }, 3s));
    }
}

// The four variants cover skinned and plain, Chinese and English, elevated and not; each name
// becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Variants, Keyboard,
    testing::Values(Variant{"skinned_chinese", true, app::Language::Chinese, true},
                    Variant{"skinned_english_limited", true, app::Language::English, false},
                    Variant{"plain_chinese_limited", false, app::Language::Chinese, false},
                    Variant{"plain_english", false, app::Language::English, true}),
    [](const testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace
