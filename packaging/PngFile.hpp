#pragma once
// A small PNG writer of our own, so that the build makes its icons and the
// README's screenshots without an image library: palette or truecolour
// pictures, compressed with fixed-Huffman deflate.
#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
    int width = 0;
    int height = 0;
    int channels = 3;                   // 1 palette indices, 3 RGB, 4 RGBA
    std::vector<std::uint8_t> pixels;   // rows top to bottom, `channels` bytes a pixel
    std::vector<std::uint8_t> palette;  // RGB triples, for palette pictures
};

// The whole file: signature, header, palette, image data and end chunk.
std::vector<std::uint8_t> encodePng(const PngPicture& picture);
bool writePng(const std::string& path, const PngPicture& picture);

// The zlib stream of `data`: header, one fixed-Huffman deflate block, checksum.
std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data);
