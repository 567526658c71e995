/*
 * Turns a PngPicture into the converters' image description, which points into the picture's own
 * buffers, and reports a failed write on stderr.
 */
#include "PngFile.hpp"

#include <algorithm>
#include <cstdio>

#include "PngEncoding.hpp"

bool writePng(const std::string& path, const PngPicture& p) {
    // A 16 x 16 picture of 4 channels needs exactly 1024 bytes; a mismatch returns false without a
    // message.
    if (p.width <= 0 || p.height <= 0 || p.pixels.size() != std::size_t(p.width) * std::size_t(p.height) * std::size_t(p.channels))
        return false;
    pixelmoor::PngImage image;
    image.width = p.width;
    image.height = p.height;
    image.kind = p.channels == 1 ? pixelmoor::PngPixels::Palette
                 : p.channels == 3 ? pixelmoor::PngPixels::Rgb
                                   : pixelmoor::PngPixels::Rgba;
    image.rows = p.pixels.data();
    image.pitch = std::size_t(p.width) * std::size_t(p.channels);
    image.palette = p.palette.data();
    // Counts whole triples, at most 256: 8 bytes give 2 colours, 900 give 256.
    image.paletteSize = int(std::min<std::size_t>(256, p.palette.size() / 3));
    image.transparentIndex = p.transparentIndex;
    std::string why;
    if (pixelmoor::writePngFile(path, image, why)) return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
    return false;
}
