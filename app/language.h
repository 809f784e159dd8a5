#pragma once
// The language the program speaks. Every text the user sees lives in a table
// of its window as a pair of wide literals, so what is shown never depends on
// the compiler's or the system's code page.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace app {

enum class Language { Chinese, English };

struct Text {
    const wchar_t* zh;
    const wchar_t* en;
};

// What Config.ini's "界面语言" asks for.
enum class LanguageChoice { System, Chinese, English };

// Kept in the program's own section of Config.ini; the values are stored
// names, the same in every language.
inline constexpr char kKeyLanguage[] = "界面语言";
inline constexpr char kLanguageSystem[] = "跟随系统";
inline constexpr char kLanguageChinese[] = "中文";
inline constexpr char kLanguageEnglish[] = "English";
LanguageChoice ParseLanguageChoice(const std::string& stored);
const char* StoredName(LanguageChoice choice);
LanguageChoice LoadLanguageChoice(const std::string& configPath);

// The face of the system's message font (Segoe UI on current Windows).
std::string MessageFace();

// Chinese for a Chinese UI language (any region), English for every other.
Language LanguageOf(LANGID uiLanguage);
Language SystemLanguage();
Language Resolve(LanguageChoice choice);

// The language of every window opened from now on; the program sets it at
// start and when the user chooses another.
Language UiLanguage();
void SetUiLanguage(Language language);
// Sets the language and the faces that go with it: Chinese keeps the faces
// each window names, English draws every text in the message font.
void UseLanguage(Language language);

std::wstring_view Pick(const Text& text, Language language);
// In the current language, as UTF-16 and as the program's narrow text.
std::wstring SayWide(const Text& text);
std::string Say(const Text& text);

// Replaces "{}" placeholders in order.
std::wstring FormatWide(const Text& text, std::initializer_list<std::wstring_view> values);
std::string Format(const Text& text, std::initializer_list<std::wstring_view> values);

}  // namespace app
