#pragma once
// A tk::Services double that records the shell-facing calls instead of making
// them: shortcuts, web pages and notification-area icons. Installed for the
// lifetime of the object.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/services.h"
#include "win/text.h"

namespace testing_support {

class FakeSystem : public tk::Services {
  public:
    FakeSystem() : previous_(tk::SetSystem(this)) {}
    ~FakeSystem() override { tk::SetSystem(previous_); }

    // Shortcuts by name -> target.
    std::vector<std::pair<std::string, std::string>> shortcuts;
    std::vector<std::pair<std::string, std::string>> created;
    std::vector<std::string> opened;
    // Notification-area icons present, by (window, id), and every call made.
    std::set<std::pair<HWND, UINT>> icons;
    std::vector<DWORD> iconCalls;
    std::string lastTip;
    HICON lastIcon = nullptr;
    std::string lastBalloon;  // the icon's last balloon text

    std::string ShortcutTarget(const std::string& name) override {
        for (const auto& [n, t] : shortcuts)
            if (n == name) return t;
        return {};
    }
    bool ShortcutCreate(const std::string& name, const std::string& target) override {
        created.emplace_back(name, target);
        shortcuts.emplace_back(name, target);
        return true;
    }
    bool OpenWebAddress(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    // The tray icons' side; 0: the system's.
    int traySide = 0;
    int TrayIconSide() override { return traySide ? traySide : tk::Services::TrayIconSide(); }

    bool NotifyIcon(DWORD message, NOTIFYICONDATAW& data) override {
        iconCalls.push_back(message);
        const auto key = std::make_pair(data.hWnd, data.uID);
        switch (message) {
            case NIM_ADD:
                if (!icons.insert(key).second) return false;
                break;
            case NIM_MODIFY:
                if (!icons.count(key)) return false;
                break;
            case NIM_DELETE:
                return icons.erase(key) == 1;
        }
        // Kept as the program's text, as the program handed it over.
        if (data.uFlags & NIF_TIP) lastTip = win::Narrow(data.szTip);
        if (data.uFlags & NIF_ICON) lastIcon = data.hIcon;
        if (data.uFlags & NIF_INFO) lastBalloon = win::Narrow(data.szInfo);
        return true;
    }

    // Administrator rights as the program sees them, and its elevated starts
    // (file, parameters); `refuseElevation` plays a refused prompt.
    bool elevated = true;
    bool refuseElevation = false;
    std::vector<std::pair<std::string, std::string>> elevatedStarts;
    bool IsElevated() override { return elevated; }
    bool RunElevated(const std::string& file, const std::string& parameters) override {
        elevatedStarts.emplace_back(file, parameters);
        return !refuseElevation;
    }

    // Registry numbers by value path, served instead of the registry's once
    // `fakeNumbers` is on (a path not in the map is missing).
    bool fakeNumbers = false;
    std::map<std::string, DWORD> numbers;
    std::optional<DWORD> RegistryReadNumber(tk::RegistryRoot root,
                                            const std::string& path) override {
        if (!fakeNumbers) return tk::Services::RegistryReadNumber(root, path);
        const auto found = numbers.find(path);
        return found == numbers.end() ? std::nullopt : std::optional<DWORD>(found->second);
    }
    // Config.ini values by (section, key), served instead of the file's
    // when present.
    std::map<std::pair<std::string, std::string>, std::string> iniValues;
    std::string IniRead(const std::string& file, const std::string& section,
                        const std::string& key) override {
        const auto found = iniValues.find({section, key});
        return found == iniValues.end() ? tk::Services::IniRead(file, section, key) : found->second;
    }

  private:
    tk::Services* previous_;
};

}  // namespace testing_support
