#pragma once
// Text between the program and the system: the program's narrow texts (its
// literals and every std::string it keeps) are in one code page, and reach
// the system only as UTF-16 through the W calls. Stored files name their own
// code page explicitly.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace win {

// The code page of the program's narrow texts. The compiler writes every
// literal of the program as GB18030, which is GBK for each of them; GBK
// because Wine 8 converts no GB18030 (54936).
inline constexpr UINT kProgramCodePage = 936;
// Config.ini keeps the bytes earlier versions wrote on Chinese systems.
inline constexpr UINT kGbkCodePage = 936;

// Program text <-> UTF-16. Bytes that are not valid program text, and
// characters the program's code page cannot hold, are replaced rather than
// dropped.
std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

// Bytes in `codePage` -> UTF-16. nullopt when the bytes are not valid there.
std::optional<std::wstring> DecodeStrict(std::string_view bytes, UINT codePage);
// Bytes in `codePage` -> UTF-16, invalid bytes replaced.
std::wstring Decode(std::string_view bytes, UINT codePage);
// UTF-16 -> bytes in `codePage`; nullopt when a character has no exact form
// there (no best-fit letters, no default character), or the text is not
// valid UTF-16.
std::optional<std::string> Encode(std::wstring_view text, UINT codePage);

// Program text -> bytes in `codePage`, and back; nullopt as above.
std::optional<std::string> ToCodePage(std::string_view text, UINT codePage);
std::optional<std::string> FromCodePage(std::string_view bytes, UINT codePage);

// The text without the spaces and tabs around it.
inline std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
inline std::wstring_view TrimBlanks(std::wstring_view text) {
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// A NUL-terminated program text for the W calls that take LPCWSTR.
class WideText {
  public:
    explicit WideText(std::string_view text) : text_(Wide(text)) {}
    const wchar_t* c_str() const { return text_.c_str(); }
    operator const wchar_t*() const { return text_.c_str(); }

  private:
    std::wstring text_;
};

}  // namespace win
