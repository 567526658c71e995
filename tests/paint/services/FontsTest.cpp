/*
 * Checks the drawn shapes of the bitmap font and the small font. A FontView hides how each font
 * stores its bits, so the FontShape tests run once for each font and ask only for widths and
 * single pixels. Small helpers built on these two questions look for ink in rows and columns or
 * turn a glyph into text for comparison. The tests after the suite check what is particular to one
 * font, such as cell size, blank codes and the block character 219.
 */
#include "Fonts.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using namespace pixelmoor;

namespace {

// Both fonts share one vertical layout: capitals and digits in rows 0..6, the
// lower-case body in rows 2..6, descenders from row 7 down. The shape tests below
// run against either font through this view.
struct FontView {
    // Also ends the name of each test instance, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int height;
    int (*width)(unsigned char c);
    // Column 0 is the leftmost in both fonts, and col must be below width(c).
    bool (*pixel)(unsigned char c, int row, int col);
};

int bitmapWidth(unsigned char) { return kBitmapFontSize; }
// The leftmost column is the highest of eight bits: a row of 0x80 has ink in column 0 only.
bool bitmapPixel(unsigned char c, int row, int col) { return (bitmapGlyph(c)[row] >> (7 - col)) & 1; }

int smallWidth(unsigned char c) { return smallGlyph(c).width; }
bool smallPixel(unsigned char c, int row, int col) {
    const SmallGlyph& g = smallGlyph(c);
    // Rows are aligned to the right, so the top bit in use depends on the width: in a glyph 5
    // wide, column 0 is bit 4.
    return (g.rows[row] >> (g.width - 1 - col)) & 1;
}

// gtest finds this by its name and prints the font's name where it would otherwise print the bytes
// of the struct.
void PrintTo(const FontView& f, std::ostream* os) { *os << f.name; }

const FontView kBitmapView{"Bitmap", kBitmapFontSize, bitmapWidth, bitmapPixel};
const FontView kSmallView{"Small", kSmallFontHeight, smallWidth, smallPixel};

constexpr int kBaselineRow = 6;  // last row of capitals and digits
constexpr std::string_view kLettersAndDigits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDescenders = "gjpqy";
// Marks that may hang below the baseline besides the descenders.
constexpr std::string_view kLowMarks = ",;_|";
// i and j are in neither this list nor the next, so the height rules for lower case are not
// applied to them.
constexpr std::string_view kShortLowerCase = "acegmnopqrsuvwxyz";
constexpr std::string_view kTallLowerCase = "bdfhklt";
// Letters whose left stem runs the full cap height; a mirrored bit order shows here.
constexpr std::string_view kLeftStems = "BDEFHKLMNPRbhk";

bool contains(std::string_view set, unsigned char c) { return set.find(static_cast<char>(c)) != std::string_view::npos; }

bool rowUsed(const FontView& f, unsigned char c, int row) {
    for (int col = 0; col < f.width(c); ++col)
        if (f.pixel(c, row, col)) return true;
    return false;
}

// Both first and last are included.
bool rowsUsed(const FontView& f, unsigned char c, int first, int last) {
    for (int row = first; row <= last; ++row)
        if (rowUsed(f, c, row)) return true;
    return false;
}

bool columnUsed(const FontView& f, unsigned char c, int col) {
    for (int row = 0; row < f.height; ++row)
        if (f.pixel(c, row, col)) return true;
    return false;
}

// Each row ends with a line break, so glyphs of different widths give different text even when
// their ink is alike.
std::string picture(const FontView& f, unsigned char c) {
    std::string s;
    for (int row = 0; row < f.height; ++row) {
        for (int col = 0; col < f.width(c); ++col) s += f.pixel(c, row, col) ? 'X' : '.';
        s += '\n';
    }
    return s;
}

std::string shown(unsigned char c) { return "'" + std::string(1, static_cast<char>(c)) + "' (" + std::to_string(c) + ")"; }

class FontShape : public ::testing::TestWithParam<FontView> {};

TEST_P(FontShape, PrintableCharactersHaveInkAndSpaceHasNone) {
    const FontView& f = GetParam();
    EXPECT_FALSE(rowsUsed(f, ' ', 0, f.height - 1));
    for (unsigned c = 33; c <= 126; ++c) EXPECT_TRUE(rowsUsed(f, c, 0, f.height - 1)) << shown(c);
}

TEST_P(FontShape, LettersAndDigitsAreDistinct) {
    const FontView& f = GetParam();
    for (std::size_t i = 0; i < kLettersAndDigits.size(); ++i)
        for (std::size_t j = i + 1; j < kLettersAndDigits.size(); ++j) {
            const auto a = static_cast<unsigned char>(kLettersAndDigits[i]);
            const auto b = static_cast<unsigned char>(kLettersAndDigits[j]);
            EXPECT_NE(picture(f, a), picture(f, b)) << shown(a) << " and " << shown(b) << " look the same";
        }
}

TEST_P(FontShape, CapitalsAndDigitsFillTheCapHeight) {
    const FontView& f = GetParam();
    for (unsigned char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        EXPECT_TRUE(rowUsed(f, c, 0)) << shown(c);
        EXPECT_TRUE(rowUsed(f, c, kBaselineRow)) << shown(c);
    }
}

TEST_P(FontShape, OnlyDescendersAndLowMarksGoBelowTheBaseline) {
    const FontView& f = GetParam();
    for (unsigned c = 32; c <= 126; ++c) {
        const bool below = rowsUsed(f, c, kBaselineRow + 1, f.height - 1);
        if (contains(kDescenders, c)) {
            // A descender must go below the baseline, a low mark may or may not, and the remaining
            // characters must not.
            EXPECT_TRUE(below) << shown(c) << " needs its descender";
        } else if (!contains(kLowMarks, c)) {
            EXPECT_FALSE(below) << shown(c) << " hangs below the baseline";
        }
    }
}

TEST_P(FontShape, LowerCaseBodyKeepsOneHeight) {
    const FontView& f = GetParam();
    for (unsigned char c : kShortLowerCase) {
        // Rows 0 and 1 stay empty and row 2 has ink, so these letters line up at the top when they
        // stand side by side.
        EXPECT_FALSE(rowsUsed(f, c, 0, 1)) << shown(c) << " reaches into the ascender rows";
        EXPECT_TRUE(rowUsed(f, c, 2)) << shown(c) << " does not reach the x-height";
    }
    for (unsigned char c : kTallLowerCase) EXPECT_TRUE(rowsUsed(f, c, 0, 1)) << shown(c) << " lacks its ascender";
}

TEST_P(FontShape, StemsStandOnTheLeft) {
    const FontView& f = GetParam();
    for (unsigned char c : kLeftStems)
        for (int row = 0; row <= kBaselineRow; ++row) EXPECT_TRUE(f.pixel(c, row, 0)) << shown(c) << " row " << row;
}

// The last argument names the instances, so a failure reads Fonts/FontShape and the test, then
// /Bitmap or /Small, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Fonts, FontShape, ::testing::Values(kBitmapView, kSmallView),
                         [](const ::testing::TestParamInfo<FontView>& info) { return std::string(info.param.name); });

