// The settings window against a real Config.ini in a temporary folder and the
// Run key of the Wine prefix's registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/memory.h"
#include "app/message_box.h"
#include "app/settings_window.h"
#include "tests/support/fake_system.h"
#include "tests/support/settings_fixtures.h"
#include "tests/support/test_support.h"
#include "toolkit/services.h"
#include "win/handles.h"

namespace {

using namespace std::chrono_literals;
using namespace app::settings_names;
using testing_support::Pump;
using testing_support::PumpUntil;

// The Run key path, opened under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER by the helpers below.
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunName[] = "Kavro";
// Starts with a control character that no test writes, so ExpectStored can tell an absent key from
// one stored as an empty string, as the empty-interval case stores.
constexpr char kMissing[] = "\x01missing";  // IniValue of a key that is not there

// --- The Run value, read and written here without the program's code. ---

struct RegKey {
    HKEY h = nullptr;
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    // Closes the key when it goes out of scope; copying is deleted above, so each key is closed
    // once.
    ~RegKey() {
        if (h) RegCloseKey(h);
    }
};

// Returns the Run value's data under root, or nullopt when either the key or the value is missing.
std::optional<std::string> RunValue(HKEY root = HKEY_LOCAL_MACHINE) {
    RegKey k;
    if (RegOpenKeyExA(root, kRunKey, 0, KEY_QUERY_VALUE, &k.h) != ERROR_SUCCESS)
        return std::nullopt;
    char data[2048] = {};
    // One byte short of the zeroed buffer, so data stored without a terminating zero still ends in
    // one when turned into a string.
    DWORD size = sizeof data - 1, type = 0;
    if (RegQueryValueExA(k.h, kRunName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::string(data);
}

void SetRunValue(const std::string& data, HKEY root = HKEY_LOCAL_MACHINE) {
    RegKey k;
    ASSERT_EQ(RegCreateKeyExA(root, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k.h, nullptr),
              ERROR_SUCCESS);
    // REG_SZ data is stored with its terminating zero, hence size() + 1; a failed ASSERT here
    // leaves only this helper, not the calling test.
    ASSERT_EQ(RegSetValueExA(k.h, kRunName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             DWORD(data.size() + 1)),
              ERROR_SUCCESS);
}

// Both the machine-wide and the user's value.
void DeleteRunValue() {
    // Failures to open or delete are ignored, since this is often called when no value is present.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegKey k;
        if (RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &k.h) == ERROR_SUCCESS)
            RegDeleteValueA(k.h, kRunName);
    }
}

// --- Config.ini. ---

// Values of the three keys; nullptr for a key that is not there.
struct Stored {
    const char* autoOn;
    const char* interval;
    const char* startup;
};

// Reads one key of the program's section straight from the file; an absent key yields kMissing.
std::string IniValue(const std::string& file, const char* key) {
    char buf[1024] = {};
    GetPrivateProfileStringA("Kavro", key, kMissing, buf, sizeof buf, file.c_str());
    return buf;
}

// Writes only the keys given a value and leaves nullptr keys absent, so tests can start from
// partial files.
void WriteIni(const std::string& file, const Stored& s) {
    const std::pair<const char*, const char*> keys[] = {
        {"自动优化", s.autoOn}, {"优化时间", s.interval}, {"开机启动", s.startup}};
    for (const auto& [key, value] : keys)
        if (value) {
            ASSERT_TRUE(WritePrivateProfileStringA("Kavro", key, value, file.c_str()));
        }
}

void ExpectStored(const std::string& file, const Stored& s, const std::string& what) {
    const std::pair<const char*, const char*> keys[] = {
        {"自动优化", s.autoOn}, {"优化时间", s.interval}, {"开机启动", s.startup}};
    // Each key is compared on its own; a null expectation means the key must be absent.
    for (const auto& [key, value] : keys)
        EXPECT_EQ(IniValue(file, key), value ? value : kMissing) << what << ": " << key;
}

std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& file) {
    return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// --- Doubles. ---

// Real INI and registry calls unless a test makes some of them fail; shortcuts
// and tray icons stay off the real desktop.
class SteeredSystem : public testing_support::FakeSystem {
  public:
    // Keys whose IniWrite fails without touching the file, so a save can partly succeed.
    std::set<std::string> failingKeys;
    bool failRunWrite = false;
    bool failRunDelete = false;

    bool IniWrite(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) override {
        if (failingKeys.count(key)) return false;
        return tk::Services::IniWrite(file, section, key, value);
    }
    // Roots that refuse writes and deletes, as HKEY_LOCAL_MACHINE does
    // without administrator rights.
    std::set<tk::RegistryRoot> unwritableRoots;
    // Counted before any refusal, so a test sees every attempt, including the ones that fail.
    int registryWrites = 0;

    bool RegistryWrite(tk::RegistryRoot root, const std::string& path,
                       const std::string& value) override {
        ++registryWrites;
        // failRunWrite refuses every root; unwritableRoots refuses only the listed ones.
        if (failRunWrite || unwritableRoots.count(root)) return false;
        return tk::Services::RegistryWrite(root, path, value);
    }
    bool RegistryDelete(tk::RegistryRoot root, const std::string& path) override {
        if (failRunDelete || unwritableRoots.count(root)) return false;
        return tk::Services::RegistryDelete(root, path);
    }
};

// Releases trim nothing; their times are kept.
class CountingProcesses : public app::ProcessApi {
  public:
    std::vector<std::chrono::steady_clock::time_point> releases;
    // Reports no processes, so a release trims nothing; each call is stamped with the time and
    // taken as one release.
    BOOL EnumProcesses(DWORD*, DWORD, DWORD* returned) override {
        *returned = 0;
        releases.push_back(std::chrono::steady_clock::now());
        return TRUE;
    }
    // Fixed figures: 40 percent load, 8 GiB total and 4 GiB free (8 << 30 and 4 << 30 bytes).
    void GlobalMemoryStatus(MEMORYSTATUSEX& s) override {
        s.dwMemoryLoad = 40;
        s.ullTotalPhys = 8ull << 30;
        s.ullAvailPhys = 4ull << 30;
    }
};

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The previous process API is kept so that TearDown can restore it.
        previousProcesses_ = app::SetProcesses(&processes);
        // Run values left by an earlier test or run are cleared, so each test starts without one.
        DeleteRunValue();
        // The main window owns every settings window the tests open and holds the auto timer they
        // read.
        ASSERT_TRUE(main.Create()) << "window creation failed, error " << GetLastError();
        ASSERT_TRUE(folders_.Made());
    }
    void TearDown() override {
        main.Destroy();
        DeleteRunValue();
        app::SetProcesses(previousProcesses_);
    }
    // Each call gives a fresh Config.ini path, so cases do not see each other's files.
    std::string NewConfig() { return folders_.NewConfig(); }
    void Click(app::SettingsWindow& w, const std::string& control) {
        // BM_CLICK clicks the control as a user would; SendMessage returns after the click is
        // handled, so its effect can be checked at once.
        SendMessageA(w.Control(control), BM_CLICK, 0, 0);
    }
    // Brings a check box to `checked` the way a user does, by clicking it.
    void SetBox(app::SettingsWindow& w, const std::string& control, bool checked) {
        if (w.Bind<tk::CheckBox>(control).Checked() != checked) Click(w, control);
        // Fails when the click did not flip the box, for instance on a disabled box.
        ASSERT_EQ(w.Bind<tk::CheckBox>(control).Checked(), checked) << control;
    }
    // Reads the main window's auto timer period in milliseconds; the tests treat 0 as stopped.
    int AutoPeriod() { return main.Bind<tk::Timer>(app::main_names::kAutoTimer).Period(); }

    testing_support::RecordedBoxes boxes;
    SteeredSystem system;
    CountingProcesses processes;
    app::MainWindow main;

  private:
    app::ProcessApi* previousProcesses_ = nullptr;
    testing_support::ConfigFolders folders_{"vantorel_settings_"};
};

