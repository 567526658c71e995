// The nearest-colour lookup against brute force, and the three colour modes of
// bmp2pik's argument mode on small pictures.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "BmpTestWriter.hpp"
#include "ColourMapping.hpp"
#include "NearestColour.hpp"
#include "PictureToRaster.hpp"
#include "PixelsToRecords.hpp"
#include "RasterFile.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

std::uint32_t keyOf(Rgb c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }
std::uint32_t opaque(Rgb c) { return 0xFF000000u | keyOf(c); }

bool displayOnly(std::uint8_t i) { return i == 0 || i == 31 || i >= 247; }

// On small pages only, and switched to large ones halfway as a big picture
// does it, with answers already kept on the small ones.
TEST(NearestColour, FastLookupAgreesWithBruteForceOnARandomSample) {
    for (const bool large : {false, true}) {
        const NearestLookup lookup = makeNearestLookup();
        std::mt19937 random(1234);
        for (int k = 0; k < 300000; ++k) {
            if (large && k == 150000) preferLargePages(*lookup);
            const std::uint32_t key = random() & 0xFFFFFF;
            ASSERT_EQ(nearestIndex(*lookup, key), nearestIndexBruteForce(key)) << std::hex << key << (large ? " large" : "");
        }
        if (!large) continue;
        // Every answer, kept before or after, is still there.
        random.seed(1234);
        for (int k = 0; k < 300000; ++k) {
            const std::uint32_t key = random() & 0xFFFFFF;
            ASSERT_EQ(loadAnswer(lookup->answers[answerSlot(key)]), nearestIndexBruteForce(key)) << std::hex << key;
        }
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

// A lookup may keep the answers of colours beside the one asked for (those
// of its row of the table): each one kept is brute force's, whichever colour
// of the row was asked first, also where a row holds mapped colours and near
// black, where the quick OKLab is not trusted.
TEST(NearestColour, EveryAnswerKeptBesideTheOneAskedIsBruteForces) {
    std::vector<std::uint32_t> asked;
    std::mt19937 random(4321);
    for (int k = 0; k < 300; ++k) asked.push_back(random() & 0xFFFFFF);
    for (int k = 0; k < 300; ++k) asked.push_back(random() & 0x070707);  // near black
    for (int i = 1; i < 256; i += 3) asked.push_back(keyOf(standardPalette()[std::size_t(i)].color) ^ (random() & 7));
    const NearestLookup lookup = makeNearestLookup();
    std::size_t checked = 0;
    for (const std::uint32_t key : asked) {
        nearestIndex(*lookup, key);
        // All blues of the asked colour's red and green.
        for (std::uint32_t b = 0; b < 256; ++b) {
            const std::uint32_t other = (key & 0xFFFF00) | b;
            const std::uint8_t kept = loadAnswer(lookup->answers[answerSlot(other)]);
            if (!kept) continue;
            ASSERT_EQ(kept, nearestIndexBruteForce(other)) << std::hex << other << " kept when " << key << " was asked";
            ++checked;
        }
    }
    EXPECT_GE(checked, asked.size());
}

// A fresh lookup finds each cell's candidates on first use: threads that need
// the same cells at once must all get brute force's answers.
TEST(NearestColour, AFreshLookupSharedByThreadsAgreesWithBruteForce) {
    const NearestLookup lookup = makeNearestLookup();
    std::vector<std::uint32_t> keys;
    std::mt19937 random(77);
    for (int k = 0; k < 40000; ++k) keys.push_back(random() & 0xFFFFFF);
    constexpr int kThreads = 6;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread in its own order, so that they meet on cells not yet made.
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::uint32_t key = keys[(k * std::size_t(2 * t + 1)) % keys.size()];
                wrong[std::size_t(t)] += nearestIndex(*lookup, key) != nearestIndexBruteForce(key);
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[std::size_t(t)], 0) << "thread " << t;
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

// The table the dither reads is built from where each byte starts: every step
// must give what the formula gives.
TEST(ColourMapping, LinearToByteTableIsTheFormulaAtEveryStep) {
    const std::uint8_t* table = linearToByteTable();
    int wrong = 0, firstWrong = -1;
    for (int i = 0; i <= kLinearSteps; ++i)
        if (table[i] != linearStepToByte(i)) {
            if (firstWrong < 0) firstWrong = i;
            ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "first at step " << firstWrong;
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[kLinearSteps], 255);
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

// The dithering as first written, one component at a time, kept as the oracle
// for the faster mapping: its indices are what bmp2pik --dither has always
// written. One band from row `first`, starting afresh; `here` holds the error
// for the next row, 3 floats a pixel after one pixel of margin.
struct ReferenceDither {
    NearestTable* nearest;
    int width, row;
    std::vector<float> here, next;

    ReferenceDither(NearestTable& t, int w, int first)
        : nearest(&t), width(w), row(first), here(std::size_t(w + 2) * 3, 0.0f), next(here) {}

    void mapRow(const std::uint32_t* argb, std::uint8_t* out) {
        constexpr int steps = 1 << 14;
        static const std::vector<std::uint8_t> toByte = [] {
            std::vector<std::uint8_t> t(steps + 1);
            for (int i = 0; i <= steps; ++i) {
                const double v = double(i) / steps;
                const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
                t[std::size_t(i)] = std::uint8_t(std::lround(std::clamp(s, 0.0, 1.0) * 255));
            }
            return t;
        }();
        const float* linear = linearTable();
        std::fill(next.begin(), next.end(), 0.0f);
        const int step = row++ % 2 == 0 ? 1 : -1;
        float carried[3] = {0, 0, 0};
        for (int k = 0, x = step > 0 ? 0 : width - 1; k < width; ++k, x += step) {
            const std::uint32_t p = argb[x];
            const std::int16_t exact = indexOfColorKey(p & 0xFFFFFF);
            if (p >> 24 == 0 || exact >= 0) {
                out[x] = p >> 24 == 0 ? 0 : std::uint8_t(exact);
                carried[0] = carried[1] = carried[2] = 0;
                continue;
            }
            float want[3];
            std::uint32_t key = 0;
            for (int c = 0; c < 3; ++c) {
                want[c] = std::clamp(linear[(p >> (16 - 8 * c)) & 0xFF] + here[std::size_t(3 * (x + 1) + c)] + carried[c],
                                     -0.5f, 1.5f);
                const float v = std::clamp(want[c], 0.0f, 1.0f);
                key = key << 8 | toByte[std::size_t(v * steps + 0.5f)];
            }
            out[x] = nearestIndex(*nearest, key);
            const Rgb chosen = standardPalette()[out[x]].color;
            const std::uint8_t components[3] = {chosen.r, chosen.g, chosen.b};
            for (int c = 0; c < 3; ++c) {
                const float e = want[c] - linearOfByte(components[c]);
                carried[c] = e * (7.0f / 16);
                next[std::size_t(3 * (x + 1 - step) + c)] += e * (3.0f / 16);
                next[std::size_t(3 * (x + 1) + c)] += e * (5.0f / 16);
                next[std::size_t(3 * (x + 1 + step) + c)] += e * (1.0f / 16);
            }
        }
        here.swap(next);
    }
};

std::vector<std::uint8_t> referenceDither(NearestTable& nearest, int width, int height, int first,
                                          const std::uint32_t* argb) {
    ReferenceDither d(nearest, width, first);
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height));
    for (std::size_t y = 0; y < std::size_t(height); ++y) d.mapRow(argb + y * std::size_t(width), &out[y * std::size_t(width)]);
    return out;
}

// The error a mapper carries to its next row, bit for bit the oracle's: even a
// difference of rounding that changes no index in a small picture would in a
// large one.
bool sameErrors(const RowMapper& m, const ReferenceDither& d) {
    for (std::size_t x = 0; x < std::size_t(d.width); ++x)
        for (std::size_t c = 0; c < 3; ++c) {
            const float a = m.errorHere[4 * (x + 1) + c], b = d.here[3 * (x + 1) + c];
            if (std::memcmp(&a, &b, sizeof a) != 0) return false;
        }
    return true;
}

// Pictures the oracle is compared on: noise over the whole cube, and smooth
// photo-like gradients with grain that reach black and white (where the wanted
// colour leaves the cube), both sprinkled with exact and transparent pixels.
enum class Kind { Noise, Photo };

std::vector<std::uint32_t> testPicture(Kind kind, int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> argb(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t p;
            if (kind == Kind::Noise) {
                p = 0xFF000000u | (random() & 0xFFFFFF);
            } else {
                const double u = double(x) / width, v = double(y) / height;
                auto channel = [&](double a) {
                    const double grain = double(random() % 9) - 4;
                    return std::uint32_t(std::clamp(a * 255 + grain, 0.0, 255.0));
                };
                p = 0xFF000000u | channel(u) << 16 | channel(std::sin(3 * u + 5 * v) * 0.5 + 0.5) << 8 | channel(1 - v * v);
            }
            const std::uint32_t roll = random() % 100;
            if (roll == 0) p &= 0xFFFFFF;  // fully transparent
            if (roll == 1) p = opaque(standardPalette()[1 + random() % 245].color);
            argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] = p;
        }
    return argb;
}

