// bmp2pik's three colour modes on a 4096 x 4096 photo-like picture (exact
// keeps the few pixels of palette colours, --nearest and --dither give one
// record per pixel), run as the argument mode runs them; and the nearest-colour
// lookup over all 2^24 colours from a fresh table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "NearestColour.hpp"
#include "PictureToRaster.hpp"

namespace {

struct PhotoFolder {
    std::string path;
    bool ready = false;
    PhotoFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/pixelmoor-photo-XXXXXX";
        if (!::mkdtemp(templ.data())) return;
        path = templ;
        ready = std::system((std::string(MAKE_PHOTO_PATH) + " " + path + "/photo.bmp 4096 4096").c_str()) == 0;
    }
    ~PhotoFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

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
    if (*mode) argv.insert(argv.begin() + 1, mode);
    for (auto _ : state) {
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
        const NearestLookup lookup = makeNearestLookup();
        for (std::uint32_t key = 0; key < (1u << 24); ++key) sum += nearestIndex(*lookup, key);
    }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(BM_PhotoExact)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoDither)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NearestAllColours)->Unit(benchmark::kMillisecond)->UseRealTime();
