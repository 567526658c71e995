// The converters started with arguments, run as processes the way scripts run
// them: every option, every failure reason, the exit statuses, standard input
// and output, and several files with one bad.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "BmpLoading.hpp"
#include "BmpTestWriter.hpp"
#include "ConverterRun.hpp"
#include "ImageLibrary.hpp"
#include "Palette.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

// Runs the real bmp2pik and pik2bmp programs in fresh temporary folders and compares what a script
// would see: exit status, both output streams, the folder's listing and the bytes written. Most
// checks are table rows handed to runCases; tests that decode pixels, compare two runs or switch
// user call runConverterWith themselves. The input pictures are built in memory by small helpers,
// and their expected records stand beside them as fixed text, so a helper and its text must change
// together. Where the argument mode must match the dialogue, both are run on the same picture and
// their files compared.
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kUnmapped{125, 0, 255};
// Both usage texts are compared letter for letter: whole on standard error after a usage error,
// and as the beginning of the help on standard output. A new option in a program changes the line
// here too.
const std::string kBmp2pikUsage = "usage: bmp2pik [-q] [--nearest | --dither] [-o OUT.PIK] PICTURE...\n";
const std::string kPik2bmpUsage = "usage: pik2bmp [-q] [-f bmp|png] [-o OUT] FILE.PIK...\n";

// The usage text already ends in a line feed, so none is added after it. For -x the result is
// "bmp2pik: unknown option -x", then the usage line, then "Try 'bmp2pik --help' for more
// information."
std::string usageError(const std::string& program, const std::string& why, const std::string& usage) {
    return program + ": " + why + "\n" + usage + "Try '" + program + " --help' for more information.\n";
}

// black, white: the dialogue's two-pixel example.
std::string twoPixelBmp() { return encodeBmp(TestPicture{2, 1, {kBlack, kWhite}}, {BmpFormat::Rgb24}); }
// The header is width and height; then comes one line per record: x, y, palette index and a space
// before CR LF. Black is index 16 and white is 15, so the two pixels give "0 0 16 " and "1 0 15 ".
const std::string kTwoPixelPik = "2 1\r\n0 0 16 \r\n1 0 15 \r\n";

// A PNG of RGBA pixels (row by row), written through the picture library.
std::string pngOf(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // The file is read back into a string before the temporary folder's object goes out of scope.
    // The save is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    TempDir dir;
    std::string why;
    EXPECT_TRUE(savePngRgba(rgba.data(), width, height, dir / "p.png", why)) << why;
    return readFile(dir / "p.png");
}

// Rows: black, transparent black; white, an unmapped colour.
std::string fourPixelPng() {
    // The first two pixels differ in alpha alone: a converter that ignored alpha would give the
    // second one a record with index 16, and the expected records would no longer match. The last
    // pixel is opaque but not a palette colour, so whether it gets a record depends on the colour
    // mode.
    return pngOf(2, 2, {0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 125, 0, 255, 255});
}

