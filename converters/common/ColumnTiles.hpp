#pragma once
// Indices of a band of columns, column after column, read from pictures stored
// row by row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pixelmoor {

// Fills out with indexAt(rowAt(y), x, y) for columns x0 .. x0 + count - 1, each
// top to bottom (height bytes a column). The walk goes down in strips of 64
// rows, each strip in tiles of 64 x 64 from left to right: a tile's rows are
// read left to right into a buffer of one 64-byte line per column, and each
// line then goes to its column in one copy. So the rows are read nearly in
// memory order, a strip's pages while the strip is on them, and each line of
// the output is stored once. Storing each index straight into its column
// touches a line per column and row instead, lines a multiple of 4 KiB apart
// that the cache keeps only a few of; reading a few columns of every row at a
// time leaves most of each row's lines and pages unused. Both were several
// times slower.
template <typename RowAt, typename IndexAt>
void walkColumnTiles(int height, int x0, int count, std::uint8_t* out, RowAt rowAt, IndexAt indexAt) {
    constexpr int kSide = 64;
    const std::size_t h = std::size_t(height);
    alignas(64) std::uint8_t tile[kSide][kSide];
    for (int y0 = 0; y0 < height; y0 += kSide) {
        const int rows = std::min(kSide, height - y0);
        for (int c0 = 0; c0 < count; c0 += kSide) {
            const int columns = std::min(kSide, count - c0);
            for (int r = 0; r < rows; ++r) {
                const int y = y0 + r;
                const auto row = rowAt(y);
                for (int i = 0; i < columns; ++i) tile[i][r] = indexAt(row, x0 + c0 + i, y);
            }
            for (int i = 0; i < columns; ++i)
                std::memcpy(out + std::size_t(c0 + i) * h + std::size_t(y0), tile[i], std::size_t(rows));
        }
    }
}

}  // namespace pixelmoor
