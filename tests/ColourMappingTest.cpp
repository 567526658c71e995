// The nearest-colour lookup against brute force, and the three colour modes of
// bmp2pik's argument mode on small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ColourMapping.hpp"
#include "NearestColour.hpp"

namespace {

std::uint32_t keyOf(Rgb c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }
std::uint32_t opaque(Rgb c) { return 0xFF000000u | keyOf(c); }

bool displayOnly(std::uint8_t i) { return i == 0 || i == 31 || i >= 247; }

TEST(NearestColour, FastLookupAgreesWithBruteForceOnARandomSample) {
    const NearestLookup lookup = makeNearestLookup();
    std::mt19937 random(1234);
    for (int k = 0; k < 300000; ++k) {
        const std::uint32_t key = random() & 0xFFFFFF;
        ASSERT_EQ(nearestIndex(*lookup, key), nearestIndexBruteForce(key)) << std::hex << key;
    }
}

// Colours near the cube's edges and corners, where cells are most curved in OKLab.
TEST(NearestColour, FastLookupAgreesWithBruteForceOnTheCubesEdges) {
    const NearestLookup lookup = makeNearestLookup();
    const int levels[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 127, 128, 247, 248, 253, 254, 255};
    for (int r : levels)
        for (int g = 0; g < 256; ++g)
            for (int b : levels) {
                for (const std::uint32_t key : {std::uint32_t(r << 16 | g << 8 | b), std::uint32_t(g << 16 | r << 8 | b),
                                                std::uint32_t(r << 16 | b << 8 | g)})
                    ASSERT_EQ(nearestIndex(*lookup, key), nearestIndexBruteForce(key)) << std::hex << key;
            }
}

TEST(NearestColour, MappedColoursMapToThemselvesAndDisplayOnlyOnesNeverWin) {
    const NearestLookup lookup = makeNearestLookup();
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = standardPalette()[std::size_t(i)];
        const std::uint8_t found = nearestIndex(*lookup, keyOf(e.color));
        if (e.mapped) {
            EXPECT_EQ(found, i);
        }
        EXPECT_FALSE(displayOnly(found)) << i;
    }
    // (44, 48, 65), the colour of display-only 247, and its neighbours.
    for (int d = -2; d <= 2; ++d) EXPECT_FALSE(displayOnly(nearestIndex(*lookup, keyOf({44, std::uint8_t(48 + d), 65}))));
}

// Pairs the same RGB distance apart that look unequally different: the first
// pair must be nearer in OKLab than the second.
TEST(NearestColour, OklabDistanceFollowsPerceivedDifference) {
    const struct {
        Rgb a1, a2, b1, b2;
    } cases[] = {
        // A step of 20 among light greys looks smaller than among dark ones.
        {{200, 200, 200}, {220, 220, 220}, {20, 20, 20}, {40, 40, 40}},
        // A step of 60 in blue changes less than the same step in green.
        {{100, 100, 100}, {100, 100, 160}, {100, 100, 100}, {100, 160, 100}},
    };
    for (const auto& c : cases)
        EXPECT_LT(oklabDistanceSquared(oklabOf(c.a1), oklabOf(c.a2)), oklabDistanceSquared(oklabOf(c.b1), oklabOf(c.b2)));
    EXPECT_NEAR(oklabOf({255, 255, 255}).l, 1.0f, 1e-3);
    EXPECT_NEAR(oklabOf({0, 0, 0}).l, 0.0f, 1e-6);
}

std::vector<std::uint8_t> mapPicture(ColourMode mode, int width, int height, const std::vector<std::uint32_t>& argb,
                                     std::size_t* records = nullptr) {
    static const NearestLookup lookup = makeNearestLookup();
    RowMapper m;
    startRows(m, mode, width, 0, lookup.get());
    std::vector<std::uint8_t> out(argb.size());
    std::size_t n = 0;
    for (int y = 0; y < height; ++y) n += mapRow(m, &argb[std::size_t(y * width)], &out[std::size_t(y * width)]);
    if (records) *records = n;
    return out;
}

