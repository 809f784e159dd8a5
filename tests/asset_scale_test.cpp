// The pictures at every display scale through PictureFor, and the program
// icon's sizes: the 100 % bytes are the ImgXxx ones, each scale decodes at its
// size, and the larger scales are drawn at that size, not stretched.
#include "assets/pictures.h"
#include "gfx_support.h"
#include "win/dib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

namespace gp = Gdiplus;
using assets::Picture;
using Bytes = std::span<const unsigned char>;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new gfx_test::GdiplusSession);

struct PictureRow {
    Picture picture;
    const char* name;
    const Bytes* at100;  // the span itself: PictureFor must hand out the same object's bytes
    int width, height;   // at 100 %
    bool smoothEdges;    // anti-aliased shapes, drawn anew at each scale
};

const PictureRow kPictures[] = {
    {Picture::Background, "Background", &assets::ImgBackground, 539, 262, false},
    {Picture::BackgroundDark, "BackgroundDark", &assets::ImgBackgroundDark, 539, 262, false},
    {Picture::CaptionBubble, "CaptionBubble", &assets::ImgCaptionBubble, 26, 18, true},
    {Picture::CaptionMenu, "CaptionMenu", &assets::ImgCaptionMenu, 26, 18, true},
    {Picture::CaptionMinimize, "CaptionMinimize", &assets::ImgCaptionMinimize, 26, 18, false},
    {Picture::CaptionMaximize, "CaptionMaximize", &assets::ImgCaptionMaximize, 26, 18, false},
    {Picture::CaptionRestore, "CaptionRestore", &assets::ImgCaptionRestore, 26, 18, false},
    {Picture::CaptionClose, "CaptionClose", &assets::ImgCaptionClose, 38, 18, true},
    {Picture::DialogClose, "DialogClose", &assets::ImgDialogClose, 38, 18, true},
    {Picture::CheckOff, "CheckOff", &assets::ImgCheckOff, 13, 13, false},
    {Picture::CheckOn, "CheckOn", &assets::ImgCheckOn, 13, 13, true},
    {Picture::ArrowDown, "ArrowDown", &assets::ImgArrowDown, 7, 4, false},
    {Picture::ArrowUp, "ArrowUp", &assets::ImgArrowUp, 7, 4, false},
    {Picture::ArrowLeft, "ArrowLeft", &assets::ImgArrowLeft, 4, 7, false},
    {Picture::ArrowRight, "ArrowRight", &assets::ImgArrowRight, 4, 7, false},
    {Picture::SettingsGear, "SettingsGear", &assets::ImgSettingsGear, 16, 16, true},
    {Picture::HistoryChart, "HistoryChart", &assets::ImgHistoryChart, 16, 16, true},
};

TEST(PictureScales, At96DpiOrBelowAreTheImgSpansThemselves) {
    for (const PictureRow& row : kPictures)
        for (int dpi : {0, 72, 96}) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << dpi << " DPI");
            const Bytes bytes = assets::PictureFor(row.picture, dpi);
            EXPECT_EQ(bytes.data(), row.at100->data());
            EXPECT_EQ(bytes.size(), row.at100->size());
            EXPECT_FALSE(bytes.empty());
        }
}

// Between two scales the larger one is chosen (it is drawn down); above 192 DPI the 200 %.
struct DpiRow {
    int dpi;
    double scale;
};
const DpiRow kDpis[] = {{97, 1.5},  {120, 1.5}, {144, 1.5}, {145, 2.0},
                        {168, 2.0}, {192, 2.0}, {240, 2.0}};

TEST(PictureScales, EachDpiGetsTheScaleDrawnForItDecodingAtThatSize) {
    for (const PictureRow& row : kPictures) {
        gfx::GfxImage base;
        ASSERT_TRUE(base.LoadFromBytes(*row.at100)) << row.name;
        for (const DpiRow& d : kDpis) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << d.dpi << " DPI");
            const Bytes bytes = assets::PictureFor(row.picture, d.dpi);
            gfx::GfxImage image;
            ASSERT_TRUE(image.LoadFromBytes(bytes));
            EXPECT_NEAR(int(image.GetImageWidth()), std::lround(row.width * d.scale), 1);
            EXPECT_NEAR(int(image.GetImageHeight()), std::lround(row.height * d.scale), 1);
            EXPECT_EQ(image.GetImageRawFormat(), base.GetImageRawFormat());
            // Tagged with the DPI it is drawn for: a draw at its physical size keeps its look.
            EXPECT_NEAR(image.GetImageHorizontalResolution(), 96 * d.scale, 1);
        }
    }
}