// Flattens a picture row by row, top row first, in the order TestPicture lists its pixels. A
// picture that does not load gives an empty list, which then fails the caller's comparison with
// the expected colours.
std::vector<Rgb> pixelsOfPicture(const std::string& path) {
    ImagePicture picture;
    std::string why;
    std::vector<Rgb> out;
    if (!loadImage(path, picture, why)) return out;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Pixels are packed as alpha, red, green, blue from the top byte down; the narrowing
            // casts drop the higher bytes. 0xFF8000FF gives red 0x80 = 128, green 0 and blue 0xFF
            // = 255, and alpha is left out.
            const std::uint32_t p = imageRow(picture, y)[x];
            out.push_back(Rgb{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
        }
    return out;
}

// The reason the BMP reader itself gives for a file, as the converter must print it.
std::string bmpReason(const std::string& bytes) {
    // Loads the same bytes in this process with the BMP reader, so the expected message follows
    // the reader's wording. The cases that use it check that the converter passes the reason on,
    // not how it is worded. Bytes that load without a problem fail the EXPECT_NE, since they would
    // make the case meaningless.
    TempDir dir;
    writeFile(dir / "x.bmp", bytes);
    LoadedBmp bmp;
    const BmpProblem p = loadBmp(dir / "x.bmp", bmp);
    EXPECT_NE(p, BmpProblem::None);
    return describeBmpProblem(p);
}

// A PNG that claims 100000 x 100000 pixels (its data cut off).
std::string hugePngHeader() {
    std::string bytes = fourPixelPng();
    // In a PNG the width stands at byte 16 and the height at byte 20, after the 8-byte signature
    // and the 8 bytes of the header chunk's length and type, both with the highest byte first. 00
    // 01 86 A0 is 65536 + 134 * 256 + 160 = 100000.
    for (std::size_t at : {16u, 20u}) {
        bytes[at] = 0;
        bytes[at + 1] = 0x01;
        bytes[at + 2] = char(0x86);
        bytes[at + 3] = char(0xA0);
    }
    return bytes;
}

std::string badHeaderBmp() {
    std::string bytes = twoPixelBmp();
    // The BMP format requires one colour plane. Changing this field alone leaves the file's length
    // and its pixels as they were, so the header is the only thing to complain about.
    putLe16(bytes, bmpfield::kPlanes, 3);
    return bytes;
}

// Rows are filled by position, so the order of the members matters: a new one goes at the end with
// a default, or every row has to change. A row may stop after the folder listing, which leaves no
// file contents to compare and asks for the exact error text.
struct Case {
    const char* what;
    const char* program;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes, written first ("" name with "/": a folder)
    ConverterCall call;
    int status;
    std::string out;
    std::string err;
    // Names are joined by one space, in byte order: "a.PIK a.bmp", because 'P' sorts before 'b'.
    // The whole listing is compared, so a leftover temporary file or an output that should not
    // exist fails the case.
    std::string folder;                                     // listing afterwards
    std::vector<std::pair<std::string, std::string>> made = {};  // file, expected bytes
    std::string errPrefix = "";                             // when set: err starts with this instead
};

// Each case gets its own folder, so nothing one case writes can show up in the listing of the
// next. The EXPECT checks let the remaining cases run after a mismatch; only a failed mkdir ends
// the loop.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, bytes] : c.files) {
            // A name ending in a slash, such as "d.bmp/", makes a folder and its bytes are
            // ignored. The last character is read without a check, so a name must not be empty.
            if (name.back() == '/') ASSERT_EQ(::mkdir((dir / name).c_str(), 0755), 0);
            else writeFile(dir / name, bytes);
        }
        const ConverterRun run = runConverterWith(c.program, dir.path, c.call);
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_EQ(run.out, c.out);
        // The prefix is for messages whose ending is not fixed here; the row's err member is then
        // not compared at all. If the message is shorter than the prefix, substr returns what
        // there is, and the comparison fails instead of throwing.
        if (c.errPrefix.empty()) EXPECT_EQ(run.err, c.err);
        else EXPECT_EQ(run.err.substr(0, c.errPrefix.size()), c.errPrefix) << run.err;
        EXPECT_EQ(listFolder(dir.path), c.folder);
        for (const auto& [name, bytes] : c.made) EXPECT_EQ(readFile(dir / name), bytes) << name;
    }
}

