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

// Pixels per band: whole columns, looked up by one worker, wide enough that the
// lookup reads long runs of each source row.
constexpr std::size_t kBandPixels = std::size_t(1) << 20;
// Pixels per block: whole columns, formatted by one worker and written at once.
constexpr std::size_t kBlockPixels = std::size_t(1) << 16;

// The records of columns x0 .. x0 + count - 1 with the given indices, in file order.
std::size_t formatColumns(const std::uint8_t* p, std::size_t height, const RecordTexts& texts, int x0, int count,
                          char* text) {
    char* out = text;
    for (int x = x0; x < x0 + count; ++x)
        for (std::size_t y = 0; y < height; ++y, ++p)
            if (*p) out = appendCachedRecord(out, texts, x, std::int32_t(y), *p);
    return std::size_t(out - text);
}

struct Block {
    std::unique_ptr<char[]> text;
    std::size_t used = 0;
};

}  // namespace

// Bands of columns are filled on a worker thread ahead of their use; each band's
// blocks of columns are formatted on workers and written in order, each with
// one write, by the calling thread.
int writeIndexRecords(RasterWriter& w, int width, int height, const IndexColumns& fill) {
    const std::size_t h = std::size_t(height);
    const int bandColumns = int(std::clamp<std::size_t>(kBandPixels / h, 1, std::size_t(width)));
    const int blockColumns = int(std::clamp<std::size_t>(kBlockPixels / h, 1, std::size_t(bandColumns)));
    const std::size_t bands = (std::size_t(width) + std::size_t(bandColumns) - 1) / std::size_t(bandColumns);
    RecordTexts texts;
    prepareRecordTexts(texts, std::max(width, height) - 1);
    // The calling thread writes all the time: the formatting workers leave it a core.
    const int cores = pipelineWorkers(8);
    const int formatters = cores > 1 ? cores - 1 : 0;
    // In turn on one core, one slot of each kind does.
    std::vector<std::unique_ptr<std::uint8_t[]>> bandSlots(std::min<std::size_t>(bands, cores > 1 ? 2 : 1));
    for (auto& b : bandSlots) b = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(bandColumns) * h);
    std::vector<Block> blockSlots(formatters > 0 ? std::size_t(formatters) + 2 : 1);
    for (Block& b : blockSlots) b.text = std::make_unique_for_overwrite<char[]>(std::size_t(blockColumns) * h * kCachedRecordRoom);
    int error = 0;
    runOrdered(
        bands, bands > 1 && cores > 1 ? 1 : 0, bandSlots.size(),
        [&](std::size_t k, std::size_t slot) {
            const int x0 = int(k) * bandColumns;
            fill(x0, std::min(bandColumns, width - x0), bandSlots[slot].get());
        },
        [&](std::size_t k, std::size_t band) {
            const int x0 = int(k) * bandColumns;
            const int end = std::min(x0 + bandColumns, width);
            const std::size_t blocks = std::size_t(end - x0 + blockColumns - 1) / std::size_t(blockColumns);
            runOrdered(
                blocks, blocks > 1 ? formatters : 0, std::min(blocks, blockSlots.size()),
                [&](std::size_t j, std::size_t slot) {
                    const int x = x0 + int(j) * blockColumns;
                    const std::uint8_t* indices = bandSlots[band].get() + std::size_t(x - x0) * h;
                    Block& b = blockSlots[slot];
                    b.used = formatColumns(indices, h, texts, x, std::min(blockColumns, end - x), b.text.get());
                },
                [&](std::size_t, std::size_t slot) {
                    error = writeBlock(w.out, blockSlots[slot].text.get(), blockSlots[slot].used);
                    return error == 0;
                });
            return error == 0;
        });
    return error;
}

Conversion convertBmpToRaster(const std::string& name) {
    LoadedBmp bmp;
    if (loadBmp(name + ".bmp", bmp) != BmpProblem::None) return Conversion::Failed;
    const std::string output = name + ".PIK";
    RasterWriter w;  // dropped unless closed, so an older file stays as it was
    if (int e = createRaster(w, output)) throw RuntimeFault{ioErrorCode(e, IoOperation::Create, output), output};
    const IndexColumns fill = [&bmp](int x0, int count, std::uint8_t* out) { indexColumns(bmp, x0, count, out); };
    if (writeHeader(w, bmp.width, bmp.height) || writeIndexRecords(w, bmp.width, bmp.height, fill))
        return Conversion::Failed;
    return closeRaster(w) == 0 ? Conversion::Done : Conversion::Failed;
}

int runBmp2pik(std::FILE* in, std::FILE* out, std::FILE* err) {
    return runConverterDialogue(in, out, err, kTexts, convertBmpToRaster);
}
