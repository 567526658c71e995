#pragma once
// pik2bmp's fast reading of a raster file: the records after the header, cut into
// chunks that can be parsed apart from each other (on worker threads), each chunk
// turned into the bitmap positions it paints.
//
// A chunk takes the records that begin from the first line start at or after its
// first byte. It parses only lines of exactly the plain form "x y index ..." (no
// signs, no number broken over lines, no 0x1A); at anything else it stops, and
// the general reader goes on from the start of that record, so the result is the
// same as reading the whole file with the general reader.
#include <cstddef>
#include <cstdint>
#include <memory>

// Where records paint: pixels of `width` x `height`, rows `pitch` bytes apart, 3 bytes each.
struct PaintGeometry {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::size_t pitch = 0;
};

// Bytes a chunk reads past its end to finish its last line.
inline constexpr std::size_t kChunkOverlap = 4096;

struct RecordChunk {
    std::size_t capacity = 0;  // text bytes; records hold at most capacity / 6 + 1
    std::unique_ptr<char[]> text;
    std::unique_ptr<std::uint32_t[]> offsets;  // byte offset of each painted pixel in the bitmap
    std::unique_ptr<std::uint8_t[]> indices;   // its palette index
    std::size_t count = 0;
    // Pixels in file order (column after column): whether the painted pixels never
    // go back in that order, the first one, and the last one in that order.
    bool ordered = true;
    std::uint64_t firstPixel = 0;
    std::uint64_t lastPixel = 0;
    std::int64_t start = -1;  // file offset of the chunk's first line start; -1: not read
    std::int64_t end = -1;    // file offset where parsing stopped
    bool handOver = false;    // the general reader must go on at `end`
};

// Room for chunks of chunkBytes.
void allocateChunk(RecordChunk& c, std::size_t chunkBytes);

// Reads and parses the chunk of file bytes [from, from + chunkBytes); dataStart
// is the offset of the first record. Records whose index is above 255 or whose
// position lies outside the geometry paint nothing and are left out.
void readChunk(int fd, std::int64_t dataStart, std::int64_t from, std::size_t chunkBytes, const PaintGeometry& g,
               RecordChunk& c);
