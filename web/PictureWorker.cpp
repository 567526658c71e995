// The converter code of "Picture to import", compiled on its own for the page's
// worker (picture-work.js), so that a large picture never holds up the editor.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include <emscripten.h>

#include "PictureLimits.hpp"
#include "RgbaToRaster.hpp"

using namespace pixelmoor;

EM_JS(void, reportRows, (int rows), {
    if (Module.pixelmoorRowsRead) Module.pixelmoorRowsRead(rows);
});

extern "C" {

// RGBA rows, top row first, into a raster image file at path, colours mapped as
// bmp2pik maps them with no option (mode 0), --nearest (1) or --dither (2).
// Returns the number of records written, or minus errno.
EMSCRIPTEN_KEEPALIVE int pixelmoorPictureToRaster(const std::uint8_t* rgba, int width, int height, const char* path,
                                                  int mode) {
    constexpr ColourMode kModes[] = {ColourMode::Exact, ColourMode::Nearest, ColourMode::Dither};
    if (mode < 0 || mode >= int(std::size(kModes))) return -EINVAL;
    std::size_t records = 0;
    try {
        const int e = writePictureAsRaster(rgba, width, height, path, kModes[mode], &records, reportRows);
        return e ? -e : int(records);
    } catch (const std::bad_alloc&) {
        return -ENOMEM;
    }
}

// Why a picture of that size is not converted, in the converters' words, or
// null when it is within their limit.
EMSCRIPTEN_KEEPALIVE const char* pixelmoorPictureRefusal(double width, double height) {
    static std::string why;
    const auto w = static_cast<std::int64_t>(width), h = static_cast<std::int64_t>(height);
    if (pictureSizeAllowed(w, h)) return nullptr;
    why = "too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " + std::to_string(kMaxColumns) +
          " x " + std::to_string(kMaxRows) + " and " + std::to_string(kMaxPixels) + " pixels)";
    return why.c_str();
}

// The words for an errno the conversion returned.
EMSCRIPTEN_KEEPALIVE const char* pixelmoorErrorText(int e) { return std::strerror(e); }

}  // extern "C"