TEST(ColourMapping, DitheringGivesTheIndicesItAlwaysGave) {
    static const NearestLookup lookup = makeNearestLookup();
    const struct {
        Kind kind;
        int width, height, firstRow;
    } cases[] = {
        {Kind::Noise, 1, 7, 0}, {Kind::Noise, 2, 5, 1}, {Kind::Noise, 3, 9, 0},    {Kind::Noise, 97, 40, 0},
        {Kind::Photo, 64, 64, 0}, {Kind::Photo, 301, 83, 1}, {Kind::Photo, 640, 48, 256}, {Kind::Photo, 1024, 256, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.width << " x " << c.height << " from " << c.firstRow);
        const std::vector<std::uint32_t> argb = testPicture(c.kind, c.width, c.height, std::uint32_t(c.width * 31 + c.height));
        ReferenceDither reference(*lookup, c.width, c.firstRow);
        RowMapper m;
        startRows(m, ColourMode::Dither, c.width, c.firstRow, lookup.get());
        std::vector<std::uint8_t> out(std::size_t(c.width), 0xEE), expected(std::size_t(c.width));
        for (int y = 0; y < c.height; ++y) {
            const std::uint32_t* row = &argb[std::size_t(y) * std::size_t(c.width)];
            reference.mapRow(row, expected.data());
            mapRow(m, row, out.data());
            ASSERT_EQ(out, expected) << "row " << y;
            ASSERT_TRUE(sameErrors(m, reference)) << "row " << y;
        }
    }
}