TEST(BitmapFont, BlockIsFullAndUndrawnCodesAreBlank) {
    for (int row = 0; row < kBitmapFontSize; ++row) EXPECT_EQ(bitmapGlyph(219)[row], 0xFF) << "row " << row;
    // A character is an unsigned char, so each of the 256 codes can be asked for and must have a
    // glyph, even if a blank one.
    for (unsigned c = 0; c < 256; ++c) {
        if ((c >= 32 && c <= 126) || c == 219) continue;
        for (int row = 0; row < kBitmapFontSize; ++row) EXPECT_EQ(bitmapGlyph(c)[row], 0) << "code " << c;
    }
}

TEST(BitmapFont, TextLeavesTheRightColumnFree) {
    // Cells are set side by side without extra space, so this empty column is what separates two
    // letters. The block is left out because it fills its cell.
    for (unsigned c = 32; c <= 126; ++c) EXPECT_FALSE(columnUsed(kBitmapView, c, 7)) << shown(c);
}

TEST(SmallFont, GlyphsFitTheTextCell) {
    // Advance is width + 1 and text is laid out in 8-pixel cells.
    for (unsigned c = 0; c < 256; ++c) {
        // smallPixel() never reads bits at or above the width, so stray ones would pass the shape
        // tests and are looked for here in the raw rows. A width of at least 1 also keeps its
        // shift from going negative.
        const SmallGlyph& g = smallGlyph(c);
        ASSERT_GE(g.width, 1) << "code " << c;
        ASSERT_LE(g.width, 7) << "code " << c;
        for (int row = 0; row < kSmallFontHeight; ++row)
            EXPECT_EQ(g.rows[row] >> g.width, 0) << "code " << c << " has bits outside its width in row " << row;
    }
}

// With ink in the first and last column, the gap between two characters is just the one pixel the
// advance adds.
TEST(SmallFont, InkSpansTheWholeWidth) {
    std::vector<unsigned> codes{219};
    for (unsigned c = 33; c <= 126; ++c) codes.push_back(c);
    for (unsigned c : codes) {
        EXPECT_TRUE(columnUsed(kSmallView, c, 0)) << shown(c) << " starts with an empty column";
        EXPECT_TRUE(columnUsed(kSmallView, c, smallGlyph(c).width - 1)) << shown(c) << " ends with an empty column";
    }
}

TEST(SmallFont, BlockSpaceAndUndrawnCodes) {
    const SmallGlyph& block = smallGlyph(219);
    EXPECT_EQ(block.width, 6);
    // 0x3F is six set bits, the full width of the block.
    for (int row = 0; row < kSmallFontHeight; ++row) EXPECT_EQ(block.rows[row], 0x3F) << "row " << row;

    for (unsigned c = 0; c < 256; ++c) {
        // The range starts after 32, unlike in the bitmap font's test, so the space is checked
        // here as one of the blank glyphs 3 wide.
        if ((c > 32 && c <= 126) || c == 219) continue;
        const SmallGlyph& g = smallGlyph(c);
        EXPECT_EQ(g.width, 3) << "code " << c;
        for (int row = 0; row < kSmallFontHeight; ++row) EXPECT_EQ(g.rows[row], 0) << "code " << c;
    }
}

TEST(SmallFont, NarrowMarksStayNarrow) {
    // These fill status lines ("Waiting...", "File not found!") and must not spread them.
    for (unsigned char c : std::string_view("i.:!'|")) EXPECT_LE(smallGlyph(c).width, 2) << shown(c);
}

}  // namespace
