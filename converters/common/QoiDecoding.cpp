/*
 * Decodes QOI by replaying its byte codes against two pieces of state: the previous pixel and a
 * table of 64 colours seen earlier. Once the header and the least possible length are checked,
 * each turn of the loop reads one code, updates the pixel, enters it in the table and writes it
 * out once or as a run. Reads are checked against the end of the data, so a cut file ends with
 * kCutShort.
 */
#include <cstring>

#include "PictureDecoding.hpp"

namespace pixelmoor {

namespace {
constexpr std::size_t kHeader = 14, kEndMark = 8;
// A run byte gives at most 62 pixels: fewer bytes cannot hold the picture.
constexpr std::uint64_t kMostPixelsPerByte = 62;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

bool decodeQoi(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why) {
    if (size < kHeader) {
        why = kCutShort;
        return false;
    }
    // The first four bytes are not looked at here: decodePicture chose this decoder by them.
    const std::int64_t width = be32(data + 4), height = be32(data + 8);
    if ((data[12] != 3 && data[12] != 4) || data[13] > 1) {
        why = std::string(kCorrupt) + " (unknown channel count or colour space)";
        return false;
    }
    // A 1000 x 1000 picture needs at least 16130 bytes after the header. Two 32-bit sides cannot
    // overflow the unsigned 64-bit product.
    if (width > 0 && height > 0 &&
        std::uint64_t(width) * std::uint64_t(height) > (size - kHeader) * kMostPixelsPerByte) {
        why = kCutShort;
        return false;
    }
    if (!allocatePicture(width, height, picture, why)) return false;
    std::uint8_t index[64][4] = {};
    std::uint8_t px[4] = {0, 0, 0, 255};
    const std::uint8_t* p = data + kHeader;
    const std::uint8_t* const end = data + size;
    const std::size_t n = std::size_t(width) * std::size_t(height);
    std::uint32_t* out = picture.argb.get();
    for (std::size_t i = 0; i < n;) {
        if (p >= end) {
            why = kCutShort;
            return false;
        }
        const std::uint8_t b = *p++;
        std::size_t run = 1;
        // These two must be tested before the two-bit tags: their top bits are 11 too, and they
        // would pass for runs of 63 and 64. That is why a real run ends at 62.
        if (b == 0xFE || b == 0xFF) {
            // 0xFE brings red, green and blue and leaves the alpha as it was; 0xFF brings all
            // four.
            const std::size_t k = b == 0xFE ? 3 : 4;
            if (std::size_t(end - p) < k) {
                why = kCutShort;
                return false;
            }
            std::memcpy(px, p, k);
            p += k;
        } else if ((b >> 6) == 0) {
            std::memcpy(px, index[b], 4);
        } else if ((b >> 6) == 1) {
            // Each two-bit field is a change from -2 to 1, stored plus 2, and the cast wraps it
            // modulo 256: 0 - 2 gives 254.
            px[0] = std::uint8_t(px[0] + ((b >> 4) & 3) - 2);
            px[1] = std::uint8_t(px[1] + ((b >> 2) & 3) - 2);
            px[2] = std::uint8_t(px[2] + (b & 3) - 2);
        } else if ((b >> 6) == 2) {
            if (p >= end) {
                why = kCutShort;
                return false;
            }
            // Green changes by -32 to 31, and red and blue are given relative to that, stored plus
            // 8. Bytes 0xA5 0x97 mean green +5, red 5 - 8 + 9 = +6 and blue 5 - 8 + 7 = +4.
            const int dg = (b & 0x3F) - 32;
            const std::uint8_t second = *p++;
            px[0] = std::uint8_t(px[0] + dg - 8 + (second >> 4));
            px[1] = std::uint8_t(px[1] + dg);
            px[2] = std::uint8_t(px[2] + dg - 8 + (second & 15));
        } else {
            run = std::size_t(b & 0x3F) + 1;
        }
        // Done after runs as well, so a file that opens with a run enters the opaque black
        // starting pixel, at 255 * 11 % 64 = 53.
        std::memcpy(index[(px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64], px, 4);
        const std::uint32_t argb =
            std::uint32_t(px[3]) << 24 | std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2];
        // A run longer than the rest of the picture is cut off at the last pixel.
        for (; run > 0 && i < n; --run) out[i++] = argb;
    }
    // The end mark has to follow the last pixel, so a file that stops right there is still cut
    // short.
    if (std::size_t(end - p) < kEndMark) {
        why = kCutShort;
        return false;
    }
    return true;
}

}  // namespace pixelmoor
