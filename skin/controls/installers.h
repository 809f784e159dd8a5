#pragma once
// The control installers: each takes the direct children of one kind of a
// skinned window (or container), records them in the window's lists, tags
// them and subclasses them. None of them does anything
// while ControlsSkinEnabled is 0.
#include <windows.h>

namespace skin {

class WindowSkinRecord;

void SkinPushButtons(WindowSkinRecord& owner, HWND parent);
void SkinCheckAndRadioButtons(WindowSkinRecord& owner, HWND parent);
void SkinEditsAndCombos(WindowSkinRecord& owner, HWND parent);
void SkinTrackbars(WindowSkinRecord& owner, HWND parent);
void SkinProgressBars(WindowSkinRecord& owner, HWND parent);

// Every installer, in their fixed order.
void InstallControlSkins(WindowSkinRecord& owner, HWND parent);

}  // namespace skin
