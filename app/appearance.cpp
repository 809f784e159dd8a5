/*
 * Turns the stored appearance choice into the look in use and maps form colours for it.
 * ParseAppearanceChoice and StoredName convert between the enum and Config.ini's names, and any
 * unknown value reads as System. ResolveAppearance puts high contrast first, then the user's pick,
 * then the system's app theme. UseAppearance stores the result in g_current, which
 * ShownInAppearance reads on every colour it maps.
 */
#include "app/appearance.h"

#include <algorithm>
#include <cmath>

#include "app/advanced_settings.h"
#include "app/skin_setup.h"
#include "toolkit/services.h"

namespace app {
namespace {

// The look starts as Light, so colours pass through unchanged until UseAppearance picks another.
Appearance g_current = Appearance::Light;

constexpr COLORREF kDarkInk = 0xF2F2F2;
constexpr COLORREF kDarkField = 0x2E2620;
// The darkest a coloured ink may stay on the dark look's backgrounds.
constexpr double kDarkInkLuminance = 0.40;

COLORREF Mix(COLORREF from, COLORREF to, double t) {
    // Each channel is interpolated and rounded: 0 to 255 at t 0.5 gives lround(127.5), which is
    // 128.
    const auto m = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return RGB(m(GetRValue(from), GetRValue(to)), m(GetGValue(from), GetGValue(to)),
               m(GetBValue(from), GetBValue(to)));
}

COLORREF DarkInk(COLORREF colour) {
    if (colour == 0x000000) return kDarkInk;
    // The colour is lightened toward white in 5% steps until it reaches the luminance threshold.
    // At t 0 a colour that is already light enough is returned as it is, and white is the result
    // when no step reaches the threshold.
    for (double t = 0; t <= 1.0; t += 0.05)
        if (const COLORREF mixed = Mix(colour, 0xFFFFFF, t);
            RelativeLuminance(mixed) >= kDarkInkLuminance)
            return mixed;
    return 0xFFFFFF;
}

}  // namespace

AppearanceChoice ParseAppearanceChoice(const std::string& stored) {
    if (stored == kAppearanceLight) return AppearanceChoice::Light;
    if (stored == kAppearanceDark) return AppearanceChoice::Dark;
    return AppearanceChoice::System;
}

const char* StoredName(AppearanceChoice choice) {
    switch (choice) {
        case AppearanceChoice::Light:
            return kAppearanceLight;
        case AppearanceChoice::Dark:
            return kAppearanceDark;
        case AppearanceChoice::System:
            break;
    }
    return kAppearanceSystem;
}

AppearanceChoice LoadAppearanceChoice(const std::string& configPath) {
    return ParseAppearanceChoice(
        tk::System().IniRead(configPath, kAdvancedSection, kKeyAppearance));
}

bool SystemAppsDark() {
    const auto light =
        tk::System().RegistryReadNumber(tk::RegistryRoot::CurrentUser, kAppsUseLightTheme);
    // Dark only when the value exists and is 0; a value that cannot be read counts as light.
    return light && *light == 0;
}

Appearance ResolveAppearance(AppearanceChoice choice, bool systemDark, bool highContrast) {
    if (highContrast) return Appearance::HighContrast;
    switch (choice) {
        case AppearanceChoice::Light:
            return Appearance::Light;
        case AppearanceChoice::Dark:
            return Appearance::Dark;
        case AppearanceChoice::System:
            break;
    }
    return systemDark ? Appearance::Dark : Appearance::Light;
}

Appearance CurrentAppearance() { return g_current; }

bool UseAppearance(Appearance appearance) {
    // The map is installed on every call, even when the look is unchanged and the function returns
    // false.
    tk::SetColourMap(ShownInAppearance);
    if (appearance == g_current) return false;
    g_current = appearance;
    SkinAppearance(appearance);
    tk::RecolourForms();
    return true;
}

COLORREF ShownInAppearance(COLORREF colour, tk::ColourRole role) {
    const bool field = role == tk::ColourRole::Field;
    const bool plate = role == tk::ColourRole::Plate;
    switch (g_current) {
        case Appearance::Dark:
            // Plates brighter than half luminance become the dark field colour, and darker ones
            // keep their own.
            if (plate) return RelativeLuminance(colour) > 0.5 ? kDarkField : colour;
            return field ? kDarkField : DarkInk(colour);
        case Appearance::HighContrast:
            // The skin steps aside: the system's flat colours need no wash.
            if (plate) return CLR_NONE;
            return GetSysColor(field ? COLOR_WINDOW : COLOR_WINDOWTEXT);
        case Appearance::Light:
            break;
    }
    return colour;
}

}  // namespace app
