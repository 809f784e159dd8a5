#pragma once
// Progress bars keep their own logic and are only repainted by the skin: a
// rounded trough with a rounded white-to-accent bar.
#include <windows.h>

#include "skin/controls/control_layers.h"

namespace skin {

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Into `target`, or into the bar's window DC when it is null.
void PaintProgress(HWND bar, HDC target, PaintFrom from = PaintFrom::KeptLayers);
// Length of the filled part along a bar `extent` pixels long; 0 for an empty
// or inverted range.
int FilledLength(int position, int low, int high, int extent);

}  // namespace skin
