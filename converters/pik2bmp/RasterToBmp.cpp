#include "RasterToBmp.hpp"

#include <array>

#include "BmpSaving.hpp"
#include "Palette.hpp"
#include "PictureLimits.hpp"
#include "RasterFile.hpp"

namespace {

constexpr DialogueTexts kTexts{"||Pixelmoor256 Image Converter from PIK to BMP||",
                               "File was succesfully converted, BMP file name - ", ".bmp"};

// Every index 0..255 paints: a mapped one its colour, a display-only one
// (0, 31, 247..255) the colour the paint program shows for it.
std::array<Rgb, 256> paintColors() {
    std::array<Rgb, 256> colors;
    for (int i = 0; i < 256; ++i) colors[std::size_t(i)] = colorOfIndex(i).value_or(displayColor(std::uint8_t(i)));
    return colors;
}

struct OpenRaster {
    RasterReader reader;
    OpenRaster() = default;
    OpenRaster(const OpenRaster&) = delete;
    OpenRaster& operator=(const OpenRaster&) = delete;
    ~OpenRaster() { closeRaster(reader); }
};

}  // namespace

Conversion convertRasterToBmp(const std::string& name) {
    if (name.find('\0') != std::string::npos) return Conversion::Failed;
    OpenRaster source;
    RasterReader& r = source.reader;
    if (openRaster(r, name + ".PIK", kConverterDialect)) return Conversion::Failed;
    std::int32_t width = 0, height = 0;
    // A header of 0 or below (an empty export) makes no bitmap.
    if (readHeader(r, width, height) || !pictureSizeAllowed(width, height)) return Conversion::Failed;
    Bitmap24 bitmap;
    if (!createWhiteBitmap(bitmap, width, height)) return Conversion::Failed;
    static const std::array<Rgb, 256> colors = paintColors();
    RasterRecord rec;
    while (!atEnd(r)) {
        if (readRecord(r, rec)) return Conversion::Failed;
        // An index outside 0..255 has no colour at all: its pixel is left alone.
        if (std::uint32_t(rec.index) < 256) paintPixel(bitmap, rec.x, rec.y, colors[std::size_t(rec.index)]);
    }
    if (r.error) return Conversion::Failed;
    closeRaster(r);
    return saveBmpReplacing(bitmap, name + ".bmp") ? Conversion::Done : Conversion::Failed;
}

int runPik2bmp(std::FILE* in, std::FILE* out, std::FILE* err) {
    return runConverterDialogue(in, out, err, kTexts, convertRasterToBmp);
}
