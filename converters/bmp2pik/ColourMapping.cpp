#include "ColourMapping.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace pixelmoor {

std::uint8_t linearStepToByte(int step) {
    const double v = double(step) / kLinearSteps;
    const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return std::uint8_t(std::lround(std::clamp(s, 0.0, 1.0) * 255));
}

// The formula rises with the step, so the table is made from where each byte
// starts: found from the inverse and checked with the formula itself, a few
// hundred evaluations instead of one per step (it is made on every dithering
// run, where a small picture's whole conversion takes a few milliseconds).
const std::uint8_t* linearToByteTable() {
    static const std::array<std::uint8_t, kLinearSteps + 1> table = [] {
        std::array<std::uint8_t, kLinearSteps + 1> t{};
        int from = 0;
        for (int b = 1; b <= 255; ++b) {
            const double s = (b - 0.5) / 255;
            const double v = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            int start = std::clamp(int(std::ceil(v * kLinearSteps)), from, kLinearSteps + 1);
            while (start > from && linearStepToByte(start - 1) >= b) --start;
            while (start <= kLinearSteps && linearStepToByte(start) < b) ++start;
            std::fill(t.begin() + from, t.begin() + start, std::uint8_t(b - 1));
            from = start;
        }
        std::fill(t.begin() + from, t.end(), std::uint8_t(255));
        return t;
    }();
    return table.data();
}

namespace {

// How far beyond the cube the wanted colour may go.
constexpr float kErrorRoom = 0.5f;

// Which of the 65,536 pairs of red and green any mapped colour has, a bit
// each: small enough to stay in the nearest cache, so that the pixels of a
// photo, hardly any of them of a mapped colour, are told apart without a read
// of the larger table of exact colours.
struct RedGreenBits {
    std::uint64_t bits[65536 / 64];
};

const RedGreenBits& mappedRedGreens() {
    static const RedGreenBits mapped = [] {
        RedGreenBits b{};
        for (std::uint32_t k = 0; k < 65536; ++k)
            if (kColorKeyTable.pageOf[k] >= 0) b.bits[k >> 6] |= std::uint64_t(1) << (k & 63);
        return b;
    }();
    return mapped;
}

bool mayBeMapped(const RedGreenBits& b, std::uint32_t argb) {
    const std::uint32_t k = (argb >> 8) & 0xFFFF;
    return (b.bits[k >> 6] >> (k & 63)) & 1;
}

std::uint8_t exactIndex(std::uint32_t argb) {
    const std::int16_t i = indexOfColorKey(argb & 0xFFFFFF);
    return i < 0 ? std::uint8_t(0) : std::uint8_t(i);
}

bool transparent(std::uint32_t argb) { return argb >> 24 == 0; }

std::size_t mapExact(const RowMapper& m, const std::uint32_t* argb, std::uint8_t* out) {
    std::size_t n = 0;
    for (int x = 0; x < m.width; ++x) {
        const std::uint8_t i = transparent(argb[x]) ? 0 : exactIndex(argb[x]);
        out[x] = i;
        n += i != 0;
    }
    return n;
}

std::size_t mapNearest(RowMapper& m, const std::uint32_t* argb, std::uint8_t* out) {
    std::size_t n = 0;
    for (int x = 0; x < m.width; ++x) {
        const std::uint8_t i = transparent(argb[x]) ? 0 : nearestIndex(*m.nearest, argb[x]);
        out[x] = i;
        n += i != 0;
    }
    return n;
}

// Red, green, blue and an unused lane: the three components' arithmetic done
// at once, each lane exactly as a float of its own.
typedef float Lanes __attribute__((vector_size(16)));
typedef std::int32_t IntLanes __attribute__((vector_size(16)));
typedef std::uint32_t UintLanes __attribute__((vector_size(16)));

Lanes splat(float v) { return Lanes{v, v, v, v}; }

// std::clamp on each lane (lo < hi, no NaN).
Lanes clampLanes(Lanes v, Lanes lo, Lanes hi) {
#if defined(__SSE2__)
    // maxps(a, b) is a > b ? a : b and minps(a, b) a < b ? a : b, lane by lane.
    return Lanes(_mm_min_ps(__m128(hi), _mm_max_ps(__m128(lo), __m128(v))));
#else
    const Lanes above = v < lo ? lo : v;
    return hi < above ? hi : above;
#endif
}

// Each component's bits of a colour's answer slot, which answerSlot spreads
// apart component by component: three reads instead of a dozen shifts and
// masks in the loop's critical path.
struct SlotParts {
    std::uint32_t r[256], g[256], b[256];
};

const SlotParts& slotParts() {
    static const SlotParts parts = [] {
        SlotParts p{};
        for (std::uint32_t v = 0; v < 256; ++v) {
            p.r[v] = answerSlot(v << 16);
            p.g[v] = answerSlot(v << 8);
            p.b[v] = answerSlot(v);
        }
        return p;
    }();
    return parts;
}

struct LanePalette {
    Lanes rgb[256];
};

const LanePalette& lanePalette() {
    static const LanePalette p = [] {
        LanePalette l{};
        for (std::size_t i = 0; i < 256; ++i) {
            const Rgb c = standardPalette()[i].color;
            l.rgb[i] = Lanes{linearOfByte(c.r), linearOfByte(c.g), linearOfByte(c.b), 0};
        }
        return l;
    }();
    return p;
}

// One pixel of a row walked in direction Step, Floyd-Steinberg weights: 7/16 to
// the next pixel (carried, the loop's critical path), 3/16 behind below, 5/16
// below, 1/16 ahead below. error: from the row above, pixel x at [4 * x] with
// one pixel of margin on both sides; the row below's takes its place behind
// the walk. The sums for the row below are kept until complete (behind: pixel
// x - Step's, added to in the order the pixels come), then stored once.
struct DitherChain {
    const std::uint32_t* argb;
    float* error;
    std::uint8_t* out;
};

// Before a row is walked: each pixel's own colour is added to the error from
// the row above, in place (that row's error is not needed again, and the
// sum is the first the walk takes), and the pixels that take no error (exact
// and transparent ones) get their index now and a negative unused lane, which
// the walk tells by a sign mask. Returns the row's records.
std::size_t prepareRow(const DitherChain& d, int width, const float* linear) {
    const RedGreenBits& mapped = mappedRedGreens();
    // Apart, so that the stores into the row cannot be taken to change them.
    const std::uint32_t* const argb = d.argb;
    float* const error = d.error;
    std::uint8_t* const out = d.out;
    std::size_t none = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = argb[x];
        float* const here = error + 4 * x;
        if (transparent(p) || mayBeMapped(mapped, p)) {
            const std::uint8_t i = transparent(p) ? 0 : exactIndex(p);
            if (i || transparent(p)) {
                out[x] = i;
                here[3] = -1;
                none += i == 0;
                continue;
            }
        }
        Lanes sum;
        __builtin_memcpy(&sum, here, sizeof sum);
        sum = Lanes{linear[(p >> 16) & 0xFF], linear[(p >> 8) & 0xFF], linear[p & 0xFF], 0} + sum;
        __builtin_memcpy(here, &sum, sizeof sum);
    }
    return std::size_t(width) - none;
}

