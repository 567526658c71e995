// Both converters work on threads. pik2bmp reads records in chunks: whatever the
// chunk size and the number of threads, the bitmap (and the result) must be the
// one the general reader alone gives. bmp2pik formats blocks of columns on
// several threads: the file must hold them in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "BmpSaving.hpp"
#include "BmpTestWriter.hpp"
#include "BmpToRaster.hpp"
#include "PixelsToRecords.hpp"
#include "Palette.hpp"
#include "RasterFile.hpp"
#include "RasterToBmp.hpp"
#include "RecordChunks.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

struct Outcome {
    Conversion result;
    std::string bmp;  // empty when none was written
};

Outcome convertWith(const std::string& pik, RecordReading reading) {
    TempDir dir;
    writeFile(dir / "pic.PIK", pik);
    ScopedChdir cd(dir.path);
    Outcome out{convertRasterToBmp("pic", reading), {}};
    if (fileExists("pic.bmp")) out.bmp = readFile("pic.bmp");
    return out;
}

const RecordReading kWays[] = {{1, 0}, {7, 3}, {13, 1}, {64, 2}, {100, 4}, {4096, 3}, {std::size_t(1) << 18, 4}};

void expectSameEveryWay(const std::string& pik, const std::string& what) {
    const Outcome general = convertWith(pik, RecordReading{0, 0});
    for (const RecordReading& way : kWays) {
        const Outcome got = convertWith(pik, way);
        EXPECT_EQ(got.result, general.result) << what << ", chunks of " << way.chunkBytes << " on " << way.workers;
        EXPECT_TRUE(got.bmp == general.bmp) << what << ", chunks of " << way.chunkBytes << " on " << way.workers;
    }
}

// Records in file order, column after column, as bmp2pik and the export write them.
std::string columnOrder(int width, int height) {
    std::string pik = std::to_string(width) + " " + std::to_string(height) + "\r\n";
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            pik += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * 7 + y) % 256) + " \r\n";
    return pik;
}

TEST(ParallelPik2bmp, ColumnOrderAsTheProgramsWriteIt) { expectSameEveryWay(columnOrder(37, 29), "column order"); }

TEST(ParallelPik2bmp, LaterRecordsOfAPixelWinAcrossChunks) {
    // Every pixel painted three times in three passes, so that chunks share pixels
    // with chunks well before them; then a pass backwards.
    std::string pik = "9 8\r\n";
    for (int pass = 0; pass < 3; ++pass)
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 8; ++y) pik += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(40 + pass * 30 + x) + " \r\n";
    for (int x = 8; x >= 0; x -= 2)
        for (int y = 7; y >= 0; y -= 3) pik += std::to_string(x) + " " + std::to_string(y) + " 200 \r\n";
    expectSameEveryWay(pik, "repainted pixels");
    // Threads that paint out of turn would show only now and then: try often.
    const Outcome general = convertWith(pik, RecordReading{0, 0});
    for (int i = 0; i < 200; ++i) {
        const Outcome got = convertWith(pik, RecordReading{std::size_t(5 + i % 7), 4});
        ASSERT_TRUE(got.bmp == general.bmp) << "try " << i;
    }
}

TEST(ParallelPik2bmp, RecordsAfterTheEndOfDataStayUnpainted) {
    // 0x1A ends the data early; threads may have painted the many plain records
    // after it before they learn that. Threads race: try often.
    std::string pik = "8 8\r\n0 0 40 \r\n1 1 41\x1a \r\n";
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) pik += std::to_string(x) + " " + std::to_string(y) + " 200 \r\n";
    const Outcome general = convertWith(pik, RecordReading{0, 0});
    ASSERT_EQ(general.result, Conversion::Done);
    for (int i = 0; i < 200; ++i) {
        const Outcome got = convertWith(pik, RecordReading{std::size_t(3 + i % 9), 2 + i % 3});
        ASSERT_TRUE(got.bmp == general.bmp) << "try " << i;
    }
}

