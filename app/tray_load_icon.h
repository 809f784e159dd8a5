#pragma once
// The memory load drawn as the notification-area icon: digits on a square
// whose colour tells the band, legible at 16 x 16.
#include <windows.h>

#include "app/appearance.h"
#include "win/handles.h"

namespace app {

enum class LoadBand { Low, Raised, High };  // below 60 %, below 85 %, from 85 %
LoadBand BandOf(int load);
// The accent for a low load, orange, red; deeper in the dark look, the
// system's window and highlight colours in high contrast.
COLORREF BandColour(LoadBand band, COLORREF accent, Appearance look = CurrentAppearance());
// White or near-black, whichever stands out more from `background`.
COLORREF DigitColour(COLORREF background);

// An icon of `size` x `size` pixels showing `load` (clamped to 0..100).
win::Icon DrawLoadIcon(int load, COLORREF accent, int size);

}  // namespace app