TEST(ColourMapping, ExactAndTransparentPixelsInEveryMode) {
    const Rgb mapped = standardPalette()[34].color, unmapped{125, 0, 255};
    const std::vector<std::uint32_t> row = {opaque(mapped), keyOf(mapped), opaque(unmapped), keyOf(unmapped),
                                            0x80000000u | keyOf(mapped)};
    const struct {
        ColourMode mode;
        std::vector<std::uint8_t> expected;
        std::size_t records;
    } cases[] = {
        {ColourMode::Exact, {34, 0, 0, 0, 34}, 2},
        {ColourMode::Nearest, {34, 0, 34, 0, 34}, 3},
        {ColourMode::Dither, {34, 0, 34, 0, 34}, 3},
    };
    for (const auto& c : cases) {
        std::size_t records = 0;
        EXPECT_EQ(mapPicture(c.mode, 5, 1, row, &records), c.expected) << int(c.mode);
        EXPECT_EQ(records, c.records);
    }
}

// A flat area of one colour (not one of the few very light ones whose nearest
// colours all lack red: there the red error is clipped away): dithering mixes palette colours whose average, in
// linear light, is that colour; the nearest mode takes one colour throughout.
TEST(ColourMapping, DitheringKeepsTheAverageColour) {
    const int w = 64, h = 64;
    for (const Rgb colour : {Rgb{90, 140, 200}, Rgb{150, 100, 120}, Rgb{60, 90, 70}, Rgb{180, 170, 120}, Rgb{200, 120, 40}, Rgb{30, 30, 35}}) {
        SCOPED_TRACE(testing::Message() << int(colour.r) << "," << int(colour.g) << "," << int(colour.b));
        const std::vector<std::uint32_t> flat(std::size_t(w * h), opaque(colour));
        const std::vector<std::uint8_t> dithered = mapPicture(ColourMode::Dither, w, h, flat);
        double sum[3] = {0, 0, 0};
        std::vector<bool> used(256);
        for (std::uint8_t i : dithered) {
            ASSERT_FALSE(displayOnly(i));
            used[i] = true;
            const Rgb c = standardPalette()[i].color;
            sum[0] += linearOfByte(c.r);
            sum[1] += linearOfByte(c.g);
            sum[2] += linearOfByte(c.b);
        }
        const std::uint8_t want[3] = {colour.r, colour.g, colour.b};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(sum[k] / (w * h), linearOfByte(want[k]), 0.004) << k;
        EXPECT_GT(std::count(used.begin(), used.end(), true), 1);
        const std::vector<std::uint8_t> nearest = mapPicture(ColourMode::Nearest, w, h, flat);
        EXPECT_EQ(std::count(nearest.begin(), nearest.end(), nearest[0]), w * h);
        EXPECT_EQ(nearest[0], nearestIndexBruteForce(keyOf(colour)));
    }
}

// Even rows are walked left to right, odd ones right to left: after a row of
// exact pixels (which pass no error on), a flat row dithers into the mirror
// image of the same row walked first.
TEST(ColourMapping, DitheringWalksTheRowsInTurn) {
    const int w = 9;
    const Rgb colour{90, 140, 200};
    const std::vector<std::uint32_t> flatRow(std::size_t(w), opaque(colour));
    const std::vector<std::uint8_t> firstRow = mapPicture(ColourMode::Dither, w, 1, flatRow);
    std::vector<std::uint32_t> picture(std::size_t(w), opaque(standardPalette()[40].color));
    picture.insert(picture.end(), flatRow.begin(), flatRow.end());
    const std::vector<std::uint8_t> out = mapPicture(ColourMode::Dither, w, 2, picture);
    const std::vector<std::uint8_t> secondRow(out.begin() + w, out.end());
    EXPECT_EQ(std::vector<std::uint8_t>(firstRow.rbegin(), firstRow.rend()), secondRow);
    EXPECT_NE(firstRow, std::vector<std::uint8_t>(firstRow.rbegin(), firstRow.rend()));  // the check can tell
    EXPECT_EQ(firstRow[0], nearestIndexBruteForce(keyOf(colour)));
}

}  // namespace
