#pragma once
// What the settings tests share: message boxes recorded instead of shown, and
// a folder that hands out a Config.ini of its own for each use.
#include <windows.h>

#include <string>
#include <vector>

#include "app/message_box.h"
#include "tests/support/test_support.h"
#include "win/text.h"

namespace testing_support {

struct ShownBox {
    HWND owner;
    std::string text, caption;
    UINT style;
    WORD language;
    std::wstring wideText;  // exactly as the box would show it
};

// While it lives, the program's message boxes land in `shown` and are
// answered with `answer`; the previous box call is back when it goes.
class RecordedBoxes {
  public:
    RecordedBoxes() : outer_(current_), previous_(app::SetMessageBoxCall(&Record)) {
        current_ = this;
    }
    ~RecordedBoxes() {
        app::SetMessageBoxCall(previous_);
        current_ = outer_;
    }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<ShownBox> shown;
    int answer = IDOK;

  private:
    static int Record(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style,
                      WORD language) {
        if (!current_) return IDOK;
        current_->shown.push_back(
            {owner, win::Narrow(text), win::Narrow(caption), style, language, text});
        return current_->answer;
    }
    inline static RecordedBoxes* current_ = nullptr;
    RecordedBoxes* outer_;
    app::MessageBoxCall previous_;
};

// A temporary folder; each Config.ini it hands out sits in a sub-folder of its
// own, so no profile cached by name is shared between uses.
class ConfigFolders {
  public:
    explicit ConfigFolders(const std::string& prefix) : dir_(MakeTempDir(prefix)) {}
    ~ConfigFolders() {
        if (!dir_.empty()) RemoveTree(dir_);
    }
    ConfigFolders(const ConfigFolders&) = delete;
    ConfigFolders& operator=(const ConfigFolders&) = delete;

    bool Made() const { return !dir_.empty(); }
    std::string NewConfig() {
        const std::string sub = dir_ + "\\" + std::to_string(++count_);
        CreateDirectoryA(sub.c_str(), nullptr);
        return sub + "\\Config.ini";
    }
    static std::string FolderOf(const std::string& file) {
        return file.substr(0, file.find_last_of('\\'));
    }

  private:
    std::string dir_;
    int count_ = 0;
};

}  // namespace testing_support