// Rows of several bands mapped together give each band's own indices, also
// where the bands' rows differ in direction or mode (then they go in turn).
TEST(ColourMapping, RowsOfSeveralBandsTogetherGiveEachBandsIndices) {
    static const NearestLookup lookup = makeNearestLookup();
    const int width = 203, height = 12;
    const struct {
        std::vector<int> firstRows;
        std::vector<ColourMode> modes;
    } cases[] = {
        {{0, 256}, {ColourMode::Dither, ColourMode::Dither}},
        {{0, 256, 512}, {ColourMode::Dither, ColourMode::Dither, ColourMode::Dither}},
        {{0, 256, 512, 768}, {ColourMode::Dither, ColourMode::Dither, ColourMode::Dither, ColourMode::Dither}},
        {{0, 2, 4, 6, 8}, {ColourMode::Dither, ColourMode::Dither, ColourMode::Dither, ColourMode::Dither, ColourMode::Dither}},
        {{0, 256, 512, 768, 1024, 1280, 1536, 1792}, std::vector<ColourMode>(8, ColourMode::Dither)},
        {{0, 2, 4, 6, 8, 10, 12, 14, 16}, std::vector<ColourMode>(9, ColourMode::Dither)},
        {{0, 1, 2}, {ColourMode::Dither, ColourMode::Dither, ColourMode::Dither}},
        {{0, 256, 512}, {ColourMode::Dither, ColourMode::Nearest, ColourMode::Dither}},
        {{0, 256}, {ColourMode::Exact, ColourMode::Dither}},
    };
    for (const auto& c : cases) {
        const std::size_t bands = c.firstRows.size();
        SCOPED_TRACE(testing::Message() << bands << " bands, second from " << c.firstRows[1]);
        std::vector<std::vector<std::uint32_t>> pictures;
        std::vector<std::vector<std::uint8_t>> outs(bands, std::vector<std::uint8_t>(std::size_t(width * height)));
        std::vector<RowMapper> mappers(bands);
        for (std::size_t b = 0; b < bands; ++b) {
            pictures.push_back(testPicture(b % 2 ? Kind::Noise : Kind::Photo, width, height, std::uint32_t(b + 7)));
            startRows(mappers[b], c.modes[b], width, c.firstRows[b], lookup.get());
        }
        std::size_t records = 0;
        for (int y = 0; y < height; ++y) {
            std::vector<RowToMap> rows;
            for (std::size_t b = 0; b < bands; ++b)
                rows.push_back({&mappers[b], &pictures[b][std::size_t(y * width)], &outs[b][std::size_t(y * width)]});
            records += mapRowsTogether(rows.data(), int(rows.size()));
        }
        std::size_t expectedRecords = 0;
        for (std::size_t b = 0; b < bands; ++b) {
            std::vector<std::uint8_t> expected;
            if (c.modes[b] == ColourMode::Dither) {
                expected = referenceDither(*lookup, width, height, c.firstRows[b], pictures[b].data());
            } else {
                expected = mapPicture(c.modes[b], width, height, pictures[b]);
            }
            EXPECT_EQ(outs[b], expected) << "band " << b;
            expectedRecords += std::size_t(std::count_if(expected.begin(), expected.end(), [](std::uint8_t i) { return i != 0; }));
        }
        EXPECT_EQ(records, expectedRecords);
    }
}

