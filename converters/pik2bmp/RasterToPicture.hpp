#pragma once
// pik2bmp with arguments: raster files to BMP or PNG pictures.
#include <cstdio>

namespace pixelmoor {

int runPik2bmpArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace pixelmoor
