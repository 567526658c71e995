#include "RecordChunks.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "DigitLexer.hpp"
#include "Uninitialised.hpp"

namespace pixelmoor {

namespace {

constexpr unsigned char kEndMark = 0x1A;
constexpr std::uint64_t kInt32Max = 2147483647;

// One number of up to 10 digits ending in a byte <= 0x20: returns the byte after
// the digits, or nullptr when the general reader must decide.
inline const unsigned char* plainNumber(const unsigned char* p, const unsigned char* end, std::uint64_t& v) {
    const unsigned char* const q = lexDigits(p, end - p > 10 ? p + 10 : end, v);
    return q != p && q != end && *q <= 0x20 && v <= kInt32Max ? q : nullptr;
}

// Skips blanks other than LF and 0x1A.
inline const unsigned char* blanksInLine(const unsigned char* p, const unsigned char* end) {
    while (p < end && *p <= 0x20 && *p != '\n' && *p != kEndMark) ++p;
    return p;
}

// A number's text as the writers write it, digits and the space after them
// (at most 8 bytes), and its value: to compare the next record's text with.
struct NumberText {
    std::uint64_t word = 0;  // the bytes, as one word
    std::uint64_t mask = 0;  // which of its bytes they are (none at first)
    unsigned length = 2;     // bytes of the text; 2 while there is none
    std::uint64_t value = 0;
};

// Lexes up to 7 digits and a space at p (8 bytes readable) into value, keeping
// their text in last; returns the byte after the space, or nullptr.
inline const unsigned char* lexNumberText(const unsigned char* p, std::uint64_t word, std::uint64_t& value,
                                          NumberText& last) {
    const unsigned char* const q = lexDigits(p, p + 7, value);
    const bool ok = q != p && *q == ' ';
    // Without a number the text matches nothing (no mask) and y's next text
    // is still formed from a length of 2.
    last.length = ok ? unsigned(q + 1 - p) : 2;
    last.mask = ok ? ~std::uint64_t(0) >> (64 - 8 * last.length) : 0;
    last.word = word & last.mask;
    last.value = value;
    return ok ? q + 1 : nullptr;
}

// In the writers' order x stays the same for a whole column and y counts up by
// one, so x's text is compared with the last one's and y's with the last one's
// plus one (its last digit one higher: right unless that digit was a 9),
// and only on a difference lexed.
struct LastNumbers {
    NumberText x, y;
};

// A record in the writers' own form "x y index \r\n" with numbers of 1 to 7
// digits, at p: sets x, y, index and returns the next line's start, or nullptr
// for any other form (the careful steps below then decide). p + 32 is readable.
// Always inlined: called, it passed x, y and the index through memory.
[[gnu::always_inline]] inline const unsigned char* writersRecord(const unsigned char* p, std::uint64_t& x, std::uint64_t& y,
                                          std::uint64_t& index, LastNumbers& last) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const unsigned char* q;
    if ((word & last.x.mask) == last.x.word && last.x.mask) {
        x = last.x.value;
        q = p + last.x.length;
    } else if (!(q = lexNumberText(p, word, x, last.x))) {
        return nullptr;
    }
    std::memcpy(&word, q, sizeof word);
    const std::uint64_t nextY = last.y.word + (std::uint64_t(1) << (8 * (last.y.length - 2)));
    if ((word & last.y.mask) == nextY && last.y.mask) {
        y = ++last.y.value;
        last.y.word = nextY;
        q += last.y.length;
    } else if (!(q = lexNumberText(q, word, y, last.y))) {
        return nullptr;
    }
    // The index, 1 to 3 digits and the line's end, from one word without a
    // branch on its length (indices change from record to record).
    std::memcpy(&word, q, sizeof word);
    const std::uint64_t digits = word - 0x3030303030303030;
    // The first byte that is no digit has its top bit set in digits or in
    // digits plus 0x76 (borrows and carries run only to the bytes after it).
    const std::uint64_t others = ((digits + 0x7676767676767676) | digits) & 0x8080808080808080;
    const unsigned n = unsigned(std::countr_zero(others)) / 8;  // 8: all eight bytes are digits
    if (n - 1 < 3 && (word >> (8 * n) & 0xFFFFFF) == 0x0A0D20) {
        const std::uint64_t d = digits << (8 * (3 - n));  // the digits in bytes 0..2, leading zeros first
        index = (d & 0xFF) * 100 + (d >> 8 & 0xFF) * 10 + (d >> 16 & 0xFF);
        return q + n + 3;
    }
    const unsigned char* const is = q;
    q = lexDigits(q, q + 7, index);
    const bool ok = q != is && q[0] == ' ' && q[1] == '\r' && q[2] == '\n';
    return ok ? q + 3 : nullptr;
}

// A pixel's index; beside other threads as a relaxed atomic store, since two
// chunks may paint one pixel at once (RecordChunks.hpp says why that is harmless).
template <Painting kPainting>
inline void paintIndex(std::uint8_t* at, std::uint8_t index) {
    if constexpr (kPainting == Painting::Alone)
        *at = index;
    else
        std::atomic_ref<std::uint8_t>(*at).store(index, std::memory_order_relaxed);
}

// Parses from `p` (a line start) through the first record that begins after the
// first line start at or after `limit`. Unless paintFirst, the first record is
// read but not painted: the chunk before paints it. base is the file offset of
// text[0]; atEof: the text ends where the file does.
template <Painting kPainting>
void parse(RecordChunk& c, const unsigned char* text, const unsigned char* p, const unsigned char* end,
           std::int64_t base, std::int64_t limit, bool atEof, bool paintFirst, const PaintTarget& t) {
    const std::ptrdiff_t stopAt = std::ptrdiff_t(limit - base);  // may lie past end
    const std::uint64_t width = std::uint64_t(t.width), height = std::uint64_t(t.height);
    std::uint8_t* const indices = t.indices;
    std::size_t count = 0;
    std::uint64_t least = ~std::uint64_t(0), greatest = 0;
    bool handOver = false;
    bool skip = !paintFirst;
    c.start = skip ? -1 : base + (p - text);
    // The writers' form may be tried while a whole record of it fits before the end.
    const unsigned char* const plainEnd = end - std::min<std::ptrdiff_t>(end - text, 32);
    LastNumbers last;
    for (;;) {
        // The last line start before the record: once it lies at or after the
        // limit, this record is the chunk's last.
        const unsigned char* lineStart = p;
        std::uint64_t x = 0, y = 0, index = 0;
        const unsigned char* q = p < plainEnd ? writersRecord(p, x, y, index, last) : nullptr;
        if (q) {
            p = q;
        } else {
            // Blanks and empty lines.
            while (p < end) {
                const unsigned char b = *p;
                if (b == '\n') {
                    lineStart = ++p;
                    continue;
                }
                if (b > 0x20 || b == kEndMark) break;
                ++p;
            }
            if (p == end) {
                handOver = !atEof;
                // Nothing left to paint: the chunk starts where the file ends.
                if (skip && atEof) c.start = base + (p - text);
                break;
            }
            const unsigned char* const record = p;
            q = plainNumber(p, end, x);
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
        }
        if (skip) {
            // Whatever came before, a record ends at this plain line's end.
            skip = false;
            c.start = base + (p - text);
        } else if (index < 256 && x < width && y < height) {
            paintIndex<kPainting>(indices + x * height + y, std::uint8_t(index));
            if constexpr (kPainting == Painting::Shared) {
                const std::uint64_t pixel = x << 16 | y;
                least = std::min(least, pixel);
                greatest = std::max(greatest, pixel);
            }
            ++count;
        }
        if (lineStart - text >= stopAt) break;
    }
    c.count = count;
    c.leastPixel = least;
    c.greatestPixel = greatest;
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
    c.text = uninitialised<char>(c.capacity + 2 * kReadAlignment);
}

void readChunk(int fd, std::int64_t sureStart, std::int64_t from, std::size_t chunkBytes, const PaintTarget& t,
               RecordChunk& c, Painting painting) {
    c.count = 0;
    c.leastPixel = ~std::uint64_t(0);
    c.greatestPixel = 0;
    c.start = c.end = -1;
    c.handOver = true;
    // Beyond the first chunk, one byte before tells whether a line starts at `from`.
    const std::int64_t readFrom = from > sureStart ? from - 1 : from;
    const std::size_t want = std::size_t(from - readFrom) + chunkBytes + kChunkOverlap;
    // The buffer's first aligned byte, then the offset's place within an aligned line.
    char* const buffer = c.text.get();
    const std::size_t aligned = (kReadAlignment - std::uintptr_t(buffer) % kReadAlignment) % kReadAlignment;
    char* const into = buffer + aligned + std::size_t(readFrom) % kReadAlignment;
    const std::int64_t got = readAt(fd, into, want, readFrom);
    if (got < 0) return;
    const auto* text = reinterpret_cast<const unsigned char*>(into);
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
    const std::int64_t limit = from + std::int64_t(chunkBytes);
    const bool paintFirst = from == sureStart;
    if (painting == Painting::Alone)
        parse<Painting::Alone>(c, text, p, end, readFrom, limit, atEof, paintFirst, t);
    else
        parse<Painting::Shared>(c, text, p, end, readFrom, limit, atEof, paintFirst, t);
}

}  // namespace pixelmoor
