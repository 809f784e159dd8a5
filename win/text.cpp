/*
 * Converts between bytes in a code page and UTF-16, calling each Windows conversion twice: once
 * for the output size, once to fill it. The strict paths return nullopt on invalid bytes,
 * unrepresentable characters or look-alike substitutions, while Decode and Narrow fall back to
 * replacement instead. The program-text helpers fix one side to kProgramCodePage.
 */
#include "win/text.h"

#include <climits>

namespace win {
namespace {

// Sizes above INT_MAX cannot be passed as the int lengths these conversions take.
bool TooLong(size_t size) { return size > size_t(INT_MAX); }

std::optional<std::wstring> ToWide(std::string_view bytes, UINT codePage, DWORD flags) {
    // Empty input returns an empty string directly, since a zero length would make the sizing call
    // fail.
    if (bytes.empty()) return std::wstring();
    if (TooLong(bytes.size())) return std::nullopt;
    const int n = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    // A zero or negative size means the conversion failed, including on invalid bytes when
    // MB_ERR_INVALID_CHARS is set.
    if (n <= 0) return std::nullopt;
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), wide.data(), n);
    return wide;
}

// The code pages whose conversions refuse the default-character arguments.
bool IsUnicodeCodePage(UINT codePage) {
    return codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 54936;
}

}  // namespace

std::optional<std::wstring> DecodeStrict(std::string_view bytes, UINT codePage) {
    return ToWide(bytes, codePage, MB_ERR_INVALID_CHARS);
}

std::wstring Decode(std::string_view bytes, UINT codePage) {
    return ToWide(bytes, codePage, 0).value_or(std::wstring());
}

std::optional<std::string> Encode(std::wstring_view text, UINT codePage) {
    if (text.empty()) return std::string();
    if (TooLong(text.size())) return std::nullopt;
    const bool unicode = IsUnicodeCodePage(codePage);
    // A Unicode code page holds every character; it only refuses lone
    // surrogates, which WC_ERR_INVALID_CHARS reports.
    const DWORD flags = unicode ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // Unicode code pages get a null used-default pointer, so usedDefault stays FALSE for them.
    BOOL* defaultFlag = unicode ? nullptr : &usedDefault;
    const int n = WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, defaultFlag);
    if (n <= 0 || usedDefault) return std::nullopt;
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), out.data(), n, nullptr,
                        defaultFlag);
    if (usedDefault) return std::nullopt;
    // Some code pages map a character to a look-alike even without best fit:
    // only what comes back unchanged is held.
    if (!unicode) {
        const std::optional<std::wstring> back = DecodeStrict(out, codePage);
        // Round trip: the bytes must decode strictly back to exactly the input, else nullopt.
        if (!back || std::wstring_view(*back) != text) return std::nullopt;
    }
    return out;
}

std::wstring Wide(std::string_view text) { return Decode(text, kProgramCodePage); }

std::string Narrow(std::wstring_view text) {
    if (auto exact = Encode(text, kProgramCodePage)) return *std::move(exact);
    // Past INT_MAX the lossy path cannot run either, so the result is empty.
    if (TooLong(text.size())) return {};
    // Lossy, but never empty: each character that does not fit becomes one
    // replacement, the rest stays.
    const DWORD flags = IsUnicodeCodePage(kProgramCodePage) ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(kProgramCodePage, flags, text.data(), int(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(kProgramCodePage, flags, text.data(), int(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::optional<std::string> ToCodePage(std::string_view text, UINT codePage) {
    // The input is first checked as valid program text, and bytes invalid there give nullopt
    // before any encoding.
    auto wide = DecodeStrict(text, kProgramCodePage);
    if (!wide) return std::nullopt;
    return Encode(*wide, codePage);
}

std::optional<std::string> FromCodePage(std::string_view bytes, UINT codePage) {
    auto wide = DecodeStrict(bytes, codePage);
    if (!wide) return std::nullopt;
    return Encode(*wide, kProgramCodePage);
}

}  // namespace win
