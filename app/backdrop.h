#pragma once
// The plain look of the program's windows before the skin draws them: a blue
// caption band with the window's title, a pale field and a thin border.
#include <windows.h>

#include <string>

namespace app {

void PaintBackdrop(HDC dc, const RECT& client, int bandHeight, const std::string& title);

}  // namespace app
