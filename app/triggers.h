#pragma once
// What releases memory without a click: the load and commit thresholds with
// their cool-down, the global hotkey, and the load drawn in the tray icon.
// Kept in Config.ini in a section of their own.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/release.h"

namespace app {

inline constexpr char kTriggerSection[] = "自动触发";
inline constexpr char kKeyLoadOn[] = "内存占用率自动释放";
inline constexpr char kKeyLoadPercent[] = "内存占用率阈值";
inline constexpr char kKeyCommitOn[] = "提交内存自动释放";
inline constexpr char kKeyCommitPercent[] = "提交内存阈值";
inline constexpr char kKeyCoolDown[] = "冷却分钟";
inline constexpr char kKeyHotkeyOn[] = "快捷键释放";
inline constexpr char kKeyHotkey[] = "快捷键";
inline constexpr char kKeyTrayLoad[] = "托盘图标显示内存占用率";
inline constexpr const char* kTriggerKeys[] = {kKeyLoadOn,        kKeyLoadPercent, kKeyCommitOn,
                                               kKeyCommitPercent, kKeyCoolDown,    kKeyHotkeyOn,
                                               kKeyHotkey,        kKeyTrayLoad};

inline constexpr int kThresholdMin = 50, kThresholdMax = 99, kThresholdDefault = 85;
inline constexpr int kCoolDownMin = 1, kCoolDownMax = 120, kCoolDownDefault = 5;
// Doubling stops here, unless the user chose a longer cool-down.
inline constexpr int kBackOffCapMinutes = 60;

// A key combination for RegisterHotKey.
struct Hotkey {
    UINT modifiers = MOD_CONTROL | MOD_ALT;  // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN
    UINT key = 'M';                          // 'A'-'Z', '0'-'9', VK_F1-VK_F24
    bool operator==(const Hotkey&) const = default;
};
// "Ctrl+Alt+M": modifiers in any order and case, blanks around the parts,
// at least one modifier; nullopt when the text is not such a combination.
std::optional<Hotkey> ParseHotkey(const std::string& text);
// The combination as ParseHotkey reads it, modifiers in a fixed order.
std::string HotkeyText(const Hotkey& hotkey);

// A hotkey registered for a window, unregistered when this goes.
class RegisteredHotkey {
  public:
    RegisteredHotkey() = default;
    // Registered() says whether the system took it; Error() why not.
    RegisteredHotkey(HWND window, int id, const Hotkey& hotkey);
    ~RegisteredHotkey() { Unregister(); }
    RegisteredHotkey(RegisteredHotkey&& o) noexcept { *this = std::move(o); }
    RegisteredHotkey& operator=(RegisteredHotkey&& o) noexcept;
    bool Registered() const { return window_ != nullptr; }
    DWORD Error() const { return error_; }

  private:
    void Unregister() noexcept;
    HWND window_ = nullptr;  // set while registered
    int id_ = 0;
    DWORD error_ = 0;
};

// What the user is told when the combination cannot be registered: after a
// save (the rest was stored) or at start (switched off).
std::string HotkeyRefusedText(const Hotkey& hotkey, DWORD error, bool atStart);

struct TriggerSettings {
    bool loadOn = false;
    int loadPercent = kThresholdDefault;
    bool commitOn = false;
    int commitPercent = kThresholdDefault;
    int coolDownMinutes = kCoolDownDefault;
    bool hotkeyOn = false;  // a combination taken system-wide only when asked for
    Hotkey hotkey{};
    bool trayLoad = false;
    bool operator==(const TriggerSettings&) const = default;
};

// A value missing, out of range or not understood takes its default.
TriggerSettings LoadTriggerSettings(const std::string& configPath);
// Every key of the section at once; false when Config.ini was not written.
bool SaveTriggerSettings(const std::string& configPath, const TriggerSettings& settings);

// Decides, at each look at the figures, whether a threshold starts a
// release. Knows no window and no system call: the time comes from `now`.
class ThresholdTrigger {
  public:
    using Clock = std::chrono::steady_clock;
    explicit ThresholdTrigger(std::function<Clock::time_point()> now = Clock::now);

    // Tests run the time by hand.
    void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }
    // The back-off starts over with new settings.
    void SetSettings(const TriggerSettings& settings);
    // Load and commit in percent (commit -1 when unknown): the trigger whose
    // threshold is passed, when no release ran within the cool-down.
    std::optional<ReleaseTrigger> Check(int load, int commitPercent) const;
    // Every release counts for the cool-down, whatever started it.
    void ReleaseStarted();
    // A release of a threshold that freed under 1 % of `totalBytes` doubles
    // the cool-down; one that freed more brings it back to the setting.
    void ReleaseFinished(ReleaseTrigger trigger, int64_t freedBytes, uint64_t totalBytes);
    std::chrono::minutes CoolDown() const { return coolDown_; }

  private:
    std::function<Clock::time_point()> now_;
    TriggerSettings settings_;
    std::chrono::minutes coolDown_{kCoolDownDefault};
    std::optional<Clock::time_point> lastRelease_;
    bool running_ = false;
};

}  // namespace app
