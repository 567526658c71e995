#pragma once
// bmp2pik with arguments: any picture to a raster file, with exact, nearest or
// dithered colours.
#include <cstdio>

namespace pixelmoor {

int runBmp2pikArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace pixelmoor
