// The program's own pointer: cursor choice, hot spots, glyphs and the sprite protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "PointerSprite.hpp"
#include "ProgramHarness.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

namespace {

// Fixture for calling the cursor and glyph functions directly, without running the whole editor: a
// headless device takes the drawing and GetPixel reads it back. Googletest builds a new fixture
// for each test, so editor and pointer carry state from one draw to the next within a test but not
// between tests.
struct Glyphs : ::testing::Test {
    HeadlessDevice dev;
    PointerSprite sprite;
    EditorState editor;
    PointerState pointer;
    // Must be a colour that no glyph under test uses, because extent() takes each pixel that
    // differs from it as part of the glyph.
    static constexpr int kBack = 200;
    void SetUp() override {
        installDevice(dev);
        InitGraph(0, 2, "");
        allocateSpriteBuffer(sprite);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the buffer was allocated after InitGraph, so it goes before
        // CloseGraph.
        releaseSpriteBuffer(sprite);
        CloseGraph();
    }
    // Draws the glyph with its origin at (100, 100) on a plain background.
    void draw(const std::string& name, int tool, int size, int color) {
        SetFillStyle(kSolidFill, kBack);
        // Wiping the whole screen removes the previous glyph, so a test can call draw several
        // times and measure each glyph alone.
        Bar(0, 0, 639, 479);
        editor.cursorName = cursorNamed(name);
        editor.tool = Tool(tool);
        editor.brushSize = std::uint8_t(size);
        editor.primaryColor = std::uint8_t(color);
        setHotspot(editor);
        // Adding the hot spot cancels the offset at which the glyph is drawn, so setHotspot has to
        // run first. For the hand, with hot spot (7, 0), the pointer goes to (107, 100) and the
        // glyph's corner still lands on (100, 100).
        pointer.x = std::int16_t(100 + editor.hotspotX);
        pointer.y = std::int16_t(100 + editor.hotspotY);
        drawCursor(editor, pointer);
    }
    static int px(int dx, int dy) { return GetPixel(100 + dx, 100 + dy); }
    // Width and height of the drawn pixels.
    static std::pair<int, int> extent() {
        // The minimums start above and the maximums below any scanned coordinate, so a maxX still
        // at -1 means that nothing was drawn and gives {0, 0}. The window from 80 to 139 leaves 20
        // pixels left of and above the origin, which lets the checks below catch a glyph that
        // strays that way.
        int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
        for (int y = 80; y < 140; ++y)
            for (int x = 80; x < 140; ++x)
                if (GetPixel(x, y) != kBack) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0) return {0, 0};
        EXPECT_GE(minX, 100);
        EXPECT_GE(minY, 100);
        return {maxX - minX + 1, maxY - minY + 1};
    }
};

// The pen and eraser cases expect half the brush size, rounded up: 7 gives 4 and 25 gives 13. The
// order of the table matters, since the unknown name at the end is checked against the 13 left by
// the last case.
TEST_F(Glyphs, HotSpots) {
    const struct {
        const char* name;
        int size, hx, hy;
    } cases[] = {{"hand", 25, 7, 0}, {"spray", 25, 0, 10}, {"fill", 25, 2, 13}, {"pointer", 25, 5, 5},
                 {"pen", 1, 1, 1},   {"pen", 2, 1, 1},     {"pen", 3, 2, 2},    {"pen", 4, 2, 2},
                 {"pen", 5, 3, 3},   {"pen", 7, 4, 4},     {"eraser", 10, 5, 5}, {"eraser", 15, 8, 8},
                 {"pen", 20, 10, 10}, {"eraser", 25, 13, 13}};
    for (const auto& c : cases) {
        editor.cursorName = cursorNamed(c.name);
        editor.brushSize = std::uint8_t(c.size);
        setHotspot(editor);
        EXPECT_EQ(editor.hotspotX, c.hx) << c.name << " " << c.size;
        EXPECT_EQ(editor.hotspotY, c.hy) << c.name << " " << c.size;
    }
    editor.cursorName = cursorNamed("bogus");
    setHotspot(editor);
    EXPECT_EQ(editor.hotspotX, 13);  // unchanged
}

