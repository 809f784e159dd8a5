/*
 * Cuts UTF-16 text to a unit count for the system's fixed buffers.
 */
#include "toolkit/text_cut.h"

#include <windows.h>

#include "win/text.h"

namespace tk {

std::wstring CutUtf16(std::wstring text, size_t units) {
    if (text.size() <= units) return text;
    text.resize(units);
    // A high surrogate left last has lost its low half to the resize, so it goes too: a pair at
    // units 4 and 5 cut to 4 leaves 3.
    if (!text.empty() && IS_HIGH_SURROGATE(text.back())) text.pop_back();
    return text;
}

void CopyCut(const std::string& text, wchar_t* out, size_t size) {
    if (size == 0) return;
    const std::wstring cut = CutUtf16(win::Wide(text), size - 1);
    cut.copy(out, cut.size());
    out[cut.size()] = L'\0';
}

}  // namespace tk
