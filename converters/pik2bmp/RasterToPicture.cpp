/*
 * Turns a raster file into a BMP or PNG picture for the command line, through callbacks that
 * kPik2bmp hands to runArgumentMode. convertRaster paints the records into a plane of palette
 * indices, then writes a BMP straight from it or expands it to 24-bit colour for PNG. wantsPng
 * decides the format both for the default output name and for the save, so the two agree. Failures
 * travel back as text in the outcome, and nothing is printed here.
 */
#include "RasterToPicture.hpp"

#include "ArgumentMode.hpp"
#include "BmpSaving.hpp"
#include "ImageLibrary.hpp"
#include "PictureLimits.hpp"
#include "RasterToBmp.hpp"

namespace pixelmoor {

namespace {

const char kUsage[] = "usage: pik2bmp [-q] [-f bmp|png] [-o OUT] FILE.PIK...";
const char kHelp[] =
    "Converts each raster image FILE.PIK into a picture beside it: logo.PIK gives\n"
    "logo.bmp (24-bit BMP), or logo.png with -f png. A FILE of - is read from\n"
    "standard input and written to standard output.\n"
    "\n"
    "  -f, --format bmp|png  the output format (default: bmp, or png when OUT\n"
    "                 ends in .png)\n"
    "  -o, --output OUT  write to OUT (one FILE only; - is standard output)\n"
    "  -q, --quiet    print nothing on success\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when one failed,\n"
    "2 for wrong arguments. Without arguments the converter asks for a name.\n";

// An explicit format wins over the output's extension: -f bmp -o a.png writes a BMP. Any value but
// png counts as BMP here; checkFormat is what rejects unknown ones.
bool wantsPng(const ParsedArguments& args) {
    std::string format;
    if (extraValue(args, "format", format)) return format == "png";
    return args.hasOutput && extensionOf(args.output) == ".png";
}

// An empty result means the format is acceptable, which includes none given.
std::string checkFormat(const ParsedArguments& args) {
    std::string format;
    if (extraValue(args, "format", format) && format != "bmp" && format != "png")
        return "unknown format '" + format + "' (bmp or png)";
    return "";
}

std::string pictureBeside(const ParsedArguments& args, const std::string& input) {
    return input == "-" ? "-" : withoutExtension(input) + (wantsPng(args) ? ".png" : ".bmp");
}

std::string describeRasterProblem(RasterProblem p, const PaintedSize& size) {
    switch (p) {
        case RasterProblem::None: return "";
        case RasterProblem::CannotOpen: return "cannot be opened";
        case RasterProblem::ReadFailed: return "read error";
        case RasterProblem::NotRaster: return "not a raster image file (a number does not convert)";
        case RasterProblem::BadSize:
            // The header's numbers can be shown because paintRasterPlane fills size before it
            // checks the limits.
            return "picture size " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                   " in the header is out of range (1 to " + std::to_string(kMaxColumns) + " by 1 to " +
                   std::to_string(kMaxRows) + ", at most " + std::to_string(kMaxPixels) + " pixels)";
        case RasterProblem::NoMemory: return "too large for the memory";
    }
    return "unknown problem";
}

JobOutcome convertRaster(const ParsedArguments& args, const ConversionJob& job) {
    JobOutcome result;
    IndexPlane plane;
    PaintedSize size;
    if (const RasterProblem p = paintRasterPlane(job.source, defaultRecordReading(), plane, size); p != RasterProblem::None) {
        result.reason = describeRasterProblem(p, size);
        return result;
    }
    if (wantsPng(args)) {
        std::string why;
        Bitmap24 bitmap;
        if (!bitmapOfPlane(plane, bitmap)) {
            result.reason = describeRasterProblem(RasterProblem::NoMemory, size);
            return result;
        }
        // Frees the index plane, one byte per pixel, before encoding; the bitmap now holds all the
        // pixels at three bytes each.
        plane = IndexPlane{};
        if (!savePngBgr(bitmap.pixels.get(), bitmap.width, bitmap.height, bitmap.pitch, job.target, why)) {
            result.reason = job.shownTarget + ": " + why;
            return result;
        }
    } else {
        // Zero means saved; otherwise e is the errno of what failed, put into words below.
        if (const int e = saveBmpFile(plane, job.target, job.targetMode)) {
            result.reason = job.shownTarget + ": " + describeErrno(e);
            return result;
        }
    }
    // Reached only once the picture is saved; every failure returns earlier with a reason.
    result.done = true;
    result.summary = std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
    return result;
}

// The name "format" must match the one wantsPng and checkFormat look up.
const ArgumentProgram kPik2bmp{"pik2bmp", kUsage, kHelp, {{"format", 'f', true}}, checkFormat, pictureBeside, convertRaster, kMaxRasterInputBytes};

}  // namespace

int runPik2bmpArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    return runArgumentMode(kPik2bmp, argc, argv, out, err);
}

}  // namespace pixelmoor
