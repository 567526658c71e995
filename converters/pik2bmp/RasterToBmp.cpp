#include "RasterToBmp.hpp"

#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

#include "BmpSaving.hpp"
#include "OrderedPipeline.hpp"
#include "PictureLimits.hpp"
#include "RasterFile.hpp"
#include "RecordChunks.hpp"

namespace pixelmoor {

namespace {

constexpr DialogueTexts kTexts{"||Pixelmoor256 Image Converter from PIK to BMP||",
                               "File was succesfully converted, BMP file name - ", ".bmp"};

// Text bytes a worker parses at once.
constexpr std::size_t kChunkBytes = std::size_t(1) << 18;

struct OpenRaster {
    RasterReader reader;
    OpenRaster() = default;
    OpenRaster(const OpenRaster&) = delete;
    OpenRaster& operator=(const OpenRaster&) = delete;
    ~OpenRaster() { closeRaster(reader); }
};

// On one thread: from `from` (a line start), each chunk in turn paints as it
// parses, until one hands over. Leaves the reader where the general reader goes on.
bool paintInTurn(RasterReader& r, const PaintTarget& t, std::int64_t from, std::int64_t fileSize,
                 std::size_t chunkBytes) {
    RecordChunk c;
    allocateChunk(c, chunkBytes);
    std::int64_t resumeAt = from;
    for (std::int64_t at = from; at < fileSize; at += std::int64_t(chunkBytes)) {
        readChunk(r.scanner.fd, from, at, chunkBytes, t, c, Painting::Alone);
        if (c.start != resumeAt) break;
        resumeAt = c.end;
        if (c.handOver) break;
    }
    return seekScanner(r.scanner, resumeAt) == 0;
}

// Chunks one thread reads one after another: its stripe of the file.
constexpr std::size_t kStripeChunks = 8;

// Which thread reads which stripe. Each thread starts on its own share of the
// stripes and goes through it in order; one that is done takes the back half of
// the largest share left. So, in files in the writers' order, each thread
// paints its own band of columns, and threads share cache lines only where
// their bands meet.
struct StripeShares {
    std::mutex m;
    std::vector<std::size_t> next, end;  // per thread: the stripes [next, end) left
    std::size_t lastNeeded;              // stripes after a hand-over are not needed

    StripeShares(std::size_t stripes, std::size_t threads) : next(threads), end(threads), lastNeeded(stripes) {
        for (std::size_t i = 0; i < threads; ++i) {
            next[i] = stripes * i / threads;
            end[i] = stripes * (i + 1) / threads;
        }
    }

    // The stripe thread i reads next, or false when none is left.
    bool take(std::size_t i, std::size_t& stripe) {
        std::lock_guard lock(m);
        if (next[i] == end[i]) {
            std::size_t largest = i;
            for (std::size_t k = 0; k < next.size(); ++k)
                if (end[k] - next[k] > end[largest] - next[largest]) largest = k;
            const std::size_t mid = next[largest] + (end[largest] - next[largest]) / 2;
            next[i] = mid;
            end[i] = end[largest];
            end[largest] = mid;
        }
        if (next[i] == end[i] || next[i] > lastNeeded) return false;
        stripe = next[i]++;
        return true;
    }

