#pragma once
// The one digit lexer of the text readers: the general number step, the
// in-place line reader and pik2bmp's chunk parser all take their digits here.
// A plain byte loop: on the writers' files (lengths that repeat from line to
// line) it outran word-wide tricks, whose multiplies sit on every number.
#include <cstdint>

namespace pixelmoor {

inline bool isDigitByte(unsigned char b) { return unsigned(b - '0') <= 9; }

// Digits from p, at most up to `most` (no more than 19 bytes on, which 64 bits
// hold); returns the first byte that is no digit (or `most`) and sets v to their value.
inline const unsigned char* lexDigits(const unsigned char* p, const unsigned char* most, std::uint64_t& v) {
    std::uint64_t n = 0;
    for (; p < most && isDigitByte(*p); ++p) n = n * 10 + (*p - '0');
    v = n;
    return p;
}

// A value far beyond any range a reader accepts, for more significant digits than 19.
inline constexpr std::uint64_t kHugeDigitValue = std::uint64_t(1) << 62;

// The same for any count of digits: leading zeros passed over, then at most 19
// significant digits lexed; more make the value kHugeDigitValue.
inline const unsigned char* lexLongDigits(const unsigned char* p, const unsigned char* most, std::uint64_t& v) {
    while (p < most && *p == '0') ++p;
    p = lexDigits(p, most - p > 19 ? p + 19 : most, v);
    if (p < most && isDigitByte(*p)) {
        v = kHugeDigitValue;
        while (p < most && isDigitByte(*p)) ++p;
    }
    return p;
}

}  // namespace pixelmoor
