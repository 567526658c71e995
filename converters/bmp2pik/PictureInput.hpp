#pragma once
// A picture read in bmp2pik's argument mode: BMP through the project's own
// reader, every other format through the picture library, as rows of
// 0xAARRGGBB pixels.
#include <cstdint>
#include <string>

#include "BmpLoading.hpp"
#include "ImageLibrary.hpp"

namespace pixelmoor {

struct PictureSource {
    bool isBmp = false;
    int width = 0;
    int height = 0;
    LoadedBmp bmp;
    ImagePicture image;
};

// False with the reason in `why`.
bool openPicture(const std::string& path, PictureSource& picture, std::string& why);

// Rows y0 .. y0 + count - 1 into out, width values each.
void pictureRows(const PictureSource& picture, int y0, int count, std::uint32_t* out);

}  // namespace pixelmoor
