/*
 * Adapts RGBA bytes in memory to the raster writer: writeMappedPicture asks for bands of rows
 * through a callback, which packs them into 0xAARRGGBB words and reports the progress.
 */
#include "RgbaToRaster.hpp"

#include <cerrno>

#include "PixelsToRecords.hpp"
#include "RasterFile.hpp"

namespace pixelmoor {

int writePictureAsRaster(const std::uint8_t* rgba, int width, int height, const std::string& path, ColourMode mode,
                         std::size_t* records, const RowsRead& rowsRead) {
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return EINVAL;
    const std::size_t w = std::size_t(width);
    // Writes nothing but out, so calls for different rows share only rowsRead, which is held by
    // reference and must outlive the mapping.
    const PixelRows rows = [rgba, w, &rowsRead](int y0, int count, std::uint32_t* out) {
        const std::uint8_t* p = rgba + std::size_t(y0) * w * 4;
        for (std::size_t i = 0, n = std::size_t(count) * w; i < n; ++i, p += 4)
            out[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        if (rowsRead) rowsRead(count);
    };
    RasterWriter writer;  // dropped unless closed, so an older file stays as it was
    if (int e = createRaster(writer, path)) return e;
    if (int e = writeMappedPicture(writer, width, height, mode, rows, records)) return e;
    return closeRaster(writer);
}

}  // namespace pixelmoor
