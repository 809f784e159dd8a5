#pragma once
// The control installers: each takes the direct children of one kind of a
// skinned window (or container), records them in the window's lists, tags
// them with their properties and subclasses them. None of them does anything
// while ControlsSkinEnabled is 0.
#include <windows.h>

namespace skin {

void SkinPushButtons(int slot, HWND parent);
void SkinCheckAndRadioButtons(int slot, HWND parent);
void SkinEditsAndCombos(int slot, HWND parent);
void SkinTrackbars(int slot, HWND parent);
void SkinProgressBars(int slot, HWND parent);

// Every installer, in their fixed order.
void InstallControlSkins(int slot, HWND parent);

}  // namespace skin
