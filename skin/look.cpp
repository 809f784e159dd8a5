/*
 * Holds the single process-wide look: the current colours, an atomic generation counter bumped on
 * each change, and a switch that lets a test override the system's high-contrast setting.
 * ColoursOf builds the colours of a look, SetCurrentLook stores them in place and bumps the
 * counter, and CurrentLook hands out a reference to that stored set, so a reference taken earlier
 * reads the new colours after a change.
 */
#include "skin/look.h"

#include <atomic>

namespace skin {
namespace {

LookColours g_look;
std::atomic<std::uint32_t> g_generation{0};
HighContrastSeam g_seam = HighContrastSeam::System;

LookColours Dark() {
    LookColours c;
    c.look = Look::Dark;
    c.ink = 0xF2F2F2;
    c.glow = 0x2B2118;
    c.grayInk = 0xA0A0A0;
    c.light = 0x5A4A3C;
    c.shade = 0x000000;
    c.field = 0x2E2620;
    c.fieldInk = 0xF2F2F2;
    c.face = 0x3A3028;
    c.faceInk = 0xF2F2F2;
    c.window = 0x241C16;
    c.highlight = 0xB0620A;
    c.highlightInk = 0xFFFFFF;
    return c;
}

// Each colour is read from GetSysColor at every call, so a change of the system's colours shows
// only when the look is set again.
LookColours System() {
    LookColours c;
    c.look = Look::HighContrast;
    c.ink = GetSysColor(COLOR_WINDOWTEXT);
    c.glow = GetSysColor(COLOR_WINDOW);
    c.grayInk = GetSysColor(COLOR_GRAYTEXT);
    c.light = GetSysColor(COLOR_WINDOW);
    c.shade = GetSysColor(COLOR_WINDOWTEXT);
    c.field = GetSysColor(COLOR_WINDOW);
    c.fieldInk = GetSysColor(COLOR_WINDOWTEXT);
    c.face = GetSysColor(COLOR_BTNFACE);
    c.faceInk = GetSysColor(COLOR_BTNTEXT);
    c.window = GetSysColor(COLOR_WINDOW);
    c.highlight = GetSysColor(COLOR_HIGHLIGHT);
    c.highlightInk = GetSysColor(COLOR_HIGHLIGHTTEXT);
    c.pictures = c.glows = c.gradients = false;
    c.focusAlways = true;
    return c;
}

}  // namespace

const LookColours& CurrentLook() { return g_look; }
std::uint32_t LookGeneration() { return g_generation.load(); }

LookColours ColoursOf(Look look) {
    switch (look) {
        case Look::Dark:
            return Dark();
        case Look::HighContrast:
            return System();
        case Look::Light:
            break;
    }
    // Light, and any value outside the enum, gets the defaults declared in LookColours.
    return LookColours{};
}

void SetCurrentLook(Look look) {
    g_look = ColoursOf(look);
    ++g_generation;
}

bool HighContrastOn() {
    // A seam of On or Off decides without asking the system; with System, a failed
    // SystemParametersInfoW query counts as off.
    if (g_seam != HighContrastSeam::System) return g_seam == HighContrastSeam::On;
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) &&
           (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void SetHighContrastSeam(HighContrastSeam seam) { g_seam = seam; }

}  // namespace skin
