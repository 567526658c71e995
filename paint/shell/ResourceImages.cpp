/*
 * Draws a raster file record by record, passing each read's result through one check that closes
 * the file and ends the program on failure.
 */
#include "ResourceImages.hpp"

#include <cstdint>

#include "Graphics.hpp"
#include "RasterFile.hpp"
#include "Runtime.hpp"

namespace pixelmoor {

void drawRasterFile(const std::string& name, int offsetX, int offsetY, int transparentIndex) {
    RasterReader rasterFile;
    // The end test comes first, so an ended program opens no file.
    if (programEnded() || openRaster(rasterFile, name, kPaintDialect) != 0) return;
    // False when the reading failed: the file is closed and the program ends.
    auto check = [&](IoError code) {
        if (!failed(code)) return true;
        closeRaster(rasterFile);
        runError(code, "read " + name);
        return false;
    };
    if (!check(skipHeader(rasterFile))) return;
    const std::int16_t transparent = std::int16_t(transparentIndex);
    RasterRecord r;
    while (!atEnd(rasterFile)) {
        if (!check(readRecord(rasterFile, r))) return;
        if (std::int16_t(r.index) != transparent) PutPixel(offsetX + r.x, offsetY + r.y, r.index);
    }
    // The loop can also finish without a failed readRecord, so the reader's stored error is looked
    // at once more before the normal close.
    if (!check(rasterFile.error)) return;
    closeRaster(rasterFile);
}

}  // namespace pixelmoor