TEST(CursorTable, EachCursorHasItsNameAndBack) {
    const struct {
        Cursor cursor;
        const char* name;
    } cases[] = {{Cursor::Hand, "hand"}, {Cursor::Pen, "pen"},   {Cursor::Eraser, "eraser"},
                 {Cursor::Spray, "spray"}, {Cursor::Fill, "fill"}, {Cursor::Pointer, "pointer"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(cursorName(c.cursor), c.name);
        EXPECT_EQ(cursorNamed(c.name), c.cursor) << c.name;
    }
    // An unknown name still yields a cursor value, one whose own name is the empty string.
    EXPECT_STREQ(cursorName(cursorNamed("Pen")), "") << "names are exact";
}

TEST_F(Glyphs, HandColoursAndSpan) {
    draw("hand", 1, 1, 0);
    EXPECT_EQ(extent(), (std::pair<int, int>{19, 21}));
    EXPECT_EQ(px(7, 0), 0);     // the hot spot
    EXPECT_EQ(px(0, 7), 8);
    EXPECT_EQ(px(6, 2), 8);
    EXPECT_EQ(px(9, 3), 0);
    EXPECT_EQ(px(18, 13), 0);
    EXPECT_EQ(px(8, 1), 7);
    EXPECT_EQ(px(5, 11), 7);
    EXPECT_EQ(px(11, 20), 148);
    EXPECT_EQ(px(8, 20), 148);
    EXPECT_EQ(px(10, 15), 30);  // the palm bar
    EXPECT_EQ(px(7, 5), 30);
    EXPECT_EQ(px(1, 8), 30);
    EXPECT_EQ(px(0, 0), kBack);
    // Drawing a glyph leaves 100 as the current colour, whatever colours the glyph itself used.
    EXPECT_EQ(GetColor(), 100);
}

TEST_F(Glyphs, PenSquareAndRoundBrushCircles) {
    draw("pen", 1, 25, 44);
    EXPECT_EQ(extent(), (std::pair<int, int>{26, 26}));  // the outline of the whole sprite area
    EXPECT_EQ(px(0, 0), 44);
    EXPECT_EQ(px(25, 25), 44);
    EXPECT_EQ(px(12, 12), kBack);
    // The centre and radius are offsets from the glyph's origin. For size 25 the circle runs from
    // 12 - 11 = 1 to 12 + 11 = 23 across, which is the 23 pixels that 2 * r + 1 expects.
    const struct {
        int size, cx, cy, r;
    } circles[] = {{25, 12, 13, 11}, {20, 10, 11, 10}, {7, 3, 4, 3}, {2, 1, 2, 1}, {1, 1, 1, 1}};
    for (const auto& c : circles) {
        draw("pen", 5, c.size, 44);
        EXPECT_EQ(px(c.cx, c.cy - c.r), 44) << c.size;
        EXPECT_EQ(px(c.cx, c.cy + c.r), 44) << c.size;
        EXPECT_EQ(px(c.cx - c.r, c.cy), 44) << c.size;
        EXPECT_EQ(px(c.cx + c.r, c.cy), 44) << c.size;
        EXPECT_EQ(extent(), (std::pair<int, int>{2 * c.r + 1, 2 * c.r + 1})) << c.size;
        if (c.r > 1) {
            EXPECT_EQ(px(c.cx, c.cy), kBack) << c.size;
        }
    }
    draw("pen", 3, 10, 44);  // the fill tool never shows the pen glyph: nothing drawn
    EXPECT_EQ(extent(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(GetColor(), 100);
}

TEST_F(Glyphs, EraserSquareWithItsLetter) {
    draw("eraser", 4, 10, 60);
    // The eraser is drawn in the primary colour plus one, so 60 shows as 61.
    EXPECT_EQ(px(0, 0), 61);
    EXPECT_EQ(px(10, 10), 61);
    int letter = 0;
    // Looks only at offsets 2 to 9, clear of the outline at 0 and 10, so that the count holds
    // letter pixels alone. It proves that a letter is there, not which shape it has.
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x) letter += px(x, y) == 61;
    EXPECT_GT(letter, 5);
    // Primary colour 255 gives colour 256, which shows as index 0.
    draw("eraser", 4, 10, 255);
    EXPECT_EQ(px(0, 0), 0);
    EXPECT_EQ(GetColor(), 100);
}

TEST_F(Glyphs, SprayFillAndPointerSpans) {
    draw("spray", 2, 5, 44);
    EXPECT_EQ(extent(), (std::pair<int, int>{16, 13}));
    EXPECT_EQ(px(7, 0), 44);
    EXPECT_EQ(px(0, 12), 44);
    EXPECT_EQ(px(15, 6), 0);
    EXPECT_EQ(px(10, 6), 44);  // step 3 paints over step 2
    EXPECT_EQ(px(7, 2), 0);
    draw("fill", 3, 5, 44);
    EXPECT_EQ(extent(), (std::pair<int, int>{16, 14}));
    EXPECT_EQ(px(0, 4), 44);
    EXPECT_EQ(px(2, 13), 44);
    EXPECT_EQ(px(15, 7), 0);
    EXPECT_EQ(px(7, 6), 44);
    EXPECT_EQ(px(6, 6), 0);
    draw("pointer", 1, 5, 44);
    EXPECT_EQ(extent(), (std::pair<int, int>{11, 11}));
    // The arms come out in 56 although the primary colour is 44.
    EXPECT_EQ(px(5, 0), 56);
    EXPECT_EQ(px(10, 5), 56);
    EXPECT_EQ(px(4, 4), kBack);
    EXPECT_EQ(GetColor(), 100);
}

// Strictly inside x 50 to 500 and y 50 to 400 the tool picks the cursor, with pointer mode taking
// precedence over it; outside, the hand is chosen. Exactly on the border the cursor stays as it
// was, which is why x = 50 is tried with both "hand" and "fill" before.
TEST_F(Glyphs, CursorChoiceByPlaceToolAndMode) {
    const struct {
        int x, y, tool;
        bool pointerMode;
        const char* before;
        const char* after;
    } cases[] = {
        {100, 100, 1, false, "hand", "pen"},  {100, 100, 5, false, "hand", "pen"},    {100, 100, 4, false, "hand", "eraser"},
        {100, 100, 2, false, "hand", "spray"}, {100, 100, 3, false, "hand", "fill"},  {100, 100, 3, true, "hand", "pointer"},
        {49, 100, 1, false, "pen", "hand"},   {501, 100, 1, false, "pen", "hand"},    {100, 49, 1, false, "pen", "hand"},
        {100, 401, 1, false, "pen", "hand"},  {50, 100, 4, false, "hand", "hand"},    {50, 100, 4, false, "fill", "fill"},
        {500, 200, 1, false, "spray", "spray"}, {200, 50, 1, false, "pen", "pen"},    {200, 400, 2, false, "hand", "hand"},
        {51, 399, 2, false, "hand", "spray"},
    };
    for (const auto& c : cases) {
        editor.cursorName = cursorNamed(c.before);
        editor.tool = Tool(c.tool);
        editor.pointerMode = c.pointerMode;
        pointer.x = std::int16_t(c.x);
        pointer.y = std::int16_t(c.y);
        chooseCursor(editor, pointer);
        EXPECT_STREQ(cursorName(editor.cursorName), c.after) << c.x << "," << c.y << " tool " << c.tool;
    }
}

TEST_F(Glyphs, SaveAndRestoreReachBelowTheScreen) {
    // Neighbouring pixels differ in this pattern, so a background put back one pixel off would
    // show.
    for (int y = 440; y < 480; ++y)
        for (int x = 0; x < 640; ++x) PutPixel(x, y, (x + y) % 200);
    editor.cursorName = Cursor::Hand;
    setHotspot(editor);
    pointer.x = 614;
    pointer.y = 458;  // the area reaches row 483 and column 632
    saveUnderPointer(sprite, editor, 614, 458);
    drawCursor(editor, pointer);
    // The pattern holds (614 + 458) % 200 = 72 here, so reading 0 proves that the glyph was drawn
    // before the restore is judged.
    EXPECT_EQ(GetPixel(614, 458), 0);
    restoreUnderPointer(sprite, editor, 614, 458);
    for (int y = 440; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(GetPixel(x, y), (x + y) % 200) << x << "," << y;
}

// The sprite protocol in the running editor.
bool sameOutside(const Framebuffer& a, const Framebuffer& b, int gx, int gy) {
    // Compares two screens except for the readout corner and the 26 x 26 sprite area whose top
    // left corner is (gx, gy).
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            if (x <= 60 && y <= 50) continue;                                   // readout
            if (x >= gx && x < gx + 26 && y >= gy && y < gy + 26) continue;     // current glyph
            if (a.pixels[y * kScreenWidth + x] != b.pixels[y * kScreenWidth + x]) return false;
        }
    return true;
}

TEST(Sprite, MovingAndRestingLeaveNoTrace) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 600, 300, 0, 3);  // resting outside everything
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i < 40; ++i) path.emplace_back(60 + 11 * i, 60 + 8 * i);   // across canvas and panels
    for (int i = 0; i < 20; ++i) path.emplace_back(520 + 4 * i, 100 + 15 * i);  // over the palette and buttons
    path.emplace_back(300, 458);
    path.emplace_back(614, 458);  // the area under the hand reaches below the screen
    // Varies the stay at each point from one to three passes: x = 60 gives 1, 71 gives 3 and 82
    // gives 2.
    for (const auto& [x, y] : path) then(p.dev, x, y, 0, (x % 3) + 1);
    then(p.dev, 600, 300, 0, 3);  // back to rest at the start
    Framebuffer first{}, last{};
    std::vector<std::uint64_t> changes;
    Framebuffer previous{};
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        // The third wait falls within the opening rest, so this screen already shows the glyph at
        // the place where the path ends.
        if (d.waits == 3) first = s;
        last = s;
        if (d.waits > 3 && std::memcmp(previous.pixels, s.pixels, sizeof s.pixels) != 0) changes.push_back(d.waits);
        previous = s;
    };
    ASSERT_EQ(p.run(), 0);
    // Only the readout differs: its first drawing takes the status text's colour.
    EXPECT_TRUE(sameOutside(first, last, 600 - 7, 300));
    // At rest the screen stays the same from pass to pass.
    EXPECT_FALSE(changes.empty());
    EXPECT_LT(changes.back(), p.dev.waits - 1);
}

