// The paint program in the browser. The page (page.js) has filled the run
// folder /run before main starts: bin/ with the resource images and the work
// files kept from the last visit, images/ and extimgs/ from the browser's storage.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <unistd.h>

#include <emscripten.h>

#include "PictureLimits.hpp"
#include "RgbaToRaster.hpp"
#include "Runtime.hpp"
#include "Program.hpp"
#include "StrokeLog.hpp"
#include "WebDevice.hpp"

using namespace pixelmoor;

EM_JS(void, reportEnd, (int code), {
    if (Module.pixelmoorEnded) Module.pixelmoorEnded(code);
});

extern "C" {

// "Picture to import": a picture the page decoded, as RGBA rows, into a raster
// image file at path, colours mapped as bmp2pik maps them with no option (mode
// 0), --nearest (1) or --dither (2). Returns the number of records written, or
// minus errno.
EMSCRIPTEN_KEEPALIVE int pixelmoorPictureToRaster(const std::uint8_t* rgba, int width, int height, const char* path,
                                                  int mode) {
    constexpr ColourMode kModes[] = {ColourMode::Exact, ColourMode::Nearest, ColourMode::Dither};
    if (mode < 0 || mode >= int(std::size(kModes))) return -EINVAL;
    std::size_t records = 0;
    const int e = writePictureAsRaster(rgba, width, height, path, kModes[mode], &records);
    return e ? -e : int(records);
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

// Hands the stroke log's buffered records to its file, for the page to store
// when it is hidden or reloaded between two passes. Returns 0, or the exit code
// of a run-time error (which the program then meets on its next write too).
EMSCRIPTEN_KEEPALIVE int pixelmoorFlushLog() {
    try {
        flushStrokeLog();
    } catch (const ProgramEnd& end) {
        return end.exitCode;
    }
    return 0;
}

}  // extern "C"

int main() {
    if (::chdir("/run/bin") != 0) return 2;
    const int code = runPixelmoor(webDevice());
    webDevice().filesChanged();  // the log is gone after the exit button
    reportEnd(code);
    return code;
}