TEST(ParallelPik2bmp, LinesTheFastWayLeavesToTheGeneralReader) {
    const std::string head = "6 5\r\n1 1 40 \r\n";
    const std::string tail = "2 2 50 \r\n3 3 60 \r\n";
    const char* const middles[] = {
        "\r\n\r\n   \t\r\n",              // blank lines between records
        "-1 2 40 \r\n",                   // a sign
        "+1 2 40 \r\n",
        "1\r\n2 40 \r\n",                 // a record over two lines
        "1 2\n40 \n",
        "4 4 300 \r\n",                   // an index without a colour
        "4 9 45 \r\n",                    // outside the bitmap
        "00000000004 4 45 \r\n",          // many leading zeros
        "0000004 4 045 \r\n",             // the longest numbers of the writers' form
        "00000004 4 45 \r\n",             // one digit more
        "4 0000004 45 \r\n",
        "4 4 00000045 \r\n",
        "12345678901 1 1 \r\n",           // does not fit
        "2147483647 0 7 \r\n",            // the largest value
        "2147483648 0 7 \r\n",
        "4 4 45\x1a more text\r\n",       // end of data after a record
        "\x1a 4 4 45 \r\n",
        "4 4 x \r\n",                     // not a number
        "4 4 45 and some words \r\n",     // text after the third number
        "4 4 45 1 2 3 \r\n",
        "4 4 45",                         // no line end at the very end
        "4 4 45\r",
        "4\t4\v45\f\r\n",                 // other blanks
        "4 4 45 \n",                      // LF alone
        "4 4 45 \r\r\n",
        "1 2 40 \r\n12 2 41 \r\n1 3 42 \r\n",  // one column's x, then others that begin alike
        "11 2 40 \r\n1 2 41 \r\n1\t3 42 \r\n1 4 43 \r\n",
        "0000001 2 40 \r\n0000001 3 41 \r\n00000012 4 42 \r\n",
        "1 2 40 \r\n1 2x 41 \r\n1 3 42 \r\n",
        "2 0 40 \r\n2 1 41 \r\n2 2 42 \r\n2 4 43 \r\n2 3 44 \r\n2 3 45 \r\n",  // y counting up, or not
        "3 08 40 \r\n3 09 41 \r\n3 10 42 \r\n3 011 43 \r\n3 12 44 \r\n",
        "1 9 40 \r\n1 10 41 \r\n1 11 42 \r\n2 12 43 \r\n2 13\t44 \r\n2 14 45 \r\n",
        "0000004 0000003 40 \r\n0000004 0000004 41 \r\n0000004 00000005 42 \r\n",
        "4 4 7 \r\n4 3 12 \r\n4 2 255 \r\n4 1 0045 \r\n4 0 007 \r\n",  // indices of every length
        "4 4 12345678 \r\n4 3 99\r\n \r\n4 2 1 \r\r\n",
        "1  2 40 \r\n1 3 41 \r\n1 4 42 \r\n",  // a y the fast steps cannot read, then plain ones
    };
    // Records enough after the middle that the fast steps, which want room
    // beyond a record, read it too.
    std::string longTail = tail;
    for (int y = 0; y < 5; ++y) longTail += "5 " + std::to_string(y) + " 7" + std::to_string(y) + " \r\n";
    for (const char* middle : middles) {
        expectSameEveryWay(head + middle + tail, std::string("middle ") + middle);
        expectSameEveryWay(head + middle + longTail, std::string("middle, long tail ") + middle);
        expectSameEveryWay(head + middle, std::string("ending ") + middle);
    }
}

TEST(ParallelPik2bmp, RandomTexts) {
    // Records with random quirks; each file is read every way.
    std::mt19937 random(20240607);
    const char* const pieces[] = {" ", "  ", "\t", "\r\n", "\n", "\r", "-", "+", "0", "x", "\x1a", "300", "99999999999"};
    for (int file = 0; file < 150; ++file) {
        std::string pik = std::to_string(1 + random() % 12) + " " + std::to_string(1 + random() % 12) + "\r\n";
        const int records = int(random() % 60);
        for (int i = 0; i < records; ++i) {
            pik += std::to_string(random() % 14) + " " + std::to_string(random() % 14) + " " + std::to_string(random() % 258);
            // Most lines plain, some with a quirk anywhere in them.
            pik += random() % 6 ? " \r\n" : std::string(pieces[random() % std::size(pieces)]) + " \r\n";
            if (random() % 25 == 0) pik.insert(pik.size() - 1 - random() % 8, pieces[random() % std::size(pieces)]);
        }
        expectSameEveryWay(pik, "random file " + std::to_string(file));
    }
}

// A record as the general reader reads it, with where its text begins and where
// the reading after it goes on.
struct PlacedRecord {
    RasterRecord record;
    std::int64_t start, end;
};