// The lookup of a colour not looked up yet, out of the walk's loop.
[[gnu::noinline, gnu::cold]] std::uint8_t lookUpNew(NearestTable& nearest, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return lookUpNearest(nearest, r << 16 | g << 8 | b);
}

// N rows of independent bands walked side by side: each pixel waits on the one
// before it, and the other rows' pixels fill that wait. Everything the loop
// keeps stays in registers; only a colour not looked up yet leaves it.
template <int Step, int N>
std::size_t ditherRows(NearestTable& nearest, int width, DitherChain* chains) {
    const std::uint8_t* const toByte = linearToByteTable();
    const LanePalette& lin = lanePalette();
    const SlotParts& parts = slotParts();
    const float* const linear = linearTable();
    std::uint8_t* const answers = nearest.answers;
    std::size_t n = 0;
    for (int j = 0; j < N; ++j) n += prepareRow(chains[j], width, linear);
    Lanes low = splat(-kErrorRoom), high = splat(1 + kErrorRoom), zero = splat(0), one = splat(1);
    Lanes steps = splat(float(kLinearSteps)), half = splat(0.5f);
    Lanes w7 = splat(7.0f / 16), w3 = splat(3.0f / 16), w5 = splat(5.0f / 16), w1 = splat(1.0f / 16);
#if defined(__x86_64__) || defined(__i386__)
    // Values the compiler no longer knows: kept in a register or read from the
    // stack in one step, not made again in two (a load and a broadcast) for
    // every pixel, the loop having too few registers for all of them.
    asm("" : "+x"(low), "+x"(high), "+x"(one), "+x"(steps), "+x"(half));
    asm("" : "+x"(w7), "+x"(w3), "+x"(w5), "+x"(w1));
#endif
    Lanes carried[N], behind[N], below[N];
    for (int j = 0; j < N; ++j) carried[j] = behind[j] = below[j] = zero;
    int x = Step > 0 ? 0 : width - 1;
    for (int k = 0; k < width; ++k, x += Step) {
#pragma GCC unroll 4
        for (int j = 0; j < N; ++j) {
            const DitherChain& d = chains[j];
            Lanes base;
            __builtin_memcpy(&base, d.error + 4 * x, sizeof base);
            float* const store = d.error + 4 * (x - Step);
            if (__builtin_expect(base[3] < 0, 0)) {
                // Exact and transparent pixels take no error and pass none on.
                carried[j] = zero;
                __builtin_memcpy(store, &behind[j], sizeof(Lanes));
                behind[j] = below[j];
                below[j] = zero;
                continue;
            }
            // The error is kept beyond the cube (clipping it at the cube's faces
            // shifts the average colour), but bounded: where the nearest colours
            // cannot follow a component it would grow without end.
            const Lanes want = clampLanes(base + carried[j], low, high);
            // Unsigned, so that the indices need no widening of their sign.
            const UintLanes step = UintLanes(__builtin_convertvector(clampLanes(want, zero, one) * steps + half, IntLanes));
            const std::uint32_t r = toByte[step[0]], g = toByte[step[1]], b = toByte[step[2]];
            std::uint8_t i = loadAnswer(answers[parts.r[r] | parts.g[g] | parts.b[b]]);
            if (__builtin_expect(i == 0, 0)) i = lookUpNew(nearest, r, g, b);
            d.out[x] = i;
            const Lanes e = want - lin.rgb[i];
            carried[j] = e * w7;
            const Lanes done = behind[j] + e * w3;
            __builtin_memcpy(store, &done, sizeof done);
            behind[j] = below[j] + e * w5;
            below[j] = zero + e * w1;  // from 0, as every sum starts
        }
    }
    for (int j = 0; j < N; ++j) {
        __builtin_memcpy(chains[j].error + 4 * (x - Step), &behind[j], sizeof(Lanes));
        __builtin_memcpy(chains[j].error + 4 * x, &below[j], sizeof(Lanes));
    }
    return n;
}

