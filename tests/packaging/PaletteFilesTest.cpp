// The palette files made at build time for other programs hold the palette
// table: the GIMP palette every mapped colour under its index, the swatch
// every index at its place; and the picture library that reads them names
// itself when it is missing.
#include <gtest/gtest.h>

#include <sstream>

#include "FormatLibraries.hpp"
#include "ImageLibrary.hpp"
#include "Palette.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

TEST(PaletteFiles, GimpPaletteListsTheMappedColoursByIndex) {
    std::istringstream in(readFile(PALETTE_GPL_PATH));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "GIMP Palette");
    int next = 0, listed = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0) continue;
        std::istringstream fields(line);
        int r = -1, g = -1, b = -1, index = -1;
        ASSERT_TRUE(fields >> r >> g >> b >> index) << line;
        const auto colour = colorOfIndex(index);
        ASSERT_TRUE(colour.has_value()) << "a display-only index is listed: " << line;
        EXPECT_EQ((Rgb{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)}), *colour) << line;
        EXPECT_GE(index, next) << "indices ascending";
        next = index + 1;
        ++listed;
    }
    EXPECT_EQ(listed, 245);
}

TEST(PaletteFiles, SwatchHoldsEveryIndexAtItsPlace) {
    ImagePicture swatch;
    std::string why;
    ASSERT_TRUE(loadImage(PALETTE_PNG_PATH, swatch, why)) << why;
    ASSERT_EQ(swatch.width, 16);
    ASSERT_EQ(swatch.height, 16);
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t p = imageRow(swatch, i / 16)[i % 16];
        if (const auto c = colorOfIndex(i)) {
            EXPECT_EQ(p, 0xFF000000u | std::uint32_t(c->r) << 16 | std::uint32_t(c->g) << 8 | c->b) << i;
        } else {
            EXPECT_EQ(p >> 24, 0u) << "display-only index " << i << " is transparent";
        }
    }
}

TEST(PictureLibrary, MissingLibraryIsReportedByName) {
    const std::string why = libraryProblem("libpixelmoor-no-such-library.so.0", "pixelmoor-none", "PNG");
    EXPECT_NE(why.find("libpixelmoor-no-such-library.so.0"), std::string::npos) << why;
    EXPECT_NE(why.find("cannot be loaded"), std::string::npos) << why;
    EXPECT_EQ(libraryProblem("libspng.so.0", "libspng0", "PNG"), "");
}

}  // namespace
