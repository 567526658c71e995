// The paint program in the browser. The page (page.js) has filled the run
// folder /run before main starts: bin/ with the resource images and the work
// files kept from the last visit, images/ and extimgs/ from the browser's storage.
#include <cstdint>
#include <unistd.h>

#include <emscripten.h>

#include "RgbaToRaster.hpp"
#include "Program.hpp"
#include "WebDevice.hpp"

EM_JS(void, reportEnd, (int code), {
    if (Module.pixelmoorEnded) Module.pixelmoorEnded(code);
});

extern "C" {

// "Picture to import": a picture the page decoded, as RGBA rows, into a raster
// image file at path. Returns 0 or errno.
EMSCRIPTEN_KEEPALIVE int pixelmoorPictureToRaster(const std::uint8_t* rgba, int width, int height, const char* path) {
    return writePictureAsRaster(rgba, width, height, path);
}

}  // extern "C"

int main() {
    if (::chdir("/run/bin") != 0) return 2;
    const int code = runPixelmoor(webDevice());
    webDevice().filesChanged();  // the log is gone after the exit button
    reportEnd(code);
    return code;
}
