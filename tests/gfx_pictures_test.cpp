// Images from bytes, encoders and GDI conversions; the embedded pictures; a contact sheet.
#include "assets/pictures.h"
#include "gfx_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace gp = Gdiplus;
using gfx_test::Alpha;

// Registers one GDI+ session for the whole test program, so it is open before any test and closed
// after all of them; googletest takes ownership of the environment, and the pointer is kept only
// so the registration runs during static initialisation.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new gfx_test::GdiplusSession);

// Reads the file as raw bytes; a missing or unreadable file gives an empty vector, which the
// picture test rejects before comparing contents.
gfx::Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return gfx::Bytes(std::istreambuf_iterator<char>(in), {});
}

// ----------------------------------------------------------------- images

TEST(GfxImageTest, BitmapSavedAsPngDecodesToTheSamePixels) {
    gfx::GfxBitmap b;
    ASSERT_TRUE(b.Create(5, 3));
    EXPECT_EQ(b.GetImagePixelFormat(), PixelFormat32bppARGB);
    // The alpha values 0xFF, 0x80, 0x00 and 0x01 cover opaque, half, clear and almost clear;
    // indexing by (x + y) % 5 shifts the pattern by one on each row, so every colour lands in
    // several places in the 5x3 grid.
    const gp::ARGB colours[] = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFF00FF00, 0x01020304};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) b.SetPixel(x, y, colours[(x + y) % 5]);
    gfx::Bytes png = b.SaveToBytes(gfx::kFormatPng);
    ASSERT_GT(png.size(), 8u);
    // A PNG stream starts with 0x89 followed by "PNG".
    EXPECT_EQ(png[0], 0x89);
    EXPECT_EQ(png[1], 'P');

    gfx::GfxBitmap back;
    ASSERT_TRUE(back.CreateFromBytes(png));
    // `back` is still read below, so if it depended on the caller's buffer, the pixel checks would
    // see zeros and fail.
    png.assign(png.size(), 0);  // the image keeps its own copy
    ASSERT_EQ(back.GetImageWidth(), 5u);
    ASSERT_EQ(back.GetImageHeight(), 3u);
    EXPECT_EQ(back.GetImageRawFormat(), gfx::kFormatPng);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            gp::ARGB want = colours[(x + y) % 5];
            gp::ARGB got = back.GetPixel(x, y);
            // A fully transparent pixel such as 0x00000000 is checked only for zero alpha. Every
            // other pixel must come back exact, including the almost clear 0x01020304.
            if (Alpha(want) == 0)
                EXPECT_EQ(Alpha(got), 0u) << x << "," << y;
            else
                EXPECT_EQ(got, want) << x << "," << y;
        }
}

TEST(GfxImageTest, SaveToBytesWithoutFormatKeepsTheImagesOwn) {
    gfx::GfxImage image;
    ASSERT_TRUE(image.LoadFromBytes(assets::ImgCheckOn));
    // With no format given, the image is saved in its own raw format; ImgCheckOn is PNG, so PNG
    // bytes come back and decode to its 13-pixel width.
    gfx::Bytes again = image.SaveToBytes();
    ASSERT_GT(again.size(), 8u);
    EXPECT_EQ(again[1], 'P');  // still PNG
    gfx::GfxImage decoded;
    ASSERT_TRUE(decoded.LoadFromBytes(again));
    EXPECT_EQ(decoded.GetImageWidth(), 13u);
    // An empty parameter record is what the skin engine passes.
    gfx::EncoderParams none;
    // A parameter record with no entries must still produce bytes.
    EXPECT_FALSE(image.SaveToBytes(gfx::kFormatPng, &none).empty());
}