TEST(ArgumentMode, Bmp2pikOptionsAndUsage) {
    const std::string bmp = twoPixelBmp();
    // Wrong arguments end with status 2, and the listings of those rows hold just the input files:
    // nothing may be written before the whole command line is accepted. The call's second member
    // is what the program reads on standard input. When the raster goes to standard output the
    // "wrote" line must be gone even without -q, or it would mix with the records.
    std::vector<Case> cases = {
        {"--version", BMP2PIK_PATH, {}, {{"--version"}}, 0, "bmp2pik (Pixelmoor) " PIXELMOOR_VERSION "\n", "", ""},
        {"unknown long option", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"--bogus", "a.bmp"}}, 2, "",
         usageError("bmp2pik", "unknown option --bogus", kBmp2pikUsage), "a.bmp"},
        {"unknown short option", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"-x", "a.bmp"}}, 2, "",
         usageError("bmp2pik", "unknown option -x", kBmp2pikUsage), "a.bmp"},
        {"pik2bmp's option", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"-f", "png", "a.bmp"}}, 2, "",
         usageError("bmp2pik", "unknown option -f", kBmp2pikUsage), "a.bmp"},
        {"no input", BMP2PIK_PATH, {}, {{"-q"}}, 2, "", usageError("bmp2pik", "no input file", kBmp2pikUsage), ""},
        {"-o with two inputs", BMP2PIK_PATH, {{"a.bmp", bmp}, {"b.bmp", bmp}}, {{"-o", "c.PIK", "a.bmp", "b.bmp"}}, 2, "",
         usageError("bmp2pik", "-o takes one input file, not 2", kBmp2pikUsage), "a.bmp b.bmp"},
        {"-o without its value", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"a.bmp", "-o"}}, 2, "",
         usageError("bmp2pik", "option -o needs a value", kBmp2pikUsage), "a.bmp"},
        {"both colour modes", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"--nearest", "--dither", "a.bmp"}}, 2, "",
         usageError("bmp2pik", "--nearest and --dither exclude each other", kBmp2pikUsage), "a.bmp"},
        {"a value for a flag", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"--quiet=yes", "a.bmp"}}, 2, "",
         usageError("bmp2pik", "option --quiet takes no value", kBmp2pikUsage), "a.bmp"},
        {"standard input twice", BMP2PIK_PATH, {}, {{"-", "-"}}, 2, "",
         usageError("bmp2pik", "standard input can be read only once", kBmp2pikUsage), ""},
        {"one picture", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"a.bmp"}}, 0, "a.bmp: wrote a.PIK (2 records)\n", "",
         "a.PIK a.bmp", {{"a.PIK", kTwoPixelPik}}},
        {"quiet", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"-q", "a.bmp"}}, 0, "", "", "a.PIK a.bmp", {{"a.PIK", kTwoPixelPik}}},
        {"-o names the output", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"-o", "b.pik", "a.bmp"}}, 0,
         "a.bmp: wrote b.pik (2 records)\n", "", "a.bmp b.pik", {{"b.pik", kTwoPixelPik}}},
        {"--output=", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"--output=b.PIK", "a.bmp"}}, 0,
         "a.bmp: wrote b.PIK (2 records)\n", "", "a.bmp b.PIK", {{"b.PIK", kTwoPixelPik}}},
        {"an older output replaced", BMP2PIK_PATH, {{"a.bmp", bmp}, {"a.PIK", "old"}}, {{"-q", "a.bmp"}}, 0, "", "",
         "a.PIK a.bmp", {{"a.PIK", kTwoPixelPik}}},
        {"-- ends the options", BMP2PIK_PATH, {{"-a.bmp", bmp}}, {{"-q", "--", "-a.bmp"}}, 0, "", "", "-a.PIK -a.bmp",
         {{"-a.PIK", kTwoPixelPik}}},
        {"standard input to standard output", BMP2PIK_PATH, {}, {{"-"}, bmp}, 0, kTwoPixelPik, "", ""},
        {"-o - writes only the file to standard output", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"-o", "-", "a.bmp"}}, 0,
         kTwoPixelPik, "", "a.bmp"},
        {"standard input to a file", BMP2PIK_PATH, {}, {{"-o", "s.PIK", "-"}, bmp}, 0,
         "standard input: wrote s.PIK (2 records)\n", "", "s.PIK", {{"s.PIK", kTwoPixelPik}}},
    };
    runCases(cases);
    // The help is not a table row because only its beginning and a few words are fixed. Its
    // explanations can be reworded without touching the test, as long as these words stay.
    for (const char* help : {"-h", "--help"}) {
        TempDir dir;
        const ConverterRun run = runConverterWith(BMP2PIK_PATH, dir.path, {{help}});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.substr(0, kBmp2pikUsage.size()), kBmp2pikUsage);
        for (const char* word : {"--nearest", "--dither", "-o", "-q", "--version", "PNG", "Exit status"})
            EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

