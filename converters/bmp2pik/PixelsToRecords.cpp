#include "PixelsToRecords.hpp"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <memory>
#include <vector>

#include "NearestColour.hpp"
#include "OrderedPipeline.hpp"
#include "RasterFile.hpp"
#include "RecordTexts.hpp"
#include "Uninitialised.hpp"

namespace pixelmoor {

namespace {

// Pixels per band: whole columns, looked up by one worker, wide enough that the
// lookup reads long runs of each source row.
constexpr std::size_t kBandPixels = std::size_t(1) << 20;
// Pixels per block: whole columns, formatted by one worker and written at once.
constexpr std::size_t kBlockPixels = std::size_t(1) << 16;
// Rows of pixels fetched at once while a band is mapped.
constexpr int kRowBand = 64;
// Below this many pixels a picture is mapped on the calling thread alone:
// starting threads would cost more than they save.
constexpr std::size_t kThreadedPixels = kBlockPixels;
// From this many pixels on, the lookup's table is worth large pages.
constexpr std::size_t kLargePagePixels = std::size_t(1) << 20;

struct Block {
    std::unique_ptr<char[]> text;
    std::size_t used = 0;
};

// The records of columns x0 .. x0 + count - 1 with the given indices, in file order.
std::size_t formatColumns(const std::uint8_t* p, std::size_t height, const RecordTexts& texts, int x0, int count,
                          char* text) {
    char* out = text;
    for (int x = x0; x < x0 + count; ++x)
        for (std::size_t y = 0; y < height; ++y, ++p)
            if (*p) out = appendCachedRecord(out, texts, x, std::int32_t(y), *p);
    return std::size_t(out - text);
}

// Columns 0 .. count - 1 of `height` rows of `stride` bytes, column after
// column into out: 8 x 8 tiles turned at once, the rest byte by byte.
void columnsOfRows(const std::uint8_t* rows, std::size_t stride, std::size_t height, std::size_t count,
                   std::uint8_t* out) {
    std::size_t tiledRows = 0, tiledColumns = 0;
#if defined(__SSE2__)
    tiledRows = height / 8 * 8;
    tiledColumns = count / 8 * 8;
    for (std::size_t y = 0; y < tiledRows; y += 8)
        for (std::size_t x = 0; x < tiledColumns; x += 8) {
            __m128i r[8];
            for (std::size_t k = 0; k < 8; ++k)
                r[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows + (y + k) * stride + x));
            // Pairs of rows, then quads, then all eight, byte by byte of each column.
            const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
            const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
            const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
            const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
            const __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
                                  _mm_unpackhi_epi32(b1, b3)};
            for (std::size_t j = 0; j < 4; ++j) {
                std::uint8_t* column = out + (x + 2 * j) * height + y;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(column), c[j]);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(column + height), _mm_unpackhi_epi64(c[j], c[j]));
            }
        }
#endif
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + y * stride;
        for (std::size_t i = y < tiledRows ? tiledColumns : 0; i < count; ++i) out[i * height + y] = row[i];
    }
}

