#include "PictureToRaster.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "ArgumentMode.hpp"
#include "BmpToRaster.hpp"
#include "ColumnTiles.hpp"
#include "ColourMapping.hpp"
#include "OrderedPipeline.hpp"
#include "PictureInput.hpp"
#include "RasterFile.hpp"

namespace {

constexpr int kRowBand = 64;

const char kUsage[] = "usage: bmp2pik [-q] [--nearest | --dither] [-o OUT.PIK] PICTURE...";
const char kHelp[] =
    "Converts each PICTURE (BMP, PNG, GIF, JPEG, TGA, QOI and the other formats of\n"
    "SDL2_image) into a raster image file beside it: photo.png gives photo.PIK.\n"
    "A PICTURE of - is read from standard input and written to standard output.\n"
    "\n"
    "  --nearest      map every colour to the nearest palette colour (OKLab)\n"
    "  --dither       the same with Floyd-Steinberg error diffusion\n"
    "                 (without either, only pixels of exactly a palette colour\n"
    "                 give records; fully transparent pixels never do)\n"
    "  -o, --output OUT  write to OUT (one PICTURE only; - is standard output)\n"
    "  -q, --quiet    print nothing on success\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Exit status: 0 when every picture was converted, 1 when one failed,\n"
    "2 for wrong arguments. Without arguments the converter asks for a name.\n";

std::string checkModes(const ParsedArguments& args) {
    std::string v;
    return extraValue(args, "nearest", v) && extraValue(args, "dither", v) ? "--nearest and --dither exclude each other"
                                                                           : "";
}

std::string rasterBeside(const ParsedArguments&, const std::string& input) {
    return input == "-" ? "-" : withoutExtension(input) + ".PIK";
}

ColourMode modeOf(const ParsedArguments& args) {
    std::string v;
    if (extraValue(args, "dither", v)) return ColourMode::Dither;
    return extraValue(args, "nearest", v) ? ColourMode::Nearest : ColourMode::Exact;
}

// Bands of rows mapped on several threads, each into its part of the plane.
std::size_t mapPicture(const PictureSource& picture, ColourMode mode, std::uint8_t* plane) {
    const int w = picture.width, h = picture.height;
    const NearestLookup nearest = mode == ColourMode::Exact ? nullptr : makeNearestLookup();
    const std::size_t bands = std::size_t((h + kDitherBandRows - 1) / kDitherBandRows);
    const int workers = bands > 1 ? pipelineWorkers(12) : 0;
    struct Slot {
        RowMapper mapper;
        std::unique_ptr<std::uint32_t[]> rows;
        std::size_t records = 0;
    };
    std::vector<Slot> slots(std::min(bands, std::size_t(workers) + 2));
    for (Slot& s : slots) s.rows = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(w) * kRowBand);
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
                pictureRows(picture, y0, count, s.rows.get());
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

JobOutcome convertPicture(const ParsedArguments& args, const ConversionJob& job) {
    JobOutcome result;
    PictureSource picture;
    if (!openPicture(job.source, picture, result.reason)) return result;
    const int w = picture.width, h = picture.height;
    // The indices row by row, then written column by column.
    const auto plane = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(w) * std::size_t(h));
    const std::size_t records = mapPicture(picture, modeOf(args), plane.get());
    const std::uint8_t* indices = plane.get();
    const IndexColumns fill = [indices, w, h](int x0, int count, std::uint8_t* out) {
        walkColumnTiles(
            h, x0, count, out, [indices, w](int y) { return indices + std::size_t(y) * std::size_t(w); },
            [](const std::uint8_t* row, int x, int) { return row[x]; });
    };
    RasterWriter writer;
    int e = createRaster(writer, job.target);
    if (!e) e = writeHeader(writer, w, h);
    if (!e) e = writeIndexRecords(writer, w, h, fill);
    if (!e) e = closeRaster(writer);
    if (e) {
        abandonRaster(writer);
        result.reason = job.target + ": " + describeErrno(e);
        return result;
    }
    result.done = true;
    result.summary = std::to_string(records) + (records == 1 ? " record" : " records");
    return result;
}

const ArgumentProgram kBmp2pik{
    "bmp2pik", kUsage, kHelp, {{"nearest", 0, false}, {"dither", 0, false}}, checkModes, rasterBeside, convertPicture};

}  // namespace

int runBmp2pikArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    return runArgumentMode(kBmp2pik, argc, argv, out, err);
}