TEST(ArgumentMode, Bmp2pikFailureReasons) {
    const std::string bmp = twoPixelBmp();
    const std::string png = fourPixelPng();
    // A file that cannot be converted gives status 1, not the 2 of wrong arguments, and the other
    // files of the call are still converted. The 40000 x 1 picture has far fewer pixels than the
    // limit, so it is the limit on a side that refuses it. The call's third member is where
    // standard output goes: on Linux every write to /dev/full fails as if the disk were full.
    std::vector<Case> cases = {
        {"missing", BMP2PIK_PATH, {}, {{"nope.bmp"}}, 1, "", "bmp2pik: nope.bmp: not found\n", ""},
        {"a folder", BMP2PIK_PATH, {{"d.bmp/", ""}}, {{"d.bmp"}}, 1, "",
         "bmp2pik: d.bmp: is a folder, not a regular file\n", "d.bmp"},
        {"not a regular file", BMP2PIK_PATH, {}, {{"/dev/null"}}, 1, "", "bmp2pik: /dev/null: not a regular file\n", ""},
        {"not a picture", BMP2PIK_PATH, {{"t.txt", "hello\n"}}, {{"t.txt"}}, 1, "", "", "t.txt", {}, "bmp2pik: t.txt: not a picture"},
        {"a BMP header field wrong", BMP2PIK_PATH, {{"b.bmp", badHeaderBmp()}}, {{"b.bmp"}}, 1, "",
         "bmp2pik: b.bmp: " + bmpReason(badHeaderBmp()) + "\n", "b.bmp"},
        {"a BMP cut short", BMP2PIK_PATH, {{"b.bmp", bmp.substr(0, 40)}}, {{"b.bmp"}}, 1, "",
         "bmp2pik: b.bmp: " + bmpReason(bmp.substr(0, 40)) + "\n", "b.bmp"},
        {"too large", BMP2PIK_PATH, {{"w.png", pngOf(40000, 1, std::vector<std::uint8_t>(160000, 255))}}, {{"w.png"}}, 1,
         "", "bmp2pik: w.png: too large (40000 x 1 pixels; at most 32768 x 32768 and 268435456 pixels)\n", "w.png"},
        {"too large, told by the header before decoding", BMP2PIK_PATH, {{"h.png", hugePngHeader()}}, {{"h.png"}}, 1, "",
         "bmp2pik: h.png: too large (100000 x 100000 pixels; at most 32768 x 32768 and 268435456 pixels)\n", "h.png"},
        {"the output folder missing", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"-o", "no/a.PIK", "a.bmp"}}, 1, "",
         "bmp2pik: a.bmp: no/a.PIK: not found\n", "a.bmp"},
        {"the output a folder", BMP2PIK_PATH, {{"a.bmp", bmp}, {"a.PIK/", ""}}, {{"a.bmp"}}, 1, "",
         "bmp2pik: a.bmp: a.PIK: is a folder, not a regular file\n", "a.PIK a.bmp"},
        {"disk full on standard output", BMP2PIK_PATH, {{"a.bmp", bmp}}, {{"-o", "-", "a.bmp"}, "", "/dev/full"}, 1, "",
         "bmp2pik: a.bmp: standard output: disk full\n", "a.bmp"},
        {"several files, one bad", BMP2PIK_PATH, {{"a.bmp", bmp}, {"c.png", png}}, {{"a.bmp", "nope.png", "c.png"}}, 1,
         "a.bmp: wrote a.PIK (2 records)\nc.png: wrote c.PIK (2 records)\n", "bmp2pik: nope.png: not found\n",
         "a.PIK a.bmp c.PIK c.png", {{"a.PIK", kTwoPixelPik}, {"c.PIK", "2 2\r\n0 0 16 \r\n0 1 15 \r\n"}}},
    };
    runCases(cases);
}

