// The fast ways of reading and writing records give exactly what the general
// steps give.
#include <gtest/gtest.h>

#include <string>

#include "RasterFile.hpp"
#include "RecordTexts.hpp"
#include "TestSupport.hpp"
#include "TextScanner.hpp"

using namespace pixelmoor;

namespace {

// One line's outcome by either route, kept in the same shape so that the two can be compared field
// by field.
struct Scan {
    bool fast = false;
    int error = 0;
    std::int64_t v[3] = {0, 0, 0};
    std::string rest;  // what is left to read
};

// Each call opens its own scanner, so both routes start from the same first byte of the file.
Scan scanLine(const std::string& path, LineEnd kind, bool fast) {
    TextScanner s;
    Scan out;
    if (openScanner(s, path)) return out;
    IoError e = IoError::None;
    scannerAtEnd(s, e);  // fills the buffer
    const std::size_t before = s.pos;
    if (fast) {
        out.fast = scanLineInPlace(s, kind, 3, INT32_MIN, INT32_MAX, out.v);
        if (!out.fast) {
            // A refusal must leave the position alone, because a caller then starts the general
            // steps again from the same byte.
            EXPECT_EQ(s.pos, before) << "consumed bytes without a result";
        }
    } else {
        // The first error stops the reading: later numbers keep their 0 and the rest of the line
        // is not skipped.
        for (auto& v : out.v)
            if (!out.error) out.error = errorNumber(scanNumber(s, INT32_MIN, INT32_MAX, v));
        if (!out.error) out.error = errorNumber(skipLine(s, kind));
    }
    // The files are small enough to lie in the buffer whole.
    out.rest.assign(s.buffer.get() + s.pos, s.len - s.pos);
    closeScanner(s);
    return out;
}

TEST(FastRecordReading, AgreesWithTheGeneralSteps) {
    struct Case {
        std::string text;
        // The two can differ because the line end does: "-5 +6 007\n1" holds no CR, so only the LF
        // kind finds its end in the buffer.
        bool fastForCr, fastForLf;  // whether the fast way may decide it
    };
    const Case cases[] = {
        {"1 2 3 \r\n9", true, true},
        {"  1\t2 3 and text\r\nnext", true, true},
        {"-5 +6 007\n1", false, true},
        {"1 2\r\n3 \r\nx", true, true},
        {"1 2 3 \r\r\n4", true, true},
        {"1 2 3\x1a rest\r\n", true, true},
        {"1 2 3 \r", false, false},
        {"1 2 3", false, false},
        {"1 2 x\r\n", false, false},
        {"1 2 -\r\n", false, false},
        {"1 + 3\r\n", false, false},
        {"99999999999999999999 1 2\r\n", false, false},
        {"2147483648 0 0\r\n", false, false},
        {"-2147483648 0 0\r\n", true, true},
        {"1 2\x1a 3\r\n", false, false},
        {"1 2 3x\r\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        writeFile(dir / "r.PIK", c.text);
        for (const LineEnd kind : {LineEnd::CR, LineEnd::LF}) {
            const Scan fast = scanLine(dir / "r.PIK", kind, true);
            const Scan slow = scanLine(dir / "r.PIK", kind, false);
            EXPECT_EQ(fast.fast, kind == LineEnd::CR ? c.fastForCr : c.fastForLf);
            // A refusal is no verdict on the line, since the general steps may still read it ("1 2
            // 3" without a line end) or report an error, so only accepted lines are compared.
            if (!fast.fast) continue;
            EXPECT_EQ(slow.error, 0);
            EXPECT_EQ(fast.rest, slow.rest);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(fast.v[i], slow.v[i]);
        }
    }
}

TEST(FastRecordWriting, SameBytesAsWriteRecord) {
    TempDir dir;
    RasterWriter cached, plain;
    ASSERT_EQ(createRaster(cached, dir / "cached.PIK"), 0);
    ASSERT_EQ(createRaster(plain, dir / "plain.PIK"), 0);
    RecordTexts texts;
    prepareRecordTexts(texts, 32767);
    // Enough records to cross the write buffer several times.
    for (std::int32_t x = 0; x <= 32767; x += 97)
        for (std::int32_t y : {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 32767})
            for (int index = 0; index < 256; index += 17) {
                writeRecordCached(cached, texts, x, y, std::uint8_t(index));
                writeRecord(plain, x, y, index);
            }
    // The loop's last x is 97 * 337 = 32689, so the largest x that the texts were prepared for
    // needs a record of its own.
    writeRecordCached(cached, texts, 32767, 32767, 255);
    writeRecord(plain, 32767, 32767, 255);
    ASSERT_EQ(closeRaster(cached), 0);
    ASSERT_EQ(closeRaster(plain), 0);
    const std::string expected = readFile(dir / "plain.PIK");
    // Proves that the buffer was really flushed along the way; a smaller file would compare equal
    // without testing that.
    ASSERT_GT(expected.size(), 2 * kWriteBufferSize);
    EXPECT_TRUE(readFile(dir / "cached.PIK") == expected);
}

}  // namespace
