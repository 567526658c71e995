// bmp2pik's three colour modes on a 4096 x 4096 photo-like picture (exact
// keeps the few pixels of palette colours, --nearest and --dither give one
// record per pixel), run as the argument mode runs them; and the nearest-colour
// lookup over all 2^24 colours from a fresh table; and the dithering alone on
// one thread, bands one at a time or several side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ColourMapping.hpp"
#include "NearestColour.hpp"
#include "PictureInput.hpp"
#include "PictureToRaster.hpp"

using namespace pixelmoor;

namespace {

struct PhotoFolder {
    std::string path;
    bool ready = false;
    PhotoFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/pixelmoor-photo-XXXXXX";
        if (!::mkdtemp(templ.data())) return;
        path = templ;
        ready = std::system((std::string(MAKE_PHOTO_PATH) + " " + path + "/photo.bmp 4096 4096").c_str()) == 0 &&
                std::system((std::string(MAKE_PHOTO_PATH) + " " + path + "/noisy.bmp 4096 4096 3").c_str()) == 0;
    }
    ~PhotoFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The picture is made on the first call, shared by later benchmarks and removed when the process
// exits normally.
PhotoFolder& folder() {
    static PhotoFolder f;
    return f;
}

void convertPhoto(benchmark::State& state, const char* mode) {
    PhotoFolder& f = folder();
    if (!f.ready) {
        state.SkipWithError("cannot make the picture");
        return;
    }
    const std::string out = f.path + "/photo.PIK", in = f.path + "/photo.bmp";
    std::vector<const char*> argv{"bmp2pik", "-q", "-o", out.c_str(), in.c_str()};
    // The mode goes right after the program name: "--nearest" gives bmp2pik --nearest -q -o OUT
    // IN. The empty string of the exact mode adds no argument.
    if (*mode) argv.insert(argv.begin() + 1, mode);
    for (auto _ : state) {
        // The last output is deleted off the clock, so an iteration creates its file instead of
        // replacing one.
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
        if (runBmp2pikArguments(int(argv.size()), argv.data(), stdout, stderr) != 0) state.SkipWithError("conversion failed");
    }
    state.counters["MB written"] = double(std::filesystem::file_size(out)) / 1e6;
}

void BM_PhotoExact(benchmark::State& state) { convertPhoto(state, ""); }
void BM_PhotoNearest(benchmark::State& state) { convertPhoto(state, "--nearest"); }
void BM_PhotoDither(benchmark::State& state) { convertPhoto(state, "--dither"); }

void BM_NearestAllColours(benchmark::State& state) {
    unsigned sum = 0;
    for (auto _ : state) {
        // A new lookup per iteration keeps the cost of filling it in the measurement.
        const NearestLookup lookup = makeNearestLookup();
        for (std::uint32_t key = 0; key < (1u << 24); ++key) sum += nearestIndex(*lookup, key);
    }
    benchmark::DoNotOptimize(sum);
}

// The photo's rows dithered in memory, the lookup already filled, on one
// thread: state.range(0) bands side by side; state.range(1) 1: the photo with
// a camera's sensor noise (hundreds of thousands of colours).
void BM_DitherRows(benchmark::State& state) {
    PhotoFolder& f = folder();
    PictureSource picture;
    std::string why;
    if (!f.ready || !openPicture(f.path + (state.range(1) ? "/noisy.bmp" : "/photo.bmp"), picture, why)) {
        state.SkipWithError("cannot read the picture");
        return;
    }
    const int w = picture.width, h = picture.height, together = int(state.range(0));
    std::vector<std::uint32_t> argb(std::size_t(w) * std::size_t(h));
    pictureRows(picture, 0, h, argb.data());
    std::vector<std::uint8_t> plane(argb.size());
    const NearestLookup lookup = makeNearestLookup();
    auto run = [&] {
        std::size_t records = 0;
        const int bands = (h + kDitherBandRows - 1) / kDitherBandRows;
        for (int b0 = 0; b0 < bands; b0 += together) {
            const int count = std::min(together, bands - b0);
            std::vector<RowMapper> mappers(static_cast<std::size_t>(count));
            for (int j = 0; j < count; ++j) startRows(mappers[std::size_t(j)], ColourMode::Dither, w, (b0 + j) * kDitherBandRows, lookup.get());
            for (int y = 0; y < kDitherBandRows; ++y) {
                RowToMap rows[kMaxRowsTogether];
                int n = 0;
                for (int j = 0; j < count; ++j) {
                    const int row = (b0 + j) * kDitherBandRows + y;
                    if (row < h) rows[n++] = {&mappers[std::size_t(j)], &argb[std::size_t(row) * std::size_t(w)], &plane[std::size_t(row) * std::size_t(w)]};
                }
                if (n) records += mapRowsTogether(rows, n);
            }
        }
        return records;
    };
    run();  // fills the lookup
    for (auto _ : state) benchmark::DoNotOptimize(run());
    state.counters["ns per pixel"] = benchmark::Counter(double(argb.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_DitherRows)->ArgsProduct({{1, 2, 4, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoExact)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoDither)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NearestAllColours)->Unit(benchmark::kMillisecond)->UseRealTime();