TEST(GfxImageTest, EncoderLookupIsCaseSensitiveAndUnknownFormatSavesNothing) {
    EXPECT_FALSE(gfx::FindEncoderClsid(gfx::kFormatPng).empty());
    EXPECT_FALSE(gfx::FindEncoderClsid(gfx::kFormatBmp).empty());
    // These are GUID digits in lower case; the test expects the lookup to match case exactly and
    // so to find no encoder.
    EXPECT_TRUE(gfx::FindEncoderClsid("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}").empty());
    gfx::GfxBitmap b;
    ASSERT_TRUE(b.Create(2, 2));
    EXPECT_TRUE(b.SaveToBytes("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}").empty());
    // A failed save leaves a non-Ok status in the shared last-status variable.
    EXPECT_NE(gfx::lastGdiplusStatus, gp::Ok);
    // A memory bitmap's own format has no encoder either.
    EXPECT_TRUE(b.SaveToBytes().empty());
}

TEST(GfxImageTest, EncoderParametersNeverOverrunTheRecord) {
    gfx::GfxImage sky;
    ASSERT_TRUE(sky.LoadFromBytes(assets::ImgBackground));
    // Builds a record with one quality entry whose count and value count may claim more than it
    // holds; `values` always holds exactly 4 bytes, which is one ULONG.
    auto quality = [](ULONG q, int count, ULONG claimed) {
        gfx::EncoderParams p;
        p.count = count;
        gfx::EncoderParam e;
        e.guid = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";  // quality
        e.numberOfValues = claimed;
        e.type = Gdiplus::EncoderParameterValueTypeLong;
        e.values.resize(4);
        std::memcpy(e.values.data(), &q, 4);
        p.params.push_back(e);
        return p;
    };
    // A count and a number of values beyond what the record holds are cut to what it holds.
    for (auto params : {quality(60, 1, 1), quality(60, 9, 40), quality(60, -3, 1)}) {
        gfx::Bytes jpeg = sky.SaveToBytes(gfx::kFormatJpeg, &params);
        ASSERT_GT(jpeg.size(), 2u);
        // 0xFF is the first byte of a JPEG stream.
        EXPECT_EQ(jpeg[0], 0xFF);
        gfx::GfxImage decoded;
        ASSERT_TRUE(decoded.LoadFromBytes(jpeg));
        // 539 is the background's width in the picture table.
        EXPECT_EQ(decoded.GetImageWidth(), 539u);
    }
}

TEST(GfxImageTest, LoadFromEmptyOrBrokenBytesFailsAndLeavesImageEmpty) {
    // The inputs are no bytes, a PNG signature cut off after four bytes, and 64 bytes of filler
    // that match no format.
    const gfx::Bytes cases[] = {{}, {0x89, 'P', 'N', 'G'}, gfx::Bytes(64, 0xAB)};
    for (const gfx::Bytes& bytes : cases) {
        gfx::GfxImage image;
        EXPECT_FALSE(image.LoadFromBytes(bytes)) << bytes.size();
        // A failed load must not leave a half-built image behind.
        EXPECT_TRUE(image.IsNull());
        EXPECT_NE(gfx::lastGdiplusStatus, gp::Ok);
        gfx::GfxBitmap bitmap;
        // The bitmap class must fail the same way on the same bytes.
        EXPECT_FALSE(bitmap.CreateFromBytes(bytes));
        EXPECT_TRUE(bitmap.IsNull());
    }
}

TEST(GfxImageTest, LoadingTwiceReplacesTheFirstImage) {
    gfx::GfxImage image;
    ASSERT_TRUE(image.LoadFromBytes(assets::ImgArrowDown));
    ASSERT_TRUE(image.LoadFromBytes(assets::ImgCaptionClose));
    // 38 is the width of the close button; the down arrow is 7 wide, so the second load took
    // effect.
    EXPECT_EQ(image.GetImageWidth(), 38u);
    gfx::GfxBitmap target;
    // The target is sized to the close button, 38x18.
    ASSERT_TRUE(target.Create(38, 18));
    gfx::GfxGraphics g;
    ASSERT_TRUE(g.CreateFromImage(target));
    EXPECT_TRUE(g.DrawImage(image, 0, 0));  // the second image's stream is still readable
}

