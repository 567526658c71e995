#pragma once
// The one digit lexer of the text readers: the general number step, the
// in-place line reader and pik2bmp's chunk parser all take their digits here.
// A plain byte loop: on the writers' files (lengths that repeat from line to
// line) it outran word-wide tricks, whose multiplies sit on every number.
#include <cstdint>

// Values stop growing here: far beyond 32-bit range, far below overflow.
inline constexpr std::uint64_t kDigitValueCap = std::uint64_t(1) << 40;

inline bool isDigitByte(unsigned char b) { return unsigned(b - '0') <= 9; }

// Digits from p, at most up to `most`; returns the first byte that is no digit
// (or `most`) and sets v to their value, capped as above.
inline const unsigned char* lexDigits(const unsigned char* p, const unsigned char* most, std::uint64_t& v) {
    std::uint64_t n = 0;
    for (; p < most && isDigitByte(*p); ++p) {
        const std::uint64_t d = *p - '0';
        n = n < kDigitValueCap ? n * 10 + d : n;
    }
    v = n;
    return p;
}
