/*
 * Keeps the program's current UI language and turns each two-language `Text` into the string for
 * that language. The language starts as Chinese; `UseLanguage` changes it and also sets the text
 * face that toolkit and skin drawing use. Stored names from Config.ini are mapped to a
 * `LanguageChoice` and back, and `Resolve` turns `System` into Chinese or English from the user's
 * UI language. `Say`, `SayWide` and `Format` read the current language each time they are called.
 */
#include "app/language.h"

#include <atomic>

#include "app/advanced_settings.h"
#include "app/skin_setup.h"
#include "toolkit/form.h"
#include "toolkit/services.h"
#include "win/handles.h"
#include "win/text.h"

namespace app {
namespace {
// Atomic, so any thread can read the language while another sets it.
std::atomic<Language> current{Language::Chinese};
}

LanguageChoice ParseLanguageChoice(const std::string& stored) {
    if (stored == kLanguageChinese) return LanguageChoice::Chinese;
    if (stored == kLanguageEnglish) return LanguageChoice::English;
    // Any other stored value, empty or unknown, means following the system.
    return LanguageChoice::System;
}

// The inverse of ParseLanguageChoice, so a stored name read back gives the same choice.
const char* StoredName(LanguageChoice choice) {
    switch (choice) {
        case LanguageChoice::Chinese:
            return kLanguageChinese;
        case LanguageChoice::English:
            return kLanguageEnglish;
        case LanguageChoice::System:
            break;
    }
    return kLanguageSystem;
}

LanguageChoice LoadLanguageChoice(const std::string& configPath) {
    return ParseLanguageChoice(tk::System().IniRead(configPath, kAdvancedSection, kKeyLanguage));
}

std::string MessageFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // Falls back to "Segoe UI" when the metrics cannot be read or name no face.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) ||
        !metrics.lfMessageFont.lfFaceName[0])
        return "Segoe UI";
    // The face the font really gets: the setting may name an alias ("MS Shell
    // Dlg"), which GDI resolves and GDI+ does not.
    std::wstring face = metrics.lfMessageFont.lfFaceName;
    const win::Font font(CreateFontIndirectW(&metrics.lfMessageFont));
    const win::Dc dc(CreateCompatibleDC(nullptr));
    if (font && dc) {
        // The font stays selected into the DC while this object is in scope, so GetTextFaceW
        // reports the face GDI chose for it.
        const win::SelectedObject keep(dc.get(), font.get());
        wchar_t real[LF_FACESIZE] = {};
        if (GetTextFaceW(dc.get(), LF_FACESIZE, real) > 0) face = real;
    }
    return win::Narrow(face);
}

Language LanguageOf(LANGID uiLanguage) {
    // Only the primary language counts, so every Chinese region maps to Chinese.
    return PRIMARYLANGID(uiLanguage) == LANG_CHINESE ? Language::Chinese : Language::English;
}

Language SystemLanguage() { return LanguageOf(GetUserDefaultUILanguage()); }

Language Resolve(LanguageChoice choice) {
    switch (choice) {
        case LanguageChoice::Chinese:
            return Language::Chinese;
        case LanguageChoice::English:
            return Language::English;
        case LanguageChoice::System:
            break;
    }
    return SystemLanguage();
}

Language UiLanguage() { return current.load(); }
void SetUiLanguage(Language language) { current.store(language); }

void UseLanguage(Language language) {
    SetUiLanguage(language);
    // Chinese passes an empty face; in the chart, an empty face makes FontFace use its own Chinese
    // face.
    const std::string face = language == Language::English ? MessageFace() : std::string();
    tk::SetTextFace(face);
    SkinLanguage(face);
}

std::wstring_view Pick(const Text& text, Language language) {
    return language == Language::English ? text.en : text.zh;
}

std::wstring SayWide(const Text& text) { return std::wstring(Pick(text, UiLanguage())); }
std::string Say(const Text& text) { return win::Narrow(SayWide(text)); }

std::wstring FormatWide(const Text& text, std::initializer_list<std::wstring_view> values) {
    const std::wstring_view pattern = Pick(text, UiLanguage());
    std::wstring out;
    out.reserve(pattern.size() + 16);
    auto value = values.begin();
    // Example: "Full bar {} MB" with {"512"} gives "Full bar 512 MB". A "{}" with no value left is
    // copied as is, and extra values are ignored.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'{' && i + 1 < pattern.size() && pattern[i + 1] == L'}' &&
            value != values.end()) {
            out += *value++;
            // Skips the '}' of the placeholder just replaced.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string Format(const Text& text, std::initializer_list<std::wstring_view> values) {
    return win::Narrow(FormatWide(text, values));
}

}  // namespace app
