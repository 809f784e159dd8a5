/*
 * Carries out the GfxObject heap calls and the text and GUID conversions; null text maps to empty
 * text, and GUIDs pass through the COM registry-form string functions.
 */
#include "gfx/flat.h"

#include <objbase.h>

#include "win/text.h"

#include <vector>

namespace gfx {

void* GfxObject::Alloc(std::size_t size) { return detail::GdipAlloc(size); }
void GfxObject::Free(void* block) { detail::GdipFree(block); }

std::wstring TextToWide(const char* text) { return text ? win::Wide(text) : std::wstring(); }

std::string WideToText(const wchar_t* text) { return text ? win::Narrow(text) : std::string(); }

std::string GuidToText(const GUID& guid) {
    // 39 wide characters hold the 38 of a braced GUID text plus its terminating NUL.
    wchar_t buf[39] = {};
    StringFromGUID2(guid, buf, 39);
    return WideToText(buf);
}

GUID TextToGuid(const char* text) {
    GUID guid{};
    std::wstring wide = TextToWide(text);
    if (FAILED(CLSIDFromString(wide.c_str(), &guid))) guid = GUID{};
    return guid;
}

}  // namespace gfx