TEST(GfxImageTest, StreamCopiesTheRequestedBytesOnly) {
    const unsigned char data[] = {1, 2, 3, 4, 5};
    gfx::GfxStream s;
    // Only the first 3 of the 5 bytes are asked for, and only those are copied.
    ASSERT_NE(s.OpenBytes(data, 3), nullptr);
    EXPECT_EQ(s.ReadAll(), (gfx::Bytes{1, 2, 3}));
    ASSERT_NE(s.OpenBytes(data, 99), nullptr);  // never past the end of the caller's bytes
    EXPECT_EQ(s.ReadAll(), (gfx::Bytes{1, 2, 3, 4, 5}));
    // Empty input still opens a stream, which then reads nothing.
    ASSERT_NE(s.OpenBytes({}), nullptr);
    EXPECT_TRUE(s.ReadAll().empty());
    s.Close();
    // Close releases both the stream and its memory block.
    EXPECT_EQ(s.GetStream(), nullptr);
    EXPECT_EQ(s.GetBlock(), nullptr);
}

TEST(GfxImageTest, HbitmapAndHiconConversionsKeepPixels) {
    gfx::GfxBitmap b;
    ASSERT_TRUE(b.Create(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) b.SetPixel(x, y, x < 2 ? 0xFFFF0000 : 0xFF0000FF);

    gfx::UniqueHbitmap hbm = b.GetHBITMAP(0);
    ASSERT_TRUE(hbm);
    gfx::GfxBitmap fromHbm;
    ASSERT_TRUE(fromHbm.CreateFromHBITMAP(hbm.get()));
    // Only the colour bits are compared, because the HBITMAP route is not expected to keep alpha.
    EXPECT_EQ(fromHbm.GetPixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(fromHbm.GetPixel(3, 3) & 0xFFFFFF, 0x0000FFu);

    gfx::UniqueHicon icon = b.GetHICON();
    ASSERT_TRUE(icon);
    gfx::GfxBitmap fromIcon;
    ASSERT_TRUE(fromIcon.CreateFromHICON(icon.get()));
    EXPECT_EQ(fromIcon.GetImageWidth(), 4u);
    // The icon route must keep the full ARGB value, alpha included.
    EXPECT_EQ(fromIcon.GetPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(fromIcon.GetPixel(2, 1), 0xFF0000FFu);

    gfx::GfxBitmap empty;
    // A bitmap that was never created gives null handles rather than failing the test run.
    EXPECT_FALSE(empty.GetHBITMAP(0));
    EXPECT_FALSE(empty.GetHICON());
}

TEST(GfxImageTest, RotateFlipMirrorsThePicture) {
    gfx::GfxBitmap b;
    ASSERT_TRUE(b.CreateFromBytes(assets::ImgArrowLeft));
    // A horizontal flip of the left arrow must match the right arrow pixel for pixel over its 4x7
    // area.
    ASSERT_TRUE(b.ImageRotateFlip(gp::RotateNoneFlipX));
    gfx::GfxBitmap right;
    ASSERT_TRUE(right.CreateFromBytes(assets::ImgArrowRight));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixel(x, y), right.GetPixel(x, y));
}

// --------------------------------------------------------------- pictures

struct Picture {
    // Used as the trace label and, by its "ImgCaption" prefix, to pick out the caption buttons.
    const char* name;
    std::span<const unsigned char> bytes;
    // File name under the committed pictures folder that the embedded bytes must equal.
    const char* file;
    UINT width, height;
};

// The order matters: the contact sheet takes entries 1 to 6 as the caption buttons and skips entry
// 0, the background.
const Picture kPictures[] = {
    {"ImgBackground", assets::ImgBackground, "background.jpg", 539, 262},
    {"ImgCaptionBubble", assets::ImgCaptionBubble, "caption_bubble.png", 26, 18},
    {"ImgCaptionMenu", assets::ImgCaptionMenu, "caption_menu.png", 26, 18},
    {"ImgCaptionMinimize", assets::ImgCaptionMinimize, "caption_minimize.png", 26, 18},
    {"ImgCaptionMaximize", assets::ImgCaptionMaximize, "caption_maximize.png", 26, 18},
    {"ImgCaptionRestore", assets::ImgCaptionRestore, "caption_restore.png", 26, 18},
    {"ImgCaptionClose", assets::ImgCaptionClose, "caption_close.png", 38, 18},
    {"ImgDialogClose", assets::ImgDialogClose, "dialog_close.png", 38, 18},
    {"ImgCheckOff", assets::ImgCheckOff, "check_off.png", 13, 13},
    {"ImgCheckOn", assets::ImgCheckOn, "check_on.png", 13, 13},
    {"ImgArrowDown", assets::ImgArrowDown, "arrow_down.png", 7, 4},
    {"ImgArrowUp", assets::ImgArrowUp, "arrow_up.png", 7, 4},
    {"ImgArrowLeft", assets::ImgArrowLeft, "arrow_left.png", 4, 7},
    {"ImgArrowRight", assets::ImgArrowRight, "arrow_right.png", 4, 7},
    {"ImgSettingsGear", assets::ImgSettingsGear, "settings_gear.png", 16, 16},
};

TEST(Pictures, AreTheCommittedFilesWithTheirSignatureAndSize) {
    const unsigned char pngSig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        gfx::Bytes file = ReadFile(std::string(VANTOREL_PICTURES) + "/" + p.file);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(p.bytes.size(), file.size());
        EXPECT_TRUE(std::equal(p.bytes.begin(), p.bytes.end(), file.begin(), file.end()));
        // The type is chosen by the file extension; only the background ends in ".jpg".
        bool jpeg = std::string(p.file).ends_with(".jpg");
        if (jpeg) {
            ASSERT_GE(p.bytes.size(), 4u);
            // A JPEG must begin with the FF D8 marker and end with the FF D9 marker.
            EXPECT_EQ(p.bytes[0], 0xFF);
            EXPECT_EQ(p.bytes[1], 0xD8);
            EXPECT_EQ(p.bytes[p.bytes.size() - 2], 0xFF);
            EXPECT_EQ(p.bytes[p.bytes.size() - 1], 0xD9);
        } else {
            ASSERT_GE(p.bytes.size(), sizeof pngSig);
            EXPECT_TRUE(std::equal(std::begin(pngSig), std::end(pngSig), p.bytes.begin()));
            // IHDR: 8-bit RGBA, not interlaced.
            EXPECT_EQ(p.bytes[24], 8);
            EXPECT_EQ(p.bytes[25], 6);
            EXPECT_EQ(p.bytes[28], 0);
        }

        gfx::GfxImage image;
        ASSERT_TRUE(image.LoadFromBytes(p.bytes));
        EXPECT_EQ(image.GetImageWidth(), p.width);
        EXPECT_EQ(image.GetImageHeight(), p.height);
        // The raw format must agree with the extension.
        EXPECT_EQ(image.GetImageRawFormat(), jpeg ? gfx::kFormatJpeg : gfx::kFormatPng);
    }
}

// Rows of the four arrows: '#' opaque black, '.' fully transparent.
struct ArrowShape {
    std::span<const unsigned char> bytes;
    std::vector<const char*> rows;
};

TEST(Pictures, ArrowsAreSixteenOpaqueBlackPixelsOnTransparency) {
    const ArrowShape arrows[] = {
        {assets::ImgArrowDown, {"#######", ".#####.", "..###..", "...#..."}},
        {assets::ImgArrowUp, {"...#...", "..###..", ".#####.", "#######"}},
        {assets::ImgArrowLeft, {"...#", "..##", ".###", "####", ".###", "..##", "...#"}},
        {assets::ImgArrowRight, {"#...", "##..", "###.", "####", "###.", "##..", "#..."}},
    };
    for (const ArrowShape& a : arrows) {
        gfx::GfxBitmap b;
        ASSERT_TRUE(b.CreateFromBytes(a.bytes));
        int opaque = 0;
        for (int y = 0; y < int(a.rows.size()); ++y)
            for (int x = 0; a.rows[y][x]; ++x) {
                gp::ARGB c = b.GetPixel(x, y);
                if (a.rows[y][x] == '#') {
                    EXPECT_EQ(c, 0xFF000000u) << x << "," << y;
                    ++opaque;
                } else {
                    EXPECT_EQ(Alpha(c), 0u) << x << "," << y;
                }
            }
        // Down and up arrows give 7+5+3+1 = 16 opaque pixels; left and right give 1+2+3+4+3+2+1 =
        // 16.
        EXPECT_EQ(opaque, 16);
    }
}

TEST(Pictures, ArrowsLeaveTheBackgroundAroundThemUntouched) {
    // One horizontal and one vertical arrow cover both shapes; each is drawn at natural size at
    // (2,2) on a 12x12 canvas.
    for (auto bytes : {assets::ImgArrowDown, assets::ImgArrowLeft}) {
        gfx::GfxImage arrow;
        ASSERT_TRUE(arrow.LoadFromBytes(bytes));
        gfx::GfxBitmap canvas;
        ASSERT_TRUE(canvas.Create(12, 12));
        gfx::GfxGraphics g;
        ASSERT_TRUE(g.CreateFromImage(canvas));
        g.Clear(0xFF3366CC);
        ASSERT_TRUE(g.DrawImage(arrow, 2, 2));
        // Pending drawing is flushed before the canvas pixels are read.
        g.Flush();
        int black = 0, untouched = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                gp::ARGB c = canvas.GetPixel(x, y);
                black += c == 0xFF000000;
                untouched += c == 0xFF3366CC;
            }
        EXPECT_EQ(black, 16);
        // All 144 pixels except the 16 arrow pixels must keep the exact clear colour, so
        // transparent arrow pixels must blend to nothing.
        EXPECT_EQ(untouched, 144 - 16);
    }
}

