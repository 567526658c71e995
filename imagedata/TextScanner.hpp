#pragma once
// Reading steps shared by every text reader of the package: numbers separated by
// blanks, a line skip that ends at CR (paint program) or LF (pik2bmp), and the end
// of data at the physical end or at a 0x1A byte. The file streams through one
// large buffer; numbers are parsed in place.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum class LineEnd { CR, LF };

#include "IoErrors.hpp"

namespace pixelmoor {

// Reading steps give IoError::DiskReadError for a failed read and
// IoError::InvalidNumericFormat for a number that does not convert or fit.

struct TextScanner {
    int fd = -1;
    std::unique_ptr<char[]> buffer;
    std::size_t pos = 0;
    std::size_t len = 0;
    bool physicalEnd = false;  // read() reported the end of the file
};

inline constexpr std::size_t kScanBufferSize = 1 << 18;

// Opens path for reading, only a regular file (see openRegularFile); on failure
// returns the errno value, else 0.
int openScanner(TextScanner& s, const std::string& path);
// Adopts an open descriptor (used for standard input in tests and tools).
void adoptScanner(TextScanner& s, int fd);
void closeScanner(TextScanner& s);
bool scannerIsOpen(const TextScanner& s);

// Offset in the file of the next byte to scan; -1 when the file cannot seek.
std::int64_t scannerOffset(const TextScanner& s);
// Goes on scanning at that offset; returns 0 or the errno value.
int seekScanner(TextScanner& s, std::int64_t offset);

// True at the physical end of the file or when the next byte is 0x1A.
bool scannerAtEnd(TextScanner& s, IoError& error);

// Skips bytes <= 0x20 while they are not the end of data; returns the same as
// scannerAtEnd afterwards. A raster file's blank tail is its end of data.
bool skipBlanksToEnd(TextScanner& s, IoError& error);

// Reads one number: skips bytes <= 0x20, then takes up to 32 bytes above 0x20 as
// an optional sign and digits. The end of data before a number gives 0. A text
// that does not convert, or a value outside min..max, is InvalidNumericFormat.
IoError scanNumber(TextScanner& s, std::int64_t min, std::int64_t max, std::int64_t& out);

// The common case of a whole line of `count` plain numbers, parsed where it lies
// in the buffer: the same result as scanNumber `count` times and skipLine. Returns
// false, having consumed nothing, whenever the general steps must decide (the
// buffer ends first, 0x1A, a text that is long, does not convert or is out of range).
bool scanLineInPlace(TextScanner& s, LineEnd kind, int count, std::int64_t min, std::int64_t max, std::int64_t* out);

// Advances past the next line end of the given kind (CR then one LF directly
// behind it, or LF), or to the end of data.
IoError skipLine(TextScanner& s, LineEnd kind);

}  // namespace pixelmoor
