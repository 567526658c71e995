#include "RecordChunks.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr unsigned char kEndMark = 0x1A;
constexpr std::uint64_t kInt32Max = 2147483647;
constexpr std::size_t kTextPadding = 8;

// Up to 10 digits ending in a byte <= 0x20: returns the byte after them, or
// nullptr when the general reader must decide. (Pointers in and out, not by
// reference: byte stores elsewhere would make the compiler keep it in memory.)
inline const unsigned char* digitByDigit(const unsigned char* p, const unsigned char* end, std::uint64_t& v) {
    const unsigned char* const digits = p;
    const unsigned char* const most = end - digits > 10 ? digits + 10 : end;
    std::uint64_t n = 0;
    while (p < most && unsigned(*p - '0') <= 9) n = n * 10 + unsigned(*p++ - '0');
    v = n;
    return p != digits && p != end && *p <= 0x20 && n <= kInt32Max ? p : nullptr;
}

// The same, up to 7 digits at once in a word: the length from the first byte that
// is no digit, the value by multiplying pairs, quads and halves together, so
// that numbers of varying length cost no mispredicted loop exits. The text
// must be readable for 8 bytes from p.
inline const unsigned char* plainNumber(const unsigned char* p, const unsigned char* end, std::uint64_t& v) {
    if constexpr (std::endian::native != std::endian::little) {
        return digitByDigit(p, end, v);
    } else {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t t = w ^ 0x3030303030303030u;  // a digit becomes 0..9
        // A high nibble set in t or t + 6 marks a byte that is no digit; a carry
        // out of such a byte only touches bytes after it.
        const std::uint64_t other = (t | (t + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
        const int length = std::countr_zero(other) >> 3;  // 8 when all are digits
        if (length == 8) return digitByDigit(p, end, v);
        if (length == 0 || end - p <= length || p[length] > 0x20) return nullptr;
        std::uint64_t d = t << (64 - 8 * length);  // leading zero digits in front
        d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
        d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
        v = (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
        return p + length;
    }
}

// Skips blanks other than LF and 0x1A.
inline const unsigned char* blanksInLine(const unsigned char* p, const unsigned char* end) {
    while (p < end && *p <= 0x20 && *p != '\n' && *p != kEndMark) ++p;
    return p;
}

// Parses from `p` (a place between records) until the first line start at or
// after `limit`. base is the file offset of text[0]; atEof: the text ends where the file does.
void parse(RecordChunk& c, const unsigned char* text, const unsigned char* p, const unsigned char* end,
           std::int64_t base, std::int64_t limit, bool atEof, const PaintGeometry& g) {
    const std::ptrdiff_t stopAt = std::ptrdiff_t(limit - base);  // may lie past end
    const std::uint64_t width = std::uint64_t(g.width), height = std::uint64_t(g.height), pitch = g.pitch;
    std::uint32_t* offsets = c.offsets.get();
    std::uint8_t* indices = c.indices.get();
    std::size_t count = 0;
    std::uint64_t first = 0, last = 0;
    bool ordered = true;
    bool handOver = false;
    for (;;) {
        // Blanks and empty lines; every line start is a place to stop.
        bool lineStart = false;
        while (p < end) {
            const unsigned char b = *p;
            if (b == '\n') {
                ++p;
                if (p - text >= stopAt) {
                    lineStart = true;
                    break;
                }
                continue;
            }
            if (b > 0x20 || b == kEndMark) break;
            ++p;
        }
        if (lineStart) break;
        if (p == end) {
            handOver = !atEof;
            break;
        }
        const unsigned char* const record = p;
        std::uint64_t x = 0, y = 0, index = 0;
        const unsigned char* q = plainNumber(p, end, x);
        if (q) q = plainNumber(blanksInLine(q, end), end, y);
        if (q) q = plainNumber(blanksInLine(q, end), end, index);
        // The rest of the line up to its LF is ignored.
        if (q) {
            while (q < end && *q != '\n' && *q != kEndMark) ++q;
            if (q == end || *q == kEndMark) q = nullptr;
        }
        if (!q) {
            p = record;
            handOver = true;
            break;
        }
        p = q + 1;
        if (index < 256 && x < width && y < height) {
            const std::uint64_t pixel = x * height + y;
            if (count == 0) first = pixel;
            ordered &= pixel >= last;
            last = std::max(last, pixel);
            offsets[count] = std::uint32_t(y * pitch + x * 3);
            indices[count] = std::uint8_t(index);
            ++count;
        }
        if (p - text >= stopAt) break;
    }
    c.count = count;
    c.ordered = ordered;
    c.firstPixel = first;
    c.lastPixel = last;
    c.end = base + (p - text);
    c.handOver = handOver;
}

// Reads up to n bytes at offset; returns the count, or -1 on an error.
std::int64_t readAt(int fd, char* into, std::size_t n, std::int64_t offset) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t k = ::pread(fd, into + got, n - got, off_t(offset + std::int64_t(got)));
        if (k < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (k == 0) break;
        got += std::size_t(k);
    }
    return std::int64_t(got);
}

}  // namespace

void allocateChunk(RecordChunk& c, std::size_t chunkBytes) {
    c.capacity = chunkBytes + kChunkOverlap + 1;
    const std::size_t records = c.capacity / 6 + 1;
    c.text = std::make_unique_for_overwrite<char[]>(c.capacity + kTextPadding);
    c.offsets = std::make_unique_for_overwrite<std::uint32_t[]>(records);
    c.indices = std::make_unique_for_overwrite<std::uint8_t[]>(records);
}

void readChunk(int fd, std::int64_t dataStart, std::int64_t from, std::size_t chunkBytes, const PaintGeometry& g,
               RecordChunk& c) {
    c.count = 0;
    c.start = c.end = -1;
    c.handOver = true;
    // Beyond the first chunk, one byte before tells whether a line starts at `from`.
    const std::int64_t readFrom = from > dataStart ? from - 1 : from;
    const std::size_t want = std::size_t(from - readFrom) + chunkBytes + kChunkOverlap;
    const std::int64_t got = readAt(fd, c.text.get(), want, readFrom);
    if (got < 0) return;
    // Word-wide reads may look past the text: let them see no digits there.
    std::memset(c.text.get() + got, 0, kTextPadding);
    const auto* text = reinterpret_cast<const unsigned char*>(c.text.get());
    const unsigned char* const end = text + got;
    const bool atEof = std::size_t(got) < want;
    const unsigned char* p = text;
    if (readFrom < from) {
        const void* lf = std::memchr(text, '\n', std::size_t(got));
        if (!lf) {
            // No line starts here before the text ends: the chunk before reaches the end, or stops.
            if (atEof) {
                c.start = c.end = readFrom + got;
                c.handOver = false;
            }
            return;
        }
        p = static_cast<const unsigned char*>(lf) + 1;
    }
    c.start = readFrom + (p - text);
    parse(c, text, p, end, readFrom, from + std::int64_t(chunkBytes), atEof, g);
}
