#pragma once
// PNG files for the build's tools (icons, palette swatch, screenshots),
// written through the converters' PNG writer: palette or truecolour pictures.
#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
    int width = 0;
    int height = 0;
    int channels = 3;                   // 1 palette indices, 3 RGB, 4 RGBA
    std::vector<std::uint8_t> pixels;   // rows top to bottom, `channels` bytes a pixel
    std::vector<std::uint8_t> palette;  // RGB triples, for palette pictures
    int transparentIndex = -1;          // palette pictures: this index fully transparent
};

bool writePng(const std::string& path, const PngPicture& picture);
