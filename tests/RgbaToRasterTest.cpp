// A decoded picture becomes the raster file bmp2pik writes for a BMP of the
// same pixels.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "BmpTestWriter.hpp"
#include "BmpToRaster.hpp"
#include "RgbaToRaster.hpp"
#include "TestSupport.hpp"

namespace {

// Gives every pixel the same alpha, in the order R, G, B, A and row by row as the picture stores
// them.
std::vector<std::uint8_t> rgbaOf(const TestPicture& p, std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> rgba;
    for (const Rgb& c : p.pixels) rgba.insert(rgba.end(), {c.r, c.g, c.b, alpha});
    return rgba;
}

// Palette colours, colours off the palette and a display-only one (black of index 0).
TestPicture mixedPicture(int w, int h) {
    const Rgb colours[] = {{0x80, 0x00, 0xFF}, {0xFF, 0xFF, 0xFF}, {0x12, 0x34, 0x57},
                           {0x00, 0x00, 0xAA}, {0x00, 0x00, 0x00}, {0xCB, 0xCB, 0xCB}};
    TestPicture p{w, h, {}};
    // Since 7 leaves 1 when divided by 6, a row steps through the six colours in turn, and each
    // new row starts three further on. At 3 x 2 the rows take colours 0, 1, 2 and 3, 4, 5, so all
    // six occur once.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels.push_back(colours[(x * 7 + y * 3) % 6]);
    return p;
}

TEST(RgbaToRaster, WritesWhatBmp2pikWritesForTheSamePixels) {
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1, 1}, Size{3, 2}, Size{17, 5}, Size{64, 48}, Size{300, 2}}) {
        TempDir dir;
        const TestPicture picture = mixedPicture(s.w, s.h);
        writeFile(dir / "pic.bmp", encodeBmp(picture, BmpLayout{}));
        ASSERT_EQ(convertBmpToRaster(dir / "pic"), Conversion::Done);
        const std::vector<std::uint8_t> rgba = rgbaOf(picture);
        // The return value is 0 on success and otherwise an errno code, as the tests below expect.
        ASSERT_EQ(writePictureAsRaster(rgba.data(), s.w, s.h, dir / "web.pik"), 0);
        EXPECT_EQ(readFile(dir / "web.pik"), readFile(dir / "pic.PIK")) << s.w << " x " << s.h;
    }
}

TEST(RgbaToRaster, FullyTransparentPixelsAreLeftOut) {
    TempDir dir;
    const TestPicture picture = mixedPicture(4, 3);
    std::vector<std::uint8_t> rgba = rgbaOf(picture, 0);
    ASSERT_EQ(writePictureAsRaster(rgba.data(), 4, 3, dir / "clear.pik"), 0);
    // The size line stays even when no pixel is recorded.
    EXPECT_EQ(readFile(dir / "clear.pik"), "4 3\r\n");
    // Any alpha above 0 keeps the colour.
    rgba = rgbaOf(picture, 1);
    ASSERT_EQ(writePictureAsRaster(rgba.data(), 4, 3, dir / "faint.pik"), 0);
    writeFile(dir / "pic.bmp", encodeBmp(picture, BmpLayout{}));
    ASSERT_EQ(convertBmpToRaster(dir / "pic"), Conversion::Done);
    EXPECT_EQ(readFile(dir / "faint.pik"), readFile(dir / "pic.PIK"));
}

TEST(RgbaToRaster, RefusesSizesARasterFileCannotHold) {
    TempDir dir;
    // One pixel is enough for all the sizes, because they must be refused before any pixel is
    // read: 32768 x 1 would run far past these four bytes. Note that 32768 is refused here, while
    // convertBmpToRaster accepts it.
    const std::uint8_t pixel[4] = {255, 255, 255, 255};
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{0, 1}, Size{1, 0}, Size{-1, 5}, Size{32768, 1}, Size{1, 32768}}) {
        EXPECT_EQ(writePictureAsRaster(pixel, s.w, s.h, dir / "bad.pik"), EINVAL) << s.w << " x " << s.h;
        EXPECT_FALSE(fileExists(dir / "bad.pik"));
    }
}

TEST(RgbaToRaster, AFolderThatIsMissingGivesItsErrorAndKeepsNothing) {
    TempDir dir;
    const std::uint8_t pixel[4] = {255, 255, 255, 255};
    EXPECT_EQ(writePictureAsRaster(pixel, 1, 1, dir / "missing/out.pik"), ENOENT);
    // Neither the missing folder nor a partial file may have been created.
    EXPECT_EQ(listFolder(dir.path), "");
}

TEST(RgbaToRaster, AnOlderFileIsReplacedWhole) {
    TempDir dir;
    // Much longer than the 14 bytes that replace it, so any part of the old content left behind
    // would show in the comparison.
    writeFile(dir / "old.pik", std::string(5000, 'x'));
    const std::uint8_t pixel[4] = {0x80, 0x00, 0xFF, 255};
    ASSERT_EQ(writePictureAsRaster(pixel, 1, 1, dir / "old.pik"), 0);
    EXPECT_EQ(readFile(dir / "old.pik"), "1 1\r\n0 0 34 \r\n");
}

}  // namespace
