/*
 * Supplies what the shared argument mode needs to turn pictures into raster files: the texts, the
 * check of the colour options, the output's name and the conversion itself. runArgumentMode parses
 * the command line and calls back through kBmp2pik, once per picture for convertPicture. That
 * opens the picture, then creates, fills and closes the raster, reporting any failure as a reason
 * in the outcome.
 */
#include "PictureToRaster.hpp"

#include "ArgumentMode.hpp"
#include "PictureInput.hpp"
#include "PictureLimits.hpp"
#include "PixelsToRecords.hpp"
#include "RasterFile.hpp"

namespace pixelmoor {

namespace {

const char kUsage[] = "usage: bmp2pik [-q] [--nearest | --dither] [-o OUT.PIK] PICTURE...";
const char kHelp[] =
    "Converts each PICTURE (BMP, PNG, JPEG, GIF, WebP or QOI) into a raster image\n"
    "file beside it: photo.png gives photo.PIK.\n"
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

// Only presence counts, so v is ignored; a repeated --nearest passes, while --nearest with
// --dither gives a usage error and exit status 2.
std::string checkModes(const ParsedArguments& args) {
    std::string v;
    return extraValue(args, "nearest", v) && extraValue(args, "dither", v) ? "--nearest and --dither exclude each other"
                                                                           : "";
}

// The folder is kept: pics/photo.png gives pics/photo.PIK.
std::string rasterBeside(const ParsedArguments&, const std::string& input) {
    return input == "-" ? "-" : withoutExtension(input) + ".PIK";
}

ColourMode modeOf(const ParsedArguments& args) {
    std::string v;
    if (extraValue(args, "dither", v)) return ColourMode::Dither;
    return extraValue(args, "nearest", v) ? ColourMode::Nearest : ColourMode::Exact;
}

// One nearest-colour lookup for all the pictures of a run: each answer found
// once serves every later picture.
NearestTable* runNearestLookup(ColourMode mode) {
    // Exact mode gets no table, as writeMappedPicture makes none for it either. In the other modes
    // the static is built on the first call and lives until the process ends.
    if (mode == ColourMode::Exact) return nullptr;
    static const NearestLookup lookup = makeNearestLookup();
    return lookup.get();
}

JobOutcome convertPicture(const ParsedArguments& args, const ConversionJob& job) {
    JobOutcome result;
    PictureSource picture;
    if (!openPicture(job.source, picture, result.reason)) return result;
    // Captures picture by reference and is called from several mapping threads at once, so picture
    // must outlive the write and pictureRows must only read it.
    const PixelRows rows = [&picture](int y0, int count, std::uint32_t* out) { pictureRows(picture, y0, count, out); };
    std::size_t records = 0;
    RasterWriter writer;
    int e = createRaster(writer, job.target, job.targetMode);
    const ColourMode mode = modeOf(args);
    // Each step runs only while e is 0, so the first error is the one reported, and a failed close
    // counts as a failed conversion too.
    if (!e) e = writeMappedPicture(writer, picture.width, picture.height, mode, rows, &records, runNearestLookup(mode));
    if (!e) e = closeRaster(writer);
    if (e) {
        abandonRaster(writer);
        result.reason = job.shownTarget + ": " + describeErrno(e);
        return result;
    }
    result.done = true;
    result.summary = std::to_string(records) + (records == 1 ? " record" : " records");
    return result;
}

const ArgumentProgram kBmp2pik{
    "bmp2pik", kUsage, kHelp, {{"nearest", 0, false}, {"dither", 0, false}}, checkModes, rasterBeside, convertPicture, kMaxInputBytes};

}  // namespace

int runBmp2pikArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    return runArgumentMode(kBmp2pik, argc, argv, out, err);
}

}  // namespace pixelmoor
