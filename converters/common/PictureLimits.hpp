#pragma once
// Largest picture either converter handles: a raster file holds coordinates up to
// 32767, and the pixel count bounds the bitmap's memory.
#include <cstdint>

namespace pixelmoor {

inline constexpr std::int64_t kMaxColumns = 32768;
inline constexpr std::int64_t kMaxRows = 32768;
inline constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

// Largest input file read: a BMP of the most pixels at 32 bits, its headers
// and colour table.
inline constexpr std::uint64_t kMaxInputBytes = std::uint64_t(kMaxPixels) * 4 + (std::uint64_t(1) << 16);

// Largest raster file taken from standard input: a record of the longest
// numbers for every pixel.
inline constexpr std::uint64_t kMaxRasterInputBytes = std::uint64_t(kMaxPixels) * 19 + 64;

inline bool pictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxColumns && height <= kMaxRows && width * height <= kMaxPixels;
}

}  // namespace pixelmoor
