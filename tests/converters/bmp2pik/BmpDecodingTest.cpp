// bmp2pik's own BMP decoder, pixel for pixel: every layout of palette, RLE,
// 16-, 24- and 32-bit files, the pixels an RLE stream leaves undefined, and the
// reason given for each refused file.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BmpLoading.hpp"
#include "BmpTestWriter.hpp"
#include "BmpToRaster.hpp"
#include "Palette.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

// Alpha goes in the top byte and blue in the lowest, so Rgb{128, 0, 255} with the default alpha
// becomes 0xFF8000FF, the form bmpRowsArgb is compared against.
std::uint32_t argbOf(Rgb c, std::uint32_t a = 255) { return a << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

// Goes through a real file because loadBmp takes a path. A refused file gives an empty vector, so
// a caller that must know why passes problem, which is written on both outcomes. The rows come
// back top first.
std::vector<std::uint32_t> decodedArgb(const std::string& bytes, BmpProblem* problem = nullptr) {
    TempDir dir;
    writeFile(dir / "p.bmp", bytes);
    LoadedBmp bmp;
    const BmpProblem p = loadBmp(dir / "p.bmp", bmp);
    if (problem) *problem = p;
    if (p != BmpProblem::None) return {};
    std::vector<std::uint32_t> out(std::size_t(bmp.width) * std::size_t(bmp.height));
    bmpRowsArgb(bmp, 0, bmp.height, out.data());
    // The dither asks for bands of rows: any band gives those rows of the whole.
    const std::size_t w = std::size_t(bmp.width);
    // A picture 7 rows high is asked for as rows 0 to 4 and then rows 5 and 6; the min keeps the
    // last band inside the picture.
    for (int y0 = 0; y0 < bmp.height; y0 += 5) {
        const int count = std::min(5, bmp.height - y0);
        // The one extra element is a guard: it must still hold its fill value after the call. It
        // is popped before the comparison, which covers the band's own rows alone.
        std::vector<std::uint32_t> band(w * std::size_t(count) + 1, 0xDEADBEEFu);
        bmpRowsArgb(bmp, y0, count, band.data());
        EXPECT_EQ(band.back(), 0xDEADBEEFu) << "band from row " << y0 << " runs past its rows";
        band.pop_back();
        EXPECT_TRUE(std::equal(band.begin(), band.end(), out.begin() + std::ptrdiff_t(w * std::size_t(y0))))
            << "band from row " << y0;
    }
    return out;
}

// The space before the line end belongs to the record. Results are compared as whole strings, so
// changing it here fails every test that expects records.
std::string record(int x, int y, int index) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(index) + " \r\n";
}

// What bmp2pik writes for these pixels (rows top first): column by column, the
// pixels whose colour has an index, except those left undefined (alpha 0).
std::string expectedPik(int width, int height, const std::vector<std::uint32_t>& argb) {
    // The size line has no trailing space, unlike the records. A picture without any indexed
    // colour gives this line alone.
    std::string out = std::to_string(width) + " " + std::to_string(height) + "\r\n";
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const std::uint32_t v = argb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (!(v >> 24)) continue;
            if (const auto i = indexOfColor(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v))) out += record(x, y, *i);
        }
    return out;
}

// The converter is given a bare name and works in the current directory, so p.PIK has to be read
// while cd is still in force. Since cd is declared after dir, it is destroyed first. The word
// "failed" can't be mistaken for a result, as a result starts with the width.
std::string convertBytes(const std::string& bytes) {
    TempDir dir;
    writeFile(dir / "p.bmp", bytes);
    ScopedChdir cd(dir.path);
    if (convertBmpToRaster("p") != Conversion::Done) return "failed";
    return readFile("p.PIK");
}

// A field's value as 8 bits, the way a painter reads it: the field's bits written
// out again and again, the first 8 taken (so a field of 8 bits or more gives its
// top 8 bits).
std::uint32_t eightBits(std::uint32_t pixel, std::uint32_t mask) {
    // Besides giving an absent channel the value 0, this keeps the repeating loop below from
    // running forever on an empty string of bits.
    if (!mask) return 0;
    std::string bits;
    // Collects the field's bits from high to low. Mask 0x7C00 with pixel 0x4000 gives "10000",
    // repeated to "1000010000"; the first eight, 10000100, are 132.
    for (int b = 31; b >= 0; --b)
        if (mask >> b & 1) bits += char('0' + (pixel >> b & 1));
    std::string repeated;
    while (repeated.size() < 8) repeated += bits;
    return std::uint32_t(std::stoul(repeated.substr(0, 8), nullptr, 2));
}

