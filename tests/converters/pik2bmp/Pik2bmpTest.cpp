/*
 * Tests the PIK to BMP converter in two ways: as a program fed console input, comparing its output
 * bytes, exit code and folder contents, and as direct calls of convertRasterToBmp inside a
 * temporary folder. Tests of readable input mostly go through convertText, which writes the raster
 * text, converts it and decodes the bitmap, and then through expectPixels, which is told only the
 * pixels that must not be white. Tests of refused input call convertIn themselves, because
 * convertText expects success, and then check what is left in the folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "BmpTestWriter.hpp"
#include "BmpToRaster.hpp"
#include "Palette.hpp"
#include "ConverterRun.hpp"
#include "RasterToBmp.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

// The prompt ends without a line end, so in the expected output the result message follows it on
// the same line.
const std::string kBanner =
    "================================================\n"
    "||Pixelmoor256 Image Converter from PIK to BMP||\n"
    "||     Code: Malorin Teodo (Silvery Elk)      ||\n"
    "||  Read Pixelmoor Help for more information  ||\n"
    "================================================\n"
    "\n"
    "Type file name (without extension) : ";
// Compared byte for byte, spelling included, so a changed wording has to change in the converter
// and here together.
const std::string kFailure = "Error!!! Source file doesnt founded in converter root directory...\n";
const std::string kKeyPrompt = "Press Any Key For Exit...\n";

std::string success(const std::string& name) {
    return "File was succesfully converted, BMP file name - " + name + ".bmp\n";
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

std::string hex(Rgb c) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X%02X%02X", c.r, c.g, c.b);
    return s;
}

Conversion convertIn(const TempDir& dir, const std::string& name) {
    // The name carries no folder, so the process must stand in the temporary folder until the
    // conversion has returned.
    ScopedChdir cd(dir.path);
    return convertRasterToBmp(name);
}

// Converts `pik` and reads the bitmap back.
TestPicture convertText(const std::string& pik) {
    TempDir dir;
    writeFile(dir / "pic.PIK", pik);
    TestPicture out;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a picture. After a failure the caller still gets whatever `out` holds.
    EXPECT_EQ(convertIn(dir, "pic"), Conversion::Done);
    EXPECT_TRUE(decodeBmp24(readFile(dir / "pic.bmp"), out));
    // The full listing also catches a temporary file left behind. It is in byte order, capitals
    // first.
    EXPECT_EQ(listFolder(dir.path), "pic.PIK pic.bmp");
    return out;
}

struct Painted {
    int x, y;
    Rgb color;
};

// Every pixel white but the listed ones.
void expectPixels(const TestPicture& got, int width, int height, const std::vector<Painted>& painted) {
    // The sizes are settled first, so that the loops below read only pixels `got` has. A failing
    // ASSERT leaves just this helper; the calling test goes on.
    ASSERT_EQ(got.width, width);
    ASSERT_EQ(got.height, height);
    TestPicture expected{width, height, std::vector<Rgb>(std::size_t(width) * std::size_t(height), kWhite)};
    // Rows lie one after the other: on a 3 x 2 bitmap pixel (2, 1) is element 1 * 3 + 2 = 5.
    // Nothing checks the range, so listed pixels must lie inside the bitmap.
    for (const Painted& p : painted) expected.pixels[std::size_t(p.y) * std::size_t(width) + std::size_t(p.x)] = p.color;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(hex(got.at(x, y)), hex(expected.at(x, y))) << "pixel " << x << "," << y;
}

TEST(Pik2bmpDialogue, SuccessAndFailureBytes) {
    struct Case {
        const char* what;
        std::string input;
        std::string expectedOut;
        std::string expectedFolder;
    };
    const Case cases[] = {
        {"name and Enter", "two\n\n", kBanner + success("two") + kKeyPrompt, "bad.PIK two.PIK two.bmp"},
        {"input ending without line ends", "two", kBanner + success("two") + kKeyPrompt, "bad.PIK two.PIK two.bmp"},
        {"a missing file", "nope\n\n", kBanner + kFailure + kKeyPrompt, "bad.PIK two.PIK"},
        {"empty input", "", kBanner + kFailure + kKeyPrompt, "bad.PIK two.PIK"},
        {"a number that does not convert", "bad\n\n", kBanner + kFailure + kKeyPrompt, "bad.PIK two.PIK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "two.PIK", "2 1\r\n0 0 16 \r\n1 0 15 \r\n");
        writeFile(dir / "bad.PIK", "2 1\r\n0 0 1x \r\n");
        const ConverterRun run = runConverter(PIK2BMP_PATH, dir.path, c.input);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.expectedOut);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(listFolder(dir.path), c.expectedFolder);
        TestPicture bmp;
        // Only the successful cases have a bitmap. The folder comparison above has already failed
        // if one is missing, so skipping here hides nothing.
        if (fileExists(dir / "two.bmp")) {
            ASSERT_TRUE(decodeBmp24(readFile(dir / "two.bmp"), bmp));
            expectPixels(bmp, 2, 1, {{0, 0, kBlack}, {1, 0, kWhite}});
        }
    }
}

TEST(Pik2bmpDialogue, BitmapThatCannotBeSavedIsAConversionFailure) {
    TempDir dir;
    writeFile(dir / "two.PIK", "2 1\r\n0 0 16 \r\n");
    // A folder holding the output's name makes saving fail even for root, whom write permissions
    // would not stop.
    ASSERT_EQ(::mkdir((dir / "two.bmp").c_str(), 0755), 0);
    const ConverterRun run = runConverter(PIK2BMP_PATH, dir.path, "two\n\n");
    // The dialogue tells of a failed conversion only in its text; the exit code stays 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kBanner + kFailure + kKeyPrompt);
    EXPECT_EQ(listFolder(dir.path), "two.PIK two.bmp");
}

TEST(Pik2bmpDialogue, ConsoleThatFailsEndsWithARuntimeError) {
    TempDir dir;
    writeFile(dir / "two.PIK", "2 1\r\n0 0 16 \r\n");
    // On Linux every write to /dev/full fails with ENOSPC, as on a full disk.
    const ConverterRun run = runConverter(PIK2BMP_PATH, dir.path, "two\n\n", "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
    // error number open.
    EXPECT_EQ(run.err.rfind("Runtime error ", 0), 0u) << run.err;
}

TEST(Pik2bmp, ColourOfEveryIndex) {
    // Indices 0..255 at (i % 16, i / 16); row 16 holds indices outside 0..255,
    // each after a record with a colour that must not carry over.
    std::string pik = "16 17\r\n";
    for (int i = 0; i < 256; ++i) pik += std::to_string(i % 16) + " " + std::to_string(i / 16) + " " + std::to_string(i) + " \r\n";
    // Cut to a byte, -1, 256 and 1000 would become the valid indices 255, 0 and 232. Their pixels
    // must stay white instead, and none of these numbers may make the file unreadable.
    pik += "0 16 -1 \r\n1 16 34 \r\n2 16 256 \r\n3 16 1000 \r\n4 16 -2147483648 \r\n";
    std::vector<Painted> painted;
    for (int i = 0; i < 256; ++i) painted.push_back({i % 16, i / 16, displayColor(std::uint8_t(i))});
    painted.push_back({1, 16, Rgb{128, 0, 255}});
    const TestPicture got = convertText(pik);
    // The expected colours come from displayColor itself, so it is the literal values below that
    // pin the palette.
    expectPixels(got, 16, 17, painted);
    // The display-only indices keep the colour the paint program shows for them.
    EXPECT_EQ(hex(got.at(0, 0)), "000000");
    EXPECT_EQ(hex(got.at(15, 1)), "FFFFFF");   // 31
    EXPECT_EQ(hex(got.at(7, 15)), "2C3041");   // 247
    EXPECT_EQ(hex(got.at(8, 15)), "000000");   // 248
    EXPECT_EQ(hex(got.at(2, 2)), "8000FF");    // 34
    EXPECT_EQ(hex(got.at(15, 0)), "FFFFFF");   // 15
    EXPECT_EQ(hex(got.at(0, 1)), "000000");    // 16
}

TEST(Pik2bmp, HeaderOnlyFileGivesAWhiteBitmap) {
    expectPixels(convertText("3 2\r\n"), 3, 2, {});
    // The header may end with the data, without a line end.
    expectPixels(convertText("1 1"), 1, 1, {});
}

TEST(Pik2bmp, HeaderOutsideTheSizeLimitsWritesNoBitmap) {
    // Each side is checked by itself: -460 x -360 has a positive product. In 16385 x 16384 both
    // sides are within 32768, and only the product, 268451840 pixels, is too large.
    const char* headers[] = {"0 5", "5 0", "0 0", "-1 3", "3 -2", "-460 -360", "32769 1", "1 32769", "16385 16384", ""};
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        TempDir dir;
        writeFile(dir / "pic.PIK", std::string(header) + "\r\n");
        EXPECT_EQ(convertIn(dir, "pic"), Conversion::Failed);
        EXPECT_EQ(listFolder(dir.path), "pic.PIK");
    }
}

TEST(Pik2bmp, LargestRowAndColumnCounts) {
    // Column 32767 is the last one; the record for 32768 lies one past it and must be dropped.
    const TestPicture wide = convertText("32768 1\r\n32767 0 16 \r\n32768 0 16 \r\n");
    ASSERT_EQ(wide.width, 32768);
    EXPECT_EQ(hex(wide.at(32767, 0)), "000000");
    EXPECT_EQ(hex(wide.at(0, 0)), "FFFFFF");
    // The first record paints the last row white, which looks like no record at all. The black
    // pixel at the top shows that reading went on after it.
    const TestPicture tall = convertText("1 32768\r\n0 32767 15 \r\n0 0 16 \r\n");
    ASSERT_EQ(tall.height, 32768);
    EXPECT_EQ(hex(tall.at(0, 0)), "000000");
    EXPECT_EQ(hex(tall.at(0, 1)), "FFFFFF");
}

TEST(Pik2bmp, ReaderTolerance) {
    struct Case {
        const char* what;
        std::string pik;
        std::vector<Painted> painted;  // on a 3 x 2 bitmap
    };
    const Rgb purple{128, 0, 255};
    const std::vector<Painted> both = {{0, 0, kBlack}, {2, 1, purple}};
    // A record's numbers may be spread over lines, and the rest of the line after the third number
    // is dropped. Only LF ends a line, so with bare CRs the header's line swallows the whole file.
    // Leading zeros do not mean octal: 016 is 16. The literal with 0x1A is split because the
    // escape would otherwise take in the digit 2 that follows.
    const Case cases[] = {
        {"as written", "3 2\r\n0 0 16 \r\n2 1 34 \r\n", both},
        {"runs of spaces and tabs, trailing text", "3  \t 2 more\r\n0\t0   16\r\n  2 1 34 and text\r\n", both},
        {"LF line ends", "3 2\n0 0 16 \n2 1 34 \n", both},
        {"CR line ends give no records", "3 2\r0 0 16 \r2 1 34 \r", {}},
        {"0x1A ends the data", "3 2\r\n0 0 16 \r\n\x1a" "2 1 34 \r\n", {{0, 0, kBlack}}},
        {"no last line end", "3 2\r\n0 0 16 \r\n2 1 34", both},
        {"a record across two lines", "3 2\r\n0 0\r\n16 ignored\r\n2 1 34 \r\n", both},
        {"blank lines between records", "3 2\r\n\r\n\r\n0 0 16 \r\n\r\n2 1 34 \r\n", both},
        {"blank lines at the end add no record", "3 2\r\n2 1 34 \r\n\r\n\r\n", {{2, 1, purple}}},
        {"signs and leading zeros", "+3 02\r\n+0 00 016 \r\n2 1 +34 \r\n", both},
        {"a later record wins", "3 2\r\n0 0 34 \r\n2 1 34 \r\n0 0 16 \r\n", both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPixels(convertText(c.pik), 3, 2, c.painted);
    }
}

TEST(Pik2bmp, RecordsOutsideTheBitmapChangeNothing) {
    // Both coordinates need their own check: in a 2 x 2 bitmap (2, 0) has offset 2, which is pixel
    // (0, 1). The extreme values would overflow 32-bit offset arithmetic. The last two records are
    // inside and show that reading continues.
    const std::string pik =
        "2 2\r\n2 0 40 \r\n0 2 40 \r\n-1 0 40 \r\n0 -1 40 \r\n2147483647 1 40 \r\n1 -2147483648 40 \r\n"
        "1 1 40 \r\n1 1 16 \r\n";
    expectPixels(convertText(pik), 2, 2, {{1, 1, kBlack}});
}

TEST(Pik2bmp, NumbersThatDoNotConvertWriteNoBitmap) {
    // A valid first record does not help when a later one is bad: nothing is written. 99999999999
    // does not fit 32 bits, and a number must end at a blank, so 0x10 and 16- are refused too.
    const char* files[] = {
        "2 1\r\n0 0 x \r\n",        "2 1\r\n0 0 1.5 \r\n", "two 1\r\n",          "2 1\r\n0 0 16 \r\n1 0 - \r\n",
        "2 1\r\n99999999999 0 16 \r\n", "2 1\r\n0 0 0x10 \r\n", "2 1\r\n0 0 16- \r\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        TempDir dir;
        writeFile(dir / "pic.PIK", file);
        writeFile(dir / "pic.bmp", "older");
        EXPECT_EQ(convertIn(dir, "pic"), Conversion::Failed);
        EXPECT_EQ(readFile(dir / "pic.bmp"), "older");
        EXPECT_EQ(listFolder(dir.path), "pic.PIK pic.bmp");
    }
}

TEST(Pik2bmp, MissingSourceWritesNoBitmap) {
    TempDir dir;
    EXPECT_EQ(convertIn(dir, "pic"), Conversion::Failed);
    // Linux lets a directory be opened for reading and fails only the read, so this is a different
    // failure from a missing file.
    ASSERT_EQ(::mkdir((dir / "pic.PIK").c_str(), 0755), 0);
    EXPECT_EQ(convertIn(dir, "pic"), Conversion::Failed);
    EXPECT_EQ(listFolder(dir.path), "pic.PIK");
}

TEST(Pik2bmp, ReplacesAnExistingBitmap) {
    TempDir dir;
    writeFile(dir / "pic.PIK", "2 1\r\n1 0 16 \r\n");
    // Far longer than the new bitmap, so writing over it without truncating would leave old bytes
    // at the end.
    writeFile(dir / "pic.bmp", std::string(9000, 'x'));
    ASSERT_EQ(convertIn(dir, "pic"), Conversion::Done);
    TestPicture got;
    ASSERT_TRUE(decodeBmp24(readFile(dir / "pic.bmp"), got));
    expectPixels(got, 2, 1, {{1, 0, kBlack}});
    EXPECT_EQ(listFolder(dir.path), "pic.PIK pic.bmp");
}

TEST(Pik2bmp, RoundTripKeepsEveryMappedColour) {
    // bmp2pik, then pik2bmp: every mapped colour comes back exactly, every
    // unmapped pixel is white.
    TestPicture p{23, 11, {}};
    // 37 is odd, so i * 37 % 256 repeats no index within the 253 pixels. Rows of 23 pixels take 69
    // bytes and need 3 bytes of padding.
    for (int i = 0; i < p.width * p.height; ++i)
        p.pixels.push_back(i % 7 == 3 ? Rgb{125, 0, 255} : displayColor(std::uint8_t(i * 37 % 256)));
    TempDir dir;
    writeFile(dir / "pic.bmp", encodeBmp(p, {BmpFormat::Rgb24}));
    ScopedChdir cd(dir.path);
    ASSERT_EQ(convertBmpToRaster("pic"), Conversion::Done);
    // This replaces the source bitmap of the first conversion, so the comparison below uses `p` in
    // memory.
    ASSERT_EQ(convertRasterToBmp("pic"), Conversion::Done);
    TestPicture back;
    ASSERT_TRUE(decodeBmp24(readFile("pic.bmp"), back));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = p.at(x, y);
            EXPECT_EQ(hex(back.at(x, y)), hex(indexOfColor(c.r, c.g, c.b) ? c : kWhite)) << x << "," << y;
        }
}

}  // namespace
