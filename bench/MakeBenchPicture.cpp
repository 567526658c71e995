// make_bench_picture FILE SIDE
// Writes a SIDE x SIDE 24-bit BMP whose every pixel is a palette colour (each
// mapped index in turn along the diagonals), the input of scripts/bench.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Palette.hpp"

namespace {

void put16(unsigned char* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
    const long side = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (side <= 0 || side > 32768) {
        std::fputs("usage: make_bench_picture FILE SIDE (1..32768)\n", stderr);
        return 2;
    }
    std::vector<Rgb> mapped;
    for (int i = 0; i < 256; ++i)
        if (const auto c = colorOfIndex(i)) mapped.push_back(*c);
    const std::size_t w = std::size_t(side), pitch = (w * 3 + 3) & ~std::size_t(3);
    const std::uint64_t imageBytes = std::uint64_t(pitch) * w;
    unsigned char head[54] = {'B', 'M'};
    put32(head + 2, std::uint32_t(54 + imageBytes));
    put32(head + 10, 54);
    put32(head + 14, 40);
    put32(head + 18, std::uint32_t(w));
    put32(head + 22, std::uint32_t(w));
    put16(head + 26, 1);
    put16(head + 28, 24);
    put32(head + 34, std::uint32_t(imageBytes));
    put32(head + 38, 2835);
    put32(head + 42, 2835);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
    std::vector<unsigned char> row(pitch, 0);
    // Rows bottom-up as the file stores them; y counts from the top.
    for (std::size_t r = 0; ok && r < w; ++r) {
        const std::size_t y = w - 1 - r;
        for (std::size_t x = 0; x < w; ++x) {
            const Rgb c = mapped[(x + 3 * y) % mapped.size()];
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
        ok = std::fwrite(row.data(), 1, pitch, f) == pitch;
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
