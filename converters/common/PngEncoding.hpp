#pragma once
// PNG files written through the package's safe-replace writer: the old file
// stays as it was until the new one is complete.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pixelmoor {

enum class PngPixels { Palette, Bgr, Rgb, Rgba };

struct PngImage {
    int width = 0;
    int height = 0;
    PngPixels kind = PngPixels::Rgb;
    const std::uint8_t* rows = nullptr;  // top row first
    std::size_t pitch = 0;               // bytes from one row to the next
    const std::uint8_t* palette = nullptr;  // Palette: RGB triples
    int paletteSize = 0;
    int transparentIndex = -1;  // Palette: this index fully transparent
};

// False with the reason in plain words in `why` ("disk full", ...).
bool writePngFile(const std::string& path, const PngImage& image, std::string& why);

}  // namespace pixelmoor
