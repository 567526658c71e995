#pragma once
// The nearest of the palette's mapped colours to any 24-bit colour, by
// Euclidean distance in OKLab, a colour space in which equal distances look
// about equally different. Display-only indices are never chosen; ties go to
// the lower index.
#include <cstdint>
#include <memory>

#include "Palette.hpp"

struct Oklab {
    float l = 0, a = 0, b = 0;
};

// sRGB component 0..255 to linear light 0..1.
float linearOfByte(std::uint8_t v);
Oklab oklabOf(Rgb c);
float oklabDistanceSquared(const Oklab& p, const Oklab& q);

// The reference: every mapped colour compared. key = r << 16 | g << 8 | b.
std::uint8_t nearestIndexBruteForce(std::uint32_t key);

// The fast lookup: the colour cube cut into 32 x 32 x 32 cells, each with the
// few mapped colours that can be nearest to some colour in it, and every answer
// kept in a table of 2^24 bytes (pages of it made only where colours fall).
struct NearestTable;
struct NearestTableRelease {
    void operator()(NearestTable* t) const;
};
using NearestLookup = std::unique_ptr<NearestTable, NearestTableRelease>;
NearestLookup makeNearestLookup();

// Safe to call from several threads on one lookup.
std::uint8_t nearestIndex(NearestTable& t, std::uint32_t key);