TEST(Sprite, RestingGlyphIsDrawnEveryPassAndSavedOnce) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 200, 200, 0, 5);
    then(p.dev, 250, 250, 0, 5);
    std::vector<int> before, after;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        // Until the pointer first moves, the hot spot is still the hand's (7, 0):
        // the pen glyph of size 1 (a 2 x 2 outline in colour 0) stands 7 left of it.
        if (d.waits >= 2 && d.waits <= 6) before.push_back(s.pixels[200 * kScreenWidth + 193]);
        // After the move the pen's own hot spot (1, 1) applies.
        if (d.waits >= 7) after.push_back(s.pixels[249 * kScreenWidth + 249] + s.pixels[250 * kScreenWidth + 250]);
    };
    ASSERT_EQ(p.run(), 0);
    // Checking the counts first keeps the loops from passing on an empty list.
    ASSERT_EQ(before.size(), 5u);
    for (int v : before) EXPECT_EQ(v, 0);
    ASSERT_GE(after.size(), 4u);
    for (int v : after) EXPECT_EQ(v, 0);
    // The run ends with the glyph at rest on the screen, so the background under it still counts
    // as saved.
    EXPECT_TRUE(p.program->editor.spriteSaved);
    EXPECT_EQ(p.program->editor.hotspotX, 1);
}

}  // namespace
