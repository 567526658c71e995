// make_photo FILE.bmp WIDTH HEIGHT [NOISE]
// Writes a photo-like 24-bit BMP made up from formulas: a sky darkening
// upwards, a sun with its glow, two ranges of hills in haze, a lake that
// mirrors the sky, grass with texture and a little sensor noise. Nearly no
// pixel is a palette colour, as in a real photo; the same arguments always
// give the same file. NOISE (levels, default 0) adds a camera sensor's noise,
// independent in each channel, which gives a real photo's hundreds of
// thousands of distinct colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchBmp.hpp"

namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

double lattice(int x, int y, std::uint32_t seed) { return hash(std::uint32_t(x), std::uint32_t(y), seed) / 4294967296.0; }

// Smooth value noise in 0..1.
double noise(double x, double y, std::uint32_t seed) {
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
    const double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

double fbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0, amplitude = 0.5;
    for (int o = 0; o < octaves; ++o, x *= 2, y *= 2, amplitude /= 2) sum += amplitude * noise(x, y, seed + std::uint32_t(o));
    return sum;
}

struct Colour {
    double r, g, b;  // 0..1
};
Colour mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Colour sky(double u, double v) {  // v: 0 top .. 1 horizon
    Colour c = mix({0.10, 0.25, 0.55}, {0.80, 0.72, 0.62}, std::pow(v, 1.6));
    const double d = std::hypot(u - 0.72, (v - 0.78) * 0.8);
    const double glow = std::exp(-d * 9) * 0.9 + (d < 0.035 ? 1.0 : 0.0);
    return mix(c, {1.0, 0.93, 0.75}, std::min(1.0, glow));
}

}  // namespace

int main(int argc, char** argv) {
    const bool argsOk = argc == 4 || argc == 5;
    const long w = argsOk ? std::strtol(argv[2], nullptr, 10) : 0;
    const long h = argsOk ? std::strtol(argv[3], nullptr, 10) : 0;
    const double sensor = argc == 5 ? std::strtod(argv[4], nullptr) / 255 : 0;
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || !(sensor >= 0 && sensor <= 1)) {
        std::fputs("usage: make_photo FILE.bmp WIDTH HEIGHT [NOISE] (1..32768; levels 0..255)\n", stderr);
        return 2;
    }
    const double horizon = 0.55, shore = 0.74;
    // The two ridge lines, one height per column.
    std::vector<double> far(static_cast<std::size_t>(w)), near(static_cast<std::size_t>(w));
    for (long x = 0; x < w; ++x) {
        const double u = double(x) / double(w);
        far[std::size_t(x)] = horizon - 0.10 - 0.12 * fbm(u * 6, 0.5, 11, 6);
        near[std::size_t(x)] = horizon - 0.02 - 0.10 * fbm(u * 4 + 3, 1.5, 23, 6);
    }
    const bool ok = writeBmp24(argv[1], w, h, [&](long y, unsigned char* row) {
        const double v = double(y) / double(h);
        for (long x = 0; x < w; ++x) {
            const double u = double(x) / double(w);
            Colour c;
            if (v < far[std::size_t(x)]) {
                c = sky(u, v / horizon);
            } else if (v < near[std::size_t(x)]) {
                const double t = fbm(u * 40, v * 40, 5, 4);
                c = mix(mix({0.30, 0.36, 0.48}, {0.45, 0.50, 0.58}, t), sky(u, 1), 0.45);
            } else if (v < horizon) {
                const double t = fbm(u * 60, v * 60, 7, 5);
                c = mix({0.12, 0.22, 0.10}, {0.32, 0.38, 0.18}, t);
                c = mix(c, sky(u, 1), 0.15);
            } else if (v < shore) {
                // The lake: the sky mirrored, with ripples.
                const double ripple = 0.02 * std::sin(v * 900 + 6 * fbm(u * 30, v * 200, 9, 3));
                const double mv = std::clamp((2 * horizon - v) / horizon + ripple, 0.0, 1.0);
                c = mix(sky(u, mv), {0.05, 0.12, 0.18}, 0.35 + 0.5 * (v - horizon) / (shore - horizon));
            } else {
                const double t = fbm(u * 120, v * 30, 13, 5);
                const double flowers = fbm(u * 25, v * 25, 17, 3) > 0.68 ? 1 : 0;
                c = mix({0.18, 0.30, 0.06}, {0.55, 0.60, 0.20}, t);
                c = mix(c, {0.85, 0.30, 0.45}, 0.7 * flowers * t);
            }
            const double grain = (lattice(int(x), int(y), 99) - 0.5) * 0.03;
            unsigned char* p = row + std::size_t(x) * 3;
            // Sensor noise: about normal (a sum of three uniform values), stronger in blue.
            auto shot = [&](std::uint32_t seed) {
                if (sensor == 0) return 0.0;
                double sum = 0;
                for (std::uint32_t k = 0; k < 3; ++k) sum += lattice(int(x), int(y), seed + k) - 0.5;
                return sum * 2 * sensor;
            };
            p[0] = std::uint8_t(std::clamp(c.b + grain + 1.4 * shot(201), 0.0, 1.0) * 255 + 0.5);
            p[1] = std::uint8_t(std::clamp(c.g + grain + shot(211), 0.0, 1.0) * 255 + 0.5);
            p[2] = std::uint8_t(std::clamp(c.r + grain + 1.2 * shot(221), 0.0, 1.0) * 255 + 0.5);
        }
    });
    return ok ? 0 : 1;
}
