#include "RgbaToRaster.hpp"

#include <cerrno>
#include <cstddef>

#include "Palette.hpp"
#include "RasterFile.hpp"

int writePictureAsRaster(const std::uint8_t* rgba, int width, int height, const std::string& path,
                         ColourMatch /*match*/) {
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return EINVAL;
    RasterWriter w;  // dropped unless closed, so an older file stays as it was
    if (int e = createRaster(w, path)) return e;
    if (int e = writeHeader(w, width, height)) return e;
    const std::size_t stride = std::size_t(width) * 4;
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = rgba + std::size_t(x) * 4;
        for (int y = 0; y < height; ++y, p += stride) {
            if (p[3] == 0) continue;
            const std::int16_t index = indexOfColorKey(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
            if (index < 0) continue;
            if (int e = writeRecord(w, x, y, index)) return e;
        }
    }
    return closeRaster(w);
}
