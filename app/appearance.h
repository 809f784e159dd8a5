#pragma once
// The look the program shows: light, dark (following the app theme Windows
// has, unless the user chose one) or the system's high contrast, which
// overrides both.
#include <windows.h>

#include <string>

#include "toolkit/form.h"
#include "win/contrast.h"

namespace app {

// What Config.ini's "外观" asks for, in the program's own section; the values
// are stored names, the same in every language.
enum class AppearanceChoice { System, Light, Dark };
inline constexpr char kKeyAppearance[] = "外观";
inline constexpr char kAppearanceSystem[] = "跟随系统";
inline constexpr char kAppearanceLight[] = "浅色";
inline constexpr char kAppearanceDark[] = "深色";
AppearanceChoice ParseAppearanceChoice(const std::string& stored);
const char* StoredName(AppearanceChoice choice);
AppearanceChoice LoadAppearanceChoice(const std::string& configPath);

// The user's app theme: AppsUseLightTheme 0 means dark; light when unset.
inline constexpr char kAppsUseLightTheme[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\AppsUseLightTheme";
bool SystemAppsDark();

enum class Appearance { Light, Dark, HighContrast };
Appearance ResolveAppearance(AppearanceChoice choice, bool systemDark, bool highContrast);

// The look every window is drawn in. Use sets it, with the skin's look and
// the colours of every form's table mapped for it, and recolours the open
// forms; false when it was in use already.
Appearance CurrentAppearance();
bool UseAppearance(Appearance appearance);

// Washes under labels that stand on a busy part of a picture: a light one
// under dark ink, and a dark one under the main window's status line.
inline constexpr COLORREF kLabelPlate = 0xFFFFFF;
inline constexpr BYTE kLabelPlateAlpha = 140;
inline constexpr COLORREF kStatusPlate = RGB(0x0E, 0x2A, 0x4A);
inline constexpr BYTE kStatusPlateAlpha = 210;

// A colour of a form's table as shown in the look in use: light as given;
// dark with light ink and dark fields, coloured ink lightened until it reads
// on the dark; high contrast in the system's window text and window colours.
COLORREF ShownInAppearance(COLORREF colour, tk::ColourRole role);
using win::ContrastRatio;
using win::RelativeLuminance;

}  // namespace app
