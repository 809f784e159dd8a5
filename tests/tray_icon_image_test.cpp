// ImgTrayIcon: the ICO directory, its two 32-bit images, and that Windows
// loads each size as an icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/pictures.h"
#include "win/handles.h"

namespace {

uint16_t U16(size_t at) {
    const auto& b = assets::ImgTrayIcon;
    return uint16_t(b[at] | b[at + 1] << 8);
}
uint32_t U32(size_t at) { return U16(at) | uint32_t(U16(at + 2)) << 16; }

struct Entry {
    int width, height, bpp;
    uint32_t size, offset;
};

Entry EntryAt(int i) {
    const size_t e = 6 + 16 * size_t(i);
    const auto& b = assets::ImgTrayIcon;
    return {b[e] ? b[e] : 256, b[e + 1] ? b[e + 1] : 256, U16(e + 6), U32(e + 8), U32(e + 12)};
}

TEST(TrayIconImage, DirectoryHoldsA16And32PixelImageOf32BitsEach) {
    const auto& ico = assets::ImgTrayIcon;
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(U16(0), 0) << "reserved";
    EXPECT_EQ(U16(2), 1) << "type 1 is an icon";
    ASSERT_EQ(U16(4), 2) << "two images";

    const int sizes[] = {16, 32};
    uint32_t end = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i]);
        const Entry e = EntryAt(i);
        EXPECT_EQ(e.width, sizes[i]);
        EXPECT_EQ(e.height, sizes[i]);
        EXPECT_EQ(e.bpp, 32);
        EXPECT_EQ(e.offset, end) << "images follow each other without gaps";
        ASSERT_LE(uint64_t(e.offset) + e.size, ico.size());
        // A DIB: header, BGRA rows, 1-bit AND mask rows padded to 32 bits.
        EXPECT_EQ(U32(e.offset), 40u);
        EXPECT_EQ(int32_t(U32(e.offset + 4)), sizes[i]);
        EXPECT_EQ(int32_t(U32(e.offset + 8)), 2 * sizes[i]);
        EXPECT_EQ(U16(e.offset + 14), 32);
        EXPECT_EQ(e.size, 40u + sizes[i] * sizes[i] * 4 + sizes[i] * 4);
        end = e.offset + e.size;
    }
    EXPECT_EQ(end, ico.size()) << "nothing after the last image";
}

TEST(TrayIconImage, AlphaIsUsedCornersClearCentreOpaque) {
    for (int i = 0; i < 2; ++i) {
        const Entry e = EntryAt(i);
        SCOPED_TRACE(e.width);
        const size_t pixels = e.offset + 40;
        auto alpha = [&](int x, int yFromTop) {
            const int row = e.height - 1 - yFromTop;  // rows are stored bottom-up
            return assets::ImgTrayIcon[pixels + (size_t(row) * e.width + x) * 4 + 3];
        };
        EXPECT_EQ(alpha(0, 0), 0) << "the corner outside the rounded square is transparent";
        EXPECT_EQ(alpha(e.width / 2, e.height / 2), 255) << "the dial is opaque";
        bool partial = false;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) partial |= alpha(x, y) > 0 && alpha(x, y) < 255;
        EXPECT_TRUE(partial) << "edges are smoothed with partial alpha";
    }
}

TEST(TrayIconImage, WindowsPicksAndLoadsEachSize) {
    // LookupIconIdFromDirectoryEx reads a resource directory, whose entries
    // end in a 16-bit id instead of a 32-bit offset: rebuild it from the file.
    const auto& ico = assets::ImgTrayIcon;
    std::vector<BYTE> dir(6 + 2 * 14);
    std::memcpy(dir.data(), ico.data(), 6);
    for (int i = 0; i < 2; ++i) {
        std::memcpy(&dir[6 + 14 * i], &ico[6 + 16 * i], 12);
        const WORD id = WORD(i + 1);
        std::memcpy(&dir[6 + 14 * i + 12], &id, 2);
    }
    for (int want : {16, 32}) {
        SCOPED_TRACE(want);
        const int id = LookupIconIdFromDirectoryEx(dir.data(), TRUE, want, want, LR_DEFAULTCOLOR);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 2);
        const Entry e = EntryAt(id - 1);
        EXPECT_EQ(e.width, want) << "the lookup chose the image of the asked size";
        win::Icon icon(CreateIconFromResourceEx(const_cast<BYTE*>(&ico[e.offset]), e.size, TRUE,
                                                0x00030000, want, want, LR_DEFAULTCOLOR));
        ASSERT_TRUE(icon) << "error " << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        win::GdiObject color(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        ASSERT_TRUE(GetObject(info.hbmColor, sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, want);
        EXPECT_EQ(bm.bmHeight, want);
    }
}

}  // namespace
