/*
 * Turns one BMP into a PIK and plugs that conversion into the console dialogue. The picture is
 * loaded before the output is created, so an unreadable BMP leaves no new file behind.
 */
#include "BmpToRaster.hpp"

#include "BmpLoading.hpp"
#include "IoErrors.hpp"
#include "PixelsToRecords.hpp"
#include "RasterFile.hpp"

namespace pixelmoor {

namespace {

constexpr DialogueTexts kTexts{"||Pixelmoor256 Image Converter from BMP to PIK||",
                               "File was succesfully converted, PIK file name - ", ".PIK"};

}  // namespace

Conversion convertBmpToRaster(const std::string& name, RuntimeFault& fault) {
    LoadedBmp bmp;
    if (loadBmp(name + ".bmp", bmp) != BmpProblem::None) return Conversion::Failed;
    const std::string output = name + ".PIK";
    RasterWriter w;  // dropped unless closed, so an older file stays as it was
    if (int e = createRaster(w, output)) {
        // The one path that fills fault; after Failed or Done it still holds whatever the caller
        // passed in.
        fault = {ioError(e, IoOperation::Create, output), output};
        return Conversion::Fault;
    }
    // Holds bmp by reference, so it must not be called after this function returns.
    const IndexColumns fill = [&bmp](int x0, int count, std::uint8_t* out) { indexColumns(bmp, x0, count, out); };
    // Nonzero means failure, and || keeps the header first and skips the records if it fails.
    if (writeHeader(w, bmp.width, bmp.height) || writeIndexRecords(w, bmp.width, bmp.height, fill))
        return Conversion::Failed;
    return closeRaster(w) == 0 ? Conversion::Done : Conversion::Failed;
}

Conversion convertBmpToRaster(const std::string& name) {
    RuntimeFault fault;
    return convertBmpToRaster(name, fault);
}

int runBmp2pik(std::FILE* in, std::FILE* out, std::FILE* err) {
    return runConverterDialogue(in, out, err, kTexts, convertBmpToRaster);
}

}  // namespace pixelmoor