struct GeneralReading {
    std::int32_t width = 0, height = 0;
    std::int64_t dataStart = 0;
    std::int64_t stop = 0;  // where it stopped (end of data, or a record it refused)
    std::vector<PlacedRecord> records;
};

GeneralReading readPlaced(const std::string& path) {
    GeneralReading g;
    RasterReader r;
    EXPECT_EQ(openRaster(r, path, kConverterDialect), 0);
    EXPECT_EQ(readHeader(r, g.width, g.height), IoError::None);
    g.dataStart = g.stop = scannerOffset(r.scanner);
    RasterRecord rec;
    while (!atEnd(r)) {
        const std::int64_t start = scannerOffset(r.scanner);
        if (failed(readRecord(r, rec))) break;
        g.records.push_back({rec, start, scannerOffset(r.scanner)});
        g.stop = scannerOffset(r.scanner);
    }
    closeRaster(r);
    return g;
}

// Between two of the general reader's records (blanks only around it).
bool betweenRecords(const GeneralReading& g, std::int64_t at) {
    std::int64_t gapStart = g.dataStart;
    for (const PlacedRecord& p : g.records) {
        if (at >= gapStart && at <= p.start) return true;
        gapStart = p.end;
    }
    return at >= gapStart && at <= g.stop;
}

// The picture records paint, painted the plain way: white, then each record in
// file order where it has a pixel and its index a colour.
struct PlainRecord {
    long x, y, index;
};
TestPicture paintedPlainly(int width, int height, const std::vector<PlainRecord>& records) {
    TestPicture p{width, height, std::vector<Rgb>(std::size_t(width) * std::size_t(height), Rgb{255, 255, 255})};
    for (const PlainRecord& r : records)
        if (r.x >= 0 && r.x < width && r.y >= 0 && r.y < height && r.index >= 0 && r.index < 256)
            p.pixels[std::size_t(r.y) * std::size_t(width) + std::size_t(r.x)] =
                colorOfIndex(r.index).value_or(displayColor(std::uint8_t(r.index)));
    return p;
}

// Records of every pixel in column order and again in a random order, some
// overlapping at random, some outside the picture or without a colour, and a
// few in forms only the general reader takes.
std::vector<PlainRecord> mixedRecords(int width, int height, std::mt19937& random) {
    std::vector<PlainRecord> records;
    auto index = [&] { return long(random() % 256); };
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) records.push_back({x, y, index()});
    std::vector<PlainRecord> shuffled;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; y += 1 + int(random() % 3)) shuffled.push_back({x, y, index()});
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    records.insert(records.end(), shuffled.begin(), shuffled.end());
    const PlainRecord strays[] = {{width, 0, 7}, {0, height, 7}, {-1, 0, 7}, {0, -1, 7}, {65536, 1, 7}, {0, 0, 256}, {0, 0, 300}};
    for (const PlainRecord& r : strays) records.insert(records.begin() + std::ptrdiff_t(random() % records.size()), r);
    return records;
}

std::string pikOf(int width, int height, const std::vector<PlainRecord>& records, std::mt19937& random) {
    std::string pik = std::to_string(width) + " " + std::to_string(height) + "\r\n";
    for (const PlainRecord& r : records) {
        pik += std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.index);
        pik += random() % 16 ? " \r\n" : "\n";
    }
    return pik;
}

