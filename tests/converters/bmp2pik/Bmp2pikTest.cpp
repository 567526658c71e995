/*
 * Checks the BMP converter at two levels. The dialogue tests start the real program, feed it a
 * typed name and compare its output, exit code and folder byte for byte. The others call
 * convertBmpToRaster directly in a temporary folder, on pictures encoded in many BMP variants or
 * damaged on purpose. Most expected files are built from the same in-memory picture that was
 * encoded, so a difference points at the decoding or the writing. Each test works in its own
 * TempDir, and the folder listing shows whether stray files were left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "BmpTestWriter.hpp"
#include "BmpToRaster.hpp"
#include "Palette.hpp"
#include "ConverterRun.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

const std::string kBanner =
    "================================================\n"
    "||Pixelmoor256 Image Converter from BMP to PIK||\n"
    "||     Code: Malorin Teodo (Silvery Elk)      ||\n"
    "||  Read Pixelmoor Help for more information  ||\n"
    "================================================\n"
    "\n"
    "Type file name (without extension) : ";
// Compared byte for byte with the program's output, so the spelling here has to match the
// program's.
const std::string kFailure = "Error!!! Source file doesnt founded in converter root directory...\n";
const std::string kKeyPrompt = "Press Any Key For Exit...\n";

std::string success(const std::string& name) {
    return "File was succesfully converted, PIK file name - " + name + ".PIK\n";
}

// The blank before the line end is part of the format: record(1, 0, 15) gives "1 0 15 ", then CR
// and LF.
std::string record(int x, int y, int index) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(index) + " \r\n";
}

// The file the rule asks for: column by column, one record per pixel whose colour has an index.
std::string expectedPik(const TestPicture& p) {
    // The indices come from the palette's own lookup, so this checks order, positions and format.
    // The actual index numbers are pinned by the tests that spell them out, such as the two-pixel
    // example.
    std::string out = std::to_string(p.width) + " " + std::to_string(p.height) + "\r\n";
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y) {
            const Rgb c = p.at(x, y);
            // A pixel without an index leaves a gap: no record is written and its position is
            // simply absent.
            if (const auto i = indexOfColor(c.r, c.g, c.b)) out += record(x, y, *i);
        }
    return out;
}

// Calls colorAt row by row, the order in which the picture keeps its pixels, while the output file
// goes column by column.
TestPicture makePicture(int width, int height, const std::function<Rgb(int, int)>& colorAt) {
    TestPicture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.pixels.push_back(colorAt(x, y));
    return p;
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kVgaPurple{125, 0, 255};  // index 34 before its change: no index

// Mapped and unmapped colours, few enough for a 4-bit colour table.
const std::vector<Rgb> kSixteen = {
    kBlack,           kWhite,           {128, 0, 255},    kVgaPurple,       {0x2C, 0x30, 0x41}, {0xFF, 0x00, 0x7D},
    {0x3C, 0x2C, 0x41}, {0x41, 0x2C, 0x3C}, {0xAA, 0x55, 0x00}, {0x14, 0x14, 0x14}, {0xE3, 0xE3, 0xE3}, {0x00, 0xFF, 0x41},
    {0x71, 0x51, 0x59}, {0x12, 0x34, 0x56}, {0x00, 0x00, 0xAA}, {0xB6, 0xC7, 0xFF},
};

// Runs of one colour (for the RLE encoders) and rows without repeats.
TestPicture sixteenColourPicture() {
    // The odd width matters: 13 pixels end a 4-bit row in the middle of a byte, and a 24-bit row
    // has 39 bytes and needs one of padding, since BMP rows are multiples of four bytes.
    return makePicture(13, 7, [](int x, int y) {
        // Rows 0, 3 and 6 hold runs of 4, 4, 4 and 1 pixels; row 0 takes entries 0, 1, 2 and 3. In
        // the other rows neighbours differ, because the entry moves on by 3 + y with each x, for
        // example by 4 in row 1.
        return y % 3 == 0 ? kSixteen[std::size_t(x / 4 + y) % 16] : kSixteen[std::size_t(x * 3 + y * 5 + x * y) % 16];
    });
}

TestPicture twoColourPicture() {
    // Nine pixels need a second byte in a 1-bit row and a third in a 2-bit row. Only black has an
    // index, so the purple pixels must be missing from the output: in row 0 those are x = 0, 3 and
    // 6, while row 1 is black throughout.
    return makePicture(9, 5, [](int x, int y) { return (x * x + y) % 3 ? kBlack : kVgaPurple; });
}

// Enters the folder first so that the converter gets a bare name, as it does from the prompt.
Conversion convertIn(const TempDir& dir, const std::string& name) {
    ScopedChdir cd(dir.path);
    return convertBmpToRaster(name);
}

TEST(Bmp2pikDialogue, SuccessAndFailureBytes) {
    struct Case {
        const char* what;
        std::string bmpName;  // written into the folder first
        std::string input;
        std::string expectedOut;
        std::string expectedFolder;
    };
    const TestPicture two{2, 1, {kBlack, kWhite}};
    // The second line end in most inputs answers the key prompt. Input that stops early, even an
    // empty one, must still run to the end of the dialogue and not hang.
    const Case cases[] = {
        {"name and Enter", "two.bmp", "two\n\n", kBanner + success("two") + kKeyPrompt, "two.PIK two.bmp"},
        {"input ending without line ends", "two.bmp", "two", kBanner + success("two") + kKeyPrompt, "two.PIK two.bmp"},
        {"a name with spaces, used as typed", "my two.bmp", "my two\n\n",
         kBanner + success("my two") + kKeyPrompt, "my two.PIK my two.bmp"},
        {"a missing file", "two.bmp", "nope\n\n", kBanner + kFailure + kKeyPrompt, "two.bmp"},
        {"empty input", "two.bmp", "", kBanner + kFailure + kKeyPrompt, "two.bmp"},
        {"trailing blank kept in the name", "two.bmp", "two \n\n", kBanner + kFailure + kKeyPrompt, "two.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / c.bmpName, encodeBmp(two, {BmpFormat::Rgb24}));
        const ConverterRun run = runConverter(BMP2PIK_PATH, dir.path, c.input);
        // A source that cannot be converted is no error for the exit code; only the printed line
        // tells the two outcomes apart.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.expectedOut);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(listFolder(dir.path), c.expectedFolder);
    }
}

TEST(Bmp2pikDialogue, WritesTheTwoPixelExampleBytes) {
    TempDir dir;
    writeFile(dir / "two.bmp", encodeBmp(TestPicture{2, 1, {kBlack, kWhite}}, {BmpFormat::Rgb24}));
    ASSERT_EQ(runConverter(BMP2PIK_PATH, dir.path, "two\n\n").exitCode, 0);
    // Written out in full, independent of the palette lookup: black comes back as 16 and white as
    // 15, although both colours also stand at other indices.
    EXPECT_EQ(readFile(dir / "two.PIK"), "2 1\r\n0 0 16 \r\n1 0 15 \r\n");
}

TEST(Bmp2pikDialogue, MalformedFileGivesTheErrorLineWithoutHugeAllocation) {
    // A tiny file that claims 16000 x 16000 pixels: within the size limit, but
    // its pixel data is missing, so nothing may be allocated for it.
    std::string bytes = encodeBmp(TestPicture{2, 1, {kBlack, kWhite}}, {BmpFormat::Rgb24});
    // Only the two size fields change; the rest of the file stays a valid 2 x 1 picture.
    putLe32(bytes, bmpfield::kWidth, 16000);
    putLe32(bytes, bmpfield::kHeight, 16000);
    TempDir dir;
    writeFile(dir / "huge.bmp", bytes);
    const ConverterRun run = runConverter(BMP2PIK_PATH, dir.path, "huge\n\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kBanner + kFailure + kKeyPrompt);
    EXPECT_EQ(listFolder(dir.path), "huge.bmp");
    // The claimed picture has 256,000,000 pixels, so filling even one byte for each would take
    // about 244 MB, well above this bound of 100 MB.
    EXPECT_LT(run.maxRssKb, 100 * 1024);
}

TEST(Bmp2pikDialogue, OutputThatCannotBeCreatedEndsWithARuntimeError) {
    TempDir dir;
    writeFile(dir / "two.bmp", encodeBmp(TestPicture{2, 1, {kBlack, kWhite}}, {BmpFormat::Rgb24}));
    // A folder that already has the output's name blocks the file even when the test runs as root,
    // where permission bits would not.
    ASSERT_EQ(::mkdir((dir / "two.PIK").c_str(), 0755), 0);
    const ConverterRun run = runConverter(BMP2PIK_PATH, dir.path, "two\n\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, kBanner);  // no error line, no key prompt
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind("Runtime error ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("two.PIK"), std::string::npos) << run.err;
    EXPECT_EQ(listFolder(dir.path), "two.PIK two.bmp");
}

TEST(Bmp2pikDialogue, ConsoleThatFailsEndsWithARuntimeError) {
    TempDir dir;
    writeFile(dir / "two.bmp", encodeBmp(TestPicture{2, 1, {kBlack, kWhite}}, {BmpFormat::Rgb24}));
    // On Linux, writes to /dev/full fail with "no space left", which stands for a console that
    // cannot take the output.
    const ConverterRun run = runConverter(BMP2PIK_PATH, dir.path, "two\n\n", "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Runtime error ", 0), 0u) << run.err;
    // The source is good and its name was typed, yet no PIK file may appear: the program has to
    // stop over its output before it converts.
    EXPECT_EQ(listFolder(dir.path), "two.bmp");
}

TEST(Bmp2pik, EveryPaletteColourAndUnmappedOnes) {
    // Columns 0..15 hold the display colours of indices 0..255, column 16 colours
    // that are near palette colours but not equal to any.
    const std::vector<Rgb> unmapped = {
        kVgaPurple,      {0x2C, 0x30, 0x41}, {0xF8, 0xF8, 0xF8}, {1, 0, 0},          {0, 0, 1},          {0xFE, 0xFF, 0xFF},
        {0x7F, 0, 0xFF}, {0x81, 0, 0xFF},    {0x12, 0x34, 0x56}, {0xAB, 0xCD, 0xEF}, {0x3C, 0x2C, 0x40}, {0x2C, 0x2C, 0x42},
        {0xFF, 0, 0x42}, {0, 0, 0x70},       {0x72, 0, 0},       {0x80, 0x80, 0x80},
    };
    // Index y * 16 + x sits at column x, row y, so index 34 is at (2, 2). The records still come
    // out by column: index 0 is followed by 16, 32 and so on.
    const TestPicture p = makePicture(17, 16, [&](int x, int y) {
        return x < 16 ? displayColor(std::uint8_t(y * 16 + x)) : unmapped[std::size_t(y)];
    });
    // Black and white repeat at display-only indices and come back as 16 and 15;
    // 247 is the one display-only colour of its own and has no index.
    std::string expected = "17 16\r\n";
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            const int k = y * 16 + x;
            if (k == 247) continue;
            expected += record(x, y, k == 0 || k >= 248 ? 16 : k == 31 ? 15 : k);
        }
    // Neither format has a colour table, so the pixels carry their colour components themselves.
    for (const BmpFormat format : {BmpFormat::Rgb24, BmpFormat::Bitfields32}) {
        SCOPED_TRACE(int(format));
        TempDir dir;
        writeFile(dir / "all.bmp", encodeBmp(p, {format}));
        ASSERT_EQ(convertIn(dir, "all"), Conversion::Done);
        EXPECT_EQ(readFile(dir / "all.PIK"), expected);
    }
}

TEST(Bmp2pik, PictureWithoutMappedColoursGivesTheHeaderAlone) {
    TempDir dir;
    writeFile(dir / "none.bmp", encodeBmp(makePicture(3, 4, [](int, int) { return kVgaPurple; }), {BmpFormat::Bits8}));
    // A picture with nothing to record is a success, not a failure.
    ASSERT_EQ(convertIn(dir, "none"), Conversion::Done);
    EXPECT_EQ(readFile(dir / "none.PIK"), "3 4\r\n");
}

TEST(Bmp2pik, EveryVariantOfOnePictureGivesTheSameFile) {
    struct Case {
        const char* what;
        BmpLayout layout;
    };
    // After the format come the info header's size and the top-down flag; whatever is left out
    // takes BmpLayout's default. The header size changes more than the offset of the pixels: with
    // 12 bytes the sizes are 16-bit fields and colour table entries have three bytes instead of
    // four.
    const Case sixteen[] = {
        {"4-bit", {BmpFormat::Bits4}},
        {"4-bit, 12-byte header", {BmpFormat::Bits4, 12}},
        {"RLE4", {BmpFormat::Rle4}},
        {"8-bit", {BmpFormat::Bits8}},
        {"8-bit top-down", {BmpFormat::Bits8, 40, true}},
        {"8-bit, 12-byte header", {BmpFormat::Bits8, 12}},
        {"8-bit, 64-byte header", {BmpFormat::Bits8, 64}},
        {"8-bit, 124-byte header", {BmpFormat::Bits8, 124}},
        {"RLE8", {BmpFormat::Rle8}},
        {"RLE8, 108-byte header", {BmpFormat::Rle8, 108}},
        {"24-bit", {BmpFormat::Rgb24}},
        {"24-bit top-down", {BmpFormat::Rgb24, 40, true}},
        {"24-bit, 12-byte header", {BmpFormat::Rgb24, 12}},
        {"24-bit, 52-byte header", {BmpFormat::Rgb24, 52}},
        {"24-bit, 56-byte header", {BmpFormat::Rgb24, 56}},
        {"32-bit", {BmpFormat::Rgb32}},
        {"32-bit top-down", {BmpFormat::Rgb32, 40, true}},
        {"32-bit bitfields", {BmpFormat::Bitfields32}},
        {"32-bit bitfields, 124-byte header", {BmpFormat::Bitfields32, 124}},
    };
    // One and two bits per pixel cannot number sixteen colours, so these depths need the
    // two-colour picture.
    const Case two[] = {
        {"1-bit", {BmpFormat::Bits1}},
        {"1-bit top-down", {BmpFormat::Bits1, 40, true}},
        {"1-bit, 12-byte header", {BmpFormat::Bits1, 12}},
        {"2-bit", {BmpFormat::Bits2}},
        {"8-bit", {BmpFormat::Bits8}},
        {"24-bit", {BmpFormat::Rgb24}},
    };
    // The lists are arrays of different lengths, so the parameter is left generic; a plain Case
    // pointer would lose the length the loop needs.
    auto check = [](const TestPicture& p, const auto& cases) {
        const std::string expected = expectedPik(p);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            TempDir dir;
            writeFile(dir / "pic.bmp", encodeBmp(p, c.layout));
            // A failure here returns from the lambda only: the rest of this list is skipped, but
            // the other list is still checked.
            ASSERT_EQ(convertIn(dir, "pic"), Conversion::Done);
            EXPECT_EQ(readFile(dir / "pic.PIK"), expected);
        }
    };
    check(sixteenColourPicture(), sixteen);
    check(twoColourPicture(), two);
}

TEST(Bmp2pik, SixteenBitPixelsWidenByBitReplication) {
    struct Case {
        const char* what;
        std::uint32_t rMask, gMask, bMask;  // all 0: BI_RGB, 5-5-5
        int gBits;
    };
    const Case cases[] = {
        {"5-5-5 without masks", 0, 0, 0, 5},
        {"5-5-5 bitfields", 0x7C00, 0x03E0, 0x001F, 5},
        {"5-6-5 bitfields", 0xF800, 0x07E0, 0x001F, 6},
    };
    // The top bits are repeated in the freed low bits, so the range still ends at 255: 31 gives
    // 248 + 7 = 255, and 21 gives 168 + 5 = 173. With six bits, 63 gives 252 + 15 = 255.
    auto widen5 = [](unsigned v) { return std::uint8_t(v * 8 + v / 4); };
    auto widen6 = [](unsigned v) { return std::uint8_t(v * 4 + v / 16); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every 16-bit value once.
        RawPicture raw{256, 256, 16, {}, c.rMask, c.gMask, c.bMask};
        TestPicture wide{256, 256, {}};
        for (unsigned v = 0; v < 65536; ++v) {
            raw.pixels.push_back(v);
            const unsigned b = v & 31;
            // In 5-6-5 red is the top five bits and green the six from bit 5. In 5-5-5 bit 15
            // belongs to no component, so 0x7FFF and 0xFFFF are both white.
            wide.pixels.push_back(c.gBits == 6 ? Rgb{widen5(v >> 11), widen6(v >> 5 & 63), widen5(b)}
                                               : Rgb{widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(b)});
        }
        TempDir dir;
        writeFile(dir / "hi.bmp", encodeRawBmp(raw));
        ASSERT_EQ(convertIn(dir, "hi"), Conversion::Done);
        const std::string pik = readFile(dir / "hi.PIK");
        EXPECT_EQ(pik, expectedPik(wide));
        // All bits set is white (index 15), not a rounded-down F8F8F8 without an index.
        const int allOnes = c.gBits == 6 ? 0xFFFF : 0x7FFF;
        // Value v is the pixel at (v % 256, v / 256), so 0xFFFF is at (255, 255) and 0x7FFF at
        // (255, 127). The leading line feed ties the match to the start of a record.
        EXPECT_NE(pik.find("\n" + record(allOnes % 256, allOnes / 256, 15)), std::string::npos);
    }
}

TEST(Bmp2pik, TenBitChannelsKeepTheirTopEightBits) {
    // 2-10-10-10 pixels: each component's 8 high bits, whatever the low two hold.
    RawPicture raw{4, 1, 32, {}, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, 56};
    auto pack = [](unsigned r, unsigned g, unsigned b) { return 0xC0000000u | r << 20 | g << 10 | b; };
    // Dropping two bits turns 0x201, 3, 0x3FC into 80, 00, FF, the same as the pixel before it,
    // while 0x1F7 becomes 7D. Rounding instead would turn that into 7E.
    raw.pixels = {pack(0x3FF, 0x3FF, 0x3FE), pack(0x200, 0, 0x3FF), pack(0x201, 3, 0x3FC), pack(0x1F7, 0, 0x3FF)};
    TempDir dir;
    writeFile(dir / "deep.bmp", encodeRawBmp(raw));
    ASSERT_EQ(convertIn(dir, "deep"), Conversion::Done);
    // FFFFFF, 8000FF twice, then 7D00FF, which has no index.
    EXPECT_EQ(readFile(dir / "deep.PIK"), "4 1\r\n" + record(0, 0, 15) + record(1, 0, 34) + record(2, 0, 34));
}

TEST(Bmp2pik, SizeLimits) {
    struct Case {
        const char* what;
        int width, height;
        Conversion expected;
    };
    // The other side is 1, so the pixel count stays small and only the limit on a single side can
    // decide the result.
    const Case cases[] = {
        {"32768 columns", 32768, 1, Conversion::Done},
        {"32769 columns", 32769, 1, Conversion::Failed},
        {"32768 rows", 1, 32768, Conversion::Done},
        {"32769 rows", 1, 32769, Conversion::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Black falls on odd positions, so in the accepted sizes the last column or row, 32767,
        // has a record and a picture cut short would be noticed.
        const TestPicture p = makePicture(c.width, c.height, [](int x, int y) { return (x + y) % 2 ? kBlack : kVgaPurple; });
        TempDir dir;
        writeFile(dir / "big.bmp", encodeBmp(p, {BmpFormat::Bits8}));
        ASSERT_EQ(convertIn(dir, "big"), c.expected);
        if (c.expected == Conversion::Done)
            EXPECT_EQ(readFile(dir / "big.PIK"), expectedPik(p));
        else
            EXPECT_EQ(listFolder(dir.path), "big.bmp");
    }
}

TEST(Bmp2pik, MalformedFilesFailAndLeaveAnOlderOutputAlone) {
    using Mutation = std::function<void(std::string&)>;
    struct Case {
        const char* what;
        BmpLayout base;
        Mutation mutate;
    };
    // These return a mutation to be run later, so offset and value are captured by copy;
    // references to the parameters would dangle by then.
    auto set32 = [](std::size_t at, std::uint32_t v) { return [=](std::string& b) { putLe32(b, at, v); }; };
    auto set16 = [](std::size_t at, std::uint16_t v) { return [=](std::string& b) { putLe16(b, at, v); }; };
    auto both = [](Mutation a, Mutation b) { return [=](std::string& s) { a(s), b(s); }; };
    const BmpLayout rgb24{BmpFormat::Rgb24}, bits8{BmpFormat::Bits8}, bits4{BmpFormat::Bits4}, rle8{BmpFormat::Rle8};
    using namespace bmpfield;
    // Each row damages one thing in a file that is otherwise valid. With 14 bytes of file header
    // and 40 of info header, lengths 10, 30 and 60 end in the first, the second and the colour
    // table. An RLE stream's length does not follow from the dimensions, so those rows must fail
    // on the limits: 16385 x 16384 is 16384 pixels over 2^28. Offset 46 is the number of colours
    // used; set to 1, it leaves pixels of index 1 without an entry.
    const Case cases[] = {
        {"empty file", rgb24, [](std::string& b) { b.clear(); }},
        {"cut inside the file header", rgb24, [](std::string& b) { b.resize(10); }},
        {"cut inside the info header", rgb24, [](std::string& b) { b.resize(30); }},
        {"cut inside the pixel data", rgb24, [](std::string& b) { b.resize(b.size() - 5); }},
        {"cut inside the colour table", bits8, [](std::string& b) { b.resize(60); }},
        {"RLE8 stream cut short", rle8, [](std::string& b) { b.resize(b.size() - 4); }},
        {"not BM", rgb24, [](std::string& b) { b[1] = 'A'; }},
        {"huge dimensions in a tiny file", rgb24, both(set32(kWidth, 30000), set32(kHeight, 30000))},
        {"dimensions within the limit, data missing", rgb24, both(set32(kWidth, 16000), set32(kHeight, 16000))},
        {"RLE with more than 32768 columns", rle8, set32(kWidth, 40000)},
        {"RLE with more than 32768 rows", rle8, set32(kHeight, 40000)},
        {"RLE with more than 2^28 pixels", rle8, both(set32(kWidth, 16385), set32(kHeight, 16384))},
        {"pixel offset 0", rgb24, set32(kPixelOffset, 0)},
        {"pixel offset inside the headers", rgb24, set32(kPixelOffset, 40)},
        {"pixel offset at the end of the file", rgb24, [](std::string& b) { putLe32(b, kPixelOffset, std::uint32_t(b.size())); }},
        {"pixel offset far outside", rgb24, set32(kPixelOffset, 0xFFFFFFF0u)},
        {"header size 0", rgb24, set32(kHeaderSize, 0)},
        {"header size 16", rgb24, set32(kHeaderSize, 16)},
        {"header size 41", rgb24, set32(kHeaderSize, 41)},
        {"header size 0xFFFFFFFF", rgb24, set32(kHeaderSize, 0xFFFFFFFFu)},
        {"0 planes", rgb24, set16(kPlanes, 0)},
        {"2 planes", rgb24, set16(kPlanes, 2)},
        {"depth 0", rgb24, set16(kBitCount, 0)},
        {"depth 3", rgb24, set16(kBitCount, 3)},
        {"depth 64", rgb24, set16(kBitCount, 64)},
        {"RLE8 with 24 bits", rgb24, set32(kCompression, 1)},
        {"RLE4 with 8 bits", bits8, set32(kCompression, 2)},
        {"RLE8 with 4 bits", bits4, set32(kCompression, 1)},
        {"bitfields with 24 bits", rgb24, set32(kCompression, 3)},
        {"bitfields with 8 bits", bits8, set32(kCompression, 3)},
        {"JPEG", rgb24, set32(kCompression, 4)},
        {"PNG", rgb24, set32(kCompression, 5)},
        {"ALPHABITFIELDS", {BmpFormat::Bitfields32}, set32(kCompression, 6)},
        {"OS/2 Huffman", {BmpFormat::Bits1, 64}, set32(kCompression, 3)},
        {"OS/2 code 3 with 16 bits", {BmpFormat::Rgb24, 64}, both(set16(kBitCount, 16), set32(kCompression, 3))},
        {"OS/2 RLE24", {BmpFormat::Rgb24, 64}, set32(kCompression, 4)},
        {"16 bits in a 12-byte header", {BmpFormat::Rgb24, 12}, set16(24, 16)},
        {"top-down RLE8", rle8, [](std::string& b) { putLe32(b, kHeight, std::uint32_t(-std::int32_t(getLe32(b, kHeight)))); }},
        {"width 0", rgb24, set32(kWidth, 0)},
        {"negative width", rgb24, set32(kWidth, 0xFFFFFFFCu)},
        {"height 0", rgb24, set32(kHeight, 0)},
        {"height -2^31", rgb24, set32(kHeight, 0x80000000u)},
        {"pixel outside the colour table", bits8, set32(46, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = encodeBmp(twoColourPicture(), c.base);
        c.mutate(bytes);
        TempDir dir;
        writeFile(dir / "pic.bmp", bytes);
        // Planted before the conversion, so the test sees whether a failing source touches the
        // output of an earlier run.
        writeFile(dir / "pic.PIK", "older\r\n");
        EXPECT_EQ(convertIn(dir, "pic"), Conversion::Failed);
        EXPECT_EQ(readFile(dir / "pic.PIK"), "older\r\n");
        // No temporary or partial file may stay behind either.
        EXPECT_EQ(listFolder(dir.path), "pic.PIK pic.bmp");
    }
}

TEST(Bmp2pik, SourceThatIsNoFileFails) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "pic.bmp").c_str(), 0755), 0);
    EXPECT_EQ(convertIn(dir, "pic"), Conversion::Failed);
    EXPECT_EQ(listFolder(dir.path), "pic.bmp");
    // The explicit length keeps the zero byte and the x in the name. Handled as a C string it
    // would end at pic.bmp, which exists here as a folder.
    EXPECT_EQ(convertIn(dir, std::string("pic.bmp\0x", 9)), Conversion::Failed);
    EXPECT_EQ(listFolder(dir.path), "pic.bmp");
}

TEST(Bmp2pik, ReplacesAnExistingOutput) {
    TempDir dir;
    const TestPicture p = sixteenColourPicture();
    writeFile(dir / "pic.bmp", encodeBmp(p, {BmpFormat::Rgb24}));
    // Longer than the new file can be: 91 pixels at no more than 11 bytes a record, plus the size
    // line, stay near 1000 bytes. An overwrite without truncation would leave a tail of x.
    writeFile(dir / "pic.PIK", std::string(5000, 'x'));
    ASSERT_EQ(convertIn(dir, "pic"), Conversion::Done);
    EXPECT_EQ(readFile(dir / "pic.PIK"), expectedPik(p));
    EXPECT_EQ(listFolder(dir.path), "pic.PIK pic.bmp");
}

TEST(Bmp2pik, SourceNameMatchesIgnoringCase) {
    TempDir dir;
    const TestPicture p = twoColourPicture();
    writeFile(dir / "Logo.BMP", encodeBmp(p, {BmpFormat::Bits1}));
    ASSERT_EQ(convertIn(dir, "logo"), Conversion::Done);
    // The output takes the name as typed, not the spelling of the source found on disk.
    EXPECT_EQ(readFile(dir / "logo.PIK"), expectedPik(p));
}

}  // namespace
