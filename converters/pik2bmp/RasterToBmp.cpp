#include "RasterToBmp.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "BmpSaving.hpp"
#include "OrderedPipeline.hpp"
#include "Palette.hpp"
#include "PictureLimits.hpp"
#include "RasterFile.hpp"
#include "RecordChunks.hpp"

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

// Text bytes a worker parses at once.
constexpr std::size_t kChunkBytes = std::size_t(1) << 18;

struct OpenRaster {
    RasterReader reader;
    OpenRaster() = default;
    OpenRaster(const OpenRaster&) = delete;
    OpenRaster& operator=(const OpenRaster&) = delete;
    ~OpenRaster() { closeRaster(reader); }
};

// Paints the records after the header chunk by chunk, as far as the chunks go,
// and leaves the reader where the general reader goes on; false when it cannot
// be put there. A file that cannot seek is left to the general reader.
//
// Workers parse and paint. The chunks are linked in file order: each learns from
// the one before where it stopped and the furthest pixel painted so far. A chunk
// whose pixels all lie beyond that pixel, in order, shares none with an earlier
// chunk and paints at once; any other waits until every earlier chunk is
// painted. So each pixel ends with its last record's colour.
bool paintChunks(RasterReader& r, Bitmap24& bitmap, const std::array<Rgb, 256>& colors, RecordReading reading) {
    const std::int64_t dataStart = scannerOffset(r.scanner);
    struct stat st;
    if (dataStart < 0 || ::fstat(r.scanner.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= dataStart)
        return true;
    const std::size_t chunkBytes = reading.chunkBytes;
    const std::size_t chunks = std::size_t((std::uint64_t(st.st_size - dataStart) + chunkBytes - 1) / chunkBytes);
    const int workers = chunks > 1 ? reading.workers : 0;
    std::vector<RecordChunk> slots(std::min(chunks, std::size_t(workers) + 2));
    for (RecordChunk& c : slots) allocateChunk(c, chunkBytes);
    const PaintGeometry g{bitmap.width, bitmap.height, bitmap.pitch};
    std::array<std::array<std::uint8_t, 3>, 256> bgr;
    for (std::size_t i = 0; i < 256; ++i) bgr[i] = {colors[i].b, colors[i].g, colors[i].r};
    std::uint8_t* const pixels = bitmap.pixels.get();

    // The link: what the latest linked chunk passes on. Guarded by m.
    struct Link {
        std::int64_t chunk = -1;          // the latest linked chunk
        std::int64_t resumeAt = 0;        // where it stopped
        bool stopped = false;             // it or one before handed over to the general reader
        std::int64_t furthestPixel = -1;  // the furthest pixel painted by it and all before
    } link;
    link.resumeAt = dataStart;
    std::size_t used = 0;   // chunks painted and done with, counted in order
    bool abandon = false;   // the chunks stopped: none after the stop is linked
    std::vector<char> stops(slots.size());  // the chunk in the slot is at or after the stop
    std::mutex m;
    std::condition_variable linked, done;
    runOrdered(
        chunks, workers, slots.size(),
        [&](std::size_t k, std::size_t slot) {
            RecordChunk& c = slots[slot];
            readChunk(r.scanner.fd, dataStart, dataStart + std::int64_t(k * chunkBytes), chunkBytes, g, c);
            bool paints = false, alone = false;
            {
                std::unique_lock lock(m);
                linked.wait(lock, [&] { return abandon || link.chunk + 1 == std::int64_t(k); });
                if (abandon) return;
                // A chunk that does not start where the one before stopped is left to the general reader.
                if (!link.stopped && c.start != link.resumeAt) link.stopped = true;
                if (!link.stopped) {
                    paints = true;
                    alone = c.count == 0 || (c.ordered && std::int64_t(c.firstPixel) > link.furthestPixel);
                    if (c.count) link.furthestPixel = std::max(link.furthestPixel, std::int64_t(c.lastPixel));
                    link.resumeAt = c.end;
                    link.stopped = c.handOver;
                }
                link.chunk = std::int64_t(k);
                stops[slot] = link.stopped;
            }
            linked.notify_all();
            if (!paints) return;
            if (!alone) {
                std::unique_lock lock(m);
                done.wait(lock, [&] { return used == k; });
            }
            for (std::size_t i = 0; i < c.count; ++i) std::memcpy(pixels + c.offsets[i], bgr[c.indices[i]].data(), 3);
        },
        [&](std::size_t, std::size_t slot) {
            const bool more = !stops[slot];
            {
                std::lock_guard lock(m);
                ++used;
                abandon = !more;
            }
            done.notify_all();
            if (!more) linked.notify_all();
            return more;
        });
    std::int64_t resumeAt;
    {
        std::lock_guard lock(m);
        resumeAt = link.resumeAt;
    }
    return seekScanner(r.scanner, resumeAt) == 0;
}

}  // namespace

RasterProblem paintRasterFile(const std::string& path, RecordReading reading, Bitmap24& bitmap, PaintedSize& size) {
    if (path.find('\0') != std::string::npos) return RasterProblem::CannotOpen;
    OpenRaster source;
    RasterReader& r = source.reader;
    if (openRaster(r, path, kConverterDialect)) return RasterProblem::CannotOpen;
    std::int32_t width = 0, height = 0;
    if (readHeader(r, width, height)) return r.error == 106 ? RasterProblem::NotRaster : RasterProblem::ReadFailed;
    size = {width, height};
    // A header of 0 or below (an empty export) makes no bitmap.
    if (!pictureSizeAllowed(width, height)) return RasterProblem::BadSize;
    if (!createWhiteBitmap(bitmap, width, height)) return RasterProblem::NoMemory;
    static const std::array<Rgb, 256> colors = paintColors();
    if (reading.chunkBytes > 0 && !paintChunks(r, bitmap, colors, reading)) return RasterProblem::ReadFailed;
    RasterRecord rec;
    while (!atEnd(r)) {
        if (readRecord(r, rec)) return r.error == 106 ? RasterProblem::NotRaster : RasterProblem::ReadFailed;
        // An index outside 0..255 has no colour at all: its pixel is left alone.
        if (std::uint32_t(rec.index) < 256) paintPixel(bitmap, rec.x, rec.y, colors[std::size_t(rec.index)]);
    }
    if (r.error) return r.error == 106 ? RasterProblem::NotRaster : RasterProblem::ReadFailed;
    closeRaster(r);
    return RasterProblem::None;
}

Conversion convertRasterToBmp(const std::string& name, RecordReading reading) {
    Bitmap24 bitmap;
    PaintedSize size;
    if (paintRasterFile(name + ".PIK", reading, bitmap, size) != RasterProblem::None) return Conversion::Failed;
    return saveBmpReplacing(bitmap, name + ".bmp") ? Conversion::Done : Conversion::Failed;
}

RecordReading defaultRecordReading() { return RecordReading{kChunkBytes, pipelineWorkers(8)}; }

Conversion convertRasterToBmp(const std::string& name) { return convertRasterToBmp(name, defaultRecordReading()); }

int runPik2bmp(std::FILE* in, std::FILE* out, std::FILE* err) {
    return runConverterDialogue(in, out, err, kTexts, convertRasterToBmp);
}