// A mask of 0 means the channel is absent. The label is a borrowed pointer, so its text must
// outlive the layout.
struct MaskLayout {
    const char* what;
    int bits;
    std::uint32_t r, g, b, a;
};

// Every 16-bit value, or a spread of 32-bit values with every byte value in every byte.
std::vector<std::uint32_t> samplePixels(int bits, int width) {
    std::vector<std::uint32_t> v;
    if (bits == 16) {
        for (std::uint32_t i = 0; i < 65536; ++i) v.push_back(i);
        return v;
    }
    // The fixed seed makes the filler pixels the same on each run. They pad the list to a multiple
    // of width, so that dividing by the width gives a whole number of rows.
    std::mt19937 random(5);
    // The same byte in all four places: 0x7F gives 0x7F7F7F7F. This alone would not show two
    // channels being swapped, which is what the next loop is for.
    for (std::uint32_t i = 0; i < 256; ++i) v.push_back(i * 0x01010101u);
    // Here the bytes of a pixel mostly differ: i = 2 gives 0x02FD0E1A. The multipliers 7 and 13
    // are odd, so modulo 256 each byte still takes all 256 values.
    for (std::uint32_t i = 0; i < 256; ++i) v.push_back(i << 24 | (255 - i) << 16 | (i * 7 & 255) << 8 | (i * 13 & 255));
    // Palette colours in the layouts' usual places, so records appear.
    for (int i = 0; i < 256; ++i)
        if (const auto c = colorOfIndex(i)) v.push_back(std::uint32_t(c->r) << 16 | std::uint32_t(c->g) << 8 | c->b);
    while (v.size() % std::size_t(width)) v.push_back(random());
    return v;
}

// inFile false: the file has no masks, m is the layout it stands for.
void checkMaskLayout(const MaskLayout& m, int headerSize, bool inFile = true) {
    // The 65536 values of a 16-bit layout fill exactly 256 rows of 256 pixels.
    const int width = m.bits == 16 ? 256 : 64;
    RawPicture raw{width, 0, m.bits, samplePixels(m.bits, width), m.r, m.g, m.b, m.a, headerSize};
    // Only the file loses its masks. The expected colours below are still worked out from m, so
    // the decoder has to arrive at that layout by itself.
    if (!inFile) raw.rMask = raw.gMask = raw.bMask = raw.aMask = 0;
    raw.height = int(raw.pixels.size()) / width;
    // Alpha is expected from the file only at 32 bits with a header of 56 bytes or more, the first
    // size with room for an alpha mask. Otherwise the pixels are expected opaque, even where the
    // layout names an alpha field, as A1R5G5B5 does.
    const bool alpha = m.a && m.bits == 32 && headerSize >= 56;
    std::vector<std::uint32_t> want;
    for (const std::uint32_t v : raw.pixels)
        want.push_back((alpha ? eightBits(v, m.a) : 255u) << 24 | eightBits(v, m.r) << 16 | eightBits(v, m.g) << 8 |
                       eightBits(v, m.b));
    const std::string bytes = encodeRawBmp(raw);
    BmpProblem problem;
    const auto got = decodedArgb(bytes, &problem);
    ASSERT_EQ(problem, BmpProblem::None) << describeBmpProblem(problem);
    // The sizes must agree before the loop indexes got. An ASSERT that fails leaves only this
    // function, so the caller goes on with its next layout.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "pixel value " << std::hex << raw.pixels[i];
    // The converter compares colours alone: a pixel's alpha does not drop its record.
    for (std::uint32_t& v : want) v |= 0xFF000000u;
    // expectedPik skips pixels with alpha 0, hence the opaque copy: with the file's own alpha,
    // records the converter does write would be missing from the expected text.
    EXPECT_EQ(convertBytes(bytes), expectedPik(raw.width, raw.height, want));
}

