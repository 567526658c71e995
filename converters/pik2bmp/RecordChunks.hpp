#pragma once
// pik2bmp's fast reading of a raster file: the records after the header, cut into
// chunks that can be parsed apart from each other (on worker threads), each
// chunk painting its records into the bitmap as it parses them.
//
// The fast path's invariants, in one place:
// - Line starts are not always record starts: the general reader takes a
//   record's numbers across line ends. But a record always ends at the end of
//   a plain line (one holding three numbers), whatever came before it.
// - So a chunk reads the first record from the first line start at or after its
//   first byte without painting it, and paints the records after it, up to and
//   including the first record after the first line start at or after its end;
//   chunks read one after another meet exactly (the chunk before stopped where
//   the next one starts painting), and every record a chunk paints is one of
//   the general reader's, wherever the chunk lies. Only a chunk that starts at
//   a known record start (the first one) paints its first record.
// - It parses only lines of the plain form "x y index ..." (digits only, single
//   line, no 0x1A); at anything else it stops, and the general reader goes on
//   from the start of that record.
// - Painting a record again later, in file order, makes its pixels right
//   whatever was painted before: so a chunk may paint before it is known that
//   it is needed, as long as every record from the first doubtful place on is
//   painted again in order (RasterToBmp decides where that is).
// Together: the bitmap is the one the general reader alone paints.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pixelmoor {

// Where records paint: the indices of `width` x `height` pixels, column x at
// x * height (an IndexPlane's layout).
struct PaintTarget {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint8_t* indices = nullptr;
};

// Bytes a chunk reads past its end to finish its last line.
inline constexpr std::size_t kChunkOverlap = 4096;

// The kernel copies file bytes out of the page cache several times faster
// when source and destination lie alike within a cache line: a chunk's text
// starts at the file offset modulo this within its buffer.
inline constexpr std::size_t kReadAlignment = 64;

struct RecordChunk {
    std::size_t capacity = 0;  // text bytes
    // Room for the text and kReadAlignment bytes more: the text is placed at the
    // file offset's place within a line of kReadAlignment bytes (readChunk).
    std::unique_ptr<char[]> text;
    std::int64_t start = -1;  // file offset where the records it painted begin; -1: none known
    std::int64_t end = -1;    // file offset where parsing stopped
    bool handOver = false;    // the general reader must go on at `end`
    // The records painted, and the least and the greatest pixel they painted,
    // counting pixels in the writers' order (x * 65536 + y).
    std::size_t count = 0;
    std::uint64_t leastPixel = 0;
    std::uint64_t greatestPixel = 0;
};

// Room for chunks of chunkBytes.
void allocateChunk(RecordChunk& c, std::size_t chunkBytes);

// How a chunk paints: alone (chunks in file order on one thread), or beside
// other threads painting other chunks at the same time.
enum class Painting { Alone, Shared };

// Reads, parses and paints the chunk of file bytes [from, from + chunkBytes);
// sureStart is a known record start (a chunk from there paints its first record
// too). Records whose index is above 255 or whose position lies outside the
// target paint nothing.
void readChunk(int fd, std::int64_t sureStart, std::int64_t from, std::size_t chunkBytes, const PaintTarget& t,
               RecordChunk& c, Painting painting);

}  // namespace pixelmoor
