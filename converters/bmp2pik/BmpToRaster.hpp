#pragma once
// bmp2pik: name + ".bmp" in, name + ".PIK" out, one record per pixel whose colour
// has a palette index, column by column.
#include <cstdio>
#include <string>

#include "ConsoleDialogue.hpp"

namespace pixelmoor {

// The conversion alone. An output that cannot be created is a Fault, which
// `fault` then describes.
Conversion convertBmpToRaster(const std::string& name, RuntimeFault& fault);
Conversion convertBmpToRaster(const std::string& name);

// The whole program: dialogue and conversion; returns the exit status.
int runBmp2pik(std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace pixelmoor