// A file only root could read, and a folder only root could write, tried as nobody.
TEST(ArgumentMode, PermissionDeniedAsAnOrdinaryUser) {
    // Only root can start a process as another user, and root itself passes the permission checks
    // this test relies on. Without root the test is skipped, not failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the converters as the user nobody";
    TempDir dir;
    // With 0755 the user nobody can enter the folder and read its files but cannot create or
    // replace any there. This is what makes the writes below fail.
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    writeFile(dir / "a.bmp", twoPixelBmp());
    writeFile(dir / "secret.bmp", twoPixelBmp());
    ASSERT_EQ(::chmod((dir / "secret.bmp").c_str(), 0600), 0);
    writeFile(dir / "a.PIK", "2 1\r\n");
    ASSERT_EQ(::chmod((dir / "a.PIK").c_str(), 0644), 0);
    // The last member, true, runs the converter as nobody. A read failure names the input alone; a
    // write failure names the input and then the output, so a user can tell which of the two was
    // refused.
    const ConverterRun readDenied = runConverterWith(BMP2PIK_PATH, dir.path, {{"secret.bmp"}, "", "", true});
    EXPECT_EQ(readDenied.exitCode, 1);
    EXPECT_EQ(readDenied.err, "bmp2pik: secret.bmp: permission denied\n");
    const ConverterRun writeDenied = runConverterWith(BMP2PIK_PATH, dir.path, {{"a.bmp"}, "", "", true});
    EXPECT_EQ(writeDenied.exitCode, 1);
    EXPECT_EQ(writeDenied.err, "bmp2pik: a.bmp: a.PIK: permission denied\n");
    // The older output must survive a refused write unchanged, neither emptied nor half written.
    EXPECT_EQ(readFile(dir / "a.PIK"), "2 1\r\n");
    writeFile(dir / "p.PIK", "1 1\r\n");
    // Here no p.bmp exists, so the refusal comes from the folder's permissions and not from those
    // of an older file, as it could for a.PIK.
    const ConverterRun pikDenied = runConverterWith(PIK2BMP_PATH, dir.path, {{"p.PIK"}, "", "", true});
    EXPECT_EQ(pikDenied.exitCode, 1);
    EXPECT_EQ(pikDenied.err, "pik2bmp: p.PIK: p.bmp: permission denied\n");
}

// Transparent pixels give no record, exact pixels stay exact, in every mode,
// from a PNG and from a BMP with alpha.
TEST(ArgumentMode, Bmp2pikColourModesWithTransparency) {
    const std::string png = fourPixelPng();
    // Both mapping modes give the same file here. Exact and transparent pixels pass no error on,
    // and the second row is dithered from right to left, so (1, 1) is reached with no error added
    // and gets the nearest index, 34.
    const struct {
        const char* mode;
        std::string pik;
    } cases[] = {
        {"", "2 2\r\n0 0 16 \r\n0 1 15 \r\n"},
        // (125, 0, 255) is nearest to index 34, (128, 0, 255).
        {"--nearest", "2 2\r\n0 0 16 \r\n0 1 15 \r\n1 1 34 \r\n"},
        {"--dither", "2 2\r\n0 0 16 \r\n0 1 15 \r\n1 1 34 \r\n"},
    };
    // The same four pixels as a 32-bit BMP with an alpha mask.
    const std::string bmp = encodeRawBmp(RawPicture{2, 2, 32, {0xFF000000, 0x00000000, 0xFFFFFFFF, 0xFF7D00FF},
                                                    0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 108});
    // Both files are named p, so either gives p.PIK and can be compared with the same text. In the
    // BMP, 0xFF7D00FF is an opaque (125, 0, 255), the PNG's last pixel.
    for (const auto& c : cases)
        for (const auto& [name, bytes] : {std::pair{"p.png", png}, std::pair{"p.bmp", bmp}}) {
            SCOPED_TRACE(std::string(c.mode) + " " + name);
            TempDir dir;
            writeFile(dir / name, bytes);
            ConverterCall call{{"-q", name}};
            // The empty mode of the first case must not be inserted: it would reach the program as
            // an empty argument of its own.
            if (*c.mode) call.arguments.insert(call.arguments.begin(), c.mode);
            const ConverterRun run = runConverterWith(BMP2PIK_PATH, dir.path, call);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(readFile(dir / "p.PIK"), c.pik);
        }
}

