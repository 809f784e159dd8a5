// ImgTrayIcon: the ICO directory, its 32-bit images of every size the scales
// ask for, and that the toolkit's loader gives each size its own image.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "assets/pictures.h"
#include "toolkit/icon_file.h"
#include "win/handles.h"

namespace {

// Reads a little-endian 16-bit value at byte offset at of the embedded icon, low byte first; bytes
// 0x10,0x00 give 16. It does no bounds check, so callers keep at+1 inside the buffer.
uint16_t U16(size_t at) {
    const auto& b = assets::ImgTrayIcon;
    return uint16_t(b[at] | b[at + 1] << 8);
}
// Joins two little-endian halves, the low half at at and the high half at at+2, into one 32-bit
// value.
uint32_t U32(size_t at) { return U16(at) | uint32_t(U16(at + 2)) << 16; }

// One 16-byte ICO directory entry, decoded: size is the image's byte count and offset is where its
// bytes start in the file.
struct Entry {
    int width, height, bpp;
    uint32_t size, offset;
};

// Smallest first, so that a reader taking the first image gets the 16-pixel one.
const int kSizes[] = {16, 20, 24, 32, 40, 48};
constexpr int kCount = int(std::size(kSizes));

// Entries follow the 6-byte header at 16 bytes each, so entry 0 sits at byte 6 and entry 2 at byte
// 38. A width or height byte of 0 stands for 256. The colour depth is at +6, the byte count at +8
// and the offset at +12.
Entry EntryAt(int i) {
    const size_t e = 6 + 16 * size_t(i);
    const auto& b = assets::ImgTrayIcon;
    return {b[e] ? b[e] : 256, b[e + 1] ? b[e + 1] : 256, U16(e + 6), U32(e + 8), U32(e + 12)};
}

TEST(TrayIconImage, DirectoryHoldsAnImageOf32BitsForEverySize) {
    const auto& ico = assets::ImgTrayIcon;
    // Asserted before any entry is read, so EntryAt never reads past the buffer.
    ASSERT_GE(ico.size(), 6u + kCount * 16);
    EXPECT_EQ(U16(0), 0) << "reserved";
    EXPECT_EQ(U16(2), 1) << "type 1 is an icon";
    // Asserted because the loop below reads exactly kCount entries.
    ASSERT_EQ(U16(4), kCount) << "one image per size";

    // Where the next image must begin. The first one comes right after the directory: 6 + 6 * 16 =
    // 102.
    uint32_t end = 6 + kCount * 16;
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(kSizes[i]);
        const Entry e = EntryAt(i);
        EXPECT_EQ(e.width, kSizes[i]);
        EXPECT_EQ(e.height, kSizes[i]);
        EXPECT_EQ(e.bpp, 32);
        EXPECT_EQ(e.offset, end) << "images follow each other without gaps";
        // Widened to 64 bits so that a corrupt size cannot wrap around and pass the check.
        ASSERT_LE(uint64_t(e.offset) + e.size, ico.size());
        // A DIB: header, BGRA rows, 1-bit AND mask rows padded to 32 bits.
        EXPECT_EQ(U32(e.offset), 40u);
        EXPECT_EQ(int32_t(U32(e.offset + 4)), kSizes[i]);
        // An icon DIB counts the colour rows and the mask rows in its height, so it is twice the
        // side.
        EXPECT_EQ(int32_t(U32(e.offset + 8)), 2 * kSizes[i]);
        EXPECT_EQ(U16(e.offset + 14), 32);
        // The mask holds 1 bit per pixel, with each row rounded up to a 32-bit word. For n=16 a
        // row is 4 bytes and the image is 40 + 1024 + 64 = 1128 bytes. For n=40 a row is 8 bytes.
        const int n = kSizes[i], maskStride = (n + 31) / 32 * 4;
        EXPECT_EQ(e.size, uint32_t(40 + n * n * 4 + maskStride * n));
        end = e.offset + e.size;
    }
    EXPECT_EQ(end, ico.size()) << "nothing after the last image";
}

TEST(TrayIconImage, AlphaIsUsedCornersClearCentreOpaque) {
    for (int i = 0; i < kCount; ++i) {
        const Entry e = EntryAt(i);
        SCOPED_TRACE(e.width);
        // The pixels start right after the 40-byte header. Each one is BGRA, so byte 3 of a pixel
        // is its alpha.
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

// The loader picks by size through Windows; an image stretched from another
// size would not hold the entry's own pixels.
TEST(TrayIconImage, WindowsPicksAndLoadsEachSize) {
    const auto& ico = assets::ImgTrayIcon;
    for (int i = 0; i < kCount; ++i) {
        const Entry e = EntryAt(i);
        const int want = kSizes[i];
        SCOPED_TRACE(want);
        win::Icon icon = tk::IconFromIcoFile(ico, want, want);
        ASSERT_TRUE(icon) << "error " << GetLastError();
        ICONINFO info{};
        // GetIconInfo creates the colour and mask bitmaps and leaves them to the caller, which is
        // why both are taken into GdiObject wrappers just below.
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        win::GdiObject color(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        ASSERT_TRUE(GetObject(info.hbmColor, sizeof bm, &bm));
        ASSERT_EQ(bm.bmWidth, want);
        ASSERT_EQ(bm.bmHeight, want);

        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = want;
        bi.bmiHeader.biHeight = want;  // bottom-up, as the file stores its rows
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<BYTE> pixels(size_t(want) * want * 4);
        win::WindowDc screen(nullptr);
        // GetDIBits returns the number of scan lines it copied. Anything other than want means
        // part of the image was not read.
        ASSERT_EQ(GetDIBits(screen.get(), info.hbmColor, 0, UINT(want), pixels.data(), &bi,
                            DIB_RGB_COLORS),
                  want);
        // Both sides are 32-bit bottom-up rows of the same size, so byte equality shows that
        // Windows chose this entry rather than scaling another one.
        EXPECT_EQ(std::memcmp(pixels.data(), &ico[e.offset + 40], pixels.size()), 0)
            << "the icon of " << want << " pixels is the entry of that size";
    }
    // An empty buffer must give a null icon, not a crash.
    EXPECT_FALSE(tk::IconFromIcoFile({}, 16, 16));
    // The header claims six images but only one entry follows, with no image bytes, so the load
    // must fail.
    EXPECT_FALSE(tk::IconFromIcoFile(ico.first(6 + 16), 16, 16)) << "a directory cut short";
}

}  // namespace
