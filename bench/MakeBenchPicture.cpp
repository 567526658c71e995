// make_bench_picture FILE SIDE
// Writes a SIDE x SIDE 24-bit BMP whose every pixel is a palette colour (each
// mapped index in turn along the diagonals), the input of scripts/bench.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchBmp.hpp"
#include "Palette.hpp"

using namespace pixelmoor;

int main(int argc, char** argv) {
    const long side = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (side <= 0 || side > 32768) {
        std::fputs("usage: make_bench_picture FILE SIDE (1..32768)\n", stderr);
        return 2;
    }
    std::vector<Rgb> mapped;
    for (int i = 0; i < 256; ++i)
        if (const auto c = colorOfIndex(i)) mapped.push_back(*c);
    const std::size_t w = std::size_t(side);
    const bool ok = writeBmp24(argv[1], side, side, [&](long y, unsigned char* row) {
        for (std::size_t x = 0; x < w; ++x) {
            const Rgb c = mapped[(x + 3 * std::size_t(y)) % mapped.size()];
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    });
    return ok ? 0 : 1;
}
