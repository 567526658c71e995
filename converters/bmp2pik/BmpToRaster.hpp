#pragma once
// bmp2pik: name + ".bmp" in, name + ".PIK" out, one record per pixel whose colour
// has a palette index, column by column.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "ConsoleDialogue.hpp"

// The conversion alone. An output that cannot be created throws RuntimeFault.
Conversion convertBmpToRaster(const std::string& name);

struct RasterWriter;

// Fills out with the palette indices of columns x0 .. x0 + count - 1, column
// after column, each top to bottom (0: no record).
using IndexColumns = std::function<void(int x0, int count, std::uint8_t* out)>;

// Writes the records of a width x height picture in file order, column by
// column, filling bands of columns on worker threads; returns 0 or errno.
int writeIndexRecords(RasterWriter& w, int width, int height, const IndexColumns& fill);

// The whole program: dialogue and conversion; returns the exit status.
int runBmp2pik(std::FILE* in, std::FILE* out, std::FILE* err);
