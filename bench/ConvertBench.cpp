// Both conversions of a 4096 x 4096 picture whose every pixel has a palette
// index (the largest output), beside the bare write of the same .PIK bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BmpSaving.hpp"
#include "BmpToRaster.hpp"
#include "Palette.hpp"
#include "RasterFile.hpp"
#include "RasterToBmp.hpp"
#include "TextWriter.hpp"

using namespace pixelmoor;

namespace {

// Gives 4096 x 4096 = 16,777,216 pixels, and as many records in the .PIK.
constexpr int kSide = 4096;

// A folder with pic.bmp and the pic.PIK made from it, kept for the whole run.
struct BenchFolder {
    // Stays empty until mkdtemp succeeds; the destructor takes an empty path to mean there is
    // nothing to remove.
    std::string path;
    std::uintmax_t bmpBytes = 0;
    std::uintmax_t pikBytes = 0;
    bool ready = false;

    BenchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/pixelmoor-bench-XXXXXX";
        if (!::mkdtemp(templ.data())) return;
        path = templ;
        // Changes the working directory of the whole process. The relative names used below, such
        // as "pic" and "bare.PIK", depend on it.
        std::filesystem::current_path(path);
        // Only indexes that have a colour are collected, so the modulo below cannot pick a gap in
        // the palette.
        std::vector<Rgb> mapped;
        for (int i = 0; i < 256; ++i)
            if (const auto c = colorOfIndex(i)) mapped.push_back(*c);
        Bitmap24 bitmap;
        if (!createWhiteBitmap(bitmap, kSide, kSide)) return;
        // Each row starts three colours further on: pixel 0 takes mapped[0] in row 0 and mapped[3]
        // in row 1.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) paintPixel(bitmap, x, y, mapped[std::size_t(x + 3 * y) % mapped.size()]);
        // The .PIK comes from the same conversion that BM_Bmp2pik times. ready is set only after
        // both files exist and their sizes are known.
        if (!saveBmpReplacing(bitmap, "pic.bmp") || convertBmpToRaster("pic") != Conversion::Done) return;
        bmpBytes = std::filesystem::file_size("pic.bmp");
        pikBytes = std::filesystem::file_size("pic.PIK");
        ready = true;
    }
    ~BenchFolder() {
        if (path.empty()) return;
        std::error_code ec;
        // Leaves the folder before deleting it, so the process does not stay in a removed
        // directory.
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(path, ec);
    }
};

// Built on the first call, which prepared makes ahead of the timed loops, so the set-up is not
// measured.
BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

// On false the error is already recorded in state, and the caller must return without entering its
// loop.
bool prepared(benchmark::State& state) {
    if (folder().ready) return true;
    state.SkipWithError("could not make the picture");
    return false;
}

// The floor for bmp2pik: the same bytes, already formatted, through the same safe replace.
void BM_BareWriteOfThePik(benchmark::State& state) {
    if (!prepared(state)) return;
    std::string bytes(folder().pikBytes, '\0');
    {
        // The reader serves only to open the file; the bytes are taken raw from its descriptor,
        // with no parsing.
        RasterReader r;
        openRaster(r, "pic.PIK", kConverterDialect);
        std::size_t got = 0;
        // read may return fewer bytes than asked for, so it is repeated until the string is full,
        // the file ends or an error comes.
        while (got < bytes.size()) {
            const ssize_t n = ::read(r.scanner.fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += std::size_t(n);
        }
        closeRaster(r);
    }
    for (auto _ : state) {
        TextWriter w;
        createText(w, "bare.PIK", WriteMode::ReplaceSafely);
        // Hands over pieces of at most kWriteBufferSize bytes, the last one being whatever
        // remains.
        for (std::size_t at = 0; at < bytes.size(); at += kWriteBufferSize)
            writeBytes(w, bytes.data() + at, std::min(kWriteBufferSize, bytes.size() - at));
        // A nonzero result from closeText means failure; this is the one place where the loop
        // checks the write.
        if (closeText(w)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_Bmp2pik(benchmark::State& state) {
    if (!prepared(state)) return;
    for (auto _ : state)
        if (convertBmpToRaster("pic") != Conversion::Done) state.SkipWithError("conversion failed");
    // Output bytes, to compare with the bare write.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(folder().pikBytes));
    // The product starts as a double, so it is not computed in int, where 128 iterations x
    // 16,777,216 pixels = 2^31 would already overflow.
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * kSide * kSide, benchmark::Counter::kIsRate);
}

void BM_Pik2bmp(benchmark::State& state) {
    if (!prepared(state)) return;
    for (auto _ : state)
        if (convertRasterToBmp("pic") != Conversion::Done) state.SkipWithError("conversion failed");
    // Input bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(folder().pikBytes));
    // The picture has one record per pixel, so the pixel count serves as the record count.
    state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kSide * kSide, benchmark::Counter::kIsRate);
}

// pik2bmp's chunk parser on the calling thread alone, and the general reader alone.
void BM_Pik2bmpOneThread(benchmark::State& state) {
    if (!prepared(state)) return;
    for (auto _ : state)
        if (convertRasterToBmp("pic", RecordReading{std::size_t(1) << 18, 0}) != Conversion::Done)
            state.SkipWithError("conversion failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(folder().pikBytes));
}

// Differs from BM_Pik2bmpOneThread only in the first RecordReading value, 0 here against 262,144
// there.
void BM_Pik2bmpGeneralReader(benchmark::State& state) {
    if (!prepared(state)) return;
    for (auto _ : state)
        if (convertRasterToBmp("pic", RecordReading{0, 0}) != Conversion::Done) state.SkipWithError("conversion failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(folder().pikBytes));
}

// The reading part of pik2bmp alone.
void BM_ReadThePik(benchmark::State& state) {
    if (!prepared(state)) return;
    for (auto _ : state) {
        RasterReader r;
        // Reopened in each iteration so that reading starts from the beginning of the file; the
        // header has to be consumed before the first record.
        openRaster(r, "pic.PIK", kConverterDialect);
        std::int32_t w = 0, h = 0;
        (void)readHeader(r, w, h);
        RasterRecord rec;
        // 64 bits because 16,777,216 records with indexes up to 255 can add up to 4,278,190,080,
        // beyond a signed 32-bit integer.
        std::int64_t sum = 0;
        while (!atEnd(r) && !failed(readRecord(r, rec))) sum += rec.index;
        closeRaster(r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(folder().pikBytes));
}

// Wall-clock time is used for these benchmarks, so work done on other threads or spent waiting for
// the disk counts as elapsed time.
BENCHMARK(BM_BareWriteOfThePik)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Bmp2pik)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pik2bmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pik2bmpOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pik2bmpGeneralReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadThePik)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
