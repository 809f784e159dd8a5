/*
 * Reads and writes the automatic-release triggers. Hotkey combinations are parsed from and printed
 * to text. The trigger section of the INI file is loaded field by field with per-key defaults, and
 * saved in one write. RegisteredHotkey ties a system hotkey registration to an object's lifetime
 * and moves it without double unregistering. ThresholdTrigger is a small state machine: Check is
 * gated by a running release and the cool-down; ReleaseStarted and ReleaseFinished bracket every
 * release; ReleaseFinished either restores the cool-down or doubles it up to a cap.
 */
#include "app/triggers.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

#include "app/language.h"
#include "app/settings_window.h"
#include "toolkit/services.h"
#include "win/text.h"

namespace app {
namespace {

struct ModifierName {
    UINT flag;
    const char* name;
};
// In the order HotkeyText writes them.
constexpr ModifierName kModifiers[] = {
    {MOD_CONTROL, "Ctrl"}, {MOD_ALT, "Alt"}, {MOD_SHIFT, "Shift"}, {MOD_WIN, "Win"}};

// Uppercases ASCII letters only, so matching ignores case without depending on locale; every other
// byte passes unchanged.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// A single letter or digit is its own virtual-key code. 'F1' to 'F24' map from VK_F1, so 'F12'
// gives n = 12 and VK_F1 + 11.
std::optional<UINT> KeyOf(const std::string& upper) {
    if (upper.size() == 1 &&
        ((upper[0] >= 'A' && upper[0] <= 'Z') || (upper[0] >= '0' && upper[0] <= '9')))
        return UINT(upper[0]);
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < upper.size(); ++i) {
            if (upper[i] < '0' || upper[i] > '9') return std::nullopt;
            n = n * 10 + (upper[i] - '0');
        }
        // The upper[1] test refuses leading zeros, so 'F0', 'F05' and 'F25' are all rejected, as
        // is a bare 'F'.
        if (n >= 1 && n <= 24 && upper[1] != '0') return UINT(VK_F1 + n - 1);
    }
    return std::nullopt;
}

// An integer setting in [low, high]; anything else is the default.
int Ranged(const std::string& text, int low, int high, int fallback) {
    const std::string t(win::TrimBlanks(text));
    // At most four digits, so n cannot overflow. A sign, a point or an inner blank gives the
    // fallback. For example, ' 90 ' gives 90, and '100' with the range 50..99 gives the fallback.
    if (t.empty() || t.size() > 4) return fallback;
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return fallback;
        n = n * 10 + (c - '0');
    }
    return n >= low && n <= high ? n : fallback;
}

bool Switch(const std::string& text, bool fallback) {
    // Exact match with the stored words and no trimming; anything else, empty included, keeps the
    // fallback.
    if (text == kOn) return true;
    if (text == kOff) return false;
    return fallback;
}

}  // namespace

std::optional<Hotkey> ParseHotkey(const std::string& text) {
    Hotkey hotkey{0, 0};
    size_t start = 0;
    std::vector<std::string> parts;
    // Running i up to size() flushes the last part. 'Ctrl+Alt+M' gives three parts, and 'Ctrl+'
    // gives a trailing empty part that KeyOf refuses.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '+') continue;
        parts.push_back(
            Upper(std::string(win::TrimBlanks(std::string_view(text).substr(start, i - start)))));
        start = i + 1;
    }
    // A single part has no modifier and is refused.
    if (parts.size() < 2) return std::nullopt;
    // Every part but the last must be a modifier, with CONTROL as an extra spelling of Ctrl. An
    // unknown word or a repeat such as 'Ctrl+Ctrl+M' rejects the whole text.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        UINT flag = 0;
        for (const auto& m : kModifiers)
            if (parts[i] == Upper(m.name)) flag = m.flag;
        if (parts[i] == "CONTROL") flag = MOD_CONTROL;
        if (!flag || (hotkey.modifiers & flag)) return std::nullopt;
        hotkey.modifiers |= flag;
    }
    const std::optional<UINT> key = KeyOf(parts.back());
    if (!key) return std::nullopt;
    hotkey.key = *key;
    return hotkey;
}