template <int Step>
std::size_t ditherRowsOf(NearestTable& nearest, int width, DitherChain* chains, int count) {
    switch (count) {
        case 1: return ditherRows<Step, 1>(nearest, width, chains);
        case 2: return ditherRows<Step, 2>(nearest, width, chains);
        case 3: return ditherRows<Step, 3>(nearest, width, chains);
        default: return ditherRows<Step, 4>(nearest, width, chains);
    }
}

// Rows of mappers in dither mode with the same width, lookup and direction.
std::size_t mapDithered(const RowToMap* rows, int count) {
    DitherChain chains[kMaxRowsTogether];
    for (int j = 0; j < count; ++j) {
        RowMapper& m = *rows[j].mapper;
        // Every value of the row below, margins included, is stored.
        chains[j] = {rows[j].argb, m.errorHere.data() + 4, rows[j].out};
    }
    const RowMapper& first = *rows[0].mapper;
    const std::size_t n = first.row % 2 == 0 ? ditherRowsOf<1>(*first.nearest, first.width, chains, count)
                                             : ditherRowsOf<-1>(*first.nearest, first.width, chains, count);
    return n;
}

bool walkTogether(const RowMapper& a, const RowMapper& b) {
    return a.mode == ColourMode::Dither && b.mode == ColourMode::Dither && a.width == b.width &&
           a.nearest == b.nearest && a.row % 2 == b.row % 2;
}

}  // namespace

void startRows(RowMapper& m, ColourMode mode, int width, int firstRow, NearestTable* nearest) {
    m.mode = mode;
    m.width = width;
    m.row = firstRow;
    m.nearest = nearest;
    if (mode == ColourMode::Dither) {
        m.errorHere.assign(std::size_t(width + 2) * 4, 0.0f);
    }
}

std::size_t mapRow(RowMapper& m, const std::uint32_t* argb, std::uint8_t* out) {
    const RowToMap row{&m, argb, out};
    return mapRowsTogether(&row, 1);
}

std::size_t mapRowsTogether(const RowToMap* rows, int count) {
    std::size_t n = 0;
    for (int j = 0; j < count;) {
        RowMapper& m = *rows[j].mapper;
        if (m.mode == ColourMode::Dither) {
            int together = 1;
            while (together < kMaxRowsTogether && j + together < count && walkTogether(m, *rows[j + together].mapper))
                ++together;
            n += mapDithered(rows + j, together);
            for (int t = 0; t < together; ++t) ++rows[j + t].mapper->row;
            j += together;
            continue;
        }
        n += m.mode == ColourMode::Exact ? mapExact(m, rows[j].argb, rows[j].out)
                                         : mapNearest(m, rows[j].argb, rows[j].out);
        ++m.row;
        ++j;
    }
    return n;
}

}  // namespace pixelmoor