// --- Pure rules. ---

TEST(IntervalPeriod, SecondsTimesAThousandWithinWhatTheTimerTakes) {
    // IntervalPeriod reads leading digits as seconds and multiplies by 1000; no digits or a
    // leading minus give 0, and anything above 0x7FFFFFFF milliseconds is clamped to that value.
    const struct {
        const char* text;
        int period;
    } cases[] = {
        {"60", 60000},
        {"1", 1000},
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"12abc", 12000},
        {"-5", 0},
        {"2147483", 2147483000},
        {"2147484", 0x7FFFFFFF},  // 2,147,484,000 ms no longer fits
        {"4294968", 0x7FFFFFFF},  // would wrap to a short positive period
        {"99999999999999999999999", 0x7FFFFFFF},
    };
    // For example, "4294968" is 4,294,968,000 ms, which wrapped at 2^32 would be 704 ms, so this
    // case tells a clamp from a wrap.
    for (const auto& c : cases) EXPECT_EQ(app::IntervalPeriod(c.text), c.period) << c.text;
}

TEST(RunValueData, IsTheExecutablesFullPathInQuotes) {
    const std::string data = app::RunValueData();
    // Appended, not prefixed: GCC 12 misreads a prefix insert as overlapping.
    std::string quoted = "\"";
    quoted += tk::RunDirectory() + "\\" + tk::ExecutableFileName() + "\"";
    EXPECT_EQ(data, quoted);
    // The executable's file name must end just before the closing quote: its position is the
    // length, minus one for the quote, minus the name's length.
    EXPECT_EQ(data.find("settings_test.exe"),
              data.size() - 1 - std::string("settings_test.exe").size());
}

// ShowMessageBox returns the pressed button's id minus one: IDOK (1) gives 0, IDCANCEL (2) gives 1
// and IDNO (7) gives 6; an answer of 0, meaning the call failed, gives -1.
TEST(ShowMessageBox, PassesTextStyleAndCaptionAndReturnsTheButtonMinusOne) {
    testing_support::RecordedBoxes boxes;
    // Texts reach the box byte for byte: trailing blanks, line breaks, and
    // characters a format or a menu would read as commands.
    const struct {
        const char* text;
        const char* caption;
        UINT style;
        int answer;
        int result;
    } cases[] = {
        {"设置保存成功!  ", "提示", 0x40, IDOK, 0},
        {"设置保存失败:\r\n%s %d &X", "提示 ", MB_OKCANCEL | MB_ICONWARNING, IDCANCEL, 1},
        {"", "", MB_YESNO, IDNO, 6},
        {"设置保存成功!  ", "提示", 0x40, 0, -1},  // the call failed
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        boxes.answer = c.answer;
        // Each case must show exactly one box, with owner, text, caption and style passed through
        // unchanged.
        EXPECT_EQ(app::ShowMessageBox(HWND(0x1234), c.text, c.style, c.caption), c.result);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].owner, HWND(0x1234));
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        EXPECT_EQ(boxes.shown[0].style, c.style);
        EXPECT_EQ(boxes.shown[0].language, 0);
    }
}

// The system's own box, closed by a CBT hook as soon as it is activated.
struct SeenBox {
    std::string caption, text;
    int press = IDOK;
};
// Globals, because a hook procedure receives no pointer of the test's own.
SeenBox g_seen;
HHOOK g_hook = nullptr;

// When a window of class "#32770" is activated, records its caption and the text of its child
// 0xFFFF, then posts a click on the button that g_seen.press names.
LRESULT CALLBACK CloseBoxHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
        HWND dlg = reinterpret_cast<HWND>(wp);
        char cls[16] = {};
        GetClassNameA(dlg, cls, sizeof cls);
        if (std::string(cls) == "#32770") {
            g_seen.caption = testing_support::TextOf(dlg);
            g_seen.text = testing_support::TextOf(GetDlgItem(dlg, 0xFFFF));
            // Posted rather than sent, so the click is handled by the box's own message loop once
            // activation has finished.
            PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(g_seen.press, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, g_seen.press)));
        }
    }
    // Every hook call is passed on, whether it matched or not.
    return CallNextHookEx(g_hook, code, wp, lp);
}

TEST(ShowMessageBox, ShowsTheSystemBox) {
    const struct {
        UINT style;
        int press;
        int result;
    } cases[] = {{0x40, IDOK, 0}, {MB_OKCANCEL | MB_ICONWARNING, IDCANCEL, 1}};
    for (const auto& c : cases) {
        g_seen = {};
        g_seen.press = c.press;
        // The hook covers this thread only and is removed right after the box returns, so it
        // cannot close later windows.
        g_hook = SetWindowsHookExA(WH_CBT, CloseBoxHook, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(g_hook);
        const int result = app::ShowMessageBox(nullptr, "设置保存成功!  ", c.style, "提示");
        UnhookWindowsHookEx(g_hook);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_seen.caption, "提示");
        // Only the first 12 bytes of the text are compared.
        EXPECT_EQ(g_seen.text.substr(0, 12), "设置保存成功");
    }
}

// --- The window. ---

