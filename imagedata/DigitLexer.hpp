#pragma once
// The one digit lexer of the text readers: the general number step, the
// in-place line reader and pik2bmp's chunk parser all take their digits here.
//
// lexDigits: a run of digits byte by byte, up to a limit, with a value that
// stops growing once past any range a reader accepts (so 32 digits cannot
// overflow). lexDigitsInWord: the same for up to 7 digits at once, from one
// 8-byte word: no loop, so numbers of varying length cost no mispredicted exits.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The count of digits at p (0 .. 8; 8 means 8 or more) and, when it is 1 .. 7,
// their value in v. Eight bytes from p must be readable.
inline int lexDigitsInWord(const unsigned char* p, std::uint64_t& v) {
    if constexpr (std::endian::native != std::endian::little) {
        int n = 0;
        while (n < 8 && isDigitByte(p[n])) ++n;
        if (n > 0 && n < 8) lexDigits(p, p + n, v);
        return n;
    } else {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t t = w ^ 0x3030303030303030u;  // a digit becomes 0..9
        // A high nibble set in t or t + 6 marks a byte that is no digit; a carry
        // out of such a byte only touches bytes after it.
        const std::uint64_t other = (t | (t + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
        const int length = std::countr_zero(other) >> 3;
        if (length == 0 || length == 8) return length;
        std::uint64_t d = t << (64 - 8 * length);  // leading zero digits in front
        d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
        d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
        v = (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
        return length;
    }
}
