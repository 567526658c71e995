#pragma once
// What pik2bmp paints: palette indices column by column, in the order the
// writers list records, turned into 24-bit rows (B, G, R, top first) when saved
// as a BMP by our own writer or handed on as a bitmap.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Palette.hpp"
#include "TextWriter.hpp"

namespace pixelmoor {

// Pixel memory mapped apart, so that it goes back to the system when released.
struct PixelMemory {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* p) const;
};

struct Bitmap24 {
    int width = 0;
    int height = 0;
    std::size_t pitch = 0;  // bytes per row in memory: an odd number of 64-byte lines
    std::unique_ptr<std::uint8_t[], PixelMemory> pixels;
};

// Makes a white bitmap; false when the memory cannot be had.
bool createWhiteBitmap(Bitmap24& bitmap, int width, int height);

// Indices of width x height pixels, column x at x * height: records arrive
// column by column, so each lands next to the one before instead of a row apart.
struct IndexPlane {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[], PixelMemory> indices;
};

// The index a white pixel keeps until a record paints it.
inline constexpr std::uint8_t kWhiteIndex = 15;

// Makes a plane of kWhiteIndex; false when the memory cannot be had.
bool createWhitePlane(IndexPlane& plane, int width, int height);

// The colour each index paints: a mapped one its colour, a display-only one
// (0, 31, 247..255) the colour the paint program shows for it.
const std::array<Rgb, 256>& paintColors();

// The plane's pixels in their colours; false when the memory cannot be had.
bool bitmapOfPlane(const IndexPlane& plane, Bitmap24& bitmap);

// A position outside the bitmap changes nothing.
inline void paintPixel(Bitmap24& bitmap, std::int64_t x, std::int64_t y, Rgb c) {
    if (std::uint64_t(x) >= std::uint64_t(bitmap.width) || std::uint64_t(y) >= std::uint64_t(bitmap.height)) return;
    std::uint8_t* p = bitmap.pixels.get() + std::size_t(y) * bitmap.pitch + std::size_t(x) * 3;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Saves the bitmap as a 24-bit BMP (54-byte header, rows bottom first, padded
// with zeros to 4 bytes); the padding is zeroed in the bitmap's spare row bytes.
// The file at path is replaced only once the new one is complete; on
// failure an older file stays as it was.
bool saveBmpReplacing(Bitmap24& bitmap, const std::string& path);
// The same; 0 or the errno of what failed.
int saveBmpFile(Bitmap24& bitmap, const std::string& path);
// The same from a plane, each index in its paint colour: byte for byte the
// file of bitmapOfPlane's bitmap.
int saveBmpFile(const IndexPlane& plane, const std::string& path, WriteMode mode = WriteMode::ReplaceSafely);

}  // namespace pixelmoor
