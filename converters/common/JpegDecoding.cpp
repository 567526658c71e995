#include <cstring>

#include "FormatLibraries.hpp"
#include "PictureDecoding.hpp"

namespace pixelmoor {

namespace {

struct Handle {
    const TurboJpegLibrary& jpeg;
    tjhandle h = jpeg.tjInitDecompress();
    ~Handle() {
        if (h) jpeg.tjDestroy(h);
    }
};

// An APP14 "Adobe" marker before the frame: CMYK stored inverted, as the
// programs that write such files do.
bool hasAdobeMarker(const std::uint8_t* d, std::size_t n) {
    for (std::size_t at = 2; at + 4 <= n && d[at] == 0xFF;) {
        const std::uint8_t marker = d[at + 1];
        if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
            return false;
        const std::size_t length = std::size_t(d[at + 2]) << 8 | d[at + 3];
        if (marker == 0xEE && length >= 7 && at + 9 <= n && std::memcmp(d + at + 4, "Adobe", 5) == 0) return true;
        at += 2 + length;
    }
    return false;
}

std::string problemOf(const Handle& j) {
    const std::string text = j.jpeg.tjGetErrorStr2(j.h);
    if (text.find("Premature end") != std::string::npos || text.find("premature end") != std::string::npos)
        return kCutShort;
    return std::string(kCorrupt) + " (" + text + ")";
}

}  // namespace

bool decodeJpeg(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why) {
    const TurboJpegLibrary* jpeg = turboJpegLibrary(why);
    if (!jpeg) return false;
    Handle j{*jpeg};
    if (!j.h) {
        why = "too large for the memory";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (jpeg->tjDecompressHeader3(j.h, data, static_cast<unsigned long>(size), &width, &height, &subsampling, &colourspace) !=
        0) {
        why = problemOf(j);
        return false;
    }
    if (!allocatePicture(width, height, picture, why)) return false;
    // Warnings (a cut stream among them) are refusals; the scan limit keeps a
    // progressive file of endless scans from taking endless time.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    auto* out = reinterpret_cast<unsigned char*>(picture.argb.get());
    const bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    if (jpeg->tjDecompress2(j.h, data, static_cast<unsigned long>(size), out, width, width * 4, height,
                      cmyk ? TJPF_CMYK : TJPF_BGRA, flags) != 0) {
        why = problemOf(j);
        return false;
    }
    if (cmyk) {
        const bool inverted = hasAdobeMarker(data, size);
        std::uint32_t* p = picture.argb.get();
        for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(p + i);
            std::uint32_t c = b[0], m = b[1], y = b[2], k = b[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            // Now 255 means no ink: each channel is (1 - ink) (1 - black).
            const std::uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, bl = (y * k + 127) / 255;
            p[i] = 0xFF000000u | r << 16 | g << 8 | bl;
        }
    } else {
        // B, G, R, A bytes are already 0xAARRGGBB; A is 255.
    }
    return true;
}

}  // namespace pixelmoor
