/*
 * Opens a picture through one of two decoders, then hands out its pixel rows without the caller
 * knowing which one read it. The first two bytes decide, not the file name's extension, and isBmp
 * records the choice for pictureRows, so openPicture must have succeeded first.
 */
#include "PictureInput.hpp"

#include <cstdio>
#include <cstring>

#include "FileNames.hpp"
#include "PictureLimits.hpp"

namespace pixelmoor {

namespace {

// A BMP file starts with "BM"; anything else goes to the other decoders.
bool startsAsBmp(const std::string& path) {
    std::FILE* f = std::fopen(resolveIgnoringCase(path).c_str(), "rb");
    // A file that cannot be opened counts as no BMP, so the reason reported is the one loadImage
    // gives.
    if (!f) return false;
    char head[2] = {0, 0};
    const bool bmp = std::fread(head, 1, 2, f) == 2 && head[0] == 'B' && head[1] == 'M';
    std::fclose(f);
    return bmp;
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
        if (!loadImage(path, picture.image, why)) return false;
        picture.width = picture.image.width;
        picture.height = picture.image.height;
    }
    // Both decoders' sizes pass through this one check, after loading.
    if (!pictureSizeAllowed(picture.width, picture.height)) {
        why = tooLarge(picture.width, picture.height);
        return false;
    }
    return true;
}

void pictureRows(const PictureSource& picture, int y0, int count, std::uint32_t* out) {
    if (picture.isBmp) {
        bmpRowsArgb(picture.bmp, y0, count, out);
        return;
    }
    // out advances by width pixels, so the rows lie packed without gaps.
    for (int y = y0; y < y0 + count; ++y, out += picture.width)
        std::memcpy(out, imageRow(picture.image, y), std::size_t(picture.width) * 4);
}

}  // namespace pixelmoor
