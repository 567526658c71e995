/*
 * Draws a raster image record by record, one pixel each, through a reader shared by the calls.
 */
#include "ResourceImages.hpp"

#include <cstdint>

#include "Graphics.hpp"
#include "RasterFile.hpp"
#include "Runtime.hpp"

namespace pixelmoor {

namespace {
// The program's one reader of raster files; open only during a call.
RasterReader rasterFile;
}

void drawRasterFile(const std::string& name, int offsetX, int offsetY, int transparentIndex) {
    if (openRaster(rasterFile, name, kPaintDialect) != 0) return;
    auto check = [&](IoError code) {
        if (failed(code)) {
            // Closed before the error is raised, so the shared reader is not left open when the
            // program ends.
            closeRaster(rasterFile);
            runError(code, "read " + name);
        }
    };
    check(skipHeader(rasterFile));
    const std::int16_t transparent = std::int16_t(transparentIndex);
    RasterRecord r;
    while (!atEnd(rasterFile)) {
        check(readRecord(rasterFile, r));
        // Both sides are cut to 16 bits before the comparison.
        if (std::int16_t(r.index) != transparent) PutPixel(offsetX + r.x, offsetY + r.y, r.index);
    }
    // Catches an error still standing in the reader once the loop has ended.
    check(rasterFile.error);
    closeRaster(rasterFile);
}

}  // namespace pixelmoor
