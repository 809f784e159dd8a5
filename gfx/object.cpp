#include "gfx/flat.h"

#include <objbase.h>

#include <vector>

namespace gfx {

void* GfxObject::Alloc(std::size_t size) { return detail::GdipAlloc(size); }
void GfxObject::Free(void* block) { detail::GdipFree(block); }

std::wstring AnsiToWide(const char* text) {
    if (text == nullptr) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(n - 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(static_cast<std::size_t>(lstrlenW(wide.c_str())));
    return wide;
}

std::string WideToAnsi(const wchar_t* text) {
    if (text == nullptr) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::string GuidToText(const GUID& guid) {
    wchar_t buf[39] = {};
    StringFromGUID2(guid, buf, 39);
    return WideToAnsi(buf);
}

GUID TextToGuid(const char* text) {
    GUID guid{};
    std::wstring wide = AnsiToWide(text);
    if (FAILED(CLSIDFromString(wide.c_str(), &guid))) guid = GUID{};
    return guid;
}

}  // namespace gfx
