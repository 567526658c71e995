#include "PixelsToRecords.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "NearestColour.hpp"
#include "OrderedPipeline.hpp"
#include "RasterFile.hpp"
#include "RecordTexts.hpp"

namespace {

// Pixels per block: whole columns, looked up and formatted by one worker.
constexpr std::size_t kBlockPixels = std::size_t(1) << 16;
// Rows of pixels fetched at once while a band is mapped.
constexpr int kRowBand = 64;

// n values left unset, as std::make_unique_for_overwrite gives them (which the
// browser build's standard library lacks).
template <typename T>
std::unique_ptr<T[]> uninitialised(std::size_t n) {
    return std::unique_ptr<T[]>(new T[n]);
}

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

// Bands of rows mapped on several threads, each into its part of the plane.
std::size_t mapPicture(int w, int h, ColourMode mode, const PixelRows& rows, std::uint8_t* plane) {
    const NearestLookup nearest = mode == ColourMode::Exact ? nullptr : makeNearestLookup();
    const std::size_t bands = std::size_t((h + kDitherBandRows - 1) / kDitherBandRows);
    const int workers = bands > 1 ? pipelineWorkers(12) : 0;
    struct Slot {
        RowMapper mapper;
        std::unique_ptr<std::uint32_t[]> rows;
        std::size_t records = 0;
    };
    std::vector<Slot> slots(std::min(bands, std::size_t(workers) + 2));
    for (Slot& s : slots) s.rows = uninitialised<std::uint32_t>(std::size_t(w) * kRowBand);
    std::size_t records = 0;
    runOrdered(
        bands, workers, slots.size(),
        [&](std::size_t k, std::size_t slot) {
            Slot& s = slots[slot];
            const int first = int(k) * kDitherBandRows, last = std::min(h, first + kDitherBandRows);
            startRows(s.mapper, mode, w, first, nearest.get());
            s.records = 0;
            for (int y0 = first; y0 < last; y0 += kRowBand) {
                const int count = std::min(kRowBand, last - y0);
                rows(y0, count, s.rows.get());
                for (int i = 0; i < count; ++i)
                    s.records += mapRow(s.mapper, s.rows.get() + std::size_t(i) * std::size_t(w),
                                        plane + std::size_t(y0 + i) * std::size_t(w));
            }
        },
        [&](std::size_t, std::size_t slot) {
            records += slots[slot].records;
            return true;
        });
    return records;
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
        b.indices = uninitialised<std::uint8_t>(std::size_t(columns) * h);
        b.text = uninitialised<char>(std::size_t(columns) * h * kCachedRecordRoom);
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

int writeMappedPicture(RasterWriter& w, int width, int height, ColourMode mode, const PixelRows& rows,
                       std::size_t* records) {
    // The indices row by row, then written column by column.
    const auto plane = uninitialised<std::uint8_t>(std::size_t(width) * std::size_t(height));
    const std::size_t mapped = mapPicture(width, height, mode, rows, plane.get());
    const std::uint8_t* indices = plane.get();
    const IndexColumns fill = [indices, width, height](int x0, int count, std::uint8_t* out) {
        const std::size_t h = std::size_t(height);
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* row = indices + y * std::size_t(width) + std::size_t(x0);
            for (std::size_t i = 0; i < std::size_t(count); ++i) out[i * h + y] = row[i];
        }
    };
    int e = writeHeader(w, width, height);
    if (!e) e = writeIndexRecords(w, width, height, fill);
    if (!e && records) *records = mapped;
    return e;
}