TEST(BmpDecoding, SixteenBitMaskLayouts) {
    // Narrow fields depend on the repeating rule: green 5 in the 2-3-1 layout is 101, repeated to
    // 10110110, or 182. Fields of 8 bits or more keep their top 8 bits, and a zero mask gives 0 in
    // that channel.
    const MaskLayout layouts[] = {
        {"X1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0},
        {"A1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {"R5G6B5", 16, 0xF800, 0x07E0, 0x001F, 0},
        {"B5G6R5", 16, 0x001F, 0x07E0, 0xF800, 0},
        {"X4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0},
        {"A4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {"R6G5B5", 16, 0xFC00, 0x03E0, 0x001F, 0},
        {"R5G5B6", 16, 0xF800, 0x07C0, 0x003F, 0},
        {"2-3-1 in the low bits", 16, 0x0030, 0x000E, 0x0001, 0},
        {"3-3-2", 16, 0x00E0, 0x001C, 0x0003, 0},
        {"1-bit fields", 16, 0x0004, 0x0002, 0x0001, 0},
        {"8-8 with no blue", 16, 0xFF00, 0x00FF, 0, 0},
        {"R8G4B4", 16, 0xFF00, 0x00F0, 0x000F, 0},
        {"one 16-bit field as green", 16, 0, 0xFFFF, 0, 0},
        {"fields off byte boundaries, 7-7-2", 16, 0xFE00, 0x01FC, 0x0003, 0},
    };
    for (const int header : {40, 56, 108, 124})
        for (const MaskLayout& m : layouts) {
            SCOPED_TRACE(std::string(m.what) + ", header " + std::to_string(header));
            checkMaskLayout(m, header);
        }
}

TEST(BmpDecoding, ThirtyTwoBitMaskLayouts) {
    // Several fields here are wider than 8 bits, so low bits must be dropped: 0x201 in a 10-bit
    // field is 1000000001 and gives 10000000, or 128.
    std::vector<MaskLayout> layouts = {
        {"10-10-10 with 2 of alpha", 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
        {"10-10-10 blue first", 32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0},
        {"11-11-10", 32, 0xFFE00000, 0x001FFC00, 0x000003FF, 0},
        {"8-bit fields off byte boundaries", 32, 0x0FF00000, 0x000FF000, 0x00000FF0, 0},
        {"8-bit fields at bits 1, 9 and 17", 32, 0x01FE0000, 0x0001FE00, 0x000001FE, 0},
        {"6-bit fields", 32, 0x0003F000, 0x00000FC0, 0x0000003F, 0},
        {"5-6-5 in the high half", 32, 0xF8000000, 0x07E00000, 0x001F0000, 0},
        {"12-bit and 4-bit fields", 32, 0xFFF00000, 0x000F0000, 0x0000FFF0, 0x0000000F},
        {"one 32-bit field", 32, 0xFFFFFFFF, 0, 0, 0},
        {"16-bit fields", 32, 0xFFFF0000, 0x0000FFFF, 0, 0},
    };
    // Every order of byte-wide red, green and blue (and the spare byte as alpha).
    const char* names = "RGBX";
    // next_permutation stops after the last order in sequence, so the array has to start sorted
    // for all 24 orders to be visited.
    int order[4] = {0, 1, 2, 3};
    std::vector<std::string> labels;
    // The layouts keep c_str() pointers into these strings. Reserving room for all 4! = 24 labels
    // means the vector never moves them while it grows.
    labels.reserve(24);
    do {
        std::uint32_t mask[4];
        std::string label = "bytes from the low one: ";
        for (int byte = 0; byte < 4; ++byte) {
            // Position in the order is the byte, the value there is the channel. Order 2, 1, 0, 3
            // gives blue 0xFF, green 0xFF00, red 0xFF0000 and alpha 0xFF000000, labelled BGRX.
            mask[order[byte]] = 0xFFu << (8 * byte);
            label += names[order[byte]];
        }
        labels.push_back(label);
        layouts.push_back({labels.back().c_str(), 32, mask[0], mask[1], mask[2], mask[3]});
    } while (std::next_permutation(order, order + 4));
    // Size 52 holds the three colour masks but no alpha mask, so it sits just below the limit at
    // which checkMaskLayout expects alpha from the file.
    for (const int header : {40, 52, 56, 108, 124})
        for (const MaskLayout& m : layouts) {
            SCOPED_TRACE(std::string(m.what) + ", header " + std::to_string(header));
            checkMaskLayout(m, header);
        }
}

TEST(BmpDecoding, DefaultLayoutsWithoutMasks) {
    // 16 bits: 5-5-5; 32 bits: bytes B G R and an unused one, never alpha.
    for (const int header : {40, 124}) {
        SCOPED_TRACE(header);
        checkMaskLayout({"16-bit BI_RGB", 16, 0x7C00, 0x03E0, 0x001F, 0}, header, false);
        checkMaskLayout({"32-bit BI_RGB", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0}, header, false);
        // The top bytes 00, FF, 12 and AB must all come out as FF. A decoder that took them for
        // alpha would make the first pixel transparent.
        RawPicture raw{4, 1, 32, {0x00FFFFFFu, 0xFF000000u, 0x128000FFu, 0xAB7D00FFu}, 0, 0, 0, 0, header};
        EXPECT_EQ(decodedArgb(encodeRawBmp(raw)),
                  (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFF000000u, 0xFF8000FFu, 0xFF7D00FFu}));
    }
}

TEST(BmpDecoding, MaskLayoutsThatAreRefused) {
    // Each row breaks one rule. 0x7C01 has bit 0 apart from bits 10 to 14, 0x00F0F0 lacks bits 8
    // to 11, 0x1F0000 lies above a 16-bit pixel, and 0x81000000 joins bits 31 and 24 with nothing
    // between. The header size of 56 used below gives the alpha mask a place in the file.
    const MaskLayout layouts[] = {
        {"red not one run of bits", 16, 0x7C01, 0x03E0, 0x001E, 0},
        {"green with a gap", 32, 0xFF0000, 0x00F0F0, 0x00000F, 0},
        {"16-bit mask beyond 16 bits", 16, 0x1F0000, 0x07E0, 0x001F, 0},
        {"alpha not one run of bits", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0x81000000},
    };
    for (const MaskLayout& m : layouts) {
        SCOPED_TRACE(m.what);
        RawPicture raw{2, 1, m.bits, {1, 2}, m.r, m.g, m.b, m.a, 56};
        BmpProblem problem;
        decodedArgb(encodeRawBmp(raw), &problem);
        EXPECT_EQ(problem, BmpProblem::UnsupportedLayout);
        EXPECT_EQ(convertBytes(encodeRawBmp(raw)), "failed");
    }
}

// Mapped and unmapped colours, few enough for a 4-bit table.
TestPicture sixteenColours(int width, int height) {
    // Indices 10, 27, 44 and so on are tried until 14 of them have a colour. The two fixed colours
    // after the loop fill the table to 16 entries, the most a 4-bit pixel can name.
    std::vector<Rgb> colours;
    for (int i = 10; colours.size() < 14; i += 17)
        if (const auto c = colorOfIndex(i)) colours.push_back(*c);
    colours.push_back({125, 0, 255});
    colours.push_back({1, 2, 3});
    TestPicture p{width, height, {}};
    // Every third row holds a colour for five columns, which makes runs. In the other rows the
    // entry moves by y + 7 per column: row 1 goes 3, 11, 3, 11. The RLE formats so meet both
    // repeated and changing pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(colours[std::size_t(y % 3 == 0 ? (x / 5 + y) : (x * 7 + y * 3 + x * y)) % colours.size()]);
    return p;
}

TEST(BmpDecoding, EveryFormatGivesThePicturesPixels) {
    // twoColours marks the formats whose picture must be cut down to two colours before it is
    // encoded.
    struct Case {
        const char* what;
        BmpLayout layout;
        bool twoColours;
    };
    const Case cases[] = {
        {"1-bit", {BmpFormat::Bits1}, true},          {"1-bit top-down", {BmpFormat::Bits1, 40, true}, true},
        {"1-bit, 12-byte header", {BmpFormat::Bits1, 12}, true},
        {"2-bit", {BmpFormat::Bits2}, true},          {"4-bit", {BmpFormat::Bits4}, false},
        {"4-bit top-down", {BmpFormat::Bits4, 40, true}, false},
        {"4-bit, 64-byte header", {BmpFormat::Bits4, 64}, false},
        {"RLE4", {BmpFormat::Rle4}, false},           {"8-bit", {BmpFormat::Bits8}, false},
        {"8-bit, 12-byte header", {BmpFormat::Bits8, 12}, false},
        {"RLE8", {BmpFormat::Rle8}, false},           {"RLE8, 124-byte header", {BmpFormat::Rle8, 124}, false},
        {"24-bit", {BmpFormat::Rgb24}, false},        {"24-bit top-down", {BmpFormat::Rgb24, 40, true}, false},
        {"24-bit, 12-byte header", {BmpFormat::Rgb24, 12}, false},
        {"32-bit", {BmpFormat::Rgb32}, false},        {"32-bit bitfields", {BmpFormat::Bitfields32, 52}, false},
    };
    // Heights around the lookup's tiles of rows, widths around its blocks of columns.
    const std::pair<int, int> sizes[] = {{1, 1}, {13, 7}, {3, 200}, {67, 129}, {700, 97}};
    for (const Case& c : cases)
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(w) + "x" + std::to_string(h));
            TestPicture p = sixteenColours(w, h);
            // Pixels unlike the first one turn white, leaving at most two colours. The first pixel
            // equals itself and keeps its value, so comparing against it stays right while the
            // loop rewrites the picture in place.
            if (c.twoColours)
                for (Rgb& px : p.pixels) px = px == p.pixels[0] ? px : Rgb{255, 255, 255};
            std::vector<std::uint32_t> want;
            for (const Rgb& px : p.pixels) want.push_back(argbOf(px));
            // The same bytes go to the decoder and to the converter, so a mismatch in the second
            // check alone points past the decoding.
            const std::string bytes = encodeBmp(p, c.layout);
            EXPECT_EQ(decodedArgb(bytes), want);
            EXPECT_EQ(convertBytes(bytes), expectedPik(w, h, want));
        }
}

// Every mapped colour, and colours one step off one in each channel (most of
// them unmapped, some sharing its red and green), in a random order.
TestPicture everyPaletteColourAndNeighbours(int width, int height, unsigned seed) {
    // Each mapped colour adds seven entries: itself and six neighbours. Picking evenly among them
    // keeps at least about one pixel in seven mapped.
    std::vector<Rgb> colours;
    for (int i = 0; i < 256; ++i)
        if (const auto c = colorOfIndex(i)) {
            colours.push_back(*c);
            // The cast wraps at the ends of the range: 0 - 1 becomes 255 and 255 + 1 becomes 0.
            // Such an entry is a far colour rather than a near one, but still a valid one.
            for (int d : {-1, 1}) {
                colours.push_back({std::uint8_t(c->r + d), c->g, c->b});
                colours.push_back({c->r, std::uint8_t(c->g + d), c->b});
                colours.push_back({c->r, c->g, std::uint8_t(c->b + d)});
            }
        }
    std::mt19937 random(seed);
    TestPicture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) p.pixels.push_back(colours[random() % colours.size()]);
    return p;
}

// The lookup walks tiles of rows and columns; every size around the tiles'
// edges, and any band of columns, gives what each pixel's colour says.
TEST(BmpDecoding, IndicesOfAnyBandOfColumnsMatchEachPixel) {
    // manyColours is for the formats that store colours directly. Those with a colour table get a
    // picture whose colours fit it.
    struct Case {
        const char* what;
        BmpLayout layout;
        bool manyColours;
    };
    const Case cases[] = {
        {"24-bit", {BmpFormat::Rgb24}, true},          {"24-bit top-down", {BmpFormat::Rgb24, 40, true}, true},
        {"32-bit", {BmpFormat::Rgb32}, true},          {"32-bit bitfields", {BmpFormat::Bitfields32, 52}, true},
        {"8-bit", {BmpFormat::Bits8}, false},          {"4-bit", {BmpFormat::Bits4}, false},
        {"1-bit top-down", {BmpFormat::Bits1, 40, true}, false}, {"RLE8", {BmpFormat::Rle8}, false},
    };
    // The sides fall just below, on and just above 64 and 128, with pictures one pixel wide or
    // high as the extremes.
    const std::pair<int, int> sizes[] = {{1, 65}, {63, 64}, {64, 63}, {65, 129}, {130, 1}, {129, 200}};
    std::mt19937 random(16);
    for (const Case& c : cases)
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(w) + "x" + std::to_string(h));
            // The seed comes from the size, 65129 for 65x129, so each size has its own picture and
            // a failure can be repeated.
            TestPicture p = c.manyColours ? everyPaletteColourAndNeighbours(w, h, unsigned(w * 1000 + h))
                                          : sixteenColours(w, h);
            if (c.layout.format == BmpFormat::Bits1)
                for (Rgb& px : p.pixels) px = px == p.pixels[0] ? px : Rgb{255, 255, 255};
            TempDir dir;
            writeFile(dir / "p.bmp", encodeBmp(p, c.layout));
            LoadedBmp bmp;
            ASSERT_EQ(loadBmp(dir / "p.bmp", bmp), BmpProblem::None);
            // The decoded pixels are the reference here, not the picture that was encoded. This
            // test sets the column lookup against bmpRowsArgb, whose own output is checked against
            // the source pixels in the test above.
            std::vector<std::uint32_t> argb(std::size_t(w) * std::size_t(h));
            bmpRowsArgb(bmp, 0, h, argb.data());
            // A pixel that is undefined or whose colour has no index is expected as 0. The lookup
            // has to write a value for every pixel, where expectedPik just leaves the record out.
            auto expected = [&](int x, int y) {
                const std::uint32_t v = argb[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                const auto i = indexOfColor(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
                return v >> 24 && i ? *i : 0;
            };
            // The full width and the last column alone are always tried, then four random bands.
            std::vector<std::pair<int, int>> bands = {{0, w}, {w - 1, 1}};
            for (int k = 0; k < 4; ++k) {
                const int x0 = int(random() % std::uint32_t(w));
                // x0 is below w, so w - x0 is at least 1 and the band ends inside the picture:
                // with w = 65 and x0 = 60 the count is 1 to 5.
                bands.push_back({x0, 1 + int(random() % std::uint32_t(w - x0))});
            }
            for (const auto& [x0, count] : bands) {
                // The output runs down each column in turn, so column i of the band starts at i *
                // h. The fill makes a cell that was never written show up, unless its index
                // happens to be 0xEE.
                std::vector<std::uint8_t> got(std::size_t(count) * std::size_t(h), 0xEE);
                indexColumns(bmp, x0, count, got.data());
                for (int i = 0; i < count; ++i)
                    for (int y = 0; y < h; ++y)
                        ASSERT_EQ(got[std::size_t(i) * std::size_t(h) + std::size_t(y)], expected(x0 + i, y))
                            << "band " << x0 << "+" << count << " at " << x0 + i << "," << y;
            }
            EXPECT_EQ(convertBytes(encodeBmp(p, c.layout)), expectedPik(w, h, argb));
        }
}

// An RLE8 file of a 4-entry table (black, white, 8000FF, 7D00FF) with the given stream.
std::string rle8File(int width, int height, const std::string& stream, bool rle4 = false) {
    // A 1x1 file supplies valid headers. Its table and pixel data are then replaced, and the
    // header fields that depend on them are set again.
    std::string bytes = encodeBmp(TestPicture{1, 1, {{0, 0, 0}}}, {rle4 ? BmpFormat::Rle4 : BmpFormat::Rle8});
    const std::uint32_t tableAt = 14 + 40;
    std::string table;
    // A table entry is stored as blue, green, red and a zero byte, so four entries take 16 bytes.
    for (const Rgb c : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{128, 0, 255}, Rgb{125, 0, 255}}) {
        table += char(c.b);
        table += char(c.g);
        table += char(c.r);
        table += '\0';
    }
    // Keeps the 54 bytes of headers. The file size is set after this join because it counts the
    // new table and stream too; the pixels start at 54 + 16 = 70.
    bytes = bytes.substr(0, tableAt) + table + stream;
    putLe32(bytes, bmpfield::kFileSize, std::uint32_t(bytes.size()));
    putLe32(bytes, bmpfield::kPixelOffset, tableAt + 16);
    putLe32(bytes, bmpfield::kWidth, std::uint32_t(width));
    putLe32(bytes, bmpfield::kHeight, std::uint32_t(height));
    // Offset 46 holds the number of colours in the table. With 4 here, the stream may name entries
    // 0 to 3.
    putLe32(bytes, 46, 4);
    return bytes;
}