TEST(ParallelPik2bmp, AnyRecordsAcrossTileEdgesGiveThePlainlyPaintedPicture) {
    // Sizes on both sides of the 64-pixel tiles and bands the rows are gathered
    // in, and with more bands than are coloured at once (on threads).
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 130}, {130, 1}, {63, 64}, {64, 65}, {65, 129}, {129, 63}, {200, 131}, {3, 600}, {70, 530}, {48, 80}, {17, 32}};
    std::mt19937 random(23);
    for (const auto& [width, height] : sizes) {
        const std::vector<PlainRecord> records = mixedRecords(width, height, random);
        const std::string pik = pikOf(width, height, records, random);
        const TestPicture want = paintedPlainly(width, height, records);
        const std::string what = std::to_string(width) + " x " + std::to_string(height);
        RecordReading ways[std::size(kWays) + 1];
        std::copy(std::begin(kWays), std::end(kWays), ways);
        ways[std::size(kWays)] = defaultRecordReading();
        std::string firstBmp;
        for (const RecordReading& way : ways) {
            SCOPED_TRACE(what + ", chunks of " + std::to_string(way.chunkBytes) + " on " + std::to_string(way.workers));
            const Outcome got = convertWith(pik, way);
            ASSERT_EQ(got.result, Conversion::Done);
            TestPicture saved;
            ASSERT_TRUE(decodeBmp24(got.bmp, saved));
            EXPECT_TRUE(saved.width == width && saved.height == height && saved.pixels == want.pixels);
            if (firstBmp.empty()) firstBmp = got.bmp;
            EXPECT_TRUE(got.bmp == firstBmp) << "the files differ";
        }
        // The bitmap the PNG output is made from, and the file saved from it.
        TempDir dir;
        writeFile(dir / "pic.PIK", pik);
        Bitmap24 bitmap;
        PaintedSize size;
        ASSERT_EQ(paintRasterFile(dir / "pic.PIK", defaultRecordReading(), bitmap, size), RasterProblem::None);
        bool same = bitmap.width == width && bitmap.height == height;
        for (int y = 0; same && y < height; ++y)
            for (int x = 0; same && x < width; ++x) {
                const std::uint8_t* p = bitmap.pixels.get() + std::size_t(y) * bitmap.pitch + std::size_t(x) * 3;
                same = Rgb{p[2], p[1], p[0]} == want.at(x, y);
            }
        EXPECT_TRUE(same) << what << ": the bitmap";
        ASSERT_EQ(saveBmpFile(bitmap, dir / "bitmap.bmp"), 0);
        EXPECT_TRUE(readFile(dir / "bitmap.bmp") == firstBmp) << what << ": the bitmap's file";
    }
}


TEST(ParallelPik2bmp, AChunkFromAnyByteOnPaintsOnlyTheGeneralReadersRecords) {
    // Threads paint chunks before the chunks before them are read, so a chunk may
    // begin inside a record that spans lines; its first line then looks like a
    // record of its own. Every chunk, from every byte, with chunks that end at
    // every byte: only the general reader's records from where it says it starts.
    const std::string files[] = {
        std::string("2762 31\n\0\0\0\0\0\0\0\0" "0 \x01\0\0\n2 9 1\r\n", 29),
        "6 5\r\n1 1 40 \r\n1\r\n2 40 \r\n2 2 50 \r\n3 3 60 \r\n",
        "6 5\r\n1\n2\n3\n4\n5\n3 4 45\n0 1 2 \r\n4 2 41 \r\n",
        "6 5\r\n1 2\n\n  \n3 4 45 \r\n\t\n\n5 1 44\n2 2 2 2 2\n1\n\n4 3 3 \r\n0 0 7 \r\n",
        "6 5\r\n4\x01\n\x02 3\r\n1 1\n5 4 9 8 7\r\n2 3 4\r\n",
        columnOrder(4, 3),  // plain: the chunks meet from the first to the last
    };
    for (const std::string& pik : files) {
        TempDir dir;
        writeFile(dir / "pic.PIK", pik);
        const GeneralReading g = readPlaced(dir / "pic.PIK");
        std::vector<std::uint8_t> got(std::size_t(g.width) * std::size_t(g.height)), want(got.size());
        const PaintTarget t{g.width, g.height, got.data()};
        const int fd = ::open((dir / "pic.PIK").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        RecordChunk c;
        allocateChunk(c, 64);
        for (std::size_t bytes = 1; bytes <= 12; ++bytes) {
            std::int64_t chainEnd = g.dataStart;  // where the chunks read one after another got to
            bool chained = true;
            for (std::int64_t from = g.dataStart; from < std::int64_t(pik.size()); ++from) {
                SCOPED_TRACE(::testing::Message() << "file of " << pik.size() << " bytes, chunk [" << from << ", +" << bytes << ")");
                std::fill(got.begin(), got.end(), std::uint8_t(255));
                readChunk(fd, g.dataStart, from, bytes, t, c, Painting::Alone);
                if (chained && (from - g.dataStart) % std::int64_t(bytes) == 0) {
                    EXPECT_EQ(c.start, chainEnd) << "a chunk starts where the one before stopped";
                    chainEnd = c.end;
                    chained = !c.handOver;
                }
                // Past the end of data the general reader reads nothing: the
                // conversion decides about such chunks.
                if (c.start < 0 || c.start > g.stop) continue;
                EXPECT_TRUE(betweenRecords(g, c.start)) << "starts at " << c.start;
                if (!c.handOver) {
                    EXPECT_TRUE(betweenRecords(g, c.end)) << "ends at " << c.end;
                }
                std::fill(want.begin(), want.end(), std::uint8_t(255));
                std::size_t painted = 0;
                for (const PlacedRecord& p : g.records) {
                    const RasterRecord& r = p.record;
                    if (p.start < c.start || p.start >= c.end) continue;
                    if (r.index < 0 || r.index > 255 || r.x < 0 || r.x >= g.width || r.y < 0 || r.y >= g.height) continue;
                    want[std::size_t(r.x) * std::size_t(g.height) + std::size_t(r.y)] = std::uint8_t(r.index);
                    ++painted;
                }
                EXPECT_TRUE(got == want) << "chunk painted [" << c.start << ", " << c.end << ")";
                EXPECT_EQ(c.count, painted);
            }
        }
        ::close(fd);
        expectSameEveryWay(pik, "file of " + std::to_string(pik.size()) + " bytes");
    }
}

TEST(ParallelBmp2pik, BlocksOfColumnsComeInOrder) {
    // Large enough for several blocks, with colours that have no index among them.
    std::vector<Rgb> colours;
    for (int i = 0; i < 256; ++i)
        if (const auto c = colorOfIndex(i)) colours.push_back(*c);
    colours.push_back(Rgb{125, 0, 255});
    colours.push_back(Rgb{1, 2, 3});
    std::mt19937 random(77);
    TestPicture p{700, 300, {}};
    for (int i = 0; i < p.width * p.height; ++i) p.pixels.push_back(colours[random() % colours.size()]);
    std::string expected = "700 300\r\n";
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y) {
            const Rgb c = p.at(x, y);
            if (const auto i = indexOfColor(c.r, c.g, c.b))
                expected += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(*i) + " \r\n";
        }
    TempDir dir;
    writeFile(dir / "big.bmp", encodeBmp(p, {BmpFormat::Rgb24}));
    ScopedChdir cd(dir.path);
    ASSERT_EQ(convertBmpToRaster("big"), Conversion::Done);
    EXPECT_TRUE(readFile("big.PIK") == expected);
    // And back through pik2bmp's threads: every pixel with an index keeps its colour.
    ASSERT_EQ(convertRasterToBmp("big"), Conversion::Done);
    TestPicture back;
    ASSERT_TRUE(decodeBmp24(readFile("big.bmp"), back));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = p.at(x, y);
            const Rgb want = indexOfColor(c.r, c.g, c.b) ? c : Rgb{255, 255, 255};
            ASSERT_TRUE(back.at(x, y) == want) << x << "," << y;
        }
}

