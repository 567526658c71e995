#include "NearestColour.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif


namespace pixelmoor {

namespace {

constexpr int kCellBits = 3;                        // a cell spans 8 values per component
constexpr int kCellsPerSide = 256 >> kCellBits;     // 32
constexpr std::size_t kCells = std::size_t(kCellsPerSide) * kCellsPerSide * kCellsPerSide;
constexpr std::size_t kColours = std::size_t(1) << 24;

double linearOf(double srgb) {  // srgb in 0..1
    return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}

// OKLab of linear R, G, B.
Oklab oklabOfLinear(double r, double g, double b) {
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {float(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s),
            float(1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s),
            float(0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)};
}

// Built on first use, not at start-up: a run in exact mode never needs it.
const std::array<float, 256>& linearValues() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[std::size_t(i)] = float(linearOf(i / 255.0));
        return t;
    }();
    return table;
}

struct MappedColours {
    // Addressed by palette index. Entries of unmapped colours stay zero, which is black, so reach
    // them only through indices.
    std::array<Oklab, 256> lab{};
    std::vector<std::uint8_t> indices;  // ascending
};

// Built on the first call. Worker threads may arrive together, and the language makes the others
// wait until a function's static is finished.
const MappedColours& mappedColours() {
    static const MappedColours colours = [] {
        MappedColours m;
        for (int i = 0; i < 256; ++i) {
            const PaletteEntry& e = standardPalette()[std::size_t(i)];
            if (!e.mapped) continue;
            m.lab[std::size_t(i)] = oklabOf(e.color);
            m.indices.push_back(std::uint8_t(i));
        }
        return m;
    }();
    return colours;
}

Oklab oklabOfKey(std::uint32_t key) { return oklabOf(Rgb{std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)}); }

double distance(const Oklab& p, const Oklab& q) { return std::sqrt(double(oklabDistanceSquared(p, q))); }

}  // namespace


const float* linearTable() { return linearValues().data(); }

Oklab oklabOf(Rgb c) {
    const std::array<float, 256>& linear = linearValues();
    return oklabOfLinear(linear[c.r], linear[c.g], linear[c.b]);
}

