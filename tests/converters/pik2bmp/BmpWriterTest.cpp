// pik2bmp writes its BMP files itself. SDL's writer, which the converter used
// before, is the reference: for every row padding, tall and wide pictures, the
// bytes must be the same.
#include <gtest/gtest.h>

#include <SDL_rwops.h>
#include <SDL_surface.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BmpSaving.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

// The bitmap's pixels through SDL_SaveBMP, from a packed copy of its rows.
std::string savedBySdl(const Bitmap24& bitmap, const std::string& path) {
    const std::size_t row = std::size_t(bitmap.width) * 3;
    const std::size_t packed = (row + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> copy(packed * std::size_t(bitmap.height), 0);
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(copy.data() + std::size_t(y) * packed, bitmap.pixels.get() + std::size_t(y) * bitmap.pitch, row);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), bitmap.width, bitmap.height, 24, int(packed),
                                                        SDL_PIXELFORMAT_BGR24);
    EXPECT_NE(s, nullptr) << SDL_GetError();
    if (!s) return {};
    EXPECT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    return readFile(path);
}

TEST(BmpWriter, SameBytesAsSdlForEveryRowPadding) {
    struct Case {
        int width, height;
    };
    // Widths 1..8 give every padding twice; then a single row, a single column,
    // and a row wider than a large page.
    const Case cases[] = {{1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 4},   {6, 1},   {7, 9},
                          {8, 2}, {1, 300}, {700, 1}, {333, 17}, {32768, 2}, {4097, 3}};
    std::mt19937 random(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Bitmap24 bitmap;
        ASSERT_TRUE(createWhiteBitmap(bitmap, c.width, c.height));
        // Some pixels left white, the others random colours.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (random() % 4)
                    paintPixel(bitmap, x, y, Rgb{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())});
        TempDir dir;
        const std::string expected = savedBySdl(bitmap, dir / "sdl.bmp");
        ASSERT_FALSE(expected.empty());
        ASSERT_TRUE(saveBmpReplacing(bitmap, dir / "own.bmp"));
        EXPECT_TRUE(readFile(dir / "own.bmp") == expected);
        // Saving changes no pixel: a second save gives the same file.
        ASSERT_TRUE(saveBmpReplacing(bitmap, dir / "again.bmp"));
        EXPECT_TRUE(readFile(dir / "again.bmp") == expected);
    }
}

}  // namespace
