#include "toolkit/icon_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tk {
namespace {

constexpr std::size_t kHeader = 6;          // reserved, type, count
constexpr std::size_t kFileEntry = 16;      // ends in the image's 32-bit offset
constexpr std::size_t kResourceEntry = 14;  // ends in a 16-bit resource id
constexpr std::size_t kEntryCommon = 12;    // size, colours, planes, bits, bytes

std::uint32_t Read(std::span<const unsigned char> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + std::size_t(i)];
    return v;
}

}  // namespace

win::Icon IconFromIcoFile(std::span<const unsigned char> ico, int cx, int cy) {
    if (ico.size() < kHeader || Read(ico, 0, 2) != 0 || Read(ico, 2, 2) != 1) return {};
    const std::size_t count = Read(ico, 4, 2);
    if (count == 0 || ico.size() < kHeader + count * kFileEntry) return {};

    // LookupIconIdFromDirectoryEx reads a resource directory; handed a file's,
    // it misreads every entry after the first and picks by garbage. The file's
    // entries are rewritten as resource entries whose id is the index plus one.
    std::vector<BYTE> dir(kHeader + count * kResourceEntry);
    std::memcpy(dir.data(), ico.data(), kHeader);
    for (std::size_t i = 0; i < count; ++i) {
        BYTE* entry = &dir[kHeader + i * kResourceEntry];
        std::memcpy(entry, &ico[kHeader + i * kFileEntry], kEntryCommon);
        const WORD id = WORD(i + 1);
        std::memcpy(entry + kEntryCommon, &id, sizeof id);
    }
    const int id = LookupIconIdFromDirectoryEx(dir.data(), TRUE, cx, cy, LR_DEFAULTCOLOR);
    if (id < 1 || std::size_t(id) > count) return {};

    const std::size_t entry = kHeader + std::size_t(id - 1) * kFileEntry;
    const std::uint32_t bytes = Read(ico, entry + 8, 4), offset = Read(ico, entry + 12, 4);
    if (offset >= ico.size() || bytes > ico.size() - offset) return {};
    return win::Icon(CreateIconFromResourceEx(const_cast<PBYTE>(ico.data() + offset), bytes, TRUE,
                                              0x00030000, cx, cy, LR_DEFAULTCOLOR));
}

}  // namespace tk