TEST(Pictures, CaptionButtonsShareTheGlassLook) {
    for (const Picture& p : kPictures) {
        std::string name = p.name;
        // The prefix picks the six caption buttons; the dialog close button is left out.
        if (!name.starts_with("ImgCaption")) continue;
        SCOPED_TRACE(name);
        gfx::GfxBitmap b;
        ASSERT_TRUE(b.CreateFromBytes(p.bytes));
        int w = int(p.width), h = int(p.height);
        // Corners: white glass, bright at the top, almost clear at the bottom.
        for (int x : {0, w - 1}) {
            gp::ARGB top = b.GetPixel(x, 0), bottom = b.GetPixel(x, h - 1);
            EXPECT_EQ(top & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_GE(Alpha(top), 57u);
            EXPECT_LE(Alpha(top), 80u);
            EXPECT_EQ(bottom, 0x01FFFFFFu);
        }
        // The glyph: some opaque white pixels, and a darker shadow somewhere.
        int glyph = 0, shadow = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                gp::ARGB c = b.GetPixel(x, y);
                glyph += c == 0xFFFFFFFF;
                // White glass has a blue value of 255, so only darker, visible pixels count as
                // shadow.
                shadow += (c & 0xFF) < 200 && Alpha(c) > 20;
            }
        EXPECT_GT(glyph, 6);
        EXPECT_GT(shadow, 2);
    }
}

