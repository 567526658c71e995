/*
 * Checks the 256-entry palette from both sides: index to colour and back, and the colour shown on
 * the screen for each index. The first tests establish which indices have a colour of their own
 * and that the mapping back is exact, with no nearest match. The later ones compare the display
 * colours with that mapping and then rebuild the 216 ring entries from their levels, so a wrong
 * entry fails even when both lookups agree with each other.
 */
#include <gtest/gtest.h>

#include "Palette.hpp"

using namespace pixelmoor;

namespace {

std::uint32_t hex(const Rgb& c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

// The way back must give the same index, so no two mapped indices may share a colour.
TEST(Palette, EveryMappedIndexRoundTrips) {
    int mapped = 0;
    for (int i = 0; i < 256; ++i) {
        const auto c = colorOfIndex(i);
        if (!c) continue;
        ++mapped;
        const auto back = indexOfColor(c->r, c->g, c->b);
        ASSERT_TRUE(back.has_value()) << i;
        EXPECT_EQ(*back, i);
    }
    // 256 entries less the 11 without a colour: 0, 31 and 247 to 255.
    EXPECT_EQ(mapped, 245);
}

TEST(Palette, DisplayOnlyAndOutOfRangeIndicesHaveNoColour) {
    for (long i : {0L, 31L, 247L, 248L, 250L, 255L, -1L, 256L, 100000L}) EXPECT_FALSE(colorOfIndex(i).has_value()) << i;
}

TEST(Palette, ListedColoursOfIndices) {
    const struct {
        int index;
        std::uint32_t color;
    } cases[] = {{16, 0x000000}, {15, 0xFFFFFF}, {30, 0xE3E3E3}, {34, 0x8000FF}, {1, 0x0000AA},
                 {6, 0xAA5500}, {32, 0x0000FF}, {104, 0x000071}, {227, 0x3C2C41}, {246, 0x2C3441}};
    for (const auto& c : cases) {
        ASSERT_TRUE(colorOfIndex(c.index)) << c.index;
        EXPECT_EQ(hex(*colorOfIndex(c.index)), c.color) << c.index;
    }
}

TEST(Palette, ListedIndicesOfColours) {
    const struct {
        std::uint32_t color;
        int index;  // -1: none
    } cases[] = {{0x000000, 16}, {0xFFFFFF, 15}, {0x8000FF, 34}, {0x7D00FF, -1}, {0xFF007D, 38},
                 {0x2C3041, -1}, {0x3C2C41, 227}, {0x412C3C, 229}, {0x123456, -1}, {0x000001, -1}};
    for (const auto& c : cases) {
        // The casts keep the low byte: 0x8000FF gives 0x80, then 0x8000 cut to 0x00, then 0xFF.
        const auto i = indexOfColor(std::uint8_t(c.color >> 16), std::uint8_t(c.color >> 8), std::uint8_t(c.color));
        // In the other branch 0 can stand for "no index", because none of the listed indices is 0.
        if (c.index < 0)
            EXPECT_FALSE(i.has_value()) << std::hex << c.color;
        else
            EXPECT_EQ(i.value_or(0), c.index) << std::hex << c.color;
    }
}

TEST(Palette, DisplayColoursCoverTheUnmappedEntries) {
    EXPECT_EQ(hex(displayColor(0)), 0x000000u);
    // White is shown here too, but looking up white gives 15.
    EXPECT_EQ(hex(displayColor(31)), 0xFFFFFFu);
    EXPECT_EQ(hex(displayColor(247)), 0x2C3041u);
    for (int i = 248; i < 256; ++i) EXPECT_EQ(hex(displayColor(std::uint8_t(i))), 0u);
    for (int i = 0; i < 256; ++i)
        if (auto c = colorOfIndex(i)) {
            EXPECT_EQ(*c, displayColor(std::uint8_t(i)));
        }
}

// The rings follow their five levels; a typo in the literal table shows here.
TEST(Palette, RingsFollowTheirLevels) {
    const std::uint8_t levels[9][5] = {
        {0x00, 0x41, 0x7D, 0xBE, 0xFF}, {0x7D, 0x9E, 0xBE, 0xDF, 0xFF}, {0xB6, 0xC7, 0xDB, 0xEB, 0xFF},
        {0x00, 0x1C, 0x38, 0x55, 0x71}, {0x38, 0x45, 0x55, 0x61, 0x71}, {0x51, 0x59, 0x61, 0x69, 0x71},
        {0x00, 0x10, 0x20, 0x30, 0x41}, {0x20, 0x28, 0x30, 0x38, 0x41}, {0x2C, 0x30, 0x34, 0x3C, 0x41}};
    // Each triple picks the level of red, green and blue, and from one step to the next a single
    // channel moves by one level.
    const int order[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
                              {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
                              {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    for (int ring = 0; ring < 9; ++ring)
        for (int k = 0; k < 24; ++k) {
            // Runs from 32 to 247. Index 227 is 32 + 24 * 8 + 3, so the last ring with order {3,
            // 0, 4} gives 0x3C2C41.
            const int index = 32 + 24 * ring + k;
            Rgb want{levels[ring][order[k][0]], levels[ring][order[k][1]], levels[ring][order[k][2]]};
            // The one entry off its levels, which would give 0x7D00FF.
            if (index == 34) want = Rgb{0x80, 0x00, 0xFF};
            EXPECT_EQ(displayColor(std::uint8_t(index)), want) << index;
        }
}

}  // namespace
