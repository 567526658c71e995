// A decoded picture becomes the raster file bmp2pik writes for a BMP of the
// same pixels, and in each colour mode what bmp2pik's argument mode writes
// for a picture of the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <sched.h>
#include <vector>

#include "BmpTestWriter.hpp"
#include "BmpToRaster.hpp"
#include "ConverterRun.hpp"
#include "ImageLibrary.hpp"
#include "RgbaToRaster.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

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
        ASSERT_EQ(writePictureAsRaster(rgba.data(), s.w, s.h, dir / "web.pik"), 0);
        EXPECT_EQ(readFile(dir / "web.pik"), readFile(dir / "pic.PIK")) << s.w << " x " << s.h;
    }
}

// Like a photo: smooth gradients with some noise, and among them pixels of
// palette colours, fully transparent and half transparent ones.
std::vector<std::uint8_t> photoLike(int w, int h) {
    std::mt19937 random(std::uint32_t(w * 7919 + h));
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = y * w + x, noise = int(random() % 9) - 4;
            auto level = [noise](int v) { return std::uint8_t(std::clamp(v + noise, 0, 255)); };
            Rgb c{level(x * 255 / std::max(1, w - 1)), level(y * 255 / std::max(1, h - 1)), level((x + 2 * y) % 256)};
            if (k % 7 == 3) c = standardPalette()[std::size_t(1 + k % 240)].color;
            const std::uint8_t alpha = k % 11 == 5 ? 0 : k % 13 == 6 ? 128 : 255;
            rgba.insert(rgba.end(), {c.r, c.g, c.b, alpha});
        }
    return rgba;
}

std::size_t recordLines(const std::string& pik) {
    return std::size_t(std::count(pik.begin(), pik.end(), '\n')) - 1;
}

// Runs f with this thread held to one core, where the converters start no
// threads (as in the browser build, which has none).
template <typename F>
void onOneCore(F f) {
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    f();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

// Sizes with one row, one column, several bands of error diffusion (256 rows
// each, the last one partial) and rows longer than a column.
TEST(RgbaToRaster, EachColourModeWritesWhatBmp2pikWritesForTheSamePixels) {
    struct Mode {
        ColourMode mode;
        const char* option;
    };
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1, 1}, Size{9, 1}, Size{1, 9}, Size{4, 3}, Size{37, 300}, Size{300, 17}, Size{3, 513}}) {
        TempDir dir;
        const std::vector<std::uint8_t> rgba = photoLike(s.w, s.h);
        std::string why;
        ASSERT_TRUE(savePngRgba(rgba.data(), s.w, s.h, dir / "p.png", why)) << why;
        std::vector<std::string> written;
        for (const Mode m : {Mode{ColourMode::Exact, ""}, Mode{ColourMode::Nearest, "--nearest"},
                             Mode{ColourMode::Dither, "--dither"}}) {
            SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h) + " " + m.option);
            ConverterCall call{{"-q", "-o", "cli.pik", "p.png"}};
            if (*m.option) call.arguments.insert(call.arguments.begin(), m.option);
            const ConverterRun run = runConverterWith(BMP2PIK_PATH, dir.path, call);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            std::size_t records = 0;
            std::atomic<int> rowsRead{0};
            ASSERT_EQ(writePictureAsRaster(rgba.data(), s.w, s.h, dir / "web.pik", m.mode, &records,
                                           [&](int rows) { rowsRead += rows; }),
                      0);
            const std::string expected = readFile(dir / "cli.pik");
            EXPECT_EQ(readFile(dir / "web.pik"), expected);
            EXPECT_EQ(records, recordLines(expected));
            EXPECT_EQ(rowsRead, s.h) << "the progress counts every row once";
            // Without threads the nearest table and the bands are made one
            // after the other, with the same result.
            onOneCore([&] { ASSERT_EQ(writePictureAsRaster(rgba.data(), s.w, s.h, dir / "one.pik", m.mode), 0); });
            EXPECT_EQ(readFile(dir / "one.pik"), expected);
            written.push_back(expected);
        }
        // The picture is one the modes tell apart: nearest gives records where
        // exact gives none, and the diffused error changes some choices.
        if (s.w * s.h >= 100) {
            EXPECT_GT(recordLines(written[1]), recordLines(written[0]));
            EXPECT_NE(written[2], written[1]);
        }
    }
}

TEST(RgbaToRaster, FullyTransparentPixelsAreLeftOut) {
    TempDir dir;
    const TestPicture picture = mixedPicture(4, 3);
    std::vector<std::uint8_t> rgba = rgbaOf(picture, 0);
    ASSERT_EQ(writePictureAsRaster(rgba.data(), 4, 3, dir / "clear.pik"), 0);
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
    EXPECT_EQ(listFolder(dir.path), "");
}

TEST(RgbaToRaster, AnOlderFileIsReplacedWhole) {
    TempDir dir;
    writeFile(dir / "old.pik", std::string(5000, 'x'));
    const std::uint8_t pixel[4] = {0x80, 0x00, 0xFF, 255};
    ASSERT_EQ(writePictureAsRaster(pixel, 1, 1, dir / "old.pik"), 0);
    EXPECT_EQ(readFile(dir / "old.pik"), "1 1\r\n0 0 34 \r\n");
}

}  // namespace
