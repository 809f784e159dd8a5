// The advanced settings window's right-hand column: releases on high load
// or commit, their cool-down, the hotkey and the load in the tray icon.
#include <algorithm>

#include "app/advanced_settings.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/settings_window.h"
#include "toolkit/services.h"

namespace app {
namespace {

using namespace advanced_names;

constexpr int kColumn = 380;  // left edge of the column
// The numbers and their signs in the settings window's face: the default
// face's thin strokes fade into the sky behind the column.
constexpr char kFigureFace[] = "微软雅黑";
constexpr int kFigureHeight = 14;
constexpr int kWidth = 700;  // the window, with the column beside the areas

tk::ControlSpec Number(const std::string& name, int x, int y, int w) {
    tk::ControlSpec c{name, tk::Kind::Edit, x, y, w, 20, ""};
    c.font = {kFigureFace, kFigureHeight, FW_BOLD};
    c.colour = 0x000000;
    c.background = 0xFFFFFF;
    c.align = tk::Align::Centre;
    c.numberOnly = true;
    return c;
}

tk::ControlSpec LabelSpec(const std::string& name, int x, int y, int w, const std::string& text) {
    tk::ControlSpec c{name, tk::Kind::Label, x, y, w, 20, text};
    c.colour = 0x000000;
    // The column stands on the deepest blue of the picture.
    c.plate = kLabelPlate;
    c.plateAlpha = kLabelPlateAlpha;
    return c;
}

// The typed number brought into [low, high]; empty text is the default.
int Within(const std::string& text, int low, int high, int fallback) {
    if (text.empty()) return fallback;
    return int(std::clamp<long long>(tk::TextToInteger(text), low, high));
}

// The column's texts.
constexpr Text kTriggersText{L"内存紧张时自动释放:",
                             L"Release automatically when memory is short:"};
constexpr Text kLoadOnText{L"内存占用率超过", L"Memory load above"};
constexpr Text kCommitOnText{L"提交内存超过", L"Committed above"};
constexpr Text kPercentAfterText{L"% 时自动释放", L"%"};
constexpr Text kCoolDownText{L"两次自动释放至少隔", L"At least this long between:"};
constexpr Text kMinutesText{L"分钟", L"minutes"};
constexpr Text kHotkeyOnText{L"快捷键释放", L"Hotkey"};
constexpr Text kHotkeyHintText{L"Ctrl、Alt、Shift、Win 加字母、数字或 F1-F24",
                               L"Ctrl, Alt, Shift, Win + letter, digit or F1-F24"};
constexpr Text kTrayLoadText{L"托盘图标显示内存占用率", L"Show the memory load in the tray icon"};
constexpr Text kHotkeyUnknownText{
    L"快捷键“{}”无法识别, 设置没有保存。\r\n请写成 Ctrl+Alt+M 这样的组合: Ctrl、Alt、"
    L"Shift、Win 中的一个或几个, 加一个字母、数字或 F1-F24。",
    L"The hotkey \"{}\" is not a combination Vantorel knows, so the settings are not "
    L"saved.\r\nWrite it like Ctrl+Alt+M: one or more of Ctrl, Alt, Shift and Win, with a "
    L"letter, a digit or F1-F24."};

}  // namespace

void AddTriggerControls(tk::FormSpec& f) {
    f.w = kWidth;
    // The areas on the left, the triggers in the column beside them.
    f.readingColumns = {kColumn};
    for (tk::ControlSpec& c : f.controls)
        if (c.name == kSave) c.x = (kWidth - c.w) / 2;
    const int x = kColumn, box = kColumn + 16;
    // English names are longer than the Chinese: the boxes widen and the
    // numbers move right with them.
    const int wide = UiLanguage() == Language::English ? 20 : 0;
    f.controls.push_back(LabelSpec(kTriggersLabel, x, 36, 300, Say(kTriggersText)));
    f.controls.push_back({kLoadOn, tk::Kind::CheckBox, box, 58, 124 + wide, 20, Say(kLoadOnText)});
    f.controls.push_back(Number(kLoadPercent, box + 126 + wide, 58, 32));
    tk::ControlSpec loadAfter =
        LabelSpec(kLoadAfter, box + 162 + wide, 60, 120, Say(kPercentAfterText));
    loadAfter.font = {kFigureFace, kFigureHeight, FW_BOLD};
    f.controls.push_back(loadAfter);
    f.controls.push_back(
        {kCommitOn, tk::Kind::CheckBox, box, 84, 124 + wide, 20, Say(kCommitOnText)});
    f.controls.push_back(Number(kCommitPercent, box + 126 + wide, 84, 32));
    tk::ControlSpec commitAfter = loadAfter;
    commitAfter.name = kCommitAfter;
    commitAfter.y = 86;
    f.controls.push_back(commitAfter);
    f.controls.push_back(LabelSpec(kCoolDownLabel, box, 112, 132 + 2 * wide, Say(kCoolDownText)));
    f.controls.push_back(Number(kCoolDown, box + 134 + 2 * wide, 110, 36));
    f.controls.push_back(
        LabelSpec(kCoolDownAfter, box + 174 + 2 * wide, 112, 60, Say(kMinutesText)));
    f.controls.push_back({kHotkeyOn, tk::Kind::CheckBox, box, 140, 100, 20, Say(kHotkeyOnText)});
    tk::ControlSpec hotkey{kHotkey, tk::Kind::Edit, box + 104, 140, 140, 20, ""};
    hotkey.font = {kFigureFace, kFigureHeight, FW_BOLD};
    hotkey.colour = 0x000000;
    hotkey.background = 0xFFFFFF;
    hotkey.align = tk::Align::Centre;
    f.controls.push_back(hotkey);
    tk::ControlSpec hint = LabelSpec(kHotkeyHint, box + 16, 164, 284, Say(kHotkeyHintText));
    tk::ControlSpec trayLoad{kTrayLoad, tk::Kind::CheckBox, box, 196, 180 + 3 * wide,
                             20,        Say(kTrayLoadText)};
    if (wide) {
        // The English texts just fit at 96 DPI; larger, their glyphs run wider
        // than the scale. The hint, at the window's edge, grows leftwards.
        hint.roomAbove96 = {8, 0, 0, 0};
        trayLoad.roomAbove96 = {0, 0, 10, 0};
    }
    f.controls.push_back(hint);
    f.controls.push_back(trayLoad);
}

void AdvancedWindow::LoadTriggers() {
    const TriggerSettings s = LoadTriggerSettings(configPath_);
    loadOn_.SetChecked(s.loadOn);
    loadPercent_.SetText(std::to_string(s.loadPercent));
    commitOn_.SetChecked(s.commitOn);
    commitPercent_.SetText(std::to_string(s.commitPercent));
    coolDown_.SetText(std::to_string(s.coolDownMinutes));
    trayLoad_.SetChecked(s.trayLoad);
    hotkeyOn_.SetChecked(s.hotkeyOn);
    hotkey_.SetText(HotkeyText(s.hotkey));
}

TriggerSettings AdvancedWindow::ShownTriggers() const {
    // What the column does not show stays as the main window has it.
    TriggerSettings s = main_.Triggers();
    s.loadOn = loadOn_.Checked();
    s.loadPercent = Within(loadPercent_.Text(), kThresholdMin, kThresholdMax, kThresholdDefault);
    s.commitOn = commitOn_.Checked();
    s.commitPercent =
        Within(commitPercent_.Text(), kThresholdMin, kThresholdMax, kThresholdDefault);
    s.coolDownMinutes = Within(coolDown_.Text(), kCoolDownMin, kCoolDownMax, kCoolDownDefault);
    s.trayLoad = trayLoad_.Checked();
    s.hotkeyOn = hotkeyOn_.Checked();
    // A text that is no combination keeps the one before (switched on, the
    // save does not get this far).
    if (const auto hotkey = ParseHotkey(hotkey_.Text())) s.hotkey = *hotkey;
    return s;
}

bool AdvancedWindow::HotkeyUsable() {
    if (!hotkeyOn_.Checked() || ParseHotkey(hotkey_.Text())) return true;
    ShowMessageBox(Hwnd(), Format(kHotkeyUnknownText, {hotkey_.TextUtf16()}),
                   MB_OK | MB_ICONWARNING, Say(kSavedCaption));
    return false;
}

bool AdvancedWindow::HandOverTriggers(TriggerSettings triggers) {
    if (main_.SetTriggerSettings(triggers)) return true;
    triggers.hotkeyOn = false;
    SaveTriggerSettings(configPath_, triggers);
    hotkeyOn_.SetChecked(false);
    ShowMessageBox(Hwnd(), HotkeyRefusedText(triggers.hotkey, main_.HotkeyError(), false),
                   MB_OK | MB_ICONWARNING, Say(kSavedCaption));
    return false;
}

}  // namespace app
