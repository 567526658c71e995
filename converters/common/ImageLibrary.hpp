#pragma once
// Pictures other than BMP, read and written through SDL2_image. The library is
// opened at run time, on the first call that needs it, so converting BMP and
// raster files loads nothing beyond the C++ run time.
#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace pixelmoor {

// The shared library opened by default.
inline constexpr char kImageLibraryName[] = "libSDL2_image-2.0.so.0";

// Opens the library (once; later calls give the first outcome). Empty when it
// is ready, else why it is not, in plain words.
const std::string& imageLibraryProblem();
// The same for another library name, opened afresh (for tests).
std::string imageLibraryProblemFor(const char* name);

// A decoded picture as 0xAARRGGBB pixels, rows top first.
struct ImagePicture {
    SDL_Surface* surface = nullptr;
    int width = 0;
    int height = 0;
    ImagePicture() = default;
    ImagePicture(const ImagePicture&) = delete;
    ImagePicture& operator=(const ImagePicture&) = delete;
    ~ImagePicture();
};

// Reads any format the library knows; false with the reason in `why`.
bool loadImage(const std::string& path, ImagePicture& picture, std::string& why);
const std::uint32_t* imageRow(const ImagePicture& picture, int y);

// Writes a PNG of width x height pixels given as B, G, R bytes, rows `pitch`
// bytes apart; false with the reason in `why`.
bool savePngBgr(const std::uint8_t* pixels, int width, int height, std::size_t pitch, const std::string& path,
                std::string& why);
// The same for R, G, B, A bytes, rows packed.
bool savePngRgba(const std::uint8_t* pixels, int width, int height, const std::string& path, std::string& why);

}  // namespace pixelmoor
