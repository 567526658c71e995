/*
 * Checks the raster file code against real files in a temporary folder: the exact bytes the writer
 * produces, and what the reader makes of well-formed, sloppy and broken input. Reading goes
 * through one helper that opens a file, passes the header, and collects records until the end or
 * the first error. Most inputs are read twice, once in each dialect, because the two differ in
 * their line ends, their number range and whether the header is parsed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RasterFile.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

// When openError is set nothing was read, and the other fields keep their defaults.
struct ReadResult {
    int openError = 0;
    int error = 0;  // first I/O error code
    std::vector<RasterRecord> records;
    std::int32_t width = 0, height = 0;
};

// Reads a file the way the paint program (skip the header) or pik2bmp (read it) does.
ReadResult readAll(const std::string& path, RasterDialect dialect, bool readTheHeader) {
    ReadResult out;
    RasterReader r;
    if ((out.openError = openRaster(r, path, dialect))) return out;
    // Skipping leaves width and height at 0, so they mean something only when the header is read.
    out.error = errorNumber(readTheHeader ? readHeader(r, out.width, out.height) : skipHeader(r));
    // The end must be tested before each record: missing numbers read as 0, so reading on past a
    // blank tail would add a false record 0 0 0.
    while (!out.error && !atEnd(r)) {
        RasterRecord rec;
        // A failed record is not stored, so the number of records tells how far the reading got.
        if ((out.error = errorNumber(readRecord(r, rec)))) break;
        out.records.push_back(rec);
    }
    // atEnd answers only yes or no, so an error that ended the loop there has to be fetched from
    // the reader.
    if (!out.error) out.error = errorNumber(r.error);
    closeRaster(r);
    return out;
}

using Records = std::vector<RasterRecord>;

TEST(RasterWriter, WritesTheExampleBytes) {
    TempDir dir;
    RasterWriter w;
    ASSERT_EQ(createRaster(w, dir / "two.PIK"), 0);
    writeHeader(w, 2, 1);
    writeRecord(w, 0, 0, 16);
    writeRecord(w, 1, 0, 15);
    ASSERT_EQ(closeRaster(w), 0);
    // Records carry a space before the CR LF, the header does not.
    EXPECT_EQ(readFile(dir / "two.PIK"), "2 1\r\n0 0 16 \r\n1 0 15 \r\n");
    // After closing, the finished file must be alone in the folder, with no working file left
    // beside it.
    EXPECT_EQ(listFolder(dir.path), "two.PIK");
}

TEST(RasterWriter, NegativeHeaderAndHeaderOnlyFile) {
    TempDir dir;
    RasterWriter w;
    ASSERT_EQ(createRaster(w, dir / "e.pik"), 0);
    writeHeader(w, -2, -30000);
    ASSERT_EQ(closeRaster(w), 0);
    EXPECT_EQ(readFile(dir / "e.pik"), "-2 -30000\r\n");
}

TEST(RasterWriter, LargeFileStreamsThroughTheBuffer) {
    TempDir dir;
    RasterWriter w;
    ASSERT_EQ(createRaster(w, dir / "big.PIK"), 0);
    writeHeader(w, 460, 360);
    // Both bounds are included, so a 460 by 360 header goes with 461 * 361 = 166421 records.
    for (int x = 0; x <= 460; ++x)
        for (int y = 0; y <= 360; ++y) writeRecord(w, x, y, (x + y) % 256);
    ASSERT_EQ(closeRaster(w), 0);
    const ReadResult r = readAll(dir / "big.PIK", kPaintDialect, false);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.records.size(), 461u * 361u);
    EXPECT_EQ(r.records[0], (RasterRecord{0, 0, 0}));
    // y runs fastest with 361 values per x, so record 361 is the first one of x = 1.
    EXPECT_EQ(r.records[361], (RasterRecord{1, 0, 1}));
    // The index wraps: 820 % 256 = 52.
    EXPECT_EQ(r.records.back(), (RasterRecord{460, 360, (460 + 360) % 256}));
}

struct TolerantCase {
    const char* name;
    std::string bytes;
    Records paint;      // records as the paint program reads them
    Records converter;  // records as pik2bmp reads them
};

TEST(RasterReader, ToleranceOfBothReaders) {
    // A record is three numbers with any blanks or line ends between them, and what follows the
    // third on its line is dropped. In "0 0\r\n16 junk\r\n" the 16 completes the record begun on
    // the line before, and "junk" goes with the line end. Neither reader holds records to the size
    // in the header: 7 8 0 is accepted under "2 1".
    const TolerantCase cases[] = {
        {"plain", "2 1\r\n0 0 16 \r\n1 0 15 \r\n", {{0, 0, 16}, {1, 0, 15}}, {{0, 0, 16}, {1, 0, 15}}},
        {"tabs and runs of spaces", "2 1\r\n0\t\t0   16\r\n  1 \t0 15 \r\n", {{0, 0, 16}, {1, 0, 15}}, {{0, 0, 16}, {1, 0, 15}}},
        {"trailing text", "2 1 extra\r\n0 0 16 junk here\r\n1 0 15 more\r\n", {{0, 0, 16}, {1, 0, 15}}, {{0, 0, 16}, {1, 0, 15}}},
        {"no last line end", "2 1\r\n0 0 16 \r\n1 0 15", {{0, 0, 16}, {1, 0, 15}}, {{0, 0, 16}, {1, 0, 15}}},
        {"blank lines between records", "2 1\r\n\r\n0 0 16 \r\n\r\n\r\n1 0 15 \r\n", {{0, 0, 16}, {1, 0, 15}}, {{0, 0, 16}, {1, 0, 15}}},
        {"blank tail is the end", "2 1\r\n0 0 16 \r\n\r\n \t\r\n\r\n", {{0, 0, 16}}, {{0, 0, 16}}},
        {"line end inside a record", "2 1\r\n0 0\r\n16 junk\r\n1 0 15 \r\n", {{0, 0, 16}, {1, 0, 15}}, {{0, 0, 16}, {1, 0, 15}}},
        {"missing numbers at the end read as 0", "2 1\r\n5 6", {{5, 6, 0}}, {{5, 6, 0}}},
        {"0x1A ends the data", "2 1\r\n0 0 16 \r\n\x1A" "1 0 15 \r\n", {{0, 0, 16}}, {{0, 0, 16}}},
        {"0x1A inside a line", "2 1\r\n0 0 16 \x1A\r\n1 0 15 \r\n", {{0, 0, 16}}, {{0, 0, 16}}},
        {"0x1A ends a number", "2 1\r\n7 8\x1A 9\r\n", {{7, 8, 0}}, {{7, 8, 0}}},
        {"plus sign", "2 1\r\n+1 +2 +3 \r\n", {{1, 2, 3}}, {{1, 2, 3}}},
        {"negative values", "2 1\r\n-1 -2 -3 \r\n", {{-1, -2, -3}}, {{-1, -2, -3}}},
        // Leading zeros may fill the 32 bytes of a number's text.
        {"32 bytes of leading zeros and digits", "2 1\r\n" + std::string(29, '0') + "123 -" + std::string(28, '0') + "7 0 \r\n",
         {{123, -7, 0}}, {{123, -7, 0}}},
        // The paint program ends lines only at CR: an LF-only file is one long header line.
        {"LF-only line ends", "2 1\n0 0 16 \n1 0 15 \n", {}, {{0, 0, 16}, {1, 0, 15}}},
        // pik2bmp ends lines only at LF: a CR-only file is one long header line.
        {"CR-only line ends", "2 1\r0 0 16 \r1 0 15 \r", {{0, 0, 16}, {1, 0, 15}}, {}},
        {"header only", "2 1\r\n", {}, {}},
        {"empty file", "", {}, {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir / "f.PIK", c.bytes);
        // Both dialects read the same bytes, each with the header handling of its own program.
        const ReadResult p = readAll(dir / "f.PIK", kPaintDialect, false);
        EXPECT_EQ(p.error, 0) << c.name;
        EXPECT_EQ(p.records, c.paint) << c.name;
        const ReadResult v = readAll(dir / "f.PIK", kConverterDialect, true);
        EXPECT_EQ(v.error, 0) << c.name;
        EXPECT_EQ(v.records, c.converter) << c.name;
    }
}

TEST(RasterReader, HeaderNumbers) {
    TempDir dir;
    // The text after the two numbers must go with the header line, or it would be read as the
    // first record.
    writeFile(dir / "h.PIK", "  640\t480 trailing\r\n1 2 3 \r\n");
    const ReadResult v = readAll(dir / "h.PIK", kConverterDialect, true);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    EXPECT_EQ(v.records, (Records{{1, 2, 3}}));
}

// An error of 0 means that the dialect accepts the input.
struct ErrorCase {
    const char* name;
    std::string bytes;
    int paintError;
    int converterError;
    std::size_t recordsBefore;  // records read before the error (paint reader)
};

TEST(RasterReader, FormatErrors) {
    const std::string digits33(33, '1');
    // The paint dialect takes 16-bit numbers and the converter 32-bit ones, so 32768 is error 106
    // for the first and valid for the second. Of the 33 ones, the first 32 already form a number
    // too large for either. The long run of zeros splits into 0 and 1, the next 0 completes the
    // record 0 1 0, and the last 1 is dropped as trailing text.
    const ErrorCase cases[] = {
        {"letters", "2 1\r\n0 0 16 \r\n1 x 15 \r\n", 106, 106, 1},
        {"digits then letters", "2 1\r\n12ab 0 1 \r\n", 106, 106, 0},
        {"lone sign", "2 1\r\n- 0 1 \r\n", 106, 106, 0},
        {"decimal point", "2 1\r\n1.5 0 1 \r\n", 106, 106, 0},
        {"over 16 bits", "2 1\r\n32768 0 1 \r\n", 106, 0, 0},
        {"below 16 bits", "2 1\r\n-32769 0 1 \r\n", 106, 0, 0},
        {"16-bit limits", "2 1\r\n32767 -32768 1 \r\n", 0, 0, 1},
        {"over 32 bits", "2 1\r\n2147483648 0 1 \r\n", 106, 106, 0},
        {"32-bit limits", "2 1\r\n2147483647 -2147483648 1 \r\n", 106, 0, 0},
        {"33 digits", "2 1\r\n" + digits33 + " 0 1 \r\n", 106, 106, 0},
        // At most 32 bytes make one number: the rest of the run is the next number.
        {"run longer than 32 bytes", "2 1\r\n000000000000000000000000000000000000000000001 0 1 \r\n", 0, 0, 1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir / "f.PIK", c.bytes);
        const ReadResult p = readAll(dir / "f.PIK", kPaintDialect, false);
        EXPECT_EQ(p.error, c.paintError) << c.name;
        EXPECT_EQ(p.records.size(), c.recordsBefore) << c.name;
        const ReadResult v = readAll(dir / "f.PIK", kConverterDialect, true);
        EXPECT_EQ(v.error, c.converterError) << c.name;
    }
}

TEST(RasterReader, HeaderFormatErrorForTheConverterOnly) {
    TempDir dir;
    writeFile(dir / "f.PIK", "wide 1\r\n0 0 1 \r\n");
    // The paint program passes over the header line without parsing it, so "wide" does no harm
    // there.
    EXPECT_EQ(readAll(dir / "f.PIK", kPaintDialect, false).error, 0);
    EXPECT_EQ(readAll(dir / "f.PIK", kConverterDialect, true).error, 106);
}

TEST(RasterReader, OpensIgnoringCaseOnlyWhenTheExactNameIsMissing) {
    // In a folder of a few files the listing is searched; in a crowded one a
    // short name's spellings are tried: both must find the same.
    for (const int others : {0, 1500}) {
        SCOPED_TRACE(std::to_string(others) + " other files");
        TempDir dir;
        // The names share no spelling with the files under test, so they add to the listing
        // without becoming candidates.
        for (int i = 0; i < others; ++i) writeFile(dir / ("tile" + std::to_string(i) + ".PIK"), "");
        writeFile(dir / "cat.PIK", "1 1\r\n0 0 5 \r\n");
        // Only cat.PIK exists so far, so both spellings must fall back to it.
        EXPECT_EQ(readAll(dir / "cat.pik", kPaintDialect, false).records, (Records{{0, 0, 5}}));
        EXPECT_EQ(readAll(dir / "CAT.pik", kPaintDialect, false).records, (Records{{0, 0, 5}}));
        // From here two names differ only in case, which needs a file system that tells them
        // apart. The index, 5 or 6, shows which file was opened.
        writeFile(dir / "cat.pik", "1 1\r\n0 0 6 \r\n");
        EXPECT_EQ(readAll(dir / "cat.pik", kPaintDialect, false).records, (Records{{0, 0, 6}}));
        EXPECT_EQ(readAll(dir / "cat.PIK", kPaintDialect, false).records, (Records{{0, 0, 5}}));
        // Two candidates and no exact match: nothing is guessed.
        EXPECT_NE(readAll(dir / "Cat.Pik", kPaintDialect, false).openError, 0);
        EXPECT_NE(readAll(dir / "dog.pik", kPaintDialect, false).openError, 0);
        // Letters only are folded; digits and signs stay as they are.
        writeFile(dir / "a-1.pik", "1 1\r\n0 0 7 \r\n");
        EXPECT_EQ(readAll(dir / "A-1.PIK", kPaintDialect, false).records, (Records{{0, 0, 7}}));
        EXPECT_NE(readAll(dir / "A_1.PIK", kPaintDialect, false).openError, 0);
    }
}

// On POSIX systems a directory can be opened for reading and fails only at the first read, so the
// refusal has to come from openRaster itself.
TEST(RasterReader, ADirectoryIsNoFile) {
    TempDir dir;
    EXPECT_NE(readAll(dir.path, kPaintDialect, false).openError, 0);
}

TEST(RasterReader, RecordsAcrossBufferBoundaries) {
    // Numbers of varying width so that some straddle the reader's buffer edge.
    TempDir dir;
    std::string bytes = "9 9\r\n";
    Records want;
    for (int i = 0; i < 120000; ++i) {
        // The moduli keep x within the paint dialect's 16 bits (32767 at most), so any error comes
        // from the buffering and not from the range.
        const RasterRecord r{i % 32768, (i * 7) % 1000, i % 256};
        want.push_back(r);
        // Each third record has a wider gap, which shifts the records after it, so buffer edges
        // can fall within numbers, blanks and line ends alike.
        bytes += std::to_string(r.x) + (i % 3 ? " " : "\t  ") + std::to_string(r.y) + " " + std::to_string(r.index) + " \r\n";
    }
    writeFile(dir / "f.PIK", bytes);
    const ReadResult p = readAll(dir / "f.PIK", kPaintDialect, false);
    EXPECT_EQ(p.error, 0);
    // A plain truth test, so that a failure does not try to print two lists of 120000 records.
    EXPECT_TRUE(p.records == want);
}

}  // namespace