    void handedOver(std::size_t stripe) {
        std::lock_guard lock(m);
        lastNeeded = std::min(lastNeeded, stripe);
    }
};

// What a stripe's chunks did, merged.
struct Stripe {
    std::int64_t start = -1;
    std::int64_t end = -1;
    bool handOver = true;
    std::size_t count = 0;
    std::uint64_t leastPixel = ~std::uint64_t(0);
    std::uint64_t greatestPixel = 0;
    std::int64_t reached = -1;  // records it painted lie before this offset
};

void readStripe(int fd, std::int64_t dataStart, std::int64_t from, std::int64_t fileSize, std::size_t chunkBytes,
                const PaintTarget& t, RecordChunk& c, Stripe& out) {
    out = Stripe{};
    for (std::size_t j = 0; j < kStripeChunks && from < fileSize; ++j, from += std::int64_t(chunkBytes)) {
        readChunk(fd, dataStart, from, chunkBytes, t, c, Painting::Shared);
        out.reached = std::max(out.reached, c.end);
        if (j == 0) {
            out.start = c.start;
        } else if (c.start != out.end) {
            out.handOver = true;
            break;
        }
        out.end = c.end;
        out.count += c.count;
        out.leastPixel = std::min(out.leastPixel, c.leastPixel);
        out.greatestPixel = std::max(out.greatestPixel, c.greatestPixel);
        out.handOver = c.handOver;
        if (c.handOver) break;
    }
}

// Paints the records after the header as far as the chunks go and leaves the
// reader where the general reader goes on; false when it cannot be put there.
// A file that cannot seek is left to the general reader. Records that were
// painted before it was known whether they are needed lie before `unsure`
// (-1: none).
//
// Threads take stripes in turn and paint them at once. Then, in file order, the
// stripes are checked: each must start where the one before stopped, and paint
// only pixels beyond all that the stripes before painted (so no two stripes
// shared a pixel and the order they painted in did not matter). From the first
// stripe that fails the latter, every record is painted again in order.
// Stripes after one that handed over were painted in vain; they painted only
// records the general reader reads too (RecordChunks.hpp), which it paints
// again, unless the data ends before them (0x1A).
bool paintChunks(RasterReader& r, IndexPlane& plane, RecordReading reading, std::int64_t& unsure) {
    unsure = -1;
    const std::int64_t dataStart = scannerOffset(r.scanner);
    struct stat st;
    if (dataStart < 0 || ::fstat(r.scanner.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= dataStart)
        return true;
    const std::size_t chunkBytes = reading.chunkBytes;
    const std::size_t chunks = std::size_t((std::uint64_t(st.st_size - dataStart) + chunkBytes - 1) / chunkBytes);
    const std::size_t stripes = (chunks + kStripeChunks - 1) / kStripeChunks;
    const PaintTarget t{plane.width, plane.height, plane.indices.get()};
    const int fd = r.scanner.fd;
    if (stripes < 2 || reading.workers < 1) return paintInTurn(r, t, dataStart, st.st_size, chunkBytes);

    std::vector<Stripe> done(stripes);
    StripeShares shares(stripes, std::size_t(reading.workers));
    auto work = [&](std::size_t i) {
        RecordChunk c;
        allocateChunk(c, chunkBytes);
        for (std::size_t s; shares.take(i, s);) {
            const std::int64_t from = dataStart + std::int64_t(s * kStripeChunks * chunkBytes);
            readStripe(fd, dataStart, from, st.st_size, chunkBytes, t, c, done[s]);
            if (done[s].handOver) shares.handedOver(s);
        }
    };
    {
        std::vector<std::thread> threads;
        for (int i = 1; i < reading.workers; ++i) {
            try {
                threads.emplace_back(work, std::size_t(i));
            } catch (const std::system_error&) {
                break;
            }
        }
        // The shares of threads that could not start are taken over by the others.
        work(0);
        for (std::thread& th : threads) th.join();
    }
    for (const Stripe& s : done) unsure = std::max(unsure, s.reached);
    std::int64_t resumeAt = dataStart;
    std::int64_t greatest = -1;
    for (const Stripe& s : done) {
        if (s.start != resumeAt) break;
        if (s.count) {
            if (std::int64_t(s.leastPixel) <= greatest)
                return paintInTurn(r, t, resumeAt, st.st_size, chunkBytes);
            greatest = std::max(greatest, std::int64_t(s.greatestPixel));
        }
        resumeAt = s.end;
        if (s.handOver) break;
    }
    if (resumeAt >= unsure) unsure = -1;  // every stripe was needed
    return seekScanner(r.scanner, resumeAt) == 0;
}

}  // namespace

RasterProblem paintRasterPlane(const std::string& path, RecordReading reading, IndexPlane& plane, PaintedSize& size) {
    if (path.find('\0') != std::string::npos) return RasterProblem::CannotOpen;
    OpenRaster source;
    RasterReader& r = source.reader;
    if (openRaster(r, path, kConverterDialect)) return RasterProblem::CannotOpen;
    std::int32_t width = 0, height = 0;
    if (failed(readHeader(r, width, height))) return r.error == IoError::InvalidNumericFormat ? RasterProblem::NotRaster : RasterProblem::ReadFailed;
    size = {width, height};
    // A header of 0 or below (an empty export) makes no bitmap.
    if (!pictureSizeAllowed(width, height)) return RasterProblem::BadSize;
    if (!createWhitePlane(plane, width, height)) return RasterProblem::NoMemory;
    std::int64_t unsure = -1;
    if (reading.chunkBytes > 0 && !paintChunks(r, plane, reading, unsure)) return RasterProblem::ReadFailed;
    RasterRecord rec;
    std::uint8_t* const indices = plane.indices.get();
    while (!atEnd(r)) {
        if (failed(readRecord(r, rec))) return r.error == IoError::InvalidNumericFormat ? RasterProblem::NotRaster : RasterProblem::ReadFailed;
        // An index outside 0..255 has no colour at all, a position outside the
        // picture no pixel: either leaves the picture alone.
        if (std::uint32_t(rec.index) < 256 && std::uint64_t(rec.x) < std::uint64_t(width) &&
            std::uint64_t(rec.y) < std::uint64_t(height))
            indices[std::size_t(rec.x) * std::size_t(height) + std::size_t(rec.y)] = std::uint8_t(rec.index);
    }
    if (failed(r.error)) return r.error == IoError::InvalidNumericFormat ? RasterProblem::NotRaster : RasterProblem::ReadFailed;
    // The data ended (at 0x1A) before records painted in vain: all again, in turn.
    if (unsure > scannerOffset(r.scanner)) {
        plane = IndexPlane{};
        closeRaster(r);
        return paintRasterPlane(path, RecordReading{reading.chunkBytes, 0}, plane, size);
    }
    closeRaster(r);
    return RasterProblem::None;
}

RasterProblem paintRasterFile(const std::string& path, RecordReading reading, Bitmap24& bitmap, PaintedSize& size) {
    IndexPlane plane;
    if (const RasterProblem p = paintRasterPlane(path, reading, plane, size); p != RasterProblem::None) return p;
    return bitmapOfPlane(plane, bitmap) ? RasterProblem::None : RasterProblem::NoMemory;
}

Conversion convertRasterToBmp(const std::string& name, RecordReading reading) {
    IndexPlane plane;
    PaintedSize size;
    if (paintRasterPlane(name + ".PIK", reading, plane, size) != RasterProblem::None) return Conversion::Failed;
    return saveBmpFile(plane, name + ".bmp") == 0 ? Conversion::Done : Conversion::Failed;
}

RecordReading defaultRecordReading() { return RecordReading{kChunkBytes, pipelineWorkers(8)}; }

Conversion convertRasterToBmp(const std::string& name) { return convertRasterToBmp(name, defaultRecordReading()); }

int runPik2bmp(std::FILE* in, std::FILE* out, std::FILE* err) {
    // Every failure of pik2bmp's conversion is a failed conversion, none a fault.
    const auto convert = [](const std::string& name, RuntimeFault&) { return convertRasterToBmp(name); };
    return runConverterDialogue(in, out, err, kTexts, convert);
}

}  // namespace pixelmoor
