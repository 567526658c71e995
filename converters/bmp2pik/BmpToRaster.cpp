#include "BmpToRaster.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "BmpLoading.hpp"
#include "IoErrors.hpp"
#include "OrderedPipeline.hpp"
#include "RasterFile.hpp"
#include "RecordTexts.hpp"

namespace {

constexpr DialogueTexts kTexts{"||Pixelmoor256 Image Converter from BMP to PIK||",
                               "File was succesfully converted, PIK file name - ", ".PIK"};

// Pixels per block: whole columns, looked up and formatted by one worker.
constexpr std::size_t kBlockPixels = std::size_t(1) << 16;

struct Block {
    std::unique_ptr<std::uint8_t[]> indices;
    std::unique_ptr<char[]> text;
    std::size_t used = 0;
};

// The records of columns x0 .. x0 + count - 1, in file order.
void formatBlock(const IndexColumns& fill, int height, const RecordTexts& texts, int x0, int count, Block& b) {
    const std::size_t h = std::size_t(height);
    fill(x0, count, b.indices.get());
    const std::uint8_t* p = b.indices.get();
    char* out = b.text.get();
    for (int x = x0; x < x0 + count; ++x)
        for (std::size_t y = 0; y < h; ++y, ++p)
            if (*p) out = appendCachedRecord(out, texts, x, std::int32_t(y), *p);
    b.used = std::size_t(out - b.text.get());
}

}  // namespace

// Blocks are formatted in parallel and written in order, each with one write.
int writeIndexRecords(RasterWriter& w, int width, int height, const IndexColumns& fill) {
    const std::size_t h = std::size_t(height);
    const int columns = int(std::clamp<std::size_t>(kBlockPixels / h, 1, std::size_t(width)));
    const std::size_t blocks = (std::size_t(width) + std::size_t(columns) - 1) / std::size_t(columns);
    RecordTexts texts;
    prepareRecordTexts(texts, std::max(width, height) - 1);
    const int workers = blocks > 1 ? pipelineWorkers(7) : 0;
    std::vector<Block> slots(std::min<std::size_t>(blocks, std::size_t(workers) + 2));
    for (Block& b : slots) {
        b.indices = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(columns) * h);
        b.text = std::make_unique_for_overwrite<char[]>(std::size_t(columns) * h * kCachedRecordRoom);
    }
    int error = 0;
    runOrdered(
        blocks, workers, slots.size(),
        [&](std::size_t k, std::size_t slot) {
            const int x0 = int(k) * columns;
            formatBlock(fill, height, texts, x0, std::min(columns, width - x0), slots[slot]);
        },
        [&](std::size_t, std::size_t slot) {
            error = writeBlock(w.out, slots[slot].text.get(), slots[slot].used);
            return error == 0;
        });
    return error;
}

Conversion convertBmpToRaster(const std::string& name) {
    LoadedBmp bmp;
    if (loadBmp(name + ".bmp", bmp) != BmpProblem::None) return Conversion::Failed;
    const std::string output = name + ".PIK";
    RasterWriter w;  // dropped unless closed, so an older file stays as it was
    if (int e = createRaster(w, output)) throw RuntimeFault{ioError(e, IoOperation::Create, output), output};
    const IndexColumns fill = [&bmp](int x0, int count, std::uint8_t* out) { indexColumns(bmp, x0, count, out); };
    if (writeHeader(w, bmp.width, bmp.height) || writeIndexRecords(w, bmp.width, bmp.height, fill))
        return Conversion::Failed;
    return closeRaster(w) == 0 ? Conversion::Done : Conversion::Failed;
}

int runBmp2pik(std::FILE* in, std::FILE* out, std::FILE* err) {
    return runConverterDialogue(in, out, err, kTexts, convertBmpToRaster);
}
