#include "FuzzTargets.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "BmpLoading.hpp"
#include "BmpTestWriter.hpp"
#include "BmpToRaster.hpp"
#include "Drawings.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "ImageLibrary.hpp"
#include "Palette.hpp"
#include "PictureLimits.hpp"
#include "PictureToRaster.hpp"
#include "RasterFile.hpp"
#include "RasterToBmp.hpp"
#include "ResourceImages.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

// Present when a sanitizer runtime is linked in: puts the line into its report.
extern "C" void __sanitizer_report_error_summary(const char* text) __attribute__((weak));

namespace {

// Larger pictures are correct input, but their bitmaps make a run slow.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t(1) << 18;

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
    std::fflush(stderr);
    if (__sanitizer_report_error_summary) __sanitizer_report_error_summary(rule);
    std::abort();
}

void require(bool ok, const char* rule) {
    if (!ok) broken(rule);
}

void writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        require(n > 0, "writing the input to memory or a file");
        p += n;
        size -= std::size_t(n);
    }
}

// An anonymous file in memory holding the input, with `padding` bytes of
// filler (a blank, then 'Z's) inserted at offset `at`, positioned at its start.
int memoryFile(const std::uint8_t* data, std::size_t size, std::size_t at = 0, std::size_t padding = 0) {
    const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    require(fd >= 0, "memfd_create");
    at = std::min(at, size);
    writeAll(fd, data, at);
    if (padding) {
        static const std::string filler = ' ' + std::string(kScanBufferSize, 'Z');
        require(padding <= filler.size(), "filler within the buffer's size");
        writeAll(fd, filler.data(), padding);
    }
    writeAll(fd, data + at, size - at);
    require(::lseek(fd, 0, SEEK_SET) == 0, "rewinding the input");
    return fd;
}

std::string pathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The folder the converters work in, made once per process, removed at exit
// (each run empties it).
struct WorkFolder {
    std::string path;
    WorkFolder() {
        const char* env = std::getenv("TMPDIR");
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : env && *env ? env : "/tmp";
        path = base + "/pixelmoor-fuzz-XXXXXX";
        require(::mkdtemp(path.data()) != nullptr, "mkdtemp");
    }
    ~WorkFolder() { ::rmdir(path.c_str()); }
};

const std::string& workFolder() {
    static const WorkFolder folder;
    return folder.path;
}

void writeFileBytes(const std::string& path, const void* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    require(fd >= 0, "creating a file in the work folder");
    writeAll(fd, data, size);
    ::close(fd);
}

std::string readFileBytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char block[1 << 16];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        require(n > 0, "reading a file back");
        bytes.append(block, std::size_t(n));
    }
    ::close(fd);
    return bytes;
}

// Names in the folder, sorted, without "." and "..".
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    require(d != nullptr, "listing the work folder");
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

void emptyFolder(const std::string& folder) {
    for (const std::string& n : namesIn(folder)) ::unlink((folder + "/" + n).c_str());
}

// The output of an earlier run, which a failed conversion leaves as it was.
const std::string kOldOutput = "an older output that must stay as it was";

// ---- raster files -------------------------------------------------------

struct RasterReading {
    std::int32_t width = 0, height = 0;  // the converter dialect's header
    std::vector<RasterRecord> records;
    int code = 0;
    friend bool operator==(const RasterReading&, const RasterReading&) = default;
};

// Offset in the file of the scanner's next byte.
std::size_t offsetOf(const TextScanner& s) {
    const off_t end = ::lseek(s.fd, 0, SEEK_CUR);
    require(end >= 0, "the input's offset");
    return std::size_t(end) - (s.len - s.pos);
}

// Offsets in the file where reading has got to.
struct ReadPoints {
    std::size_t headerText = 0;  // the header's line skip begins
    std::size_t records = 0;     // the first record begins
};