std::string HotkeyText(const Hotkey& hotkey) {
    std::string text;
    // Modifiers are written in kModifiers order whatever their parsed order, so 'alt+ctrl+m' comes
    // back as 'Ctrl+Alt+M'.
    for (const auto& m : kModifiers)
        if (hotkey.modifiers & m.flag) {
            text += m.name;
            text += '+';
        }
    if (hotkey.key >= VK_F1 && hotkey.key <= VK_F24) {
        text += 'F';
        text += std::to_string(hotkey.key - VK_F1 + 1);
    } else {
        text += char(hotkey.key);
    }
    return text;
}

TriggerSettings LoadTriggerSettings(const std::string& configPath) {
    tk::Services& sys = tk::System();
    auto read = [&](const char* key) { return sys.IniRead(configPath, kTriggerSection, key); };
    // Starts from the struct's defaults and replaces a field only with a value Switch, Ranged or
    // ParseHotkey accepts, so each key falls back on its own.
    TriggerSettings s;
    s.loadOn = Switch(read(kKeyLoadOn), s.loadOn);
    s.loadPercent = Ranged(read(kKeyLoadPercent), kThresholdMin, kThresholdMax, s.loadPercent);
    s.commitOn = Switch(read(kKeyCommitOn), s.commitOn);
    s.commitPercent =
        Ranged(read(kKeyCommitPercent), kThresholdMin, kThresholdMax, s.commitPercent);
    s.coolDownMinutes = Ranged(read(kKeyCoolDown), kCoolDownMin, kCoolDownMax, s.coolDownMinutes);
    s.hotkeyOn = Switch(read(kKeyHotkeyOn), s.hotkeyOn);
    if (const auto hotkey = ParseHotkey(read(kKeyHotkey))) s.hotkey = *hotkey;
    s.trayLoad = Switch(read(kKeyTrayLoad), s.trayLoad);
    return s;
}

bool SaveTriggerSettings(const std::string& configPath, const TriggerSettings& s) {
    auto onOff = [](bool on) { return std::string(on ? kOn : kOff); };
    // Switches are written as the same words Switch reads, numbers as decimal text, and the hotkey
    // through HotkeyText.
    const std::vector<std::pair<std::string, std::string>> values = {
        {kKeyLoadOn, onOff(s.loadOn)},
        {kKeyLoadPercent, std::to_string(s.loadPercent)},
        {kKeyCommitOn, onOff(s.commitOn)},
        {kKeyCommitPercent, std::to_string(s.commitPercent)},
        {kKeyCoolDown, std::to_string(s.coolDownMinutes)},
        {kKeyHotkeyOn, onOff(s.hotkeyOn)},
        {kKeyHotkey, HotkeyText(s.hotkey)},
        {kKeyTrayLoad, onOff(s.trayLoad)},
    };
    return tk::System().IniWriteSection(configPath, kTriggerSection, values);
}

RegisteredHotkey::RegisteredHotkey(HWND window, int id, const Hotkey& hotkey) : id_(id) {
    // On failure window_ stays null, so Registered() is false and the destructor unregisters
    // nothing. GetLastError is read at once.
    if (RegisterHotKey(window, id, hotkey.modifiers, hotkey.key))
        window_ = window;
    else
        error_ = GetLastError();
}

RegisteredHotkey& RegisteredHotkey::operator=(RegisteredHotkey&& o) noexcept {
    if (this != &o) {
        // The old registration goes first. The source's window is nulled so its destructor leaves
        // the moved hotkey registered. The move constructor relies on this, starting from the
        // default members.
        Unregister();
        window_ = std::exchange(o.window_, nullptr);
        id_ = o.id_;
        error_ = o.error_;
    }
    return *this;
}

