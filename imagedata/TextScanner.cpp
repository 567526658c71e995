/*
 * Reads numbers and line ends from a file through one buffer, where the bytes from pos to len are
 * read but not yet consumed. The general steps refill the buffer when it runs short; the in-place
 * line reader never does, and leaves such lines to them. A 0x1A byte ends the data just as the end
 * of the file does, and it is never consumed, so later calls meet it again. Opening or seeking
 * empties the buffer.
 */
#include "TextScanner.hpp"

#include "FileNames.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DigitLexer.hpp"

namespace pixelmoor {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kMaxNumberText = 32;

// Makes at least `want` bytes available from pos unless the file ends first.
// Returns None or DiskReadError.
IoError fill(TextScanner& s, std::size_t want) {
    // Once the end was seen no further read is tried, so callers must check how much they really
    // got. want may not exceed the buffer size.
    if (s.len - s.pos >= want || s.physicalEnd) return IoError::None;
    if (s.pos > 0) {
        // Unread bytes move to the front to make room behind them; pointers into the buffer taken
        // before a fill are stale afterwards.
        std::memmove(s.buffer.get(), s.buffer.get() + s.pos, s.len - s.pos);
        s.len -= s.pos;
        s.pos = 0;
    }
    while (s.len < want && !s.physicalEnd) {
        const ssize_t n = ::read(s.fd, s.buffer.get() + s.len, kScanBufferSize - s.len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return IoError::DiskReadError;
        }
        if (n == 0) s.physicalEnd = true;
        s.len += std::size_t(n);
    }
    return IoError::None;
}

}  // namespace

int openScanner(TextScanner& s, const std::string& path) {
    // The previous file is closed first, so a failed open leaves the scanner closed.
    closeScanner(s);
    // A FIFO or device would block or never end; only plain files are read.
    int fd;
    if (const int e = openRegularFile(path, fd)) return e;
    adoptScanner(s, fd);
    return 0;
}

void adoptScanner(TextScanner& s, int fd) {
    // The scanner owns fd from here on and closeScanner closes it. A descriptor already held is
    // not closed here.
    s.fd = fd;
    // Left uninitialised: only bytes read into it are looked at.
    if (!s.buffer) s.buffer.reset(new char[kScanBufferSize]);
    s.pos = s.len = 0;
    s.physicalEnd = false;
}

void closeScanner(TextScanner& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.pos = s.len = 0;
    s.physicalEnd = false;
}

bool scannerIsOpen(const TextScanner& s) { return s.fd >= 0; }

std::int64_t scannerOffset(const TextScanner& s) {
    if (s.fd < 0) return -1;
    const off_t at = ::lseek(s.fd, 0, SEEK_CUR);
    // The system's offset is ahead by the unread bytes: with 1000 bytes read and 40 consumed, 1000
    // - 960 gives 40.
    return at < 0 ? -1 : std::int64_t(at) - std::int64_t(s.len - s.pos);
}

int seekScanner(TextScanner& s, std::int64_t offset) {
    if (::lseek(s.fd, off_t(offset), SEEK_SET) < 0) return errno;
    // The buffered bytes belong to the old place, and the end seen there no longer holds.
    s.pos = s.len = 0;
    s.physicalEnd = false;
    return 0;
}

bool scannerAtEnd(TextScanner& s, IoError& error) {
    error = fill(s, 1);
    // A failed read reports the end too; error tells the two apart.
    if (failed(error)) return true;
    return s.pos == s.len || s.buffer[s.pos] == kCtrlZ;
}

bool skipBlanksToEnd(TextScanner& s, IoError& error) {
    for (;;) {
        error = fill(s, 1);
        if (failed(error)) return true;
        if (s.pos == s.len) return true;
        const char* b = s.buffer.get();
        while (s.pos < s.len) {
            const unsigned char c = static_cast<unsigned char>(b[s.pos]);
            if (c == static_cast<unsigned char>(kCtrlZ)) return true;
            if (c > 0x20) return false;
            ++s.pos;
        }
    }
}