// The loop of drawRasterFile (paint dialect: header line skipped) or of
// pik2bmp (converter dialect: header numbers read) over an adopted descriptor.
RasterReading readRaster(int fd, RasterDialect dialect, ReadPoints* points = nullptr) {
    RasterReader r;
    r.dialect = dialect;
    adoptScanner(r.scanner, fd);
    RasterReading out;
    if (dialect.lineEnd == LineEnd::CR) {
        out.code = errorNumber(skipHeader(r));
    } else {
        std::int64_t w = 0, h = 0;
        out.code = errorNumber(scanNumber(r.scanner, dialect.min, dialect.max, w));
        if (!out.code) out.code = errorNumber(scanNumber(r.scanner, dialect.min, dialect.max, h));
        if (points) points->headerText = offsetOf(r.scanner);
        // readHeader's steps, with the point between them kept.
        if (!out.code) {
            out.width = std::int32_t(w);
            out.height = std::int32_t(h);
            out.code = errorNumber(skipLine(r.scanner, dialect.lineEnd));
        }
    }
    if (points) points->records = offsetOf(r.scanner);
    while (!out.code && !atEnd(r)) {
        RasterRecord rec;
        out.code = errorNumber(readRecord(r, rec));
        if (!out.code) out.records.push_back(rec);
    }
    if (!out.code) out.code = errorNumber(r.error);
    closeRaster(r);
    return out;
}

HeadlessDevice& fuzzDevice() {
    static HeadlessDevice d;
    return d;
}

void ensureGraphics() {
    if (graphicsReady()) return;
    installDevice(fuzzDevice());
    InitGraph(0, 0, "");
    require(graphicsReady(), "graphics on the headless device");
}

// ---- the converters' outputs ---------------------------------------------

// The bitmap the records paint: white, each record in its index's colour.
TestPicture expectedBitmap(const RasterReading& in) {
    TestPicture p{in.width, in.height, std::vector<Rgb>(std::size_t(in.width) * std::size_t(in.height), Rgb{255, 255, 255})};
    for (const RasterRecord& r : in.records) {
        if (r.x < 0 || r.x >= in.width || r.y < 0 || r.y >= in.height || r.index < 0 || r.index > 255) continue;
        p.pixels[std::size_t(r.y) * std::size_t(in.width) + std::size_t(r.x)] =
            colorOfIndex(r.index).value_or(displayColor(std::uint8_t(r.index)));
    }
    return p;
}

// Takes a decimal number (no leading zero, at most 7 digits) and the byte `after` it.
bool take(const std::string& s, std::size_t& pos, long& value, char after) {
    const std::size_t start = pos;
    value = 0;
    while (pos < s.size() && pos - start < 7 && s[pos] >= '0' && s[pos] <= '9') value = value * 10 + (s[pos++] - '0');
    if (pos == start || (pos - start > 1 && s[start] == '0') || pos == s.size() || s[pos] != after) return false;
    ++pos;
    return true;
}

// bmp2pik's output: "W H\r\n", then "x y i \r\n" for pixels inside the picture,
// column by column, each column top to bottom, with mapped indices only.
bool wellFormedRaster(const std::string& s, long width, long height) {
    std::size_t pos = 0;
    long w, h;
    if (!take(s, pos, w, ' ') || !take(s, pos, h, '\r') || pos == s.size() || s[pos++] != '\n') return false;
    if (w != width || h != height) return false;
    long lastX = -1, lastY = -1;
    while (pos < s.size()) {
        long x, y, i;
        if (!take(s, pos, x, ' ') || !take(s, pos, y, ' ') || !take(s, pos, i, ' ')) return false;
        if (s.compare(pos, 2, "\r\n") != 0) return false;
        pos += 2;
        if (x >= width || y >= height || !colorOfIndex(i)) return false;
        if (x < lastX || (x == lastX && y <= lastY)) return false;
        lastX = x;
        lastY = y;
    }
    return true;
}

}  // namespace