TEST_F(SettingsTest, FormHasItsControlsWhereTheTableSays) {
    // Compares the window and each control against a fixed table of client coordinates, classes,
    // style bits and texts.
    app::SettingsWindow w(main, NewConfig());
    ASSERT_TRUE(w.Create(main.Hwnd()));
    EXPECT_EQ(w.Caption(), "释放设置");
    RECT r;
    GetWindowRect(w.Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 395);
    EXPECT_EQ(r.bottom - r.top, 220);
    // Centred on the screen to within one pixel, which allows for sizes halved by integer
    // division.
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    const LONG_PTR style = GetWindowLongPtrA(w.Hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    // WS_EX_APPWINDOW gives the owned window its own taskbar button.
    EXPECT_TRUE(GetWindowLongPtrA(w.Hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

    const struct {
        const std::string* name;
        RECT r;
        const char* cls;
        LONG_PTR style;  // style bits the control must have
        const char* text;
    } cases[] = {
        {&kAuto, {48, 40, 128, 64}, "Button", BS_AUTOCHECKBOX, "自动优化"},
        {&kIntervalLabel, {96, 64, 264, 96}, nullptr, 0, "每隔           秒 自动释放"},
        {&kInterval, {128, 64, 176, 88}, "Edit", ES_NUMBER | ES_CENTER, nullptr},
        {&kStartup, {48, 112, 144, 128}, "Button", BS_AUTOCHECKBOX, "开机自启动"},
        {&kSave, {149, 160, 245, 200}, "Button", BS_PUSHBUTTON, "保存设置"},
    };
    for (const auto& c : cases) {
        HWND h = w.Control(*c.name);
        ASSERT_TRUE(h) << *c.name;
        RECT cr;
        GetWindowRect(h, &cr);
        // The two corners of the screen rectangle are mapped into the settings window's client
        // coordinates, the frame the table uses.
        MapWindowPoints(nullptr, w.Hwnd(), reinterpret_cast<POINT*>(&cr), 2);
        EXPECT_TRUE(EqualRect(&cr, &c.r)) << *c.name << " at " << cr.left << "," << cr.top;
        char cls[64] = {};
        GetClassNameA(h, cls, sizeof cls);
        // The label has no class in the table, so only its position and text are checked.
        if (c.cls) {
            EXPECT_STRCASEEQ(cls, c.cls) << *c.name;
        }
        // Only the listed bits must be set; other style bits may also be present.
        EXPECT_EQ(GetWindowLongPtrA(h, GWL_STYLE) & c.style, c.style) << *c.name;
        if (c.text) {
            EXPECT_EQ(w.Bind<tk::Control>(*c.name).Text(), c.text) << *c.name;
        }
    }
    // Any length of digits can be typed.
    EXPECT_GE(SendMessageA(w.Control(kInterval), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

// The Part's edge cases and the stored state a second opening finds.
TEST_F(SettingsTest, EdgeCasesOfOpeningAndSaving) {
    // kLeave in setAuto or setStartup, like nullptr in typed, leaves that control untouched.
    constexpr int kLeave = -1;
    const struct Case {
        const char* what;
        bool file;
        Stored before;
        bool runValueBefore;
        // Seen once the window is open.
        bool autoChecked, intervalEnabled, startupChecked;
        const char* intervalText;
        int periodOpen;
        bool runValueOpen;
        // What the user does (kLeave and nullptr leave a control as it is).
        int setAuto;
        const char* typed;
        int setStartup;
        bool save;
        // Afterwards.
        Stored after;
        int period;
        bool runValue;
    } cases[] = {
        // clang-format off
        {"first run without Config.ini", false, {}, true,
         false, false, false, "", 0, false,
         kLeave, nullptr, kLeave, false,
         {}, 0, false},
        {"auto off keeps the interval", true, {"开启", "45", "关闭"}, false,
         true, true, false, "45", 45000, false,
         0, nullptr, kLeave, true,
         {"关闭", "45", "关闭"}, 0, false},
        {"auto on with 0 stays stopped", true, {"关闭", "30", "关闭"}, false,
         false, false, false, "30", 0, false,
         1, "0", kLeave, true,
         {"开启", "0", "关闭"}, 0, false},
        {"auto on with empty text stays stopped", true, {"关闭", "30", "关闭"}, false,
         false, false, false, "30", 0, false,
         1, "", kLeave, true,
         {"开启", "", "关闭"}, 0, false},
        {"auto on with an interval runs", true, {"关闭", nullptr, "关闭"}, false,
         false, false, false, "", 0, false,
         1, "15", kLeave, true,
         {"开启", "15", "关闭"}, 15000, false},
        {"start with the system off deletes the value", true, {"关闭", "60", "开启"}, false,
         false, false, true, "60", 0, true,
         kLeave, nullptr, 0, true,
         {"关闭", "60", "关闭"}, 0, false},
        {"start with the system on writes the value", true, {"关闭", "60", "关闭"}, true,
         false, false, false, "60", 0, false,
         kLeave, nullptr, 1, true,
         {"关闭", "60", "开启"}, 0, true},
        {"opening without saving re-applies the period", true, {"开启", "30", "关闭"}, false,
         true, true, false, "30", 30000, false,
         kLeave, nullptr, kLeave, false,
         {"开启", "30", "关闭"}, 30000, false},
        {"only the exact 开启 means on", true, {"开", "30", "on"}, true,
         false, false, false, "30", 0, false,
         kLeave, nullptr, kLeave, false,
         {"开", "30", "on"}, 0, false},
        {"non-numeric text stops and is kept", true, {"开启", "abc", "关闭"}, false,
         true, true, false, "abc", 0, false,
         kLeave, nullptr, kLeave, true,
         {"开启", "abc", "关闭"}, 0, false},
        {"too long an interval clamps, text as typed", true, {"开启", "2147484", "关闭"}, false,
         true, true, false, "2147484", 0x7FFFFFFF, false,
         kLeave, "99999999999999999999", kLeave, true,
         {"开启", "99999999999999999999", "关闭"}, 0x7FFFFFFF, false},
        // clang-format on
    };
    // For each case: a fresh file and Run value, the window opened and its state checked, the
    // user's changes made, the window saved or closed, then a second opening that must find the
    // stored state and change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string config = NewConfig();
        // Cases without a file test opening with no Config.ini at all, the program's first run.
        if (c.file) WriteIni(config, c.before);
        // An old Run value before opening shows whether opening with start-with-system off deletes
        // it; the first-run case and the case storing "on" for 开机启动 both expect it gone.
        if (c.runValueBefore) SetRunValue("C:\\old\\Vantorel.exe");
        main.Bind<tk::Timer>(app::main_names::kAutoTimer).SetPeriod(0);  // as at program start
        boxes.shown.clear();

        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        EXPECT_EQ(w.Bind<tk::CheckBox>(kAuto).Checked(), c.autoChecked);
        EXPECT_EQ(!w.Bind<tk::Control>(kInterval).Disabled(), c.intervalEnabled);
        EXPECT_EQ(w.Bind<tk::CheckBox>(kStartup).Checked(), c.startupChecked);
        EXPECT_EQ(w.Bind<tk::Control>(kInterval).Text(), c.intervalText);
        EXPECT_EQ(AutoPeriod(), c.periodOpen);
        // Opening alone already brings the Run value in line with the stored setting, before the
        // user changes anything.
        EXPECT_EQ(RunValue().has_value(), c.runValueOpen);

        if (c.setAuto != kLeave) SetBox(w, kAuto, c.setAuto == 1);
        // Whatever the case changed, the interval box is disabled exactly when the auto box is
        // unchecked.
        EXPECT_EQ(w.Bind<tk::Control>(kInterval).Disabled(),
                  !w.Bind<tk::CheckBox>(kAuto).Checked());
        // Typed text replaces the box's contents directly, e.g. "0" or "" after checking the auto
        // box.
        if (c.typed) w.Bind<tk::Control>(kInterval).SetText(c.typed);
        if (c.setStartup != kLeave) SetBox(w, kStartup, c.setStartup == 1);
        const HWND hwnd = w.Hwnd();
        if (c.save) {
            // A successful save shows one confirmation owned by the settings window and then
            // closes it.
            Click(w, kSave);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].owner, hwnd);
            EXPECT_EQ(boxes.shown[0].text, "设置保存成功!  ");
            EXPECT_EQ(boxes.shown[0].caption, "提示");
            EXPECT_EQ(boxes.shown[0].style, 0x40u);
        } else {
            // Closing instead shows no box and, as the later checks require, stores nothing new.
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            EXPECT_TRUE(boxes.shown.empty());
        }
        EXPECT_EQ(w.Hwnd(), nullptr) << "the window is closed";
        EXPECT_FALSE(IsWindow(hwnd));

        // With no file and no save, no Config.ini may have been created.
        if (c.file || c.save)
            ExpectStored(config, c.after, c.what);
        else
            EXPECT_FALSE(FileExists(config)) << "opening alone writes nothing";
        // The period after closing: for example, 15 typed and saved gives 15000, while auto off,
        // 0, empty or non-numeric text give 0.
        EXPECT_EQ(AutoPeriod(), c.period);
        EXPECT_EQ(RunValue().has_value(), c.runValue);

        // The next opening finds what was stored and changes nothing.
        const std::string before = FileBytes(config);
        const auto runBefore = RunValue();
        app::SettingsWindow again(main, config);
        ASSERT_TRUE(again.Create(main.Hwnd()));
        EXPECT_EQ(again.Bind<tk::CheckBox>(kAuto).Checked(),
                  c.after.autoOn && std::string(c.after.autoOn) == "开启");
        EXPECT_EQ(again.Bind<tk::CheckBox>(kStartup).Checked(),
                  c.after.startup && std::string(c.after.startup) == "开启");
        EXPECT_EQ(again.Bind<tk::Control>(kInterval).Text(),
                  c.after.interval ? c.after.interval : "");
        EXPECT_EQ(AutoPeriod(), c.period);
        EXPECT_EQ(RunValue(), runBefore);
        again.Destroy();
        EXPECT_EQ(FileBytes(config), before);
        // Cleared so the next case starts without a Run value.
        DeleteRunValue();
    }
}

// The Run value must be the executable's quoted path, both when opening finds start-with-system on
// with no value and when a save turns it on.
TEST_F(SettingsTest, TheRunValueHoldsTheQuotedPath) {
    const struct {
        const char* what;
        Stored before;
        bool save;
    } cases[] = {
        {"written when opening", {"关闭", "60", "开启"}, false},
        {"written when saving", {"关闭", "60", "关闭"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string config = NewConfig();
        WriteIni(config, c.before);
        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        if (c.save) {
            SetBox(w, kStartup, true);
            Click(w, kSave);
        }
        // Built the same way as in RunValueData's own test.
        std::string quoted = "\"";
        quoted += tk::RunDirectory() + "\\" + tk::ExecutableFileName() + "\"";
        EXPECT_EQ(RunValue(), quoted);
        w.Destroy();
        DeleteRunValue();
    }
}

// Without administrator rights the machine-wide Run key cannot be written:
// the current user's key holds the value, either one shows the setting on,
// and switching off removes whichever is there.
TEST_F(SettingsTest, WithoutTheMachineWideKeyTheUsersRunKeyHoldsTheValue) {
    const std::string quoted = app::RunValueData();
    {
        SCOPED_TRACE("saving on");
        // Only the machine-wide root refuses, so the save must fall back to the user's key and
        // still report success.
        system.unwritableRoots = {tk::RegistryRoot::LocalMachine};
        const std::string config = NewConfig();
        WriteIni(config, {"关闭", "60", "关闭"});
        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        SetBox(w, kStartup, true);
        Click(w, kSave);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "设置保存成功!  ");
        EXPECT_EQ(RunValue(HKEY_CURRENT_USER), quoted);
        EXPECT_FALSE(RunValue(HKEY_LOCAL_MACHINE).has_value());
        boxes.shown.clear();
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        SCOPED_TRACE(root == HKEY_LOCAL_MACHINE ? "opening, machine-wide value"
                                                : "opening, user's value");
        DeleteRunValue();
        SetRunValue(quoted, root);
        const std::string config = NewConfig();
        WriteIni(config, {"关闭", "60", "开启"});
        // Reset just before opening, so only writes made by opening are counted.
        system.registryWrites = 0;
        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        EXPECT_TRUE(w.Bind<tk::CheckBox>(kStartup).Checked());
        EXPECT_EQ(system.registryWrites, 0) << "either value counts: nothing more is written";
        // The value stays under the root it was found in and is not copied to the other.
        EXPECT_EQ(RunValue(root), quoted);
        w.Destroy();
    }
    // With both roots writable again, turning the setting off, by opening or by saving, must
    // remove the value from whichever root held it.
    system.unwritableRoots.clear();
    for (bool save : {false, true})
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            SCOPED_TRACE(std::string(save ? "saving off" : "opening with off") +
                         (root == HKEY_LOCAL_MACHINE ? ", machine-wide value" : ", user's value"));
            DeleteRunValue();
            SetRunValue(quoted, root);
            const std::string config = NewConfig();
            // When saving, the stored setting is on, so the user's unchecking is what turns it
            // off; when only opening, the stored setting is already off.
            WriteIni(config, {"关闭", "60", save ? "开启" : "关闭"});
            app::SettingsWindow w(main, config);
            ASSERT_TRUE(w.Create(main.Hwnd()));
            if (save) {
                SetBox(w, kStartup, false);
                Click(w, kSave);
                ASSERT_EQ(boxes.shown.size(), 1u);
                EXPECT_EQ(boxes.shown[0].text, "设置保存成功!  ");
                boxes.shown.clear();
            }
            EXPECT_FALSE(RunValue(HKEY_LOCAL_MACHINE).has_value());
            EXPECT_FALSE(RunValue(HKEY_CURRENT_USER).has_value());
            w.Destroy();
        }
    {
        SCOPED_TRACE("saving on once the machine-wide key can be written");
        DeleteRunValue();
        // Only the user's value exists, so a save with both roots writable must move it to the
        // machine-wide key and delete the user's copy.
        SetRunValue(quoted, HKEY_CURRENT_USER);
        const std::string config = NewConfig();
        WriteIni(config, {"关闭", "60", "开启"});
        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        Click(w, kSave);
        EXPECT_EQ(RunValue(HKEY_LOCAL_MACHINE), quoted);
        EXPECT_FALSE(RunValue(HKEY_CURRENT_USER).has_value()) << "one value, one start at logon";
    }
    {
        SCOPED_TRACE("neither key can be written");
        DeleteRunValue();
        // Both roots refuse, so the save fails; the warning must name HKEY_CURRENT_USER and the
        // window must stay open.
        system.unwritableRoots = {tk::RegistryRoot::LocalMachine, tk::RegistryRoot::CurrentUser};
        const std::string config = NewConfig();
        WriteIni(config, {"关闭", "60", "关闭"});
        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        SetBox(w, kStartup, true);
        // Cleared after the box is set, so only the box shown by the save is counted.
        boxes.shown.clear();
        Click(w, kSave);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text.rfind("设置保存失败", 0), 0u) << "never reported as saved";
        EXPECT_NE(boxes.shown[0].text.find("HKEY_CURRENT_USER"), std::string::npos)
            << boxes.shown[0].text;
        EXPECT_TRUE(w.Hwnd()) << "the window stays open";
        system.unwritableRoots.clear();
        w.Destroy();
    }
}

// The stored setting is on and a value already exists, so opening keeps it as found; the save then
// rewrites it with the quoted path.
TEST_F(SettingsTest, AnOldUnquotedValueIsKeptUntilSaved) {
    const std::string config = NewConfig();
    WriteIni(config, {"关闭", "60", "开启"});
    SetRunValue("C:\\old\\Vantorel.exe");
    app::SettingsWindow w(main, config);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    EXPECT_EQ(RunValue(), "C:\\old\\Vantorel.exe") << "opening only asks whether it exists";
    Click(w, kSave);
    EXPECT_EQ(RunValue(), app::RunValueData());
}

// A save rewrites its three keys in place: every byte of the other sections,
// comments and blank lines included, stays as it was.
TEST_F(SettingsTest, ASaveChangesItsKeysOnlyAndKeepsTheOtherSectionsBytes) {
    const std::string config = NewConfig();
    // The text around the program's section has CRLF lines, comments, spaces around an equals sign
    // and a blank line, and after has no final line break, so even the file's ending must be kept
    // exactly.
    const std::string before = "; 设置\r\n[高级]\r\n进程工作集 = 开启 \r\n;注释=1\r\n\r\n";
    const std::string after = "[自动触发]\r\n负载释放=开启\r\n快捷键=Ctrl+Alt+M";
    std::ofstream(config, std::ios::binary)
        << before << "[Kavro]\r\n自动优化=关闭\r\n优化时间=60\r\n开机启动=关闭\r\n"
        << after;
    main.Bind<tk::Timer>(app::main_names::kAutoTimer).SetPeriod(0);
    app::SettingsWindow w(main, config);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    SetBox(w, kAuto, true);
    w.Bind<tk::Control>(kInterval).SetText("30");
    Click(w, kSave);
    EXPECT_EQ(w.Hwnd(), nullptr) << "saved and closed";
    EXPECT_EQ(FileBytes(config),
              before + "[Kavro]\r\n自动优化=开启\r\n优化时间=30\r\n开机启动=关闭\r\n" + after);
    // Stops the 30-second timer the save started, so it cannot fire during later tests.
    main.Bind<tk::Timer>(app::main_names::kAutoTimer).SetPeriod(0);
}

// Both ways of closing must leave the file, the Run value and the timer as opening left them.
TEST_F(SettingsTest, ClosingWithoutSavingLeavesEverythingAsItWas) {
    const struct {
        const char* how;
        bool esc;
    } cases[] = {{"Esc", true}, {"close request", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string config = NewConfig();
        // Auto is stored on with 20 seconds, so opening applies 20000 and the final check shows
        // closing did not undo it.
        WriteIni(config, {"开启", "20", "关闭"});
        const std::string bytes = FileBytes(config);
        main.Bind<tk::Timer>(app::main_names::kAutoTimer).SetPeriod(0);
        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        // Changed but not saved.
        SetBox(w, kAuto, false);
        SetBox(w, kStartup, true);
        w.Bind<tk::Control>(kInterval).SetText("99");
        if (c.esc) {
            SetForegroundWindow(w.Hwnd());
            SetFocus(w.Control(kSave));
            // Esc is posted as a key press to the focused Save button, so the window must react to
            // it from a child control; PumpUntil runs messages until the window is gone or 3
            // seconds pass.
            PostMessageA(w.Control(kSave), WM_KEYDOWN, VK_ESCAPE, 0);
            PumpUntil([&] { return w.Hwnd() == nullptr; }, 3s);
        } else {
            SendMessageA(w.Hwnd(), WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(w.Hwnd(), nullptr);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(FileBytes(config), bytes);
        EXPECT_FALSE(RunValue().has_value());
        EXPECT_EQ(AutoPeriod(), 20000) << "what opening applied stays applied";
    }
}

// A thread timer started with the first save: the time against which the
// automatic release is ordered.
std::optional<std::chrono::steady_clock::time_point> g_referenceTick;

// Kills its own timer on the first tick and stores only the first time, so g_referenceTick marks
// the 1300 ms point once.
void CALLBACK ReferenceTick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!g_referenceTick) g_referenceTick = std::chrono::steady_clock::now();
}

// The first save starts a count of 1000 ms; saving the same interval 600 ms
// later must not restart it. Kept, the release comes before a reference timer
// of 1300 ms started with the first save; restarted, it would come at 1600 ms.
TEST_F(SettingsTest, SavingTheSameIntervalTwiceKeepsTheCount) {
    // Up to three attempts; told becomes true once an attempt reaches the second save with neither
    // the release nor the reference seen, the only state in which the order can be compared.
    bool told = false;
    for (int attempt = 0; attempt < 3 && !told; ++attempt) {
        processes.releases.clear();
        g_referenceTick.reset();
        main.Bind<tk::Timer>(app::main_names::kAutoTimer).SetPeriod(0);
        const std::string config = NewConfig();
        WriteIni(config, {"关闭", "60", "关闭"});
        app::SettingsWindow first(main, config);
        ASSERT_TRUE(first.Create(main.Hwnd()));
        SetBox(first, kAuto, true);
        first.Bind<tk::Control>(kInterval).SetText("1");
        Click(first, kSave);  // the count starts here
        const auto start = std::chrono::steady_clock::now();
        // A thread timer with no window, fired by the message pumping below; its callback sets
        // g_referenceTick.
        const UINT_PTR reference = SetTimer(nullptr, 0, 1300, ReferenceTick);
        ASSERT_EQ(AutoPeriod(), 1000);

        // A timer of 600 ms started after the save has fired.
        ASSERT_TRUE(testing_support::PumpPast(600ms));
        // A machine that stalled past the first release cannot tell: again.
        told = processes.releases.empty() && !g_referenceTick;
        if (told) {
            app::SettingsWindow second(main, config);  // opening applies the same period
            ASSERT_TRUE(second.Create(main.Hwnd()));
            Click(second, kSave);
            ASSERT_EQ(AutoPeriod(), 1000);
            // Both events must arrive within 10 seconds before their order is compared.
            ASSERT_TRUE(PumpUntil(
                [&] { return !processes.releases.empty() && g_referenceTick.has_value(); }, 10s));
            using std::chrono::duration_cast, std::chrono::milliseconds;
            EXPECT_LT(processes.releases.front(), *g_referenceTick)
                << "the second save restarted the count: the release came "
                << duration_cast<milliseconds>(processes.releases.front() - start).count()
                << " ms after the first save, the reference "
                << duration_cast<milliseconds>(*g_referenceTick - start).count() << " ms";
        }
        // Each attempt ends with both timers stopped, so a retry starts with nothing running.
        KillTimer(nullptr, reference);
        main.Bind<tk::Timer>(app::main_names::kAutoTimer).SetPeriod(0);
    }
    EXPECT_TRUE(told) << "every attempt saw the release before the second save";
}

// --- Failures to store, reported instead of the confirmation. ---

TEST_F(SettingsTest, AFailedWriteIsReportedAndTheWindowStaysOpen) {
    // Each case makes some stores fail at save time and lists what the warning must name and what
    // was stored anyway; e.g. when writing the Run value fails, the file still holds 开启 for 开机启动
    // but no value exists.
    const struct Case {
        const char* what;
        std::set<std::string> failingKeys;
        bool failRunWrite, failRunDelete;
        bool runValueAtSave;
        bool autoOn, startupOn;
        std::vector<std::string> named;  // what the message must name
        Stored stored;                   // what was stored all the same
        bool runValue;
    } cases[] = {
        // clang-format off
        {"the interval", {"优化时间"}, false, false, false, true, false,
         {"优化时间"}, {"开启", "60", "关闭"}, false},
        {"all three keys", {"自动优化", "优化时间", "开机启动"}, false, false, false, true, true,
         {"自动优化", "优化时间", "开机启动"}, {"关闭", "60", "关闭"}, true},
        {"writing the Run value", {}, true, false, false, false, true,
         {"Kavro"}, {"关闭", "60", "开启"}, false},
        {"deleting the Run value", {}, false, true, true, false, false,
         {"Kavro"}, {"关闭", "60", "关闭"}, true},
        // clang-format on
    };
    const char* const kKeys[] = {"自动优化", "优化时间", "开机启动"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string config = NewConfig();
        WriteIni(config, {"关闭", "60", "关闭"});
        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        // Set after opening, because opening with start-with-system off would remove it, so the
        // delete at save time is the step that fails.
        if (c.runValueAtSave) SetRunValue(app::RunValueData());
        SetBox(w, kAuto, c.autoOn);
        SetBox(w, kStartup, c.startupOn);
        // The failures are switched on only now, so opening and the clicks above meet none of
        // them.
        system.failingKeys = c.failingKeys;
        system.failRunWrite = c.failRunWrite;
        system.failRunDelete = c.failRunDelete;
        boxes.shown.clear();
        Click(w, kSave);

        ASSERT_EQ(boxes.shown.size(), 1u);
        const testing_support::ShownBox box = boxes.shown[0];
        EXPECT_EQ(box.owner, w.Hwnd());
        // A failure shows a warning with an OK button rather than the confirmation's style.
        EXPECT_EQ(box.style, UINT(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(box.caption, "提示");
        EXPECT_EQ(box.text.rfind("设置保存失败", 0), 0u) << box.text;
        // Each key appears in the message exactly when its write failed.
        for (const char* key : kKeys)
            EXPECT_EQ(box.text.find(key) != std::string::npos, c.failingKeys.count(key) == 1)
                << key << " in " << box.text;
        for (const std::string& n : c.named)
            EXPECT_NE(box.text.find(n), std::string::npos) << n << " in " << box.text;
        // The Run value's name appears only when the registry write or delete failed.
        EXPECT_EQ(box.text.find("Kavro") != std::string::npos, c.failRunWrite || c.failRunDelete);
        EXPECT_TRUE(w.Hwnd() && IsWindowVisible(w.Hwnd())) << "the window stays open";
        ExpectStored(config, c.stored, c.what);
        // The registry is stored apart from the INI keys: with all three keys failing and
        // start-with-system on, the value is still written.
        EXPECT_EQ(RunValue().has_value(), c.runValue);

        // Once the cause is gone, saving again succeeds and closes.
        system.failingKeys.clear();
        system.failRunWrite = system.failRunDelete = false;
        boxes.shown.clear();
        Click(w, kSave);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].style, 0x40u);
        EXPECT_EQ(w.Hwnd(), nullptr);
        DeleteRunValue();
    }
}

// No Config.ini and no Run value exist, so the save has nothing to delete and must still report
// success.
TEST_F(SettingsTest, DeletingARunValueThatIsNotThereIsNoFailure) {
    const std::string config = NewConfig();
    app::SettingsWindow w(main, config);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    ASSERT_FALSE(RunValue().has_value());
    Click(w, kSave);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "设置保存成功!  ");
    EXPECT_EQ(w.Hwnd(), nullptr);
}

TEST_F(SettingsTest, AReadOnlyConfigIniReportsTheFailureAndLosesNothing) {
    const std::string config = NewConfig();
    WriteIni(config, {"开启", "30", "开启"});
    ASSERT_TRUE(SetFileAttributesA(config.c_str(), FILE_ATTRIBUTE_READONLY));
    // Wine running as root writes a read-only file all the same (root passes
    // the permission check); a handle that shuts writers out stops the write
    // as the attribute does on Windows.
    win::Handle lock(CreateFileA(config.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    const std::string bytes = FileBytes(config);
    // The file must hold the stored interval before the save, so the final byte comparison shows
    // nothing was lost.
    ASSERT_NE(bytes.find("30"), std::string::npos);

    app::SettingsWindow w(main, config);
    ASSERT_TRUE(w.Create(main.Hwnd()));
    SetBox(w, kAuto, false);
    Click(w, kSave);

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, UINT(MB_OK | MB_ICONWARNING));
    // The warning names the file's path as well as the keys 自动优化 and 开机启动.
    EXPECT_NE(boxes.shown[0].text.find(config), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("自动优化"), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find("开机启动"), std::string::npos);
    EXPECT_TRUE(w.Hwnd()) << "the window stays open";
    EXPECT_EQ(FileBytes(config), bytes) << "the file is untouched";
    EXPECT_EQ(RunValue(), app::RunValueData()) << "the Run value was stored all the same";
    w.Destroy();

    // The lock is still held; reopening reads the unchanged file.
    app::SettingsWindow again(main, config);
    ASSERT_TRUE(again.Create(main.Hwnd()));
    EXPECT_TRUE(again.Bind<tk::CheckBox>(kAuto).Checked())
        << "the next opening finds what the file holds";
    EXPECT_EQ(again.Bind<tk::Control>(kInterval).Text(), "30");
    EXPECT_TRUE(again.Bind<tk::CheckBox>(kStartup).Checked());
}

// A Config.ini that is there but cannot be read tells nothing about start
// with the system: opening shows the defaults and leaves the Run value alone.
// A missing file is a first run and turns it off.
TEST_F(SettingsTest, AConfigIniThatCannotBeReadLeavesTheRunValueAlone) {
    // Three ways for the config path to be in place or not: absent, held open by another handle,
    // or taken by a folder.
    enum class State { Missing, Locked, Directory };
    const struct {
        const char* what;
        State state;
        bool runValueAfter;
    } cases[] = {
        {"missing", State::Missing, false},
        {"locked by another program", State::Locked, true},
        {"a directory", State::Directory, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string config = NewConfig();
        win::Handle lock;
        if (c.state == State::Locked) {
            WriteIni(config, {"开启", "30", "开启"});
            // Share mode 0 makes every other open of the file fail, reads included, while lock is
            // held.
            lock.reset(CreateFileA(config.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(lock);
        } else if (c.state == State::Directory) {
            // A folder at the config path, so a name exists there that cannot be read as a file.
            ASSERT_TRUE(CreateDirectoryA(config.c_str(), nullptr));
        }
        // A current Run value before each opening, so each case shows whether opening removes it.
        SetRunValue(app::RunValueData());
        // A non-zero period is set beforehand, so 0 after opening shows the window applied its
        // defaults.
        main.Bind<tk::Timer>(app::main_names::kAutoTimer).SetPeriod(5000);

        app::SettingsWindow w(main, config);
        ASSERT_TRUE(w.Create(main.Hwnd()));
        EXPECT_FALSE(w.Bind<tk::CheckBox>(kAuto).Checked());
        EXPECT_FALSE(w.Bind<tk::CheckBox>(kStartup).Checked());
        EXPECT_EQ(w.Bind<tk::Control>(kInterval).Text(), "");
        EXPECT_EQ(AutoPeriod(), 0) << "the window shows what is applied";
        EXPECT_EQ(RunValue().has_value(), c.runValueAfter);
        w.Destroy();
        // The lock is released and any folder is removed before the next case; RemoveDirectoryA
        // simply fails in the other states.
        lock.reset();
        RemoveDirectoryA(config.c_str());
        DeleteRunValue();
    }
}

// --- Clicks, focus and balloons. ---

struct TooltipSearch {
    // owner is the window to match; found stays null until FindOwnedTooltip stores the first
    // match.
    HWND owner, found = nullptr;
};

// Returns FALSE at the first tooltip window owned by f->owner, which stops the enumeration; class
// names are compared without regard to case.
BOOL CALLBACK FindOwnedTooltip(HWND h, LPARAM lp) {
    auto* f = reinterpret_cast<TooltipSearch*>(lp);
    char cls[64] = {};
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && GetWindow(h, GW_OWNER) == f->owner) {
        f->found = h;
        return FALSE;
    }
    return TRUE;
}

// The main window's balloon: its tooltip window and the text it shows.
HWND BalloonOf(HWND owner) {
    // Only this thread's top-level windows are enumerated, so the balloon is found only as a
    // top-level tooltip owned by owner.
    TooltipSearch find{owner};
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedTooltip, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Returns an empty string when no balloon exists.
std::string BalloonText(HWND owner) {
    HWND tip = BalloonOf(owner);
    if (!tip) return {};
    char buf[512] = {};
    TTTOOLINFOA ti{};
    // The version-1 size, with hwnd and uId both set to the owner, identifies the tool;
    // TTM_GETTEXTA fills at most sizeof buf bytes.
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(owner);
    ti.lpszText = buf;
    SendMessageA(tip, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    return buf;
}

// Three clicks toggle the box on, off, on, and the interval box follows each click.
TEST_F(SettingsTest, TheAutoBoxEnablesTheInterval) {
    app::SettingsWindow w(main, NewConfig());
    ASSERT_TRUE(w.Create(main.Hwnd()));
    ASSERT_TRUE(w.Bind<tk::Control>(kInterval).Disabled());
    for (bool expected : {true, false, true}) {
        Click(w, kAuto);
        EXPECT_EQ(w.Bind<tk::CheckBox>(kAuto).Checked(), expected);
        EXPECT_EQ(w.Bind<tk::Control>(kInterval).Disabled(), !expected);
    }
    EXPECT_EQ(AutoPeriod(), 0) << "clicking applies nothing";
}

// Balloons appear on the main window, not the settings window: checking start-with-system and
// focusing the interval each show their own text, and unchecking leaves the last text up.
TEST_F(SettingsTest, BalloonsAtTheMouseOrTheBoxOnTheMainWindow) {
    const char kStartupTip[] = "开启开机启动会对系统的开机时间造成微小的增加,请酌情开启!";
    const char kIntervalTip[] = "推荐10秒以上,过高的释放频率会加重系统负担!";
    app::SettingsWindow w(main, NewConfig());
    ASSERT_TRUE(w.Create(main.Hwnd()));
    ASSERT_FALSE(main.BalloonVisible());
    Click(w, kAuto);  // a disabled box cannot take the focus
    ASSERT_FALSE(main.BalloonVisible()) << "the auto box shows no balloon";

    const struct {
        const char* action;
        std::function<void()> act;
        const char* text;  // the balloon's text afterwards
    } steps[] = {
        {"check start with the system", [&] { Click(w, kStartup); }, kStartupTip},
        {"focus the interval", [&] { SetFocus(w.Control(kInterval)); }, kIntervalTip},
        {"uncheck start with the system shows nothing new", [&] { Click(w, kStartup); },
         kIntervalTip},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        s.act();
        EXPECT_TRUE(main.BalloonVisible());
        EXPECT_EQ(BalloonText(main.Hwnd()), s.text);
    }
    // The stem points at the mouse when the mouse is on the box (a click),
    // at the box when the focus came another way (the keyboard).
    RECT box{};
    GetWindowRect(w.Control(kInterval), &box);
    const POINT onBox{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    // A point 200 px right of and 150 px below the box; from there, the stem is expected at the
    // middle of the box's bottom edge.
    const POINT away{box.right + 200, box.bottom + 150};
    for (const auto& [where, points] :
         {std::pair{onBox, onBox}, std::pair{away, POINT{onBox.x, box.bottom}}}) {
        SetCursorPos(where.x, where.y);
        // Focus moves away and back on each pass, so the interval box gains focus again with the
        // cursor in place.
        SetFocus(w.Control(kStartup));
        SetFocus(w.Control(kInterval));
        ASSERT_TRUE(main.BalloonVisible());
        RECT r;
        GetWindowRect(BalloonOf(main.Hwnd()), &r);
        // A 40 px margin on every side leaves room for the stem and the balloon's edges when the
        // point is tested.
        InflateRect(&r, 40, 40);
        EXPECT_TRUE(PtInRect(&r, points))
            << r.left << "," << r.top << " for " << points.x << "," << points.y;
    }
    testing_support::SaveScreenshot(nullptr, "settings_window_balloon.png");
    // The balloon must disappear without input within 8 seconds.
    EXPECT_TRUE(PumpUntil([&] { return !main.BalloonVisible(); }, 8s)) << "it hides by itself";
}

// --- Opened from the main window's gear button. ---

struct ModalProbe {
    // Shared between the test and the timer callback that runs inside the settings window's modal
    // loop.
    HWND main = nullptr;
    HWND settings = nullptr, owner = nullptr;
    bool mainEnabled = true, screenshot = false;
    // Stays CLR_INVALID unless the edit box's pixel is read, so a window that was never probed
    // fails the colour check.
    COLORREF editCorner = CLR_INVALID;
    bool done = false;
    // A window that never shows fails the test instead of holding it in its
    // modal loop until ctest's time-out.
    std::chrono::steady_clock::time_point giveUp;
};
// Global, since a timer procedure receives no pointer of the test's own.
ModalProbe g_probe;

// With lParam TRUE, only visible windows match; a match is found by caption, stored in
// g_probe.settings, and ends the enumeration.
BOOL CALLBACK FindSettings(HWND h, LPARAM visibleOnly) {
    if ((IsWindowVisible(h) || !visibleOnly) && testing_support::TextOf(h) == "释放设置") {
        g_probe.settings = h;
        return FALSE;
    }
    return TRUE;
}

// Ends the modal loop of whatever settings window the thread has, shown or not.
void GiveUpProbe() {
    ADD_FAILURE() << "no settings window was shown in time";
    g_probe.done = true;
    g_probe.settings = nullptr;
    // All windows are searched, visible or not, so a hidden settings window also gets WM_CLOSE and
    // its modal loop ends.
    EnumThreadWindows(GetCurrentThreadId(), FindSettings, FALSE);
    if (g_probe.settings) PostMessageA(g_probe.settings, WM_CLOSE, 0, 0);
}

// Runs inside the settings window's modal loop until it has seen the window.
void CALLBACK ProbeModal(HWND, UINT, UINT_PTR, DWORD) {
    // The timer keeps firing until the test kills it, so ticks after the probe has finished do
    // nothing.
    if (g_probe.done) return;
    EnumThreadWindows(GetCurrentThreadId(), FindSettings, TRUE);
    if (!g_probe.settings) {
        if (std::chrono::steady_clock::now() > g_probe.giveUp) GiveUpProbe();
        return;
    }
    g_probe.done = true;
    g_probe.owner = GetWindow(g_probe.settings, GW_OWNER);
    // Read while the modal loop runs: the test requires the owner to be disabled while the window
    // is open.
    g_probe.mainEnabled = IsWindowEnabled(g_probe.main);
    // Forces an immediate repaint of the window and its children, so the pixel read next sees
    // drawn content.
    RedrawWindow(g_probe.settings, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The interval box is white behind its text.
    HWND edit = FindWindowExA(g_probe.settings, nullptr, "Edit", nullptr);
    if (HDC dc = GetDC(edit)) {
        // The pixel at (3,3) of the edit box's client area, which the test expects to be white,
        // 0xFFFFFF.
        g_probe.editCorner = GetPixel(dc, 3, 3);
        ReleaseDC(edit, dc);
    }
    g_probe.screenshot = testing_support::SaveScreenshot(nullptr, "settings_window.png");
    // Esc posted to the settings window ends the modal loop and lets the gear button's handler
    // return.
    PostMessageA(g_probe.settings, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(SettingsTest, TheGearButtonOpensTheWindowModally) {
    // The main window reads the Config.ini beside the test program; keep
    // whatever lies there.
    const std::string beside = main.ConfigPath();
    // Whether the file existed, and its bytes, are kept so the test can show that opening and Esc
    // left it as found.
    const bool hadFile = FileExists(beside);
    const std::string bytes = hadFile ? FileBytes(beside) : "";
    g_probe = {};
    g_probe.main = main.Hwnd();
    // After 30 seconds, the probe gives up and closes any settings window.
    g_probe.giveUp = std::chrono::steady_clock::now() + 30s;
    // Polls every 100 ms; this thread timer keeps firing inside the modal loop because that loop
    // dispatches the thread's messages.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, ProbeModal);
    HWND gear = main.Control(app::main_names::kSettings);
    // A press and release at (8,8) on the gear control, sent directly so no real mouse is needed.
    SendMessageA(gear, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    SendMessageA(gear, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));  // returns once it is closed
    KillTimer(nullptr, timer);

    ASSERT_TRUE(g_probe.settings) << "no settings window was shown";
    EXPECT_EQ(g_probe.owner, main.Hwnd());
    EXPECT_FALSE(g_probe.mainEnabled) << "modal: the main window waits";
    EXPECT_TRUE(g_probe.screenshot);
    EXPECT_EQ(g_probe.editCorner, 0xFFFFFFu);
    EXPECT_FALSE(IsWindow(g_probe.settings)) << "Esc closed it";
    EXPECT_TRUE(IsWindowEnabled(main.Hwnd()));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(FileExists(beside), hadFile);
    if (hadFile) {
        EXPECT_EQ(FileBytes(beside), bytes);
    }
}

}  // namespace