IoError scanNumber(TextScanner& s, std::int64_t min, std::int64_t max, std::int64_t& out) {
    out = 0;
    // Skip blanks and line ends; the end of data gives 0 without error.
    for (;;) {
        if (const IoError e = fill(s, 1); failed(e)) return e;
        if (s.pos == s.len) return IoError::None;
        const unsigned char c = static_cast<unsigned char>(s.buffer[s.pos]);
        if (c == static_cast<unsigned char>(kCtrlZ)) return IoError::None;
        if (c > 0x20) break;
        ++s.pos;
    }
    // Brings the number's text together in the buffer, so that a number split between two reads is
    // lexed in one piece.
    if (const IoError e = fill(s, kMaxNumberText); failed(e)) return e;
    const char* p = s.buffer.get() + s.pos;
    std::size_t n = 0;
    const std::size_t avail = s.len - s.pos;
    while (n < avail && n < kMaxNumberText && static_cast<unsigned char>(p[n]) > 0x20) ++n;
    // The text is consumed before it is checked, so a bad number is passed over and the next call
    // starts behind it.
    s.pos += n;

    std::size_t i = 0;
    bool negative = false;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        i = 1;
    }
    // A sign with no digits after it.
    if (i == n) return IoError::InvalidNumericFormat;
    const auto* const digits = reinterpret_cast<const unsigned char*>(p) + i;
    const auto* const textEnd = reinterpret_cast<const unsigned char*>(p) + n;
    std::uint64_t magnitude = 0;
    // The lexer must reach the end of the text: "12a" stops at the a and is refused. Too many
    // digits give a value of 2^62, which the range check below then refuses for either dialect.
    if (lexLongDigits(digits, textEnd, magnitude) != textEnd) return IoError::InvalidNumericFormat;
    std::int64_t v = std::int64_t(magnitude);
    if (negative) v = -v;
    if (v < min || v > max) return IoError::InvalidNumericFormat;
    out = v;
    return IoError::None;
}

bool scanLineInPlace(TextScanner& s, LineEnd kind, int count, std::int64_t min, std::int64_t max, std::int64_t* out) {
    if (!s.buffer) return false;
    const auto* base = reinterpret_cast<const unsigned char*>(s.buffer.get());
    // Works on a copy of pos, stored back only on success, so false means nothing was consumed.
    // The out values may be partly overwritten by then.
    const unsigned char* p = base + s.pos;
    const unsigned char* const end = base + s.len;
    constexpr unsigned char kEndMark = static_cast<unsigned char>(kCtrlZ);
    for (int k = 0; k < count; ++k) {
        while (p < end && *p <= 0x20 && *p != kEndMark) ++p;
        if (p == end || *p == kEndMark) return false;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        // At most 18 digits: far below the 32-byte text limit.
        const unsigned char* const digits = p;
        std::uint64_t magnitude = 0;
        p = lexDigits(p, end - p > 18 ? p + 18 : end, magnitude);
        // A number touching the end of the buffer may go on in the next read, so it is not
        // accepted here. A 19th digit also ends up here, being above 0x20.
        if (p == digits || p == end || *p > 0x20) return false;
        std::int64_t v = std::int64_t(magnitude);
        if (negative) v = -v;
        if (v < min || v > max) return false;
        out[k] = v;
    }
    const unsigned char mark = kind == LineEnd::CR ? '\r' : '\n';
    while (p < end && *p != mark && *p != kEndMark) ++p;
    if (p == end) return false;
    if (*p == mark) {
        ++p;
        if (kind == LineEnd::CR) {
            // Whether an LF follows this CR is not known until more is read.
            if (p == end) return false;
            if (*p == '\n') ++p;
        }
    }
    s.pos = std::size_t(p - base);
    return true;
}

IoError skipLine(TextScanner& s, LineEnd kind) {
    const char mark = kind == LineEnd::CR ? '\r' : '\n';
    for (;;) {
        if (const IoError e = fill(s, 1); failed(e)) return e;
        if (s.pos == s.len) return IoError::None;
        const char* b = s.buffer.get();
        const void* hit = std::memchr(b + s.pos, mark, s.len - s.pos);
        const std::size_t span = hit ? std::size_t(static_cast<const char*>(hit) - (b + s.pos)) : s.len - s.pos;
        // Searched only up to the line end, so a 0x1A in a later line does not stop this one.
        const void* stop = std::memchr(b + s.pos, kCtrlZ, span);
        if (stop) {
            s.pos = std::size_t(static_cast<const char*>(stop) - b);
            return IoError::None;
        }
        if (!hit) {
            // No line end in the buffer yet: drop it all and read on, so a line may be longer than
            // the buffer.
            s.pos = s.len;
            continue;
        }
        s.pos = std::size_t(static_cast<const char*>(hit) - b) + 1;
        if (kind == LineEnd::CR) {
            // The LF of a CR LF pair may be the first byte of the next read. A CR without LF is a
            // complete line end as well.
            if (const IoError e = fill(s, 1); failed(e)) return e;
            if (s.pos < s.len && s.buffer[s.pos] == '\n') ++s.pos;
        }
        return IoError::None;
    }
}

}  // namespace pixelmoor