FuzzResult fuzzRasterReader(const std::uint8_t* data, std::size_t size) {
    // The same records whether a line lies whole in the buffer or across its
    // end: filler in the header line, where the line skip passes over it,
    // moves the first records onto the end of the buffer.
    const std::size_t shift = 1 + (size ? data[size - 1] : 0) % 48;
    RasterReading paintReading;
    for (const RasterDialect& dialect : {kPaintDialect, kConverterDialect}) {
        ReadPoints at;
        const RasterReading whole = readRaster(memoryFile(data, size), dialect, &at);
        if (dialect.lineEnd == kPaintDialect.lineEnd) paintReading = whole;
        // A header number that met the end of data would read the filler.
        const bool lineSkipped = dialect.lineEnd == LineEnd::CR || (at.headerText < size && data[at.headerText] != 0x1A);
        if (!lineSkipped || at.records + shift >= kScanBufferSize) continue;
        const std::size_t filler = kScanBufferSize - shift - at.records;
        const RasterReading split = readRaster(memoryFile(data, size, at.headerText, filler), dialect);
        require(whole == split, "records read across the buffer's end differ");
    }

    // The paint program drawing it as a resource image ends as the reading did.
    ensureGraphics();
    const int fd = memoryFile(data, size);
    FuzzResult result{FuzzOutcome::Accepted, 0};
    forgetProgramEnd();
    drawRasterFile(pathOf(fd), 160, 3, 36);
    if (programEnded()) result = {FuzzOutcome::Refused, endExitCode()};
    forgetProgramEnd();
    ::close(fd);
    require(result.code == paintReading.code, "drawing a raster file ends as its reading does");
    return result;
}

FuzzResult fuzzStrokeLog(const std::uint8_t* data, std::size_t size) {
    ensureGraphics();
    const int fd = memoryFile(data, size);
    FuzzResult result{FuzzOutcome::Accepted, 0};
    {
        forgetProgramEnd();
        TextFile drawing;
        Assign(drawing, pathOf(fd), "../images/fuzz");
        Reset(drawing);
        // Eof is true once a read has ended the program.
        while (!Eof(drawing)) replayStroke(readStroke(drawing));
        Close(drawing);
        if (programEnded()) result = {FuzzOutcome::Refused, endExitCode()};
        forgetProgramEnd();
    }
    ::close(fd);
    return result;
}

FuzzResult fuzzPik2bmp(const std::uint8_t* data, std::size_t size) {
    const RasterReading source = readRaster(memoryFile(data, size), kConverterDialect);
    const bool sizeAllowed = pictureSizeAllowed(source.width, source.height);
    if (sizeAllowed && std::int64_t(source.width) * source.height > kMaxFuzzPixels) return {FuzzOutcome::Skipped, 0};
    const bool readable = source.code == 0 && sizeAllowed;
    const TestPicture want = readable ? expectedBitmap(source) : TestPicture{};

    // As the program reads, then in chunks so small that records and lines
    // cross many chunk ends, alone and on worker threads: the same bitmap.
    const std::size_t smallChunk = 1 + (size ? data[size / 2] : 0) % 64;
    const std::string& dir = workFolder();
    FuzzResult result{readable ? FuzzOutcome::Accepted : FuzzOutcome::Refused, 0};
    for (int way = 0; way < 3; ++way) {
        writeFileBytes(dir + "/in.PIK", data, size);
        writeFileBytes(dir + "/in.bmp", kOldOutput.data(), kOldOutput.size());
        const Conversion c = way == 0 ? convertRasterToBmp(dir + "/in")
                                      : convertRasterToBmp(dir + "/in", RecordReading{smallChunk, way == 1 ? 0 : 3});
        const std::string written = readFileBytes(dir + "/in.bmp");
        require(namesIn(dir) == std::vector<std::string>{"in.PIK", "in.bmp"}, "no file beside the output");
        emptyFolder(dir);

        require((c == Conversion::Done) == readable, "pik2bmp converts exactly the readable files");
        if (c == Conversion::Failed) {
            require(written == kOldOutput, "a failed conversion keeps the old bitmap");
            continue;
        }
        TestPicture got;
        require(decodeBmp24(written, got), "the bitmap is a 24-bit BMP");
        require(got.width == want.width && got.height == want.height && got.pixels == want.pixels,
                "the bitmap holds the records' colours");
    }
    return result;
}