// Bands of rows mapped on several threads, each into its part of the plane.
// Where there are more bands than threads, a thread dithers a group of bands
// side by side (the result is the same: every band starts afresh).
std::size_t mapPicture(int w, int h, ColourMode mode, const PixelRows& pixelRows, std::uint8_t* plane,
                       NearestTable* given) {
    const NearestLookup made = mode == ColourMode::Exact || given ? nullptr : makeNearestLookup();
    NearestTable* const nearest = given ? given : made.get();
    if (nearest && std::size_t(w) * std::size_t(h) >= kLargePagePixels) preferLargePages(*nearest);
    const std::size_t bands = std::size_t((h + kDitherBandRows - 1) / kDitherBandRows);
    const int threads = bands > 1 && std::size_t(w) * std::size_t(h) >= kThreadedPixels ? pipelineWorkers(12) : 0;
    const std::size_t perThread = std::size_t(std::max(threads, 1));
    const std::size_t perGroup =
        mode != ColourMode::Dither ? 1 : std::clamp<std::size_t>((bands + perThread - 1) / perThread, 1, kMaxRowsTogether);
    const std::size_t groups = (bands + perGroup - 1) / perGroup;
    const int workers = groups > 1 ? threads : 0;
    struct Band {
        RowMapper mapper;
        std::unique_ptr<std::uint32_t[]> rows;
        int first = 0, last = 0;
    };
    struct Slot {
        std::vector<Band> bands;
        std::size_t records = 0;
    };
    std::vector<Slot> slots(std::min(groups, std::size_t(workers) + 2));
    for (Slot& s : slots) {
        s.bands.resize(perGroup);
        for (Band& b : s.bands) b.rows = uninitialised<std::uint32_t>(std::size_t(w) * kRowBand);
    }
    std::size_t records = 0;
    runOrdered(
        groups, workers, slots.size(),
        [&](std::size_t g, std::size_t slot) {
            Slot& s = slots[slot];
            const std::size_t firstBand = g * perGroup, count = std::min(perGroup, bands - firstBand);
            for (std::size_t j = 0; j < count; ++j) {
                Band& b = s.bands[j];
                b.first = int(firstBand + j) * kDitherBandRows;
                b.last = std::min(h, b.first + kDitherBandRows);
                startRows(b.mapper, mode, w, b.first, nearest);
            }
            s.records = 0;
            // Only the picture's last band can be shorter, and it comes last.
            for (int y = 0; y < kDitherBandRows; y += kRowBand) {
                RowToMap rows[kMaxRowsTogether];
                int chunk[kMaxRowsTogether];
                for (std::size_t j = 0; j < count; ++j) {
                    Band& b = s.bands[j];
                    chunk[j] = std::max(0, std::min(kRowBand, b.last - b.first - y));
                    if (chunk[j] > 0) pixelRows(b.first + y, chunk[j], b.rows.get());
                }
                for (int i = 0; i < kRowBand; ++i) {
                    int together = 0;
                    for (std::size_t j = 0; j < count; ++j) {
                        if (i >= chunk[j]) continue;
                        Band& b = s.bands[j];
                        rows[together++] = {&b.mapper, b.rows.get() + std::size_t(i) * std::size_t(w),
                                            plane + std::size_t(b.first + y + i) * std::size_t(w)};
                    }
                    if (together) s.records += mapRowsTogether(rows, together);
                }
            }
        },
        [&](std::size_t, std::size_t slot) {
            records += slots[slot].records;
            return true;
        });
    return records;
}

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
    for (auto& b : bandSlots) b = uninitialised<std::uint8_t>(std::size_t(bandColumns) * h);
    std::vector<Block> blockSlots(formatters > 0 ? std::size_t(formatters) + 2 : 1);
    for (Block& b : blockSlots) b.text = uninitialised<char>(std::size_t(blockColumns) * h * kCachedRecordRoom);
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

int writeMappedPicture(RasterWriter& w, int width, int height, ColourMode mode, const PixelRows& rows,
                       std::size_t* records, NearestTable* nearest) {
    // The indices row by row, then written column by column.
    const auto plane = uninitialised<std::uint8_t>(std::size_t(width) * std::size_t(height));
    const std::size_t mapped = mapPicture(width, height, mode, rows, plane.get(), nearest);
    const std::uint8_t* indices = plane.get();
    const IndexColumns fill = [indices, width, height](int x0, int count, std::uint8_t* out) {
        columnsOfRows(indices + x0, std::size_t(width), std::size_t(height), std::size_t(count), out);
    };
    int e = writeHeader(w, width, height);
    if (!e) e = writeIndexRecords(w, width, height, fill);
    if (!e && records) *records = mapped;
    return e;
}

}  // namespace pixelmoor
