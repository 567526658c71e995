#include "BmpToRaster.hpp"

#include <algorithm>
#include <memory>

#include "BmpLoading.hpp"
#include "IoErrors.hpp"
#include "RasterFile.hpp"
#include "RecordTexts.hpp"

namespace {

constexpr DialogueTexts kTexts{"||Pixelmoor256 Image Converter from BMP to PIK||",
                               "File was succesfully converted, PIK file name - ", ".PIK"};

// Bytes of palette indices held at once: a block of whole columns.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

int writeRecords(const LoadedBmp& bmp, RasterWriter& w) {
    const std::size_t h = std::size_t(bmp.height);
    const int block = int(std::clamp<std::size_t>(kBlockBytes / h, 1, std::size_t(bmp.width)));
    const auto indices = std::make_unique<std::uint8_t[]>(std::size_t(block) * h);
    RecordTexts texts;
    prepareRecordTexts(texts, std::max(bmp.width, bmp.height) - 1);
    for (int x0 = 0; x0 < bmp.width; x0 += block) {
        const int count = std::min(block, bmp.width - x0);
        indexColumns(bmp, x0, count, indices.get());
        const std::uint8_t* p = indices.get();
        for (int x = x0; x < x0 + count; ++x)
            for (std::size_t y = 0; y < h; ++y, ++p)
                if (*p)
                    if (int e = writeRecordCached(w, texts, x, std::int32_t(y), *p)) return e;
    }
    return 0;
}

}  // namespace

Conversion convertBmpToRaster(const std::string& name) {
    LoadedBmp bmp;
    if (!loadBmp(name + ".bmp", bmp)) return Conversion::Failed;
    const std::string output = name + ".PIK";
    RasterWriter w;  // dropped unless closed, so an older file stays as it was
    if (int e = createRaster(w, output)) throw RuntimeFault{ioErrorCode(e, IoOperation::Create, output), output};
    if (writeHeader(w, bmp.width, bmp.height) || writeRecords(bmp, w)) return Conversion::Failed;
    return closeRaster(w) == 0 ? Conversion::Done : Conversion::Failed;
}

int runBmp2pik(std::FILE* in, std::FILE* out, std::FILE* err) {
    return runConverterDialogue(in, out, err, kTexts, convertBmpToRaster);
}
