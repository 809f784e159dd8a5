#pragma once
// Texts cut to a length in UTF-16 units, as the system's fixed buffers and
// the profile functions take them.
#include <cstddef>
#include <string>

namespace tk {

// At most `units` UTF-16 units of `text`, never half of a surrogate pair.
std::wstring CutUtf16(std::wstring text, size_t units);

// Copies `text` cut to `size` - 1 units into the buffer `out` of `size`
// units, terminated.
void CopyCut(const std::string& text, wchar_t* out, size_t size);

}  // namespace tk
