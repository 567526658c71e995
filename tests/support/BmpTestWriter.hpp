#pragma once
// A small BMP writer of the tests' own, so every variant the converters must read
// can be made at test time: palettes of 1, 2, 4 and 8 bits, RLE4, RLE8, 16-bit
// 555 and 565, 24-bit, 32-bit, top-down rows and the old 12-byte header.
#include <cstdint>
#include <string>
#include <vector>

#include "Palette.hpp"

using namespace pixelmoor;

// Pixels row by row, top row first.
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

enum class BmpFormat {
    Bits1,
    Bits2,
    Bits4,
    Bits8,
    Rle4,
    Rle8,
    Rgb24,
    Rgb32,        // BI_RGB, bytes B G R 0
    Bitfields32,  // BI_BITFIELDS with byte-aligned masks in the order R G B from the low byte
};

struct BmpLayout {
    BmpFormat format = BmpFormat::Rgb24;
    int headerSize = 40;  // 12, 40, 52, 56, 64, 108 or 124
    bool topDown = false;
};

// A picture with indexed formats uses its distinct colours, in first-seen order,
// as the colour table; there must be few enough for the depth.
std::string encodeBmp(const TestPicture& picture, const BmpLayout& layout);

// Raw 16- or 32-bit pixel values, row by row, top row first. With masks given
// the file is BI_BITFIELDS; with all masks 0 it is BI_RGB (16 bits: 5-5-5).
// The alpha mask goes only into headers of 56 bytes or more.
struct RawPicture {
    int width = 0;
    int height = 0;
    int bits = 16;
    std::vector<std::uint32_t> pixels;
    std::uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    int headerSize = 40;
};
std::string encodeRawBmp(const RawPicture& picture);

// Reads back a 24-bit BI_RGB file with a 40-byte header (what pik2bmp writes);
// false for anything else.
bool decodeBmp24(const std::string& bytes, TestPicture& picture);

// Byte offsets of the fields tests change to make malformed files.
namespace bmpfield {
inline constexpr std::size_t kFileSize = 2;
inline constexpr std::size_t kPixelOffset = 10;
inline constexpr std::size_t kHeaderSize = 14;
inline constexpr std::size_t kWidth = 18;
inline constexpr std::size_t kHeight = 22;
inline constexpr std::size_t kPlanes = 26;
inline constexpr std::size_t kBitCount = 28;
inline constexpr std::size_t kCompression = 30;
}  // namespace bmpfield

void putLe16(std::string& bytes, std::size_t offset, std::uint16_t value);
void putLe32(std::string& bytes, std::size_t offset, std::uint32_t value);
std::uint32_t getLe32(const std::string& bytes, std::size_t offset);
