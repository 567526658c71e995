#pragma once
// The nearest of the palette's mapped colours to any 24-bit colour, by
// Euclidean distance in OKLab, a colour space in which equal distances look
// about equally different. Display-only indices are never chosen; ties go to
// the lower index.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Palette.hpp"

namespace pixelmoor {

struct Oklab {
    float l = 0, a = 0, b = 0;
};

// sRGB component 0..255 to linear light 0..1: linearOfByte(v) = linearTable()[v].
const float* linearTable();
inline float linearOfByte(std::uint8_t v) { return linearTable()[v]; }
Oklab oklabOf(Rgb c);
float oklabDistanceSquared(const Oklab& p, const Oklab& q);

// The reference: every mapped colour compared. key = r << 16 | g << 8 | b.
std::uint8_t nearestIndexBruteForce(std::uint32_t key);

// The fast lookup: the colour cube cut into 32 x 32 x 32 cells, each with the
// few mapped colours that can be nearest to some colour in it, and every answer
// kept in a table of 2^24 bytes (pages of it made only where colours fall).
// A cell's colours are found when one of its colours is first looked up, so a
// small picture pays only for the cells it touches.
struct NearestTable {
    // 2^24 bytes, 0 = not looked up yet (index 0 is never chosen), cell after
    // cell: colours near each other share cache lines and pages.
    std::uint8_t* answers = nullptr;
    // Per cell, once found: a count, then that many indices, ascending.
    std::unique_ptr<std::atomic<const std::uint8_t*>[]> cells;
};
struct NearestTableRelease {
    void operator()(NearestTable* t) const;
};
using NearestLookup = std::unique_ptr<NearestTable, NearestTableRelease>;
NearestLookup makeNearestLookup();

// Finds and keeps the answers of the 8 colours that share key's red, green and
// blue but for its low 3 bits (they lie side by side in the table, and colours
// met together come in such runs); returns key's.
std::uint8_t lookUpNearest(NearestTable& t, std::uint32_t key);

// For a big picture: the table's pages not yet touched come as large pages
// where the system has them. Its colours, dithered, scatter over the whole
// table, and small pages' address translations would not fit the processor's
// cache of them; a small picture is quicker on small pages, of which it
// touches few.
void preferLargePages(NearestTable& t);

// Safe to call from several threads on one lookup. The answer once found is
// kept, so the common case is one byte read (inlined into per-pixel loops).
// The place of a colour's answer: the cell's number (the top 5 bits of R, G,
// B), then the low 3 bits of each.
inline std::uint32_t answerSlot(std::uint32_t key) {
    const std::uint32_t high = (key >> 3) & 0x1F1F1F, low = key & 0x070707;
    return ((high >> 6 & 0x7C00) | (high >> 3 & 0x3E0) | (high & 0x1F)) << 9 | (low >> 10 & 0x1C0) | (low >> 5 & 0x38) | (low & 7);
}

// An answer read and kept by several threads at once: relaxed atomic byte
// accesses (plain moves), through the compiler's built-ins since the browser
// build's standard library has no std::atomic_ref.
inline std::uint8_t loadAnswer(const std::uint8_t& slot) { return __atomic_load_n(&slot, __ATOMIC_RELAXED); }
inline void keepAnswer(std::uint8_t& slot, std::uint8_t i) { __atomic_store_n(&slot, i, __ATOMIC_RELAXED); }

inline std::uint8_t nearestIndex(NearestTable& t, std::uint32_t key) {
    key &= 0xFFFFFF;
    const std::uint8_t i = loadAnswer(t.answers[answerSlot(key)]);
    return i ? i : lookUpNearest(t, key);
}

}  // namespace pixelmoor
