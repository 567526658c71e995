#pragma once
// Loading a BMP picture for bmp2pik with the program's own decoder: the header
// check, then the pixels read from the file's bytes in memory (RLE streams are
// expanded once), turned into palette indices a block of columns at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pixelmoor {

// Why a file is not loaded; None when it is.
enum class [[nodiscard]] BmpProblem {
    None,
    NotFound,
    NotRegularFile,
    ReadFailed,
    NotBmp,
    HeaderSize,
    Planes,
    DepthCompression,
    Width,
    Height,
    TooLarge,
    TopDownCompressed,
    PixelOffset,
    ColourTable,
    TruncatedData,
    IndexOutsideTable,
    UnsupportedLayout,
    FileChanged,
};

// Plain lower-case words naming the field or reason, e.g. "not a BMP picture".
const char* describeBmpProblem(BmpProblem p);

// What the header check reads from the file and info headers.
struct BmpHeaderInfo {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t pixelOffset = 0;
};

// Bytes the check needs from the start of the file (file header and the largest info header).
inline constexpr std::size_t kBmpHeadBytes = 14 + 124;

// Checks the headers before the decoder sees the file: a known header size, one
// plane, a depth and compression that belong together, a size within the limits,
// the pixel data starting after the headers and inside the file, and
// uncompressed pixel data that fits in it. `head` holds the first n bytes.
[[nodiscard]] BmpProblem checkBmpHeader(const unsigned char* head, std::size_t n, std::uint64_t fileSize,
                                        BmpHeaderInfo& info);

// Read-only memory released with its own release function (a file mapping or
// anonymous memory).
struct MappedBytes {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* p) const;
};
using MappedMemory = std::unique_ptr<std::uint8_t[], MappedBytes>;

// One colour channel of a direct-colour pixel: lut[(value >> shift) & mask] is
// its 8-bit value (bit replication for fields under 8 bits, the top 8 bits of
// wider ones, 0 for a channel without bits).
struct BmpChannel {
    int shift = 0;
    std::uint32_t mask = 0;
    std::uint8_t lut[256] = {};
};

enum class BmpPixels {
    Indexed,  // one byte per pixel (8-bit rows, or RLE expanded), a palette entry
    Packed,   // 1, 2 or 4 bits per pixel, a palette entry
    Direct16, // 16-bit values through the channels
    Rgb24,    // bytes B G R
    Direct32, // 32-bit values through the channels
};

struct LoadedBmp {
    int width = 0;
    int height = 0;
    BmpPixels kind = BmpPixels::Rgb24;
    int bits = 24;
    MappedMemory file;              // the file's bytes as far as they are used
    MappedMemory expanded;          // RLE: one palette entry per pixel, rows top first
    MappedMemory defined;           // RLE: one bit per pixel, set where the stream gave it
    const std::uint8_t* rows = nullptr;  // first byte of the top row
    std::ptrdiff_t stride = 0;           // bytes from one row to the next below it
    BmpChannel channels[4];              // red, green, blue, alpha (direct colour)
    bool hasAlpha = false;
    std::uint32_t argbOfEntry[256] = {};  // palette entries as 0xFFRRGGBB
    // Palette pictures and 16-bit pixels: the palette index (0 = none) of each value.
    std::vector<std::uint8_t> indexOfValue;
};

// Loads path (ignoring case when the exact name is missing); None or why not.
[[nodiscard]] BmpProblem loadBmp(const std::string& path, LoadedBmp& bmp);

// Palette indices of columns x0 .. x0 + count - 1, column after column, each
// column top to bottom: count * height bytes. 0 marks a colour without an index
// (index 0 is never mapped) and a pixel an RLE stream leaves undefined.
void indexColumns(const LoadedBmp& bmp, int x0, int count, std::uint8_t* out);

// Pixels of rows y0 .. y0+count-1 (top row first) as 0xAARRGGBB; A = 0 for pixels
// an RLE stream leaves undefined, else 255 (or the file's own alpha where a
// 32-bit BMP has an alpha mask).
void bmpRowsArgb(const LoadedBmp& bmp, int y0, int count, std::uint32_t* out);

}  // namespace pixelmoor
