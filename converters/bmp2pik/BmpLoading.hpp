#pragma once
// Loading a BMP picture for bmp2pik: our own header check, then SDL's decoder,
// then the pixels turned into palette indices a block of columns at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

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

// Checks the headers before a decoder sees the file: a known header size, one
// plane, a depth and compression that belong together, a size within the limits,
// the pixel data starting after the headers and inside the file, and
// uncompressed pixel data that fits in it. `head` holds the first n bytes.
bool checkBmpHeader(const unsigned char* head, std::size_t n, std::uint64_t fileSize, BmpHeaderInfo& info);

struct SurfaceRelease {
    void operator()(SDL_Surface* s) const;
};

struct LoadedBmp {
    std::unique_ptr<SDL_Surface, SurfaceRelease> surface;
    int width = 0;
    int height = 0;
    // Palette pictures and 16-bit pixels: the palette index (0 = none) of each pixel value.
    std::vector<std::uint8_t> indexOfValue;
};

// Why a BMP file was not loaded.
enum class BmpProblem { None, NotFound, NotRegularFile, ReadFailed, NotBmp, BadHeader, Undecodable };

// Loads path (ignoring case when the exact name is missing).
[[nodiscard]] BmpProblem loadBmp(const std::string& path, LoadedBmp& bmp);

// The reason in plain words, lower case.
const char* describeBmpProblem(BmpProblem p);

// Rows y0 .. y0 + count - 1, top first, as 0xAARRGGBB: width * count values.
// A is 255, or the file's alpha where it has one.
void bmpRowsArgb(const LoadedBmp& bmp, int y0, int count, std::uint32_t* out);

// Palette indices of columns x0 .. x0 + count - 1, column after column, each
// column top to bottom: count * height bytes. 0 marks a colour without an index
// (index 0 is never mapped).
void indexColumns(const LoadedBmp& bmp, int x0, int count, std::uint8_t* out);