// Bands of columns filled ahead, blocks of them formatted beside the writing:
// any shape gives every record in file order, on one core and on all. Heights
// that leave a band of a few columns and a block of one, and a last band and
// block cut short.
TEST(ParallelBmp2pik, BandsAndBlocksOfAnyShapeGiveTheRecordsInOrder) {
    const std::pair<int, int> sizes[] = {{1, 1}, {300, 8193}, {5, 65537}, {70000, 3}, {1000, 1000}, {3, 300000}};
    auto indexAt = [](int x, int y) {
        const unsigned v = (unsigned(x) * 131u + unsigned(y) * 17u + unsigned(x / 7) * 3u) % 509u;
        return v < 256 ? v : 0u;
    };
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    for (const auto& [w, h] : sizes) {
        std::string expected = std::to_string(w) + " " + std::to_string(h) + "\r\n";
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (const unsigned i = indexAt(x, y))
                    expected += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(i) + " \r\n";
        const IndexColumns fill = [&, h = h](int x0, int count, std::uint8_t* out) {
            for (int i = 0; i < count; ++i)
                for (int y = 0; y < h; ++y) *out++ = std::uint8_t(indexAt(x0 + i, y));
        };
        for (const bool oneCore : {true, false}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (oneCore ? " on one core" : " on all"));
            ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), oneCore ? &one : &all), 0);
            TempDir dir;
            RasterWriter out;
            ASSERT_EQ(createRaster(out, dir / "p.PIK"), 0);
            ASSERT_EQ(writeHeader(out, w, h), 0);
            ASSERT_EQ(writeIndexRecords(out, w, h, fill), 0);
            ASSERT_EQ(closeRaster(out), 0);
            EXPECT_TRUE(readFile(dir / "p.PIK") == expected);
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