void RegisteredHotkey::Unregister() noexcept {
    if (window_) UnregisterHotKey(window_, id_);
    window_ = nullptr;
}

std::string HotkeyRefusedText(const Hotkey& hotkey, DWORD error, bool atStart) {
    static const Text kTaken{L"快捷键 {} 已被其他程序占用",
                             L"The hotkey {} is taken by another program"};
    static const Text kUnusable{L"快捷键 {} 无法使用", L"The hotkey {} cannot be used"};
    static const Text kAtStart{
        L"{}, 快捷键释放已关闭。\r\n可在“释放设置”的“高级设置...”中换一个组合键。",
        L"{}, so release by hotkey is off.\r\nChoose another combination in Settings, "
        L"Advanced..."};
    static const Text kAtSave{
        L"其他设置已保存, 但{}, 快捷键释放没有开启。\r\n请换一个组合键后再保存。",
        L"The other settings are saved, but {}, so release by hotkey is not on.\r\nChoose "
        L"another combination and save again."};
    std::wstring text = FormatWide(error == ERROR_HOTKEY_ALREADY_REGISTERED ? kTaken : kUnusable,
                                   {win::Wide(HotkeyText(hotkey))});
    // After a save the phrase falls mid-sentence, so in English 'The hotkey' becomes 'the hotkey';
    // at start it opens the sentence.
    if (!atStart && UiLanguage() == Language::English) text[0] = wchar_t(std::towlower(text[0]));
    return Format(atStart ? kAtStart : kAtSave, {text});
}

ThresholdTrigger::ThresholdTrigger(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

void ThresholdTrigger::SetSettings(const TriggerSettings& settings) {
    settings_ = settings;
    // New settings reset the cool-down to the chosen minutes, dropping any doubling.
    coolDown_ = std::chrono::minutes(settings.coolDownMinutes);
}

std::optional<ReleaseTrigger> ThresholdTrigger::Check(int load, int commitPercent) const {
    // A running release blocks every threshold. lastRelease_ is empty until the first release, so
    // the first check is never held back.
    if (running_) return std::nullopt;
    if (lastRelease_ && now_() - *lastRelease_ < coolDown_) return std::nullopt;
    // Load is tested first, so the result is LoadThreshold when both thresholds pass. The tests
    // are strict, so a load equal to its threshold does not fire.
    if (settings_.loadOn && load > settings_.loadPercent) return ReleaseTrigger::LoadThreshold;
    if (settings_.commitOn && commitPercent > settings_.commitPercent)
        return ReleaseTrigger::CommitThreshold;
    return std::nullopt;
}

void ThresholdTrigger::ReleaseStarted() {
    running_ = true;
    lastRelease_ = now_();
}

void ThresholdTrigger::ReleaseFinished(ReleaseTrigger trigger, int64_t freedBytes,
                                       uint64_t totalBytes) {
    running_ = false;
    // The cool-down runs from the end, so a long release does not eat it.
    lastRelease_ = now_();
    // Releases started any other way only restart the clock; the cool-down length is left as it
    // is.
    if (trigger != ReleaseTrigger::LoadThreshold && trigger != ReleaseTrigger::CommitThreshold)
        return;
    const std::chrono::minutes base(settings_.coolDownMinutes);
    // Freed at least 1 %. For example, with a total of 16384 MiB and 200 MiB freed, 200 * 100 =
    // 20000 ≥ 16384, so the cool-down returns to base. A negative freed amount counts as under 1
    // %.
    if (freedBytes >= 0 && uint64_t(freedBytes) * 100 >= totalBytes) {
        coolDown_ = base;
        return;
    }
    // The cap is 60 minutes, or the chosen base when that is longer. A base of 5 goes 10, 20, 40,
    // 60, 60; a base of 90 stays at 90.
    const std::chrono::minutes cap = std::max(base, std::chrono::minutes(kBackOffCapMinutes));
    coolDown_ = std::min(coolDown_ * 2, cap);
}

}  // namespace app
