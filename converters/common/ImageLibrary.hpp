#pragma once
// Pictures other than BMP read from a file, and PNG written to one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PictureDecoding.hpp"

namespace pixelmoor {

using ImagePicture = DecodedPicture;

// Reads the whole file (at most kMaxInputBytes) into `bytes`; false with the
// reason in `why` ("file changed while reading" when it shrank meanwhile).
bool readPictureFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why);

// Reads a PNG, JPEG, GIF, WebP or QOI file; false with the reason in `why`.
bool loadImage(const std::string& path, ImagePicture& picture, std::string& why);
const std::uint32_t* imageRow(const ImagePicture& picture, int y);

// Writes a PNG of width x height pixels given as B, G, R bytes, rows `pitch`
// bytes apart; false with the reason in `why`.
bool savePngBgr(const std::uint8_t* pixels, int width, int height, std::size_t pitch, const std::string& path,
                std::string& why);
// The same for R, G, B, A bytes, rows packed.
bool savePngRgba(const std::uint8_t* pixels, int width, int height, const std::string& path, std::string& why);

}  // namespace pixelmoor
