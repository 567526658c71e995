#include "ColourMapping.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Linear light 0..1 to the nearest sRGB byte, in steps fine enough near black.
constexpr int kLinearSteps = 1 << 14;
// How far beyond the cube the wanted colour may go.
constexpr float kErrorRoom = 0.5f;

const std::array<std::uint8_t, kLinearSteps + 1>& byteOfLinear() {
    static const std::array<std::uint8_t, kLinearSteps + 1> table = [] {
        std::array<std::uint8_t, kLinearSteps + 1> t{};
        for (int i = 0; i <= kLinearSteps; ++i) {
            const double v = double(i) / kLinearSteps;
            const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            t[std::size_t(i)] = std::uint8_t(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
        return t;
    }();
    return table;
}

struct LinearPalette {
    std::array<std::array<float, 3>, 256> rgb{};
};

const LinearPalette& linearPalette() {
    static const LinearPalette p = [] {
        LinearPalette l;
        for (std::size_t i = 0; i < 256; ++i) {
            const Rgb c = standardPalette()[i].color;
            l.rgb[i] = {linearOfByte(c.r), linearOfByte(c.g), linearOfByte(c.b)};
        }
        return l;
    }();
    return p;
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

// One row walked in direction Step, Floyd-Steinberg weights: 7/16 to the next
// pixel (carried in registers, the loop's critical path), 3/16 behind below,
// 5/16 below, 1/16 ahead below. here: error from the row above; next: the
// row below's, pixel x at [3 * x], with one pixel of margin on both sides.
template <int Step>
std::size_t ditherRow(NearestTable& nearest, int width, const std::uint32_t* argb, const float* here, float* next,
                      std::uint8_t* out) {
    const auto& toByte = byteOfLinear();
    const LinearPalette& lin = linearPalette();
    const float* linear = linearTable();
    std::size_t n = 0;
    float carried[3] = {0, 0, 0};
    for (int k = 0, x = Step > 0 ? 0 : width - 1; k < width; ++k, x += Step) {
        const std::uint32_t p = argb[x];
        std::uint8_t i = transparent(p) ? 0 : exactIndex(p);
        if (i || transparent(p)) {
            // Exact and transparent pixels take no error and pass none on.
            out[x] = i;
            n += i != 0;
            carried[0] = carried[1] = carried[2] = 0;
            continue;
        }
        float want[3];
        std::uint32_t key = 0;
        for (int c = 0; c < 3; ++c) {
            // The error is kept beyond the cube (clipping it at the cube's faces
            // shifts the average colour), but bounded: where the nearest colours
            // cannot follow a component it would grow without end.
            want[c] = std::clamp(linear[(p >> (16 - 8 * c)) & 0xFF] + here[3 * x + c] + carried[c], -kErrorRoom,
                                 1 + kErrorRoom);
            const float v = std::clamp(want[c], 0.0f, 1.0f);
            key = key << 8 | toByte[std::size_t(v * kLinearSteps + 0.5f)];
        }
        i = nearestIndex(nearest, key);
        out[x] = i;
        ++n;
        for (int c = 0; c < 3; ++c) {
            const float e = want[c] - lin.rgb[i][std::size_t(c)];
            carried[c] = e * (7.0f / 16);
            next[3 * (x - Step) + c] += e * (3.0f / 16);
            next[3 * x + c] += e * (5.0f / 16);
            next[3 * (x + Step) + c] += e * (1.0f / 16);
        }
    }
    return n;
}

std::size_t mapDithered(RowMapper& m, const std::uint32_t* argb, std::uint8_t* out) {
    const float* here = m.errorHere.data() + 3;
    float* next = m.errorNext.data() + 3;
    std::fill(m.errorNext.begin(), m.errorNext.end(), 0.0f);
    const std::size_t n = m.row % 2 == 0 ? ditherRow<1>(*m.nearest, m.width, argb, here, next, out)
                                         : ditherRow<-1>(*m.nearest, m.width, argb, here, next, out);
    m.errorHere.swap(m.errorNext);
    return n;
}

}  // namespace

void startRows(RowMapper& m, ColourMode mode, int width, int firstRow, NearestTable* nearest) {
    m.mode = mode;
    m.width = width;
    m.row = firstRow;
    m.nearest = nearest;
    if (mode == ColourMode::Dither) {
        m.errorHere.assign(std::size_t(width + 2) * 3, 0.0f);
        m.errorNext.assign(std::size_t(width + 2) * 3, 0.0f);
    }
}

std::size_t mapRow(RowMapper& m, const std::uint32_t* argb, std::uint8_t* out) {
    std::size_t n = 0;
    switch (m.mode) {
        case ColourMode::Exact: n = mapExact(m, argb, out); break;
        case ColourMode::Nearest: n = mapNearest(m, argb, out); break;
        case ColourMode::Dither: n = mapDithered(m, argb, out); break;
    }
    ++m.row;
    return n;
}