// Every BMP layout gives in argument mode the records the dialogue gives: an
// unused fourth byte of 32-bit pixels is no transparency.
TEST(ArgumentMode, Bmp2pikReadsBmpLayoutsAsTheDialogueDoes) {
    const TestPicture picture{3, 2, {kBlack, kWhite, kUnmapped, kWhite, kUnmapped, kBlack}};
    for (const BmpFormat format : {BmpFormat::Bits4, BmpFormat::Bits8, BmpFormat::Rle8, BmpFormat::Rgb24, BmpFormat::Rgb32,
                                   BmpFormat::Bitfields32}) {
        SCOPED_TRACE(int(format));
        TempDir dir;
        // Two copies under different names keep the outputs apart: the dialogue writes d.PIK and
        // the argument mode a.PIK. With one name the second run would replace the first one's
        // file, and it would be compared with itself.
        writeFile(dir / "d.bmp", encodeBmp(picture, {format}));
        writeFile(dir / "a.bmp", encodeBmp(picture, {format}));
        // An empty argument list starts the dialogue, which reads the name without its ending from
        // standard input, followed by an empty line.
        ASSERT_EQ(runConverterWith(BMP2PIK_PATH, dir.path, {{}, "d\n\n"}).exitCode, 0);
        const ConverterRun run = runConverterWith(BMP2PIK_PATH, dir.path, {{"-q", "a.bmp"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readFile(dir / "a.PIK"), readFile(dir / "d.PIK"));
        // The fixed text is needed as well, since two equal files could both be wrong. It also
        // shows the order: column by column, top to bottom, and no record for the unmapped pixels
        // (1, 1) and (2, 0), so six pixels give four records.
        EXPECT_EQ(readFile(dir / "a.PIK"), "3 2\r\n0 0 16 \r\n0 1 15 \r\n1 0 15 \r\n2 1 16 \r\n");
    }
}

// A PNG of any size, across the tiles its indices are turned into columns by,
// gives the records the dialogue gives for the same opaque pixels as a BMP.
TEST(ArgumentMode, PngsOfAnySizeGiveTheDialoguesRecords) {
    // Every third palette index that has a colour, plus one unmapped colour, so that some pixels
    // leave a gap in the records.
    std::vector<Rgb> colours;
    for (int i = 0; i < 256; i += 3)
        if (const auto c = colorOfIndex(i)) colours.push_back(*c);
    colours.push_back(kUnmapped);
    // The seed is fixed, and the C++ standard lays down this generator's sequence, so a failing
    // size fails again with the same pixels.
    std::mt19937 random(64);
    // A single column, sizes at and just beside 64, and shapes much longer one way than the other,
    // so that swapped sides or a forgotten rest at an edge changes the file.
    for (const auto& [w, h] : {std::pair{1, 200}, {64, 64}, {65, 63}, {130, 67}, {300, 5}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TestPicture picture{w, h, {}};
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) {
            const Rgb c = colours[random() % colours.size()];
            picture.pixels.push_back(c);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
        TempDir dir;
        writeFile(dir / "d.bmp", encodeBmp(picture, {BmpFormat::Rgb24}));
        writeFile(dir / "a.png", pngOf(w, h, rgba));
        ASSERT_EQ(runConverterWith(BMP2PIK_PATH, dir.path, {{}, "d\n\n"}).exitCode, 0);
        const ConverterRun run = runConverterWith(BMP2PIK_PATH, dir.path, {{"-q", "a.png"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two files of thousands of
        // records.
        EXPECT_TRUE(readFile(dir / "a.PIK") == readFile(dir / "d.PIK"));
    }
}

// Index 34 is (128, 0, 255) and 15 is white, which are the colours of kTwoByOnePixels in the same
// order. The line end goes after the header and after both records, so one text serves the CR LF
// and the LF form.
std::string twoByOnePik(const std::string& lineEnd) { return "2 1" + lineEnd + "0 0 34 " + lineEnd + "1 0 15 " + lineEnd; }
const std::vector<Rgb> kTwoByOnePixels = {{128, 0, 255}, {255, 255, 255}};

TEST(ArgumentMode, Pik2bmpHelp) {
    TempDir dir;
    const ConverterRun run = runConverterWith(PIK2BMP_PATH, dir.path, {{"--help"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, kPik2bmpUsage.size()), kPik2bmpUsage);
    for (const char* word : {"-f", "png", "-o", "-q", "--version", "Exit status"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(ArgumentMode, Pik2bmpOptionsAndFailures) {
    const std::string pik = twoByOnePik("\r\n");
    // These rows fix messages, statuses and file names; the pixels are checked by decoding in the
    // test after this one. The "0 0" and "40000 2" files hold no records, so the size in the
    // header alone must refuse them. With -q the "wrote" lines go away but the reason for a bad
    // file is still printed.
    std::vector<Case> cases = {
        {"--version", PIK2BMP_PATH, {}, {{"--version"}}, 0, "pik2bmp (Pixelmoor) " PIXELMOOR_VERSION "\n", "", ""},
        {"unknown format", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-f", "gif", "a.PIK"}}, 2, "",
         usageError("pik2bmp", "unknown format 'gif' (bmp or png)", kPik2bmpUsage), "a.PIK"},
        {"bmp2pik's option", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"--dither", "a.PIK"}}, 2, "",
         usageError("pik2bmp", "unknown option --dither", kPik2bmpUsage), "a.PIK"},
        {"no input", PIK2BMP_PATH, {}, {{"-f", "png"}}, 2, "", usageError("pik2bmp", "no input file", kPik2bmpUsage), ""},
        {"-f without its value", PIK2BMP_PATH, {}, {{"-f"}}, 2, "",
         usageError("pik2bmp", "option -f needs a value", kPik2bmpUsage), ""},
        {"one file", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"a.PIK"}}, 0, "a.PIK: wrote a.bmp (2 x 1 pixels)\n", "", "a.PIK a.bmp"},
        {"-f png", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-f", "png", "a.PIK"}}, 0, "a.PIK: wrote a.png (2 x 1 pixels)\n", "",
         "a.PIK a.png"},
        {"-fpng -q", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-fpng", "-q", "a.PIK"}}, 0, "", "", "a.PIK a.png"},
        {"an output ending in .png", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-o", "b.PNG", "a.PIK"}}, 0,
         "a.PIK: wrote b.PNG (2 x 1 pixels)\n", "", "a.PIK b.PNG"},
        {"-f bmp wins over the name", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-f", "bmp", "-o", "b.png", "a.PIK"}}, 0,
         "a.PIK: wrote b.png (2 x 1 pixels)\n", "", "a.PIK b.png"},
        {"missing", PIK2BMP_PATH, {}, {{"nope.PIK"}}, 1, "", "pik2bmp: nope.PIK: not found\n", ""},
        {"a folder", PIK2BMP_PATH, {{"d.PIK/", ""}}, {{"d.PIK"}}, 1, "", "pik2bmp: d.PIK: is a folder, not a regular file\n",
         "d.PIK"},
        {"not a raster file", PIK2BMP_PATH, {{"t.PIK", "hello world\r\n"}}, {{"t.PIK"}}, 1, "",
         "pik2bmp: t.PIK: not a raster image file (a number does not convert)\n", "t.PIK"},
        {"a record that does not convert", PIK2BMP_PATH, {{"t.PIK", "2 1\r\n0 0 x1 \r\n"}}, {{"t.PIK"}}, 1, "",
         "pik2bmp: t.PIK: not a raster image file (a number does not convert)\n", "t.PIK"},
        {"an empty picture", PIK2BMP_PATH, {{"e.PIK", "0 0\r\n"}}, {{"e.PIK"}}, 1, "",
         "pik2bmp: e.PIK: picture size 0 x 0 in the header is out of range (1 to 32768 by 1 to 32768, at most "
         "268435456 pixels)\n",
         "e.PIK"},
        {"too large", PIK2BMP_PATH, {{"h.PIK", "40000 2\r\n"}}, {{"h.PIK"}}, 1, "",
         "pik2bmp: h.PIK: picture size 40000 x 2 in the header is out of range (1 to 32768 by 1 to 32768, at most "
         "268435456 pixels)\n",
         "h.PIK"},
        {"the output folder missing", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-o", "no/a.bmp", "a.PIK"}}, 1, "",
         "pik2bmp: a.PIK: no/a.bmp: not found\n", "a.PIK"},
        {"the png output folder missing", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-o", "no/a.png", "a.PIK"}}, 1, "", "",
         "a.PIK", {}, "pik2bmp: a.PIK: no/a.png: "},
        {"disk full on standard output", PIK2BMP_PATH, {{"a.PIK", pik}}, {{"-o", "-", "a.PIK"}, "", "/dev/full"}, 1, "",
         "pik2bmp: a.PIK: standard output: disk full\n", "a.PIK"},
        {"several files, one bad", PIK2BMP_PATH, {{"a.PIK", pik}, {"c.pik", twoByOnePik("\n")}, {"t.PIK", "x\r\n"}},
         {{"-q", "a.PIK", "t.PIK", "c.pik"}}, 1, "",
         "pik2bmp: t.PIK: not a raster image file (a number does not convert)\n", "a.PIK a.bmp c.bmp c.pik t.PIK"},
    };
    runCases(cases);
}

// Every way of reading and writing gives the same pixels: the paint program's
// CR LF files and LF-only ones, files and standard input, BMP and PNG.
TEST(ArgumentMode, Pik2bmpOutputsHoldTheRecordsColours) {
    const struct {
        const char* what;
        std::string pik;
        std::vector<std::string> arguments;
        std::string output;  // "" : standard output
        bool png;
    } cases[] = {
        {"CR LF to BMP", twoByOnePik("\r\n"), {"a.PIK"}, "a.bmp", false},
        {"LF to BMP", twoByOnePik("\n"), {"a.PIK"}, "a.bmp", false},
        {"CR LF to PNG", twoByOnePik("\r\n"), {"-f", "png", "a.PIK"}, "a.png", true},
        {"standard input to a BMP on standard output", twoByOnePik("\r\n"), {"-"}, "", false},
        {"standard input to a PNG on standard output", twoByOnePik("\r\n"), {"-f", "png", "-"}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "a.PIK", c.pik);
        // An empty output name means the program is used in a pipe: the raster is then given on
        // standard input and the picture taken from standard output.
        const bool piped = c.output.empty();
        const ConverterRun run = runConverterWith(PIK2BMP_PATH, dir.path, {c.arguments, piped ? c.pik : ""});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The piped picture is stored in a file first, so that the same checks by path serve both
        // ways.
        const std::string path = piped ? dir / "piped" : dir / c.output;
        if (piped) writeFile(path, run.out);
        if (c.png) {
            // A PNG starts with the byte 0x89 and then the letters "PNG", hence position 1. This
            // shows the format itself, which the decoded colours alone would not.
            EXPECT_EQ(readFile(path).substr(1, 3), "PNG");
            EXPECT_EQ(pixelsOfPicture(path), kTwoByOnePixels);
        } else {
            TestPicture picture;
            ASSERT_TRUE(decodeBmp24(readFile(path), picture));
            EXPECT_EQ(picture.pixels, kTwoByOnePixels);
        }
    }
}

// The picture library is loaded only for a picture that is not BMP or for PNG
// output: BMP and raster work starts nothing beyond what it needs. The general
// picture library is never loaded: its decoders do not check a size first.
TEST(ArgumentMode, PictureLibraryLoadedOnlyWhenNeeded) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        bool loads;
    } cases[] = {
        {BMP2PIK_PATH, {"a.bmp"}, false},
        {BMP2PIK_PATH, {"--dither", "a.bmp"}, false},
        {BMP2PIK_PATH, {"c.png"}, true},
        {PIK2BMP_PATH, {"p.PIK"}, false},
        {PIK2BMP_PATH, {"-f", "png", "p.PIK"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back() + (c.arguments.size() > 1 ? " " + c.arguments.front() : ""));
        TempDir dir;
        writeFile(dir / "a.bmp", twoPixelBmp());
        writeFile(dir / "c.png", fourPixelPng());
        writeFile(dir / "p.PIK", twoByOnePik("\r\n"));
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "-q");
        // LD_DEBUG=files makes the dynamic loader of glibc report on standard error each library
        // it loads, at the start or later on. That is why standard error is searched for names
        // here instead of being expected empty.
        const ConverterRun run = runConverterWith(c.program, dir.path, {arguments, "", "", false, {"LD_DEBUG=files"}});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err.find("libspng") != std::string::npos, c.loads);
        // None of these may be loaded in any of the cases, not even in those that need the PNG
        // library.
        for (const char* other : {"libturbojpeg", "libgif", "libwebp", "libSDL2_image"})
            EXPECT_EQ(run.err.find(other), std::string::npos) << other;
    }
}

// The dialogue stays what it was when no argument is given, whatever the folder holds.
TEST(ArgumentMode, NoArgumentsKeepsTheDialogue) {
    TempDir dir;
    writeFile(dir / "a.bmp", twoPixelBmp());
    // The folder holds a picture the argument mode could convert, yet without arguments the
    // program must take the name from standard input. The records are the same as those expected
    // from the argument mode.
    const ConverterRun run = runConverterWith(BMP2PIK_PATH, dir.path, {{}, "a\n\n"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("File was succesfully converted, PIK file name - a.PIK\n"), std::string::npos);
    EXPECT_EQ(readFile(dir / "a.PIK"), kTwoPixelPik);
}

}  // namespace
