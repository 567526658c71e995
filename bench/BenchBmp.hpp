#pragma once
// Writes the 24-bit BMP pictures the benchmarks read, a row at a time.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

// fillRow(y, row) puts the B, G, R bytes of row y (counted from the top) into
// row; false, with the system's message, when the file cannot be written.
inline bool writeBmp24(const char* path, long width, long height,
                       const std::function<void(long y, unsigned char* row)>& fillRow) {
    const std::size_t pitch = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    const std::uint64_t imageBytes = std::uint64_t(pitch) * std::uint64_t(height);
    unsigned char head[54] = {'B', 'M'};
    auto put = [&](int at, std::uint64_t v, int n) {
        for (int k = 0; k < n; ++k) head[at + k] = std::uint8_t(v >> (8 * k));
    };
    put(2, 54 + imageBytes, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint64_t(width), 4);
    put(22, std::uint64_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, imageBytes, 4);
    put(38, 2835, 4);
    put(42, 2835, 4);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return false;
    }
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
    std::vector<unsigned char> row(pitch, 0);
    // Rows bottom-up as the file stores them.
    for (long r = 0; ok && r < height; ++r) {
        fillRow(height - 1 - r, row.data());
        ok = std::fwrite(row.data(), 1, pitch, f) == pitch;
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::perror(path);
    return ok;
}