FuzzResult fuzzBmp2pik(const std::uint8_t* data, std::size_t size) {
    BmpHeaderInfo info;
    const bool headerPasses = checkBmpHeader(data, std::min(size, kBmpHeadBytes), size, info) == BmpProblem::None;
    if (headerPasses && info.width * info.height > kMaxFuzzPixels) return {FuzzOutcome::Skipped, 0};

    const std::string& dir = workFolder();
    writeFileBytes(dir + "/in.bmp", data, size);
    writeFileBytes(dir + "/in.PIK", kOldOutput.data(), kOldOutput.size());
    RuntimeFault fault;
    const Conversion c = convertBmpToRaster(dir + "/in", fault);
    if (c == Conversion::Fault) broken("the output could not be created in a writable folder");
    const std::string written = readFileBytes(dir + "/in.PIK");
    require(namesIn(dir) == std::vector<std::string>{"in.PIK", "in.bmp"}, "no file beside the output");
    emptyFolder(dir);

    if (c == Conversion::Failed) {
        require(written == kOldOutput, "a failed conversion keeps the old raster file");
        return {FuzzOutcome::Refused, 0};
    }
    require(headerPasses, "only a file that passes the header check converts");
    require(wellFormedRaster(written, long(info.width), long(info.height)), "the raster file is well formed");

    // The records are those of the decoded rows: every pixel whose colour has an
    // index, but those an RLE stream leaves undefined (alpha 0 there alone).
    writeFileBytes(dir + "/in.bmp", data, size);
    LoadedBmp bmp;
    require(loadBmp(dir + "/in.bmp", bmp) == BmpProblem::None, "a converted file loads");
    emptyFolder(dir);
    std::vector<std::uint32_t> argb(std::size_t(bmp.width) * std::size_t(bmp.height));
    bmpRowsArgb(bmp, 0, bmp.height, argb.data());
    std::string expected = std::to_string(bmp.width) + " " + std::to_string(bmp.height) + "\r\n";
    for (int x = 0; x < bmp.width; ++x)
        for (int y = 0; y < bmp.height; ++y) {
            const std::uint32_t v = argb[std::size_t(y) * std::size_t(bmp.width) + std::size_t(x)];
            const auto i = indexOfColor(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
            if ((!bmp.defined || v >> 24) && i) expected += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(*i) + " \r\n";
        }
    require(written == expected, "the records are the decoded pixels with an index");
    return {FuzzOutcome::Accepted, 0};
}

FuzzResult fuzzPictures(const std::uint8_t* data, std::size_t size) {
    // The size as the decoders see it, so that large pictures can be skipped.
    std::int64_t width = 0, height = 0;
    bool decodes = false;
    if (formatOfBytes(data, size) == PictureFormat::Bmp) {
        BmpHeaderInfo info;
        if (checkBmpHeader(data, std::min(size, kBmpHeadBytes), size, info) == BmpProblem::None) {
            width = info.width;
            height = info.height;
        }
    } else {
        DecodedPicture picture;
        std::string why;
        decodes = decodePicture(data, size, picture, why);
        require(decodes || !why.empty(), "a refusal says why");
        width = picture.width;
        height = picture.height;
        require(decodes || (width == 0 && height == 0), "a refused picture holds no pixels");
    }
    if (width * height > kMaxFuzzPixels) return {FuzzOutcome::Skipped, 0};

    const std::string& dir = workFolder();
    writeFileBytes(dir + "/in.pic", data, size);
    const std::string in = dir + "/in.pic", out = dir + "/out.PIK";
    // Exact colours: the target is the decoding, and the nearest-colour table
    // would cost seconds a run.
    const char* const argv[] = {"bmp2pik", "-q", "-o", out.c_str(), in.c_str()};
    std::FILE* sink = std::fopen("/dev/null", "w");
    require(sink != nullptr, "opening /dev/null");
    const int status = runBmp2pikArguments(5, argv, sink, sink);
    std::fclose(sink);
    const std::string written = readFileBytes(out);
    const std::vector<std::string> names = namesIn(dir);
    emptyFolder(dir);
    require(status == 0 || status == 1, "the status is 0 or 1");
    if (status == 1) {
        require(names == std::vector<std::string>{"in.pic"}, "a refused picture leaves no output");
        require(!decodes, "a picture that decodes converts");
        return {FuzzOutcome::Refused, 0};
    }
    require(names == (std::vector<std::string>{"in.pic", "out.PIK"}), "no file beside the output");
    require(wellFormedRaster(written, long(width), long(height)), "the raster file is well formed");
    return {FuzzOutcome::Accepted, 0};
}