float oklabDistanceSquared(const Oklab& p, const Oklab& q) {
    const float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

namespace {

// The strict comparison keeps the first of equal distances, and both callers pass ascending lists,
// so the lower index wins a tie. An empty range gives 0, which the answer table reads as not
// looked up.
template <typename Indices>
std::uint8_t nearestAmong(const Oklab& c, const Indices& indices, std::size_t from, std::size_t to) {
    const MappedColours& m = mappedColours();
    std::uint8_t best = 0;
    float bestDistance = INFINITY;
    for (std::size_t k = from; k < to; ++k) {
        const std::uint8_t i = indices[k];
        const float d = oklabDistanceSquared(c, m.lab[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// sRGB component k / 2 (0..255.5, clamped at 255) in linear light.
const std::array<double, 512>& halfStepValues() {
    static const std::array<double, 512> table = [] {
        std::array<double, 512> t{};
        for (std::size_t k = 0; k < t.size(); ++k) t[k] = linearOf(std::min(1.0, double(k) / 2 / 255.0));
        return t;
    }();
    return table;
}

typedef float Quad __attribute__((vector_size(16)));
typedef std::uint32_t QuadBits __attribute__((vector_size(16)));

// Cube roots of x in 0 < x <= 1, four at once, to within a few float steps: a
// guess from the exponent's bits, then two of Halley's steps (each triples the
// digits).
Quad cubeRootsQuick(Quad x) {
    QuadBits bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + 709921077u;
    Quad y;
    __builtin_memcpy(&y, &bits, sizeof y);
    for (int k = 0; k < 2; ++k) {
        const Quad y3 = y * y * y;
        y = y * (y3 + 2 * x) / (2 * y3 + x);
    }
    return y;
}

// OKLab of linear R, G, B from the quick cube root, within about 1e-5 of
// oklabOfLinear's; false where a component is so dark that the root is steep.
bool quickOklabOfLinear(float r, float g, float b, Oklab& out) {
    const Quad lms = {0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b,
                      0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b,
                      0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b, 1};
    if (!(lms[0] > 1e-6f && lms[1] > 1e-6f && lms[2] > 1e-6f)) return false;
    const Quad root = cubeRootsQuick(lms);
    const float l = root[0], m = root[1], s = root[2];
    out = {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
           1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
           0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
    return true;
}

// The mapped colours that can be nearest to a colour of the cell: the cell's
// image in OKLab lies within `radius` of its centre's image, so a colour p can
// win only if its distance to the centre is at most the least one plus twice
// the radius. The radius comes from 27 points of the cell, with a margin for
// the curvature between them; the points' OKLab is the quick one, whose error
// the margins cover many times over.
void findCandidates(int cr, int cg, int cb, std::vector<std::uint8_t>& out) {
    const MappedColours& m = mappedColours();
    const std::array<double, 512>& halfSteps = halfStepValues();
    // Offsets in half steps: 0, 3.5 and 7 values into the cell.
    auto at = [&](int r, int g, int b) {
        const double lr = halfSteps[std::size_t(cr * 16 + r)], lg = halfSteps[std::size_t(cg * 16 + g)],
                     lb = halfSteps[std::size_t(cb * 16 + b)];
        Oklab c;
        return quickOklabOfLinear(float(lr), float(lg), float(lb), c) ? c : oklabOfLinear(lr, lg, lb);
    };
    const Oklab centre = at(7, 7, 7);
    double radius = 0;
    for (int r : {0, 7, 14})
        for (int g : {0, 7, 14})
            for (int b : {0, 7, 14}) radius = std::max(radius, distance(centre, at(r, g, b)));
    radius = radius * 1.5 + 1e-4;
    std::array<float, 256> d{};
    float least = INFINITY;
    for (std::uint8_t i : m.indices) least = std::min(least, d[i] = oklabDistanceSquared(centre, m.lab[i]));
    const double limit = std::sqrt(double(least)) + 2 * radius + 1e-4;
    for (std::uint8_t i : m.indices)
        if (double(d[i]) <= limit * limit) out.push_back(i);
}

// Red counts highest, then green, then blue, as in the loops that fill cellStart. Key 0x102030 has
// cell coordinates 2, 4 and 6, so its cell is 2 * 1024 + 4 * 32 + 6 = 2182.
std::size_t cellOf(std::uint32_t key) {
    return std::size_t((key >> (16 + kCellBits)) & 31) << 10 | std::size_t((key >> (8 + kCellBits)) & 31) << 5 |
           std::size_t((key >> kCellBits) & 31);
}

// Zero pages from the system: only those where colours fall are ever touched.
// Aligned for large pages, which preferLargePages asks for.
std::uint8_t* mapAnswers() {
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    void* mapped = ::mmap(nullptr, kColours + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    // Large pages need an aligned start: the rest on both sides goes back.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > start) ::munmap(mapped, aligned - start);
    if (aligned < start + kLargePage) ::munmap(reinterpret_cast<void*>(aligned + kColours), start + kLargePage - aligned);
    void* answers = reinterpret_cast<void*>(aligned);
#else
    void* answers = ::mmap(nullptr, kColours, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (answers == MAP_FAILED) throw std::bad_alloc();
#endif
    return static_cast<std::uint8_t*>(answers);
}

}  // namespace

std::uint8_t nearestIndexBruteForce(std::uint32_t key) {
    const std::int16_t exact = indexOfColorKey(key & 0xFFFFFF);
    if (exact >= 0) return std::uint8_t(exact);
    const MappedColours& m = mappedColours();
    return nearestAmong(oklabOfKey(key), m.indices, 0, m.indices.size());
}

void NearestTableRelease::operator()(NearestTable* t) const {
    if (t->answers) ::munmap(t->answers, kColours);
    if (t->cells)
        for (std::size_t c = 0; c < kCells; ++c) delete[] t->cells[c].load(std::memory_order_relaxed);
    delete t;
}

NearestLookup makeNearestLookup() {
    NearestLookup t(new NearestTable);
    t->answers = mapAnswers();
    t->cells.reset(new std::atomic<const std::uint8_t*>[kCells]);
    for (std::size_t c = 0; c < kCells; ++c) t->cells[c].store(nullptr, std::memory_order_relaxed);
    return t;
}

namespace {

// A cell's candidates in one block: the count, then the indices ascending,
// then from the first multiple of 16 bytes their OKLab as rows of L, a and b,
// each row padded to a multiple of 4 with colours too far away to win, so that
// distances are taken 4 at a time.
constexpr float kFarAway = 1e15f;  // its squared distances still finite
std::size_t paddedCount(std::size_t count) { return (count + 3) & ~std::size_t(3); }
std::size_t labOffset(std::size_t count) { return (count + 1 + 15) & ~std::size_t(15); }

const std::uint8_t* makeCandidateBlock(const std::vector<std::uint8_t>& list) {
    const MappedColours& mapped = mappedColours();
    const std::size_t count = list.size(), padded = paddedCount(count), at = labOffset(count);
    std::uint8_t* made = new std::uint8_t[at + 3 * padded * sizeof(float)];
    made[0] = std::uint8_t(count);  // at most the 245 mapped colours
    std::copy(list.begin(), list.end(), made + 1);
    std::vector<float> rows(3 * padded, kFarAway);
    for (std::size_t k = 0; k < count; ++k) {
        const Oklab& c = mapped.lab[list[k]];
        rows[k] = c.l;
        rows[padded + k] = c.a;
        rows[2 * padded + k] = c.b;
    }
    std::memcpy(made + at, rows.data(), rows.size() * sizeof(float));
    return made;
}

// The cell's candidates, found by the first thread to need them; a thread
// that loses the race to publish its copy takes the winner's.
const std::uint8_t* cellCandidates(NearestTable& t, std::size_t cell) {
    std::atomic<const std::uint8_t*>& slot = t.cells[cell];
    const std::uint8_t* found = slot.load(std::memory_order_acquire);
    if (found) return found;
    std::vector<std::uint8_t> list;
    findCandidates(int(cell >> 10), int(cell >> 5 & 31), int(cell & 31), list);
    const std::uint8_t* made = makeCandidateBlock(list);
    if (slot.compare_exchange_strong(found, made, std::memory_order_acq_rel, std::memory_order_acquire)) return made;
    delete[] made;
    return found;
}

// A winner within this distance (in OKLab) of the runner-up is decided by the
// exact computation: far more than the quick one's error (about 1e-5 at most).
constexpr float kQuickMargin = 2e-4f;

Quad splatQuad(float v) { return Quad{v, v, v, v}; }
// a < b ? a : b and a < b ? b : a, lane by lane: one step each where the
// processor has them (minps(a, b) is a < b ? a : b, maxps(b, a) b > a ? b : a).
Quad lesser(Quad a, Quad b) {
#if defined(__SSE2__)
    return Quad(_mm_min_ps(__m128(a), __m128(b)));
#else
    return a < b ? a : b;
#endif
}
Quad greater(Quad a, Quad b) {
#if defined(__SSE2__)
    return Quad(_mm_max_ps(__m128(b), __m128(a)));
#else
    return a < b ? b : a;
#endif
}
Quad squareRoots(Quad v) {
#if defined(__SSE2__)
    return Quad(_mm_sqrt_ps(__m128(v)));
#else
    return Quad{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// The colours of one run of the answer table: the same red and green, blue
// from a multiple of 8 on (one cell's). Colours met while dithering come in
// such runs (about 5 of each 8 are used), so a run's colours are found at once:
// one walk over the cell's candidates, four colours a lane each, for all 8.
constexpr std::uint32_t kRun = 8;

// The nearest candidate of each colour first + k by a quick OKLab of it, where
// it wins clearly enough that the exact OKLab gives the same; else 0.
void nearestOfRunQuickly(std::uint32_t first, const std::uint8_t* candidates, std::uint8_t* out) {
    const std::uint32_t count = candidates[0], padded = std::uint32_t(paddedCount(count));
    const float* rows = reinterpret_cast<const float*>(candidates + labOffset(count));
    const float* const linear = linearTable();
    const float r = linear[first >> 16 & 0xFF], g = linear[first >> 8 & 0xFF];
    // As quickOklabOfLinear adds them: red's and green's share first.
    const float l0 = 0.4122214708f * r + 0.5363325363f * g, m0 = 0.2119034982f * r + 0.6806995451f * g,
                s0 = 0.0883024619f * r + 0.2817188376f * g;
    constexpr int kQuads = kRun / 4;
    Quad lms[kQuads][3], cl[kQuads], ca[kQuads], cb[kQuads];
    for (int q = 0; q < kQuads; ++q) {
        const std::uint32_t b = (first & 0xFF) + 4 * std::uint32_t(q);
        const Quad blue = {linear[b], linear[b + 1], linear[b + 2], linear[b + 3]};
        lms[q][0] = splatQuad(l0) + splatQuad(0.0514459929f) * blue;
        lms[q][1] = splatQuad(m0) + splatQuad(0.1073969566f) * blue;
        lms[q][2] = splatQuad(s0) + splatQuad(0.6299787005f) * blue;
        const Quad l = cubeRootsQuick(lms[q][0]), m = cubeRootsQuick(lms[q][1]), s = cubeRootsQuick(lms[q][2]);
        cl[q] = splatQuad(0.2104542553f) * l + splatQuad(0.7936177850f) * m - splatQuad(0.0040720468f) * s;
        ca[q] = splatQuad(1.9779984951f) * l - splatQuad(2.4285922050f) * m + splatQuad(0.4505937099f) * s;
        cb[q] = splatQuad(0.0259040371f) * l + splatQuad(0.7827717662f) * m - splatQuad(0.8086757660f) * s;
    }
    Quad least[kQuads], runnerUp[kQuads];
    QuadBits best[kQuads], at = {0, 0, 0, 0};
    for (int q = 0; q < kQuads; ++q) {
        least[q] = runnerUp[q] = splatQuad(INFINITY);
        best[q] = at;
    }
    // Each candidate once for all the run's colours.
    for (std::uint32_t k = 0; k < count; ++k, at += 1) {
        const Quad pl = splatQuad(rows[k]), pa = splatQuad(rows[padded + k]), pb = splatQuad(rows[2 * padded + k]);
        for (int q = 0; q < kQuads; ++q) {
            const Quad dl = cl[q] - pl, da = ca[q] - pa, db = cb[q] - pb;
            const Quad d = dl * dl + da * da + db * db;
            // The first of equals stays: a tie is never clear anyway.
            best[q] = d < least[q] ? at : best[q];
            runnerUp[q] = lesser(runnerUp[q], greater(least[q], d));
            least[q] = lesser(least[q], d);
        }
    }
    // Where a component is so dark that the root is steep, the quick one is not trusted.
    const Quad threshold = splatQuad(1e-6f);
    for (int q = 0; q < kQuads; ++q) {
        const Quad reach = squareRoots(least[q]) + splatQuad(kQuickMargin);
        const auto quick = (lms[q][0] > threshold) & (lms[q][1] > threshold) & (lms[q][2] > threshold) & (runnerUp[q] > reach * reach);
        for (int lane = 0; lane < 4; ++lane) out[4 * q + lane] = quick[lane] ? candidates[1 + best[q][lane]] : 0;
    }
}

}  // namespace

void preferLargePages(NearestTable& t) {
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
    ::madvise(t.answers, kColours, MADV_HUGEPAGE);  // advice only: small pages work as well
#else
    (void)t;
#endif
}

std::uint8_t lookUpNearest(NearestTable& t, std::uint32_t key) {
    const std::uint32_t first = key & ~(kRun - 1);
    const std::uint8_t* candidates = cellCandidates(t, cellOf(key));
    std::uint8_t found[kRun];
    nearestOfRunQuickly(first, candidates, found);
    std::uint8_t* const answers = t.answers + answerSlot(first);  // the run's answers lie side by side
    for (std::uint32_t k = 0; k < kRun; ++k) {
        const std::int16_t exact = indexOfColorKey(first + k);
        if (exact >= 0)
            found[k] = std::uint8_t(exact);
        else if (!found[k])
            found[k] = nearestAmong(oklabOfKey(first + k), candidates + 1, 0, candidates[0]);
        keepAnswer(answers[k], found[k]);
    }
    return found[key - first];
}

}  // namespace pixelmoor
