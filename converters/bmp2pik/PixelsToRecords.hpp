#pragma once
// The records of a raster file from palette indices, or from pixels mapped to
// them in one of the colour modes: what bmp2pik writes for a picture, shared by
// its dialogue, its argument mode and the browser page's "Picture to import".
#include <cstddef>
#include <cstdint>
#include <functional>

#include "ColourMapping.hpp"

namespace pixelmoor {

struct RasterWriter;

// Fills out with the palette indices of columns x0 .. x0 + count - 1, column
// after column, each top to bottom (0: no record).
using IndexColumns = std::function<void(int x0, int count, std::uint8_t* out)>;

// Writes the records of a width x height picture in file order, column by
// column, filling bands of columns on worker threads; returns 0 or errno.
int writeIndexRecords(RasterWriter& w, int width, int height, const IndexColumns& fill);

// Fills out with rows y0 .. y0 + count - 1 of a picture, width 0xAARRGGBB
// pixels each, top row first.
using PixelRows = std::function<void(int y0, int count, std::uint32_t* out)>;

// Maps every pixel of a width x height picture with the mode (bands of rows on
// several threads) and writes the header and the records. Returns 0 or errno;
// records, when given, gets how many were written. nearest, when given, is the
// lookup to use and keep filling (one for many pictures); else one is made.
int writeMappedPicture(RasterWriter& w, int width, int height, ColourMode mode, const PixelRows& rows,
                       std::size_t* records = nullptr, NearestTable* nearest = nullptr);

}  // namespace pixelmoor
