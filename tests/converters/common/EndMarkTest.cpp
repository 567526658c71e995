// The end-of-data mark stops the records on every way of reading them, also
// where the mark sits in a line the writers' fast form nearly matches.
#include <gtest/gtest.h>

#include <string>

#include "BmpSaving.hpp"
#include "Palette.hpp"
#include "RasterToBmp.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

Rgb pixelAt(const Bitmap24& b, int x, int y) {
    const std::uint8_t* p = b.pixels.get() + std::size_t(y) * b.pitch + std::size_t(x) * 3;
    return Rgb{p[2], p[1], p[0]};
}

TEST(EndMark, NothingAfterTheMarkIsPainted) {
    // "0 0 40 \x1a\n" has the fast form's length with 0x1A where the CR goes.
    std::string pik = "3 1\r\n0 0 40 \x1a\n";
    for (int i = 0; i < 2000; ++i) pik += "1 0 40 \r\n2 0 40 \r\n";
    TempDir dir;
    writeFile(dir / "mark.PIK", pik);
    const Rgb painted = displayColor(40);
    const RecordReading readings[] = {defaultRecordReading(), {0, 0}, {64, 0}, {4096, 0}, {64, 3}};
    for (const RecordReading& r : readings) {
        SCOPED_TRACE("chunk bytes " + std::to_string(r.chunkBytes) + ", workers " + std::to_string(r.workers));
        Bitmap24 bitmap;
        PaintedSize size;
        ASSERT_EQ(paintRasterFile(dir / "mark.PIK", r, bitmap, size), RasterProblem::None);
        ASSERT_EQ(bitmap.width, 3);
        EXPECT_EQ(pixelAt(bitmap, 0, 0), painted);
        EXPECT_EQ(pixelAt(bitmap, 1, 0), (Rgb{255, 255, 255}));
        EXPECT_EQ(pixelAt(bitmap, 2, 0), (Rgb{255, 255, 255}));
    }
}

}  // namespace
