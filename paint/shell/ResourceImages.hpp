#pragma once
#include <string>

namespace pixelmoor {

// Draws the raster image file `name` from the current directory shifted by the
// offsets, leaving out records whose index equals transparentIndex (-1: none).
// A file that cannot be opened draws nothing; a bad number ends the program.
void drawRasterFile(const std::string& name, int offsetX, int offsetY, int transparentIndex);

}  // namespace pixelmoor
