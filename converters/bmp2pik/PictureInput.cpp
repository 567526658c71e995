/*
 * Opens a picture and hands out its rows as 32-bit pixels, whichever of two readers decoded it.
 * The first two bytes of the file, not its name, choose the reader, and isBmp records that choice
 * for every later row request. Sizes are checked after loading in both cases, and for a PNG also
 * before decoding.
 */
#include "PictureInput.hpp"

#include <cstdio>
#include <cstring>

#include "FileNames.hpp"
#include "PictureLimits.hpp"

namespace pixelmoor {

namespace {

// A BMP file starts with "BM"; anything else goes to the library.
bool startsAsBmp(const std::string& path) {
    std::FILE* f = std::fopen(resolveIgnoringCase(path).c_str(), "rb");
    if (!f) return false;
    char head[2] = {0, 0};
    const bool bmp = std::fread(head, 1, 2, f) == 2 && head[0] == 'B' && head[1] == 'M';
    std::fclose(f);
    return bmp;
}

// A PNG's size from its header, before the library decodes (and allocates) it.
bool pngSize(const std::string& path, std::int64_t& width, std::int64_t& height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Reaches just past the two sizes: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20.
    unsigned char head[24];
    const bool png = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 &&
                     std::memcmp(head + 12, "IHDR", 4) == 0;
    std::fclose(f);
    auto be32 = [](const unsigned char* p) {
        // Each byte is widened before its shift, so a top byte of 0x80 or more cannot turn the
        // size negative.
        return std::int64_t(p[0]) << 24 | std::int64_t(p[1]) << 16 | std::int64_t(p[2]) << 8 | std::int64_t(p[3]);
    };
    if (png) {
        width = be32(head + 16);
        height = be32(head + 20);
    }
    return png;
}

std::string tooLarge(std::int64_t width, std::int64_t height) {
    return "too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
           std::to_string(kMaxColumns) + " x " + std::to_string(kMaxRows) + " and " + std::to_string(kMaxPixels) +
           " pixels)";
}

}  // namespace

bool openPicture(const std::string& path, PictureSource& picture, std::string& why) {
    picture.isBmp = startsAsBmp(path);
    if (picture.isBmp) {
        if (const BmpProblem p = loadBmp(path, picture.bmp); p != BmpProblem::None) {
            why = describeBmpProblem(p);
            return false;
        }
        picture.width = picture.bmp.width;
        picture.height = picture.bmp.height;
    } else {
        std::int64_t w = 0, h = 0;
        // When pngSize returns false, the file still goes to the library, and the check after
        // loading applies.
        if (pngSize(path, w, h) && !pictureSizeAllowed(w, h)) {
            why = tooLarge(w, h);
            return false;
        }
        if (!loadImage(path, picture.image, why)) return false;
        picture.width = picture.image.width;
        picture.height = picture.image.height;
    }
    if (!pictureSizeAllowed(picture.width, picture.height)) {
        why = tooLarge(picture.width, picture.height);
        return false;
    }
    return true;
}

// Rows y0 to y0 + count - 1 must lie within the picture, and out needs room for count * width
// pixels.
void pictureRows(const PictureSource& picture, int y0, int count, std::uint32_t* out) {
    if (picture.isBmp) {
        bmpRowsArgb(picture.bmp, y0, count, out);
        return;
    }
    for (int y = y0; y < y0 + count; ++y, out += picture.width)
        std::memcpy(out, imageRow(picture.image, y), std::size_t(picture.width) * 4);
}

}  // namespace pixelmoor