TEST(BmpDecoding, PixelsAnRleStreamLeavesOutAreTransparent) {
    // K, W, P and V are table entries 0 to 3. The undefined pixel _ has the same colour bits as K
    // and differs only in its alpha of 0, so a decoder that painted gaps black would fail here.
    constexpr std::uint32_t K = 0xFF000000u, W = 0xFFFFFFFFu, P = 0xFF8000FFu, V = 0xFF7D00FFu, _ = 0;
    struct Case {
        const char* what;
        int width, height;
        // The streams contain zero bytes, so the literals carry the s suffix; built from a plain
        // literal, a string would end at the first zero.
        std::string stream;
        bool rle4;
        std::vector<std::uint32_t> rows;  // top row first
    };
    using namespace std::string_literals;
    // Streams fill the bottom row first, while rows lists the top one first. In the first case, 3
    // 1 paints three W at the bottom, 0 0 ends the line, 1 2 and 2 3 paint P V V above, and 0 1
    // ends the bitmap. In the delta case, one W leaves the position at column 1, and 0 2 1 1 moves
    // it to column 2 one row up. An absolute run of three RLE8 indices takes a padding byte to
    // reach an even length.
    const Case cases[] = {
        {"every pixel given", 3, 2, "\3\1\0\0\1\2\2\3\0\1"s, false, {P, V, V, W, W, W}},
        {"early end of line", 3, 2, "\1\1\0\0\2\2\0\0"s, false, {P, P, _, W, _, _}},
        {"early end of bitmap", 3, 2, "\3\2\0\1"s, false, {_, _, _, P, P, P}},
        {"end of bitmap at once", 2, 2, "\0\1"s, false, {_, _, _, _}},
        {"delta right and up", 4, 3, "\1\1\0\2\1\1\1\2\0\1"s, false, {_, _, _, _, _, _, P, _, W, _, _, _}},
        {"delta past the last row ends it", 2, 2, "\2\3\0\2\0\5"s, false, {_, _, V, V}},
        {"runs past the row end are cut", 2, 1, "\5\1\0\1"s, false, {W, W}},
        {"absolute run, padded", 4, 1, "\0\3\1\2\3\0\1\0\0\1"s, false, {W, P, V, K}},
        {"RLE4 runs alternate nibbles", 5, 1, "\5\x12\0\1"s, true, {W, P, W, P, W}},
        {"RLE4 absolute and early end", 6, 2, "\0\3\x23\x10\0\0\2\x11\0\1"s, true, {W, W, _, _, _, _, P, V, W, _, _, _}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = rle8File(c.width, c.height, c.stream, c.rle4);
        BmpProblem problem;
        EXPECT_EQ(decodedArgb(bytes, &problem), c.rows) << describeBmpProblem(problem);
        // Undefined pixels must leave no record in the converted file either.
        EXPECT_EQ(convertBytes(bytes), expectedPik(c.width, c.height, c.rows));
    }
}

TEST(BmpDecoding, RleStreamsThatAreRefused) {
    using namespace std::string_literals;
    // The picture is 2x2. The second stream fills the bottom row and then stops with the upper row
    // still due and no end of bitmap. The fourth promises five indices and holds two. The last
    // names entry 7 of a table of 4.
    const struct {
        const char* what;
        std::string stream;
        BmpProblem problem;
    } cases[] = {
        {"ends inside a run", "\2"s, BmpProblem::TruncatedData},
        {"ends after a line end before the last row", "\2\1\0\0"s, BmpProblem::TruncatedData},
        {"ends inside a delta", "\0\2\1"s, BmpProblem::TruncatedData},
        {"ends inside an absolute run", "\0\5\1\2"s, BmpProblem::TruncatedData},
        {"names an entry outside the table", "\1\7\0\1"s, BmpProblem::IndexOutsideTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // decodedArgb sets this on success as well as on refusal, so it needs no starting value.
        // The pixels it returns are not used.
        BmpProblem problem;
        decodedArgb(rle8File(2, 2, c.stream), &problem);
        EXPECT_EQ(problem, c.problem) << describeBmpProblem(problem);
    }
}

TEST(BmpDecoding, HugeRleWithOnlyAnEndGivesTheHeaderAlone) {
    // 64 bytes declaring 32768 x 8192 pixels: none defined, no record.
    const std::string bytes = rle8File(32768, 8192, std::string("\0\1", 2));
    // Only the converted text is checked. decodedArgb would need 32768 * 8192 * 4 bytes, 1 GiB,
    // for the whole picture alone.
    EXPECT_EQ(convertBytes(bytes), "32768 8192\r\n");
}

TEST(BmpDecoding, EachRefusalNamesItsReason) {
    using Mutation = std::function<void(std::string&)>;
    // The mutations run after these lambdas have returned, so the offset and the value are
    // captured by copy.
    auto set32 = [](std::size_t at, std::uint32_t v) -> Mutation { return [=](std::string& b) { putLe32(b, at, v); }; };
    auto set16 = [](std::size_t at, std::uint16_t v) -> Mutation { return [=](std::string& b) { putLe16(b, at, v); }; };
    using namespace bmpfield;
    // Each mutation spoils one thing in an otherwise valid 2x1 file. Height 0xFFFFFFFB is -5, a
    // top-down picture, which RLE does not allow. Offset 20 lies inside the headers. A 24-bit row
    // is 6 bytes padded to 8, so cutting 3 bytes loses pixel data and not just padding. A table
    // count of 1 leaves one of the two colours outside the table.
    const struct {
        BmpLayout base;
        Mutation mutate;
        BmpProblem problem;
    } cases[] = {
        {{BmpFormat::Rgb24}, [](std::string& b) { b[0] = 'X'; }, BmpProblem::NotBmp},
        {{BmpFormat::Rgb24}, set32(kHeaderSize, 41), BmpProblem::HeaderSize},
        {{BmpFormat::Rgb24}, set16(kPlanes, 2), BmpProblem::Planes},
        {{BmpFormat::Rgb24}, set16(kBitCount, 3), BmpProblem::DepthCompression},
        {{BmpFormat::Rgb24}, set32(kCompression, 4), BmpProblem::DepthCompression},
        {{BmpFormat::Rgb24}, set32(kWidth, 0), BmpProblem::Width},
        {{BmpFormat::Rgb24}, set32(kHeight, 0), BmpProblem::Height},
        {{BmpFormat::Rgb24}, set32(kWidth, 40000), BmpProblem::TooLarge},
        {{BmpFormat::Rle8}, set32(kHeight, 0xFFFFFFFBu), BmpProblem::TopDownCompressed},
        {{BmpFormat::Rgb24}, set32(kPixelOffset, 20), BmpProblem::PixelOffset},
        {{BmpFormat::Rgb24}, [](std::string& b) { b.resize(b.size() - 3); }, BmpProblem::TruncatedData},
        {{BmpFormat::Bits8}, set32(46, 1), BmpProblem::IndexOutsideTable},
    };
    std::set<std::string> descriptions;
    for (const auto& c : cases) {
        const char* words = describeBmpProblem(c.problem);
        SCOPED_TRACE(words);
        std::string bytes = encodeBmp(TestPicture{2, 1, {{0, 0, 0}, {255, 255, 255}}}, c.base);
        c.mutate(bytes);
        LoadedBmp bmp;
        TempDir dir;
        writeFile(dir / "p.bmp", bytes);
        EXPECT_EQ(loadBmp(dir / "p.bmp", bmp), c.problem);
        descriptions.insert(words);
    }
    // Plain lower-case words, a different text for each reason.
    for (const std::string& d : descriptions) {
        EXPECT_FALSE(d.empty());
        EXPECT_TRUE(d[0] >= 'a' && d[0] <= 'z') << d;
    }
    // Twelve cases give eleven texts, because the depth and the compression cases share one
    // reason. A new case with a new reason has to raise this number.
    EXPECT_EQ(descriptions.size(), 11u);
    TempDir dir;
    LoadedBmp bmp;
    EXPECT_EQ(loadBmp(dir / "missing.bmp", bmp), BmpProblem::NotFound);
    // The directory exists but is no file, which must be told apart from the missing path above.
    EXPECT_EQ(loadBmp(dir.path, bmp), BmpProblem::NotRegularFile);
}

TEST(BmpDecoding, AColourTableLongerThanTheFileIsRefusedAsSuch) {
    // The header check passes; the decoder finds the table cut short.
    std::string bytes = encodeBmp(TestPicture{2, 1, {{0, 0, 0}, {255, 255, 255}}}, {BmpFormat::Bits8});
    // 256 entries of 4 bytes from byte 54 would reach byte 1078, far more than a two-pixel picture
    // needs.
    putLe32(bytes, 46, 256);
    BmpHeaderInfo info;
    // The check sees at most the first kBmpHeadBytes bytes and gets the full size separately. Its
    // None here and the refusal by loadBmp below together fix which of the two steps reports the
    // short table.
    EXPECT_EQ(checkBmpHeader(reinterpret_cast<const unsigned char*>(bytes.data()), std::min(bytes.size(), kBmpHeadBytes),
                             bytes.size(), info),
              BmpProblem::None);
    TempDir dir;
    writeFile(dir / "p.bmp", bytes);
    LoadedBmp bmp;
    EXPECT_EQ(loadBmp(dir / "p.bmp", bmp), BmpProblem::ColourTable);
}

}  // namespace
