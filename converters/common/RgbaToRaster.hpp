#pragma once
// A decoded picture (RGBA rows, top row first) written as a raster image file
// the way bmp2pik's argument mode writes a picture of the same pixels in the
// same colour mode: the header with the width and height, then one record per
// pixel that gets a palette index, column after column, each top to bottom.
// Fully transparent pixels are left out. The browser page decodes pictures and
// hands them over here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ColourMapping.hpp"

namespace pixelmoor {

// Told how many more rows were read, for a progress display; the mapping reads
// each row once, before the records are written, maybe on several threads at once.
using RowsRead = std::function<void(int rows)>;

// Writes path, replacing an older file only once complete. Returns 0 or errno
// (EINVAL for a size outside 1 .. 32767 either way); records, when given, gets
// how many were written.
int writePictureAsRaster(const std::uint8_t* rgba, int width, int height, const std::string& path,
                         ColourMode mode = ColourMode::Exact, std::size_t* records = nullptr,
                         const RowsRead& rowsRead = {});

}  // namespace pixelmoor
