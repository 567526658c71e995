#pragma once
// A decoded picture (RGBA rows, top row first) written as a raster image file
// the way bmp2pik writes a BMP of the same pixels: the header with the width and
// height, then one record per pixel whose colour has a palette index, column
// after column, each top to bottom. Fully transparent pixels have no colour and
// are left out. The browser page decodes pictures and hands them over here.
#include <cstdint>
#include <string>

// How colours that are not in the palette are treated: left out (exact).
enum class ColourMatch { Exact };

// Writes path, replacing an older file only once complete. Returns 0 or errno
// (EINVAL for a size outside 1 .. 32767 either way).
int writePictureAsRaster(const std::uint8_t* rgba, int width, int height, const std::string& path,
                         ColourMatch match = ColourMatch::Exact);