TEST(Pictures, CheckBoxesHaveTheirBorderAndFaceColours) {
    gfx::GfxBitmap off, on;
    ASSERT_TRUE(off.CreateFromBytes(assets::ImgCheckOff));
    ASSERT_TRUE(on.CreateFromBytes(assets::ImgCheckOn));
    // Pixel (0,6) lies on the left border, in the middle row.
    EXPECT_EQ(off.GetPixel(0, 6), 0xE6000000u);  // black at alpha 230
    EXPECT_EQ(on.GetPixel(0, 6), 0xFF185184u);   // dark blue (24, 81, 132)
    gp::ARGB face = off.GetPixel(6, 1);
    EXPECT_EQ(Alpha(face), 255u);
    // The face's red channel must lie within 240 ± 10.
    EXPECT_NEAR(int((face >> 16) & 0xFF), 240, 10);
    EXPECT_EQ(on.GetPixel(6, 1), face);  // the same box
    int teal = 0;
    // The range 1 to 11 scans the inside of the box and leaves out the one-pixel border.
    for (int y = 1; y < 12; ++y)
        for (int x = 1; x < 12; ++x) teal += on.GetPixel(x, y) == 0xFF246E75;
    EXPECT_GT(teal, 3);
}

// Writes every picture at 4x over a mid-tone background, and the caption buttons at their
// natural size over a caption colour, so that people can look at them side by side.
TEST(Pictures, ContactSheet) {
    const int zoom = 4, pad = 8;
    gfx::GfxBitmap sheet;
    ASSERT_TRUE(sheet.Create(720, 560));
    gfx::GfxGraphics g;
    ASSERT_TRUE(g.CreateFromImage(sheet));
    g.Clear(0xFF808080);
    // Nearest-neighbour sampling with a half-pixel offset turns each source pixel into a sharp 4x4
    // block when zoomed.
    g.SetInterpolationMode(gp::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(gp::PixelOffsetModeHalf);

    gfx::GfxImage background;
    ASSERT_TRUE(background.LoadFromBytes(assets::ImgBackground));
    // The background is drawn at natural size, 539x262, in the top-left corner.
    ASSERT_TRUE(g.DrawImage(background, 0, 0));
    gfx::GfxSolidBrush caption;
    ASSERT_TRUE(caption.CreateSolidFill(0xFF22CADD));
    // The caption strip is 24 high and as wide as the background.
    g.FillRectangle(caption, 0, 0, 539, 24);
    float x = 539;
    // The buttons are placed right to left from x = 539: close (38 wide) at 501, then restore at
    // 475, maximize at 449, minimize at 423, menu at 397 and bubble at 371. At y = 3, the 18-pixel
    // buttons leave 3 pixels above and below in the strip.
    for (int i = 6; i >= 1; --i) {
        gfx::GfxImage button;
        ASSERT_TRUE(button.LoadFromBytes(kPictures[i].bytes));
        x -= float(button.GetImageWidth());
        ASSERT_TRUE(g.DrawImage(button, x, 3));
    }

    // The grid starts under the background at y = 262 + 8 = 270.
    float px = pad, py = 262 + pad, rowHeight = 0;
    for (std::size_t i = 1; i < std::size(kPictures); ++i) {
        gfx::GfxImage image;
        ASSERT_TRUE(image.LoadFromBytes(kPictures[i].bytes));
        float w = float(image.GetImageWidth() * zoom), h = float(image.GetImageHeight() * zoom);
        // Worked example: the five 104-wide buttons put px at 8, 120, 232, 344 and 456, and then
        // 568. The close button at 568 ends exactly at 720, which still fits. The dialog close
        // button (152 wide) would start at 728 and overflow, so it wraps to px 8 and py 270 + 72 +
        // 8 = 350.
        if (px + w > 720) {
            px = pad;
            py += rowHeight + pad;
            rowHeight = 0;
        }
        ASSERT_TRUE(g.DrawImageRect(image, px, py, w, h));
        px += w + pad;
        rowHeight = std::max(rowHeight, h);
    }
    // Releases the graphics that draws into `sheet` before the bitmap is saved.
    g.DeleteGraphics();
    std::string out = std::string(VANTOREL_TEST_OUT) + "/pictures_contact_sheet.png";
    // Removes a sheet left by an earlier run, so the reload below can only pass on a newly written
    // file.
    std::remove(out.c_str());
    ASSERT_TRUE(sheet.SaveToFile(out.c_str(), gfx::kFormatPng));
    gfx::GfxImage written;
    // Reloading from disk shows that the file was written and can be decoded.
    ASSERT_TRUE(written.LoadFromFile(out.c_str()));
    EXPECT_EQ(written.GetImageWidth(), 720u);
}

}  // namespace
