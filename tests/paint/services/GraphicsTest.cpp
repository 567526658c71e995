/*
 * Draws through the graphics calls on a headless device and reads the resulting framebuffer back.
 * The fixture installs the device, opens graphics mode before each test and closes it afterwards,
 * so each drawing starts on a fresh black screen. Most tests count pixels of a colour twice,
 * inside a rectangle and on the whole screen, which shows both that a shape is complete and that
 * nothing landed outside it. The longer tests draw the same scene in two ways and compare the
 * screens. The last test leaves the fixture out, because it needs graphics mode to fail.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Fonts.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

namespace {

// The device is a member, so it outlives the CloseGraph() call in TearDown().
struct Graphics : ::testing::Test {
    HeadlessDevice dev;
    void SetUp() override {
        // The device has to be in place before InitGraph() runs.
        installDevice(dev);
        InitGraph(InstallUserDriver("svga256"), 2, "");
        // A fatal failure in SetUp() keeps the test body from running, so no test draws without
        // graphics mode.
        ASSERT_TRUE(graphicsReady());
    }
    void TearDown() override { CloseGraph(); }
    // Reads the framebuffer directly and checks no bounds: x and y must be on the screen, while
    // GetPixel() also takes positions outside it.
    static int at(int x, int y) { return screen().pixels[y * kScreenWidth + x]; }
    // Pixels of colour c within the rectangle, corners included.
    static int count(int c, int l = 0, int t = 0, int r = kScreenWidth - 1, int b = kScreenHeight - 1) {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) n += at(x, y) == c;
        return n;
    }
};

TEST_F(Graphics, StartsBlackWithWhiteDrawingColour) {
    EXPECT_EQ(count(0), kScreenWidth * kScreenHeight);
    EXPECT_EQ(GetColor(), 15);
}

TEST_F(Graphics, BarFillsCornersIncludedWithoutOutline) {
    SetColor(7);
    SetFillStyle(kSolidFill, 29);
    Bar(45, 45, 505, 405);
    // Both corners belong to the bar: 505 - 45 + 1 = 461 across and 405 - 45 + 1 = 361 down. The
    // equal count on the next line shows that all of it lies inside.
    EXPECT_EQ(count(29), 461 * 361);
    EXPECT_EQ(count(29, 45, 45, 505, 405), 461 * 361);
    EXPECT_EQ(count(7), 0);
}

TEST_F(Graphics, Bar3DOutlinesInTheDrawingColour) {
    SetColor(26);
    SetFillStyle(kSolidFill, 29);
    Bar3D(45, 45, 505, 405, 0, true);
    // The top and bottom rows have 461 pixels each. The sides add 359 each, since their end pixels
    // are already in those rows, and the fill keeps the 459 x 359 inside.
    EXPECT_EQ(count(26), 2 * 461 + 2 * 359);
    EXPECT_EQ(count(29), 459 * 359);
    EXPECT_EQ(at(45, 45), 26);
    EXPECT_EQ(at(505, 405), 26);
    EXPECT_EQ(at(46, 46), 29);
}

TEST_F(Graphics, RectangleAndLinesIncludeBothEnds) {
    SetColor(40);
    Rectangle(10, 10, 12, 13);
    EXPECT_EQ(count(40), 10);  // 3 + 3 + 2 + 2
    EXPECT_EQ(at(11, 11), 0);
    SetColor(41);
    Line(100, 100, 110, 110);  // 45 degrees: max(dx, dy) + 1 pixels
    EXPECT_EQ(count(41), 11);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(at(100 + i, 100 + i), 41);
    SetColor(42);
    // Drawn from the larger coordinate to the smaller, as is the line at 300 below; the direction
    // must not lose an end pixel.
    Line(200, 50, 200, 40);
    EXPECT_EQ(count(42, 200, 40, 200, 50), 11);
    SetColor(43);
    Line(5, 300, 0, 300);
    EXPECT_EQ(count(43), 6);
}

TEST_F(Graphics, DrawingIsClippedAtTheScreenEdges) {
    SetFillStyle(kSolidFill, 9);
    Bar(-50, -50, 2, 1);
    // Of the bar, only columns 0 to 2 and rows 0 and 1 are on the screen. The line below likewise
    // keeps the ten pixels from 630,470 to 639,479.
    EXPECT_EQ(count(9), 3 * 2);
    SetColor(10);
    Line(630, 470, 700, 540);
    EXPECT_EQ(count(10), 10);
    // Without a check of x, -1 in row 5 would land on the last pixel of row 4, and 640 on the
    // first of row 6.
    PutPixel(-1, 5, 11);
    PutPixel(640, 5, 11);
    PutPixel(5, 480, 11);
    EXPECT_EQ(count(11), 0);
    EXPECT_EQ(GetPixel(-1, -1), 0);
}

TEST_F(Graphics, ColoursAboveTheRangeKeepTheirLow8Bits) {
    SetColor(256);
    EXPECT_EQ(GetColor(), 0);
    // 333 is 256 + 77, so 77 is what remains; in the same way 261 becomes 5.
    SetColor(256 + 77);
    PutPixel(1, 1, 256 + 5);
    EXPECT_EQ(at(1, 1), 5);
    Line(3, 3, 3, 3);
    EXPECT_EQ(at(3, 3), 77);
}

TEST_F(Graphics, FloodFillStopsAtTheBorderFourConnected) {
    SetColor(26);
    Rectangle(100, 100, 200, 150);
    // A diagonal gap does not leak with four neighbours.
    PutPixel(150, 100, 0);
    // These three pixels and the hole's edges close a small cap around 150,99. The cap's pixels
    // touch only at their corners, so a fill that also went diagonally would escape between them.
    PutPixel(151, 99, 26);
    PutPixel(149, 99, 26);
    PutPixel(150, 98, 26);
    SetFillStyle(kSolidFill, 44);
    FloodFill(120, 120, 26);
    EXPECT_EQ(count(44, 101, 101, 199, 149), 99 * 49);
    // The hole at (150,100) is reached; beyond the little cap nothing is.
    EXPECT_EQ(at(150, 100), 44);
    EXPECT_EQ(at(150, 99), 44);
    // The inside is 99 x 49, and the two extra pixels are the hole and the one under the cap.
    EXPECT_EQ(count(44), 99 * 49 + 2);
}

// Only the border colour stops the fill. The bar of colour 6 has to be painted over, and the one
// already in colour 5 must not be taken for a border, so that all 19 * 19 pixels inside end up as
// 5.
TEST_F(Graphics, FloodFillPaintsOverColoursInsideTheArea) {
    SetColor(26);
    Rectangle(10, 10, 30, 30);
    SetFillStyle(kSolidFill, 5);
    Bar(12, 12, 14, 14);  // already the fill colour
    SetFillStyle(kSolidFill, 6);
    Bar(20, 20, 25, 25);  // another colour
    SetFillStyle(kSolidFill, 5);
    FloodFill(11, 11, 26);
    EXPECT_EQ(count(5, 11, 11, 29, 29), 19 * 19);
}

TEST_F(Graphics, AnEnclosedFillFillsWhatTheGeneralFillFills) {
    // Scenes inside an outline: with and without the fill colour in it, a wall
    // of the fill colour that only the general rule crosses, a seed outside.
    const struct {
        const char* what;
        int seedX, seedY;
        bool fillColourInside;
        bool wallOfFillColour;
    } cases[] = {
        {"no fill colour inside", 120, 120, false, false},
        {"some fill colour inside", 120, 120, true, false},
        {"a wall of the fill colour", 120, 120, false, true},
        {"the seed on the outline's line", 100, 120, false, false},
        {"the seed outside", 50, 50, false, false},
    };
    for (const auto& c : cases) {
        // Index 0 is FloodFill(), index 1 floodFillEnclosed(). The scene is drawn anew for each,
        // since the first fill has changed it.
        std::vector<std::uint8_t> results[2];
        for (int enclosed = 0; enclosed < 2; ++enclosed) {
            ClearDevice();
            SetFillStyle(kSolidFill, 7);
            Bar(40, 40, 260, 220);
            SetColor(26);
            Rectangle(100, 100, 200, 150);
            SetFillStyle(kSolidFill, 6);
            Bar(130, 110, 140, 140);
            if (c.fillColourInside) PutPixel(180, 140, 44);
            if (c.wallOfFillColour) {
                SetColor(44);
                Line(160, 101, 160, 149);
            }
            SetFillStyle(kSolidFill, 44);
            // The last four numbers are the outline drawn above by Rectangle(), in the border
            // colour passed before them.
            if (enclosed) floodFillEnclosed(c.seedX, c.seedY, 26, 100, 100, 200, 150);
            else FloodFill(c.seedX, c.seedY, 26);
            results[enclosed].assign(screen().pixels, screen().pixels + kScreenWidth * kScreenHeight);
        }
        EXPECT_TRUE(results[0] == results[1]) << c.what;
        // Equal screens alone would also come from two fills that do nothing. The seeds at x 120
        // are inside and must reach this corner, past the wall too; the seed on the line fills
        // nothing and the one outside stays outside.
        EXPECT_EQ(at(199, 149) == 44, c.seedX == 120) << c.what << ": the far corner inside";
    }
}

// Filled pixels look just like the border here, so the fill has to end by itself. The whole square
// becomes 26, 21 * 21 pixels, and the equal count for the screen shows that nothing leaked.
TEST_F(Graphics, FloodFillWithTheBorderColourEnds) {
    SetColor(26);
    Rectangle(10, 10, 30, 30);
    SetFillStyle(kSolidFill, 26);
    FloodFill(20, 20, 26);
    EXPECT_EQ(count(26, 10, 10, 30, 30), 21 * 21);
    EXPECT_EQ(count(26), 21 * 21);
}

TEST_F(Graphics, FloodFillOfTheWholeScreen) {
    SetFillStyle(kSolidFill, 19);
    FloodFill(1, 1, 19);
    EXPECT_EQ(count(19), kScreenWidth * kScreenHeight);
    // A checkerboard of a second colour does not stop it either, and the fill
    // never recurses deeply enough to fail.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = (y & 1); x < kScreenWidth; x += 2) PutPixel(x, y, 3);
    SetFillStyle(kSolidFill, 7);
    // Colour 26 is nowhere on the screen, so this fill has no border but the screen's edges.
    FloodFill(0, 0, 26);
    EXPECT_EQ(count(7), kScreenWidth * kScreenHeight);
}

TEST_F(Graphics, FloodFillFromABorderPixelDoesNothing) {
    SetColor(26);
    Rectangle(10, 10, 30, 30);
    SetFillStyle(kSolidFill, 5);
    FloodFill(10, 10, 26);
    EXPECT_EQ(count(5), 0);
}

TEST_F(Graphics, FloodFillMaze) {
    // A serpentine corridor: every row is joined to the next at alternating ends.
    SetColor(26);
    for (int y = 1; y < kScreenHeight; y += 2) {
        Line(0, y, kScreenWidth - 1, y);
        // Each wall has one opening, by turns at the right and the left end: row 1 at x 639, row 3
        // at x 0. The fill must run the full width of a corridor to get to the next.
        PutPixel((y / 2) % 2 ? 0 : kScreenWidth - 1, y, 0);
    }
    SetFillStyle(kSolidFill, 8);
    FloodFill(5, 0, 26);
    // Taking count(8) from both sides leaves count(0) = 0: no black pixel remains.
    EXPECT_EQ(count(8), count(0) + count(8));  // every non-border pixel is reached
    // The 240 open rows alone have 153600 pixels, half the screen, so this shows that the fill
    // went through the corridors to the end.
    EXPECT_GT(count(8), kScreenWidth * kScreenHeight / 2 - 10);
}

TEST_F(Graphics, PieSliceIsAFilledDiscWithItsOutline) {
    SetColor(100);
    SetFillStyle(kSolidFill, 50);
    PieSlice(200, 200, 0, 360, 25);
    // 2r + 1 across on both axes, symmetric.
    EXPECT_EQ(count(0, 174, 200, 174, 200) + count(0, 226, 200, 226, 200), 2);
    EXPECT_NE(at(175, 200), 0);
    EXPECT_NE(at(225, 200), 0);
    EXPECT_NE(at(200, 175), 0);
    EXPECT_NE(at(200, 225), 0);
    EXPECT_EQ(at(200, 200), 50);
    EXPECT_EQ(at(175, 200), 100);
    for (int d = -25; d <= 25; ++d)
        for (int e = -25; e <= 25; ++e) EXPECT_EQ(at(200 + d, 200 + e), at(200 - d, 200 + e));
    SetColor(50);
    PieSlice(400, 200, 0, 360, 0);
    EXPECT_EQ(at(400, 200), 50);
    // Radius 0 is one pixel, not nothing; the 3 x 3 area around it shows that no neighbour was
    // drawn.
    EXPECT_EQ(count(50, 399, 199, 401, 201), 1);
}

// Any disc, on the screen or partly off it, of any radius: the pixels within
// (x * x + y * y <= r * r + r, each no further than r along an axis) in the fill
// colour, then the outline drawn over them, whether its colour is the fill's,
// differs, or shares only its low 8 bits.
TEST_F(Graphics, PieSliceIsTheDiscUnderItsOutlineEverywhere) {
    std::mt19937 random(25);
    // Both low and high can come up.
    auto pick = [&](int low, int high) { return low + int(random() % std::uint32_t(high - low + 1)); };
    // A pattern of colours 1 to 4. Fill and outline are at least 10 in their low 8 bits or equal
    // to the fill there, so a pixel drawn or missed by mistake differs from what lies beneath.
    auto background = [] {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, (x / 3 + y / 5) % 4 + 1);
    };
    for (int k = 0; k < 160; ++k) {
        // The first eight rounds take the radii 0 to 7 in turn. After that each fourth is large, a
        // few use 32767, and the others are at most 60.
        const int r = k < 8 ? k : k % 4 == 0 ? pick(100, 3000) : k % 29 == 0 ? 32767 : pick(0, 60);
        const int cx = pick(-80, kScreenWidth + 80), cy = pick(-80, kScreenHeight + 80);
        const int fill = pick(10, 255);
        const int outline = k % 3 == 0 ? fill : k % 3 == 1 ? fill + 256 : pick(10, 255);
        SCOPED_TRACE(std::to_string(cx) + "," + std::to_string(cy) + " r " + std::to_string(r) + " colours " +
                     std::to_string(fill) + "/" + std::to_string(outline));
        background();
        SetFillStyle(kSolidFill, fill);
        SetColor(outline);
        PieSlice(cx, cy, 0, 360, r);
        // The screen is copied because the expected picture is then drawn on the same one.
        const std::vector<std::uint8_t> got(screen().pixels, screen().pixels + kScreenWidth * kScreenHeight);
        background();
        // With r = 1 the limit is 2, so the diagonal neighbours, 1 + 1, are filled too; with r = 2
        // it is 6, which takes in 2,1 but not 2,2.
        const long limit = long(r) * r + r;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const long dx = x - cx, dy = y - cy;
                // The checks along the axes come first, so only offsets of at most r are squared
                // and the sum stays small even for r = 32767.
                if (std::abs(dx) <= r && std::abs(dy) <= r && dx * dx + dy * dy <= limit) PutPixel(x, y, fill);
            }
        // Drawn in the outline colour set before PieSlice(); PutPixel() is given its own colour.
        // It comes last because the outline lies over the fill.
        Circle(cx, cy, r);
        const std::vector<std::uint8_t> want(screen().pixels, screen().pixels + kScreenWidth * kScreenHeight);
        ASSERT_TRUE(got == want);
    }
}

TEST_F(Graphics, CircleOutlineOfRadiusOne) {
    SetColor(9);
    Circle(10, 10, 1);
    // The centre stays black: Circle() draws the outline without filling.
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(9, 10), 9);
    EXPECT_EQ(at(11, 10), 9);
    EXPECT_EQ(at(10, 9), 9);
    EXPECT_EQ(at(10, 11), 9);
}

TEST_F(Graphics, GetImageAndPutImageRoundTripOffTheScreen) {
    for (int y = 440; y < kScreenHeight; ++y)
        for (int x = 600; x < kScreenWidth; ++x) PutPixel(x, y, (x * 7 + y) % 256);
    // The pointer's 26 x 26 area can reach rows 480..483 and past the right edge.
    const std::size_t size = ImageSize(620, 458, 645, 483);
    // The buffer is sized for the whole 26 x 26 block, including the part that lies off the
    // screen.
    std::vector<unsigned char> buf(size);
    GetImage(620, 458, 645, 483, buf.data());
    std::vector<int> before;
    for (int y = 458; y < kScreenHeight; ++y)
        for (int x = 620; x < kScreenWidth; ++x) before.push_back(at(x, y));
    SetFillStyle(kSolidFill, 1);
    // Wipes the area, so the old pixels can come back only from the buffer.
    Bar(600, 440, 639, 479);
    PutImage(620, 458, buf.data(), kCopyPut);
    std::vector<int> after;
    for (int y = 458; y < kScreenHeight; ++y)
        for (int x = 620; x < kScreenWidth; ++x) after.push_back(at(x, y));
    EXPECT_EQ(before, after);
    // The pixel just left of the block keeps the wipe's colour, so the block was not put back one
    // column too far left.
    EXPECT_EQ(at(619, 458), 1);
    // Put back further up-left: the saved block lands there, clipped as needed.
    PutImage(-10, -10, buf.data(), kCopyPut);
    // With the block at -10,-10, screen pixel 0,0 shows the block's pixel 10,10, which was saved
    // from 630,468: (4410 + 468) % 256 = 14.
    EXPECT_EQ(at(0, 0), (630 * 7 + 468) % 256);
}

TEST_F(Graphics, ImageSizeHoldsTheRectangle) {
    // A saved pixel takes at least one byte, so the size can never be below width times height,
    // both ends included: 524 - 45 + 1 = 480 by 44 - 23 + 1 = 22.
    EXPECT_GE(ImageSize(0, 0, 25, 25), 26u * 26u);
    EXPECT_GE(ImageSize(45, 23, 524, 44), 480u * 22u);
    EXPECT_LT(ImageSize(506, 25, 536, 436), 65536u);
}

TEST_F(Graphics, BitmapTextCells) {
    SetColor(14);
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    OutTextXY(10, 20, "A");
    const std::uint8_t* a = bitmapGlyph('A');
    // The glyph's highest bit is the leftmost pixel. Comparing both ways also catches ink where
    // the glyph has none.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(at(10 + c, 20 + r) == 14, bool(a[r] & (0x80 >> c))) << r << "," << c;
    // Size 2 doubles the cell: each pixel becomes 2 x 2, the next character 16 further.
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    OutTextXY(100, 100, "#A");
    const std::uint8_t* h = bitmapGlyph('#');
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // Halving r and c maps a 2 x 2 block of screen pixels to one glyph bit: rows 6 and 7
            // both read row 3.
            EXPECT_EQ(at(100 + c, 100 + r) == 14, bool(h[r / 2] & (0x80 >> (c / 2))));
            EXPECT_EQ(at(116 + c, 100 + r) == 14, bool(a[r / 2] & (0x80 >> (c / 2))));
        }
    EXPECT_EQ(TextWidth("#A"), 32);
    // The block character fills its whole cell.
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    SetColor(3);
    OutTextXY(300, 300, std::string(1, char(219)));
    EXPECT_EQ(count(3, 300, 300, 307, 307), 64);
}

TEST_F(Graphics, SmallFontText) {
    SetColor(48);
    SetTextStyle(kSmallFont, kHorizontal, 4);
    OutTextXY(25, 447, "Waiting...");
    int drawn = count(48, 25, 447, 130, 460);
    EXPECT_GT(drawn, 20);
    // The count over the whole screen equals the one in the status area, so no glyph reaches
    // outside it.
    EXPECT_EQ(count(48), drawn);  // stays within the status area
    const SmallGlyph& w = smallGlyph('W');
    EXPECT_EQ(TextWidth("W"), w.width + 1);
    // Every glyph fits the 8-pixel cells of the name entry.
    for (int c = 32; c < 127; ++c) EXPECT_LE(smallGlyph(static_cast<unsigned char>(c)).width, 7) << char(c);
}

// A plain test without the fixture, whose SetUp() requires graphics mode to be ready.
TEST(GraphicsNotInitialised, FirstDrawingEndsWithExitCode1) {
    HeadlessDevice dev;
    // Has to be set before InitGraph(), which then leaves graphics mode off without ending the
    // program.
    dev.displayAvailable = false;
    installDevice(dev);
    InitGraph(0, 2, "");
    EXPECT_FALSE(graphicsReady());
    testing::internal::CaptureStdout();
    // Clears an end recorded earlier, so the check below sees only the one from SetColor(). The
    // end is recorded and the process goes on, which lets the test read the exit code.
    forgetProgramEnd();
    SetColor(3);
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(endExitCode(), 1);
    // Cleared again, so that later tests do not find the program ended.
    forgetProgramEnd();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BGI Error: Graphics not initialized (use InitGraph)\n");
}

}  // namespace