// The largest difference of two pixels' channels, alpha applied, so that the
// colour of a clear pixel does not count.
int Difference(gp::ARGB a, gp::ARGB b) {
    auto channel = [](gp::ARGB c, int shift) {
        return int((c >> shift) & 0xFF) * int(gfx_test::Alpha(c)) / 255;
    };
    int most = std::abs(int(gfx_test::Alpha(a)) - int(gfx_test::Alpha(b)));
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(channel(a, shift) - channel(b, shift)));
    return most;
}

// Anti-aliased shapes drawn at 200 % have edges of their own; the 100 %
// picture doubled pixel for pixel has its blocky ones. A 200 % file made by
// stretching would match the doubling nearly everywhere.
TEST(PictureScales, TwoHundredPercentIsDrawnAtSizeNotDoubledFrom100) {
    for (const PictureRow& row : kPictures) {
        if (!row.smoothEdges) continue;
        SCOPED_TRACE(row.name);
        gfx::GfxBitmap small, large;
        ASSERT_TRUE(small.CreateFromBytes(assets::PictureFor(row.picture, 96)));
        ASSERT_TRUE(large.CreateFromBytes(assets::PictureFor(row.picture, 192)));
        const int w = int(large.GetImageWidth()), h = int(large.GetImageHeight());
        ASSERT_EQ(w, 2 * int(small.GetImageWidth()));
        ASSERT_EQ(h, 2 * int(small.GetImageHeight()));
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += Difference(large.GetPixel(x, y), small.GetPixel(x / 2, y / 2)) > 48;
        EXPECT_GE(differing * 100, w * h) << "at least 1 % of the pixels differ by more than 48";
    }
}

// ------------------------------------------------------------ program icon

uint32_t Read(Bytes b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + std::size_t(i)];
    return v;
}

// Loads the icon at `offset` as Windows does and draws it over magenta.
std::vector<uint32_t> DrawnIcon(Bytes ico, uint32_t offset, uint32_t bytes, int size) {
    win::Icon icon(CreateIconFromResourceEx(const_cast<PBYTE>(&ico[offset]), bytes, TRUE,
                                            0x00030000, size, size, LR_DEFAULTCOLOR));
    if (!icon) return {};
    ICONINFO info{};
    if (!GetIconInfo(icon.get(), &info)) return {};
    win::GdiObject colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    if (!GetObject(info.hbmColor, sizeof bm, &bm) || bm.bmWidth != size || bm.bmHeight != size)
        return {};
    uint32_t* px = nullptr;
    win::MemoryBitmapDc dc(nullptr, win::MakeDib32(size, size, px));
    if (!dc) return {};
    std::fill(px, px + size * size, 0xFFFF00FFu);
    DrawIconEx(dc.get(), 0, 0, icon.get(), size, size, 0, nullptr, DI_NORMAL);
    GdiFlush();
    return std::vector<uint32_t>(px, px + size * size);
}

TEST(ProgramIconScales, HoldsEverySizeTheScalesAskForEachDecodingAtItsSize) {
    const Bytes ico = assets::ImgTrayIcon;
    ASSERT_GE(ico.size(), 6u);
    const std::size_t count = Read(ico, 4, 2);
    ASSERT_GE(ico.size(), 6 + 16 * count);
    // Small and large icons at 100 %, 125 %, 150 % and 200 %.
    for (int size : {16, 20, 24, 32, 40, 48}) {
        SCOPED_TRACE(size);
        int found = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t e = 6 + 16 * i;
            if (ico[e] != size || ico[e + 1] != size) continue;
            ++found;
            const uint32_t bytes = Read(ico, e + 8, 4), offset = Read(ico, e + 12, 4);
            ASSERT_LE(uint64_t(offset) + bytes, ico.size());
            const std::vector<uint32_t> px = DrawnIcon(ico, offset, bytes, size);
            ASSERT_EQ(px.size(), std::size_t(size * size)) << "loads as an icon of its size";
            EXPECT_EQ(px[0], 0xFFFF00FFu) << "the corner outside the rounded square stays clear";
            EXPECT_NE(px[std::size_t(size / 2 * size + size / 2)], 0xFFFF00FFu)
                << "the dial covers the centre";
        }
        EXPECT_EQ(found, 1) << "one image of this size";
    }
}

}  // namespace
