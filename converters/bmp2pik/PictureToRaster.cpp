#include "PictureToRaster.hpp"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <vector>

#include "ArgumentMode.hpp"
#include "BmpToRaster.hpp"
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

// Columns 0 .. count - 1 of rows `height` rows of `stride` bytes, column after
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
std::size_t mapPicture(const PictureSource& picture, ColourMode mode, std::uint8_t* plane) {
    const int w = picture.width, h = picture.height;
    const NearestLookup nearest = mode == ColourMode::Exact ? nullptr : makeNearestLookup();
    const std::size_t bands = std::size_t((h + kDitherBandRows - 1) / kDitherBandRows);
    const int threads = bands > 1 ? pipelineWorkers(12) : 0;
    const std::size_t perGroup =
        mode != ColourMode::Dither
            ? 1
            : std::clamp<std::size_t>((bands + std::size_t(std::max(threads, 1)) - 1) / std::size_t(std::max(threads, 1)),
                                      1, kMaxRowsTogether);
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
        for (Band& b : s.bands) b.rows = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(w) * kRowBand);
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
                startRows(b.mapper, mode, w, b.first, nearest.get());
            }
            s.records = 0;
            // Only the picture's last band can be shorter, and it comes last.
            for (int y = 0; y < kDitherBandRows; y += kRowBand) {
                RowToMap rows[kMaxRowsTogether];
                int chunk[kMaxRowsTogether];
                int together = 0;
                for (std::size_t j = 0; j < count; ++j) {
                    Band& b = s.bands[j];
                    chunk[j] = std::max(0, std::min(kRowBand, b.last - b.first - y));
                    if (chunk[j] > 0) pictureRows(picture, b.first + y, chunk[j], b.rows.get());
                }
                for (int i = 0; i < kRowBand; ++i) {
                    together = 0;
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
        columnsOfRows(indices + x0, std::size_t(w), std::size_t(h), std::size_t(count), out);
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
