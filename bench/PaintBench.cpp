// Hot paths of the paint program: the stroke log's compaction, the raster reader
// and writer, the whole-canvas fill and the palette lookup.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "Palette.hpp"
#include "RasterFile.hpp"
#include "Runtime.hpp"
#include "StrokeLog.hpp"

namespace {

struct BenchDir {
    std::string path;
    std::string previous;
    BenchDir() {
        char templ[] = "/tmp/pixelmoor-bench-XXXXXX";
        path = ::mkdtemp(templ);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~BenchDir() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

// A log of n lines in runs of four identical records, as a held button makes.
void writeLog(long n) {
    TextWriter w;
    createText(w, "savebuf.buf", WriteMode::InPlace);
    for (long i = 0; i < n; ++i) {
        const long step = i / 4;
        writeInt(w, 1 + step % 5);
        writeBytes(w, " 0 ", 3);
        writeInt(w, 51 + step % 449);
        writeChar(w, ' ');
        writeInt(w, 51 + (step / 449) % 349);
        writeBytes(w, " 1 15", 5);
        writeLineEnd(w);
    }
    closeText(w);
}

void BM_CompactStrokeLog(benchmark::State& state) {
    HeadlessDevice dev;
    installDevice(dev);
    BenchDir dir;
    writeLog(state.range(0));
    const auto bytes = std::filesystem::file_size("savebuf.buf");
    Assign(strokeLog, "savebuf.buf");
    Append(strokeLog);
    for (auto _ : state) compactStrokeLog();
    Close(strokeLog);
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_CompactStrokeLog)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_RasterWriteCanvas(benchmark::State& state) {
    BenchDir dir;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        RasterWriter w;
        createRaster(w, "canvas.PIK");
        writeHeader(w, 460, 360);
        for (int x = 0; x <= 460; ++x)
            for (int y = 0; y <= 360; ++y) writeRecord(w, x, y, (x ^ y) & 255);
        closeRaster(w);
        bytes += std::int64_t(std::filesystem::file_size("canvas.PIK"));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RasterWriteCanvas)->Unit(benchmark::kMillisecond);

void BM_RasterReadCanvas(benchmark::State& state) {
    BenchDir dir;
    {
        RasterWriter w;
        createRaster(w, "canvas.PIK");
        writeHeader(w, 460, 360);
        for (int x = 0; x <= 460; ++x)
            for (int y = 0; y <= 360; ++y) writeRecord(w, x, y, (x ^ y) & 255);
        closeRaster(w);
    }
    const auto size = std::filesystem::file_size("canvas.PIK");
    for (auto _ : state) {
        RasterReader r;
        openRaster(r, "canvas.PIK", kPaintDialect);
        skipHeader(r);
        long sum = 0;
        RasterRecord rec;
        while (!atEnd(r) && readRecord(r, rec) == 0) sum += rec.index;
        closeRaster(r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(size) * state.iterations());
}
BENCHMARK(BM_RasterReadCanvas)->Unit(benchmark::kMillisecond);

void BM_FloodFillCanvas(benchmark::State& state) {
    HeadlessDevice dev;
    installDevice(dev);
    InitGraph(0, 2, "");
    SetColor(26);
    SetFillStyle(kSolidFill, 29);
    Bar3D(45, 45, 505, 405, 0, true);
    int colour = 1;
    for (auto _ : state) {
        // The canvas inside its outline, as the fill tool floods it.
        SetFillStyle(kSolidFill, colour);
        FloodFill(300, 300, 26);
        colour = colour % 25 + 1;
    }
    CloseGraph();
}
BENCHMARK(BM_FloodFillCanvas)->Unit(benchmark::kMicrosecond);

void BM_IndexOfColor(benchmark::State& state) {
    std::uint32_t key = 12345;
    long found = 0;
    for (auto _ : state) {
        key = key * 1664525u + 1013904223u;
        found += indexOfColorKey(key & 0xFFFFFF) >= 0;
        found += indexOfColorKey(0x8000FF);
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_IndexOfColor);

}  // namespace
