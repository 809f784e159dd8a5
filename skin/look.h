#pragma once
// The look every skinned window is drawn in: the light skin, its dark twin,
// or the system's high-contrast colours with the skin's pictures, glows and
// gradients stepped aside. One look holds for the whole process; each change
// bumps a generation that every kept layer's key starts from, so nothing
// drawn in the old look is copied again.
#include <windows.h>

#include <cstdint>

namespace skin {

enum class Look { Light, Dark, HighContrast };

struct LookColours {
    Look look = Look::Light;
    COLORREF ink = 0x000000;        // text drawn on the skin
    COLORREF glow = 0xFFFFFF;       // the halo around that text
    COLORREF grayInk = 0x6D6D6D;    // disabled text
    COLORREF light = 0xFFFFFF;      // highlights, sheens and washes
    COLORREF shade = 0x000000;      // lines and shadows
    COLORREF field = 0xFFFFFF;      // edit, list and box fields
    COLORREF fieldInk = 0x000000;   // text in those fields
    COLORREF face = 0xF0F0F0;       // flat faces (buttons, headers) where drawn flat
    COLORREF faceInk = 0x000000;    // text on those faces
    COLORREF window = 0xFFFFFF;     // flat window background
    COLORREF highlight = 0xD77800;  // selection
    COLORREF highlightInk = 0xFFFFFF;
    // Off in high contrast: the skin draws none of them.
    bool pictures = true, glows = true, gradients = true;
    // On in high contrast: every control shows its focus.
    bool focusAlways = false;
};

// The look in use and its colours.
const LookColours& CurrentLook();
// Bumped at each SetCurrentLook; every LayerKey starts from it.
std::uint32_t LookGeneration();
// The colours of a look; high contrast reads the system's colours now.
LookColours ColoursOf(Look look);
// Makes `look` current (its colours read again, high contrast included) and
// bumps the generation. The engine's SetLook calls it and redraws.
void SetCurrentLook(Look look);

// Whether the system's high contrast is on; a test may decide it instead of
// the system (Wine keeps no high-contrast setting).
bool HighContrastOn();
enum class HighContrastSeam { System, On, Off };
void SetHighContrastSeam(HighContrastSeam seam);

}  // namespace skin