// The whole argument mode against the oracle, on pictures of several bands
// (the last one short) with 1, 2 and all the cores this process may use: the
// bands go to threads and side by side in groups that depend on the cores,
// and the index plane is turned into columns by tiles with a rest.
struct CoresAllowed {
    cpu_set_t before;
    explicit CoresAllowed(int count) {
        ::sched_getaffinity(0, sizeof before, &before);
        if (count == 0) return;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < count; ++c)
            if (CPU_ISSET(c, &before)) CPU_SET(c, &fewer), ++taken;
        ::sched_setaffinity(0, sizeof fewer, &fewer);
    }
    ~CoresAllowed() { ::sched_setaffinity(0, sizeof before, &before); }
};

TEST(ColourMapping, ArgumentModeWritesTheOraclesRecordsOnAnyNumberOfCores) {
    static const NearestLookup lookup = makeNearestLookup();
    TempDir dir;
    const int width = 203, height = 2 * kDitherBandRows + 45;
    std::vector<std::uint32_t> argb = testPicture(Kind::Photo, width, height, 99);
    TestPicture picture{width, height, {}};
    for (std::uint32_t& p : argb) {
        p |= 0xFF000000u;  // a 24-bit BMP has no transparency
        picture.pixels.push_back({std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    }
    writeFile(dir / "in.bmp", encodeBmp(picture, BmpLayout{}));
    const struct {
        ColourMode mode;
        const char* option;
    } modes[] = {{ColourMode::Exact, nullptr}, {ColourMode::Nearest, "--nearest"}, {ColourMode::Dither, "--dither"}};
    for (const auto& m : modes) {
        std::vector<std::uint8_t> expected(argb.size());
        for (int first = 0; first < height; first += kDitherBandRows) {
            const int rows = std::min(kDitherBandRows, height - first);
            const std::size_t at = std::size_t(first) * std::size_t(width);
            const std::vector<std::uint8_t> band =
                m.mode == ColourMode::Dither
                    ? referenceDither(*lookup, width, rows, first, &argb[at])
                    : mapPicture(m.mode, width, rows, std::vector<std::uint32_t>(argb.begin() + std::ptrdiff_t(at),
                                                                               argb.begin() + std::ptrdiff_t(at) + width * rows));
            std::copy(band.begin(), band.end(), expected.begin() + std::ptrdiff_t(at));
        }
        RasterWriter w;
        ASSERT_EQ(createRaster(w, dir / "expected.PIK"), 0);
        ASSERT_EQ(writeHeader(w, width, height), 0);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (const std::uint8_t i = expected[std::size_t(y) * std::size_t(width) + std::size_t(x)]) {
                    ASSERT_EQ(writeRecord(w, x, y, i), 0);
                }
        ASSERT_EQ(closeRaster(w), 0);
        const std::string wanted = readFile(dir / "expected.PIK");
        for (const int cores : {1, 2, 0}) {
            SCOPED_TRACE(testing::Message() << (m.option ? m.option : "exact") << " on " << cores << " cores (0: all)");
            const CoresAllowed allowed(cores);
            const std::string out = dir / "out.PIK", in = dir / "in.bmp";
            std::vector<const char*> argv{"bmp2pik", "-q", "-o", out.c_str(), in.c_str()};
            if (m.option) argv.insert(argv.begin() + 1, m.option);
            ASSERT_EQ(runBmp2pikArguments(int(argv.size()), argv.data(), stdout, stderr), 0);
            EXPECT_TRUE(readFile(out) == wanted);
        }
    }
}

// One run of several pictures keeps one lookup for all of them: each picture
// must still get the records it gets from a lookup of its own.
TEST(ColourMapping, PicturesOfOneRunGetTheRecordsEachGetsAlone) {
    TempDir dir;
    const struct {
        int width, height;
        Kind kind;
        std::uint32_t seed;
    } pictures[] = {{16, 16, Kind::Noise, 3}, {16, 16, Kind::Photo, 4}, {300, 290, Kind::Photo, 5}, {40, 7, Kind::Noise, 6}};
    for (const char* option : {"--nearest", "--dither"}) {
        SCOPED_TRACE(option);
        const ColourMode mode = std::string(option) == "--dither" ? ColourMode::Dither : ColourMode::Nearest;
        std::vector<std::string> inputs, wanted;
        for (std::size_t k = 0; k < std::size(pictures); ++k) {
            const auto& p = pictures[k];
            const std::vector<std::uint32_t> argb = testPicture(p.kind, p.width, p.height, p.seed);
            TestPicture picture{p.width, p.height, {}};
            for (const std::uint32_t c : argb) picture.pixels.push_back({std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
            inputs.push_back(dir / ("p" + std::to_string(k) + ".bmp"));
            writeFile(inputs.back(), encodeBmp(picture, BmpLayout{}));
            const PixelRows rows = [&](int y0, int count, std::uint32_t* out) {
                for (std::size_t i = 0; i < std::size_t(count) * std::size_t(p.width); ++i)
                    out[i] = 0xFF000000u | argb[std::size_t(y0) * std::size_t(p.width) + i];
            };
            RasterWriter w;
            ASSERT_EQ(createRaster(w, dir / "alone.PIK"), 0);
            ASSERT_EQ(writeMappedPicture(w, p.width, p.height, mode, rows), 0);
            ASSERT_EQ(closeRaster(w), 0);
            wanted.push_back(readFile(dir / "alone.PIK"));
        }
        std::vector<const char*> argv{"bmp2pik", "-q", option};
        for (const std::string& in : inputs) argv.push_back(in.c_str());
        ASSERT_EQ(runBmp2pikArguments(int(argv.size()), argv.data(), stdout, stderr), 0);
        for (std::size_t k = 0; k < inputs.size(); ++k)
            EXPECT_TRUE(readFile(dir / ("p" + std::to_string(k) + ".PIK")) == wanted[k]) << inputs[k];
    }
}

}  // namespace
