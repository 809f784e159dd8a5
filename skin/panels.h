#pragma once
// Registered containers (panels, group boxes): their background is the skin,
// tinted by their fill, and the controls inside them are skinned as on a
// window. The public operations (RegisterPanelFill, SetPanelAlpha) are
// members of SkinEngine.
#include <windows.h>

namespace skin {

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace skin
