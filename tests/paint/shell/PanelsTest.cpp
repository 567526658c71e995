// Resource images, panels, the logo screen, the canvas frame and the readout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanvasFrame.hpp"
#include "EditorState.hpp"
#include "Fonts.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "Panels.hpp"
#include "ProgramHarness.hpp"
#include "ResourceImages.hpp"
#include "Runtime.hpp"
#include "ScreenActions.hpp"

using namespace pixelmoor;

namespace {

int at(const Framebuffer& s, int x, int y) { return s.pixels[y * kScreenWidth + x]; }

// A 3 x 2 image: indices 1..6, with the given transparent index in the middle.
std::string tinyImage(int middle) {
    return "3 2\r\n0 0 1 \r\n0 1 2 \r\n1 0 " + std::to_string(middle) + " \r\n1 1 4 \r\n2 0 5 \r\n2 1 6 \r\n";
}

// Takes the screen as shown at the first wait for which `when` holds.
struct Snapshot {
    Framebuffer screen{};
    bool taken = false;
};

void snapshotAt(ProgramRun& p, Snapshot& shot, std::uint64_t wait) {
    p.dev.onWait = [&shot, wait](HeadlessDevice& d, const Framebuffer& s) {
        if (!shot.taken && d.waits == wait) {
            shot.screen = s;
            shot.taken = true;
        }
    };
}

TEST(ResourceImages, EachImageAtItsPlaceWithItsTransparentIndex) {
    for (const layout::Art a : layout::kEditorArt) {
        const layout::ArtPlacement& c = layout::art(a);
        ProgramRun p;
        for (const layout::Art other : layout::kEditorArt) writeFile(p.root / (std::string("bin/") + layout::art(other).file), "0 0\r\n");
        writeFile(p.root / (std::string("bin/") + c.file), tinyImage(c.transparent) + "1 0 " + std::to_string(c.transparent + 100) + " \r\n");
        passLogoScreen(p.dev);
        then(p.dev, 300, 300, 0, 2);
        Snapshot shot;
        snapshotAt(p, shot, 2);
        ASSERT_EQ(p.run(), 0);
        ASSERT_TRUE(shot.taken);
        const Framebuffer& s = shot.screen;
        EXPECT_EQ(at(s, c.left, c.top), 1) << c.file;
        EXPECT_EQ(at(s, c.left, c.top + 1), 2) << c.file;
        // The transparent record is skipped; a later record for the same place wins.
        EXPECT_EQ(at(s, c.left + 1, c.top), c.transparent + 100) << c.file;
        EXPECT_EQ(at(s, c.left + 2, c.top + 1), 6) << c.file;
    }
}

TEST(ResourceImages, MissingFilesAreSkippedAndTheEditorStillRuns) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 300, 300, 0, 2);
    Snapshot shot;
    snapshotAt(p, shot, 2);
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(at(shot.screen, 1, 470), 19);     // where the menu bar would be
    EXPECT_EQ(at(shot.screen, 630, 300), 19);   // right panel
}

TEST(ResourceImages, ABadNumberEndsWithError106) {
    ProgramRun p;
    writeFile(p.root / "bin/menu.PIK", "3 2\r\n0 0 1 \r\n0 x 2 \r\n");
    passLogoScreen(p.dev);
    then(p.dev, 300, 300, 0, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 106);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 106 at read menu.PIK.\n");
}

TEST(ResourceImages, HeaderOnlyAndNoTransparency) {
    HeadlessDevice dev;
    installDevice(dev);
    InitGraph(0, 2, "");
    TempDir dir;
    ScopedChdir in(dir.path);
    writeFile("h.PIK", "5 5\r\n");
    drawRasterFile("h.PIK", 10, 10, -1);
    writeFile("z.PIK", "1 1\r\n0 0 0 \r\n1 0 7 \r\n");
    SetFillStyle(kSolidFill, 3);
    Bar(0, 0, 639, 479);
    drawRasterFile("z.PIK", 100, 100, -1);
    EXPECT_EQ(GetPixel(100, 100), 0);  // index 0 is drawn with -1
    EXPECT_EQ(GetPixel(101, 100), 7);
    // Offsets are not checked: pixels off the screen are simply clipped.
    drawRasterFile("z.PIK", 639, 479, -1);
    EXPECT_EQ(GetPixel(639, 479), 0);
    CloseGraph();
}

TEST(Panels, EditorScreenAfterStartUp) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 300, 300, 0, 2);
    Snapshot shot;
    snapshotAt(p, shot, 2);
    ASSERT_EQ(p.run(), 0);
    const Framebuffer& s = shot.screen;
    // Canvas: outline 26 at 45,45-505,405, inside 29.
    for (int x = 45; x <= 505; x += 23) {
        EXPECT_EQ(at(s, x, 45), 26);
        EXPECT_EQ(at(s, x, 405), 26);
    }
    EXPECT_EQ(at(s, 45, 200), 26);
    EXPECT_EQ(at(s, 505, 200), 26);
    EXPECT_EQ(at(s, 46, 46), 29);
    EXPECT_EQ(at(s, 504, 404), 29);
    // Palette grid: frame 26, cells 1..255 fifteen to a row, index 0 has none.
    constexpr Region grid = layout::kPaletteGrid;
    EXPECT_EQ(at(s, grid.x1, grid.y1), 26);
    EXPECT_EQ(at(s, grid.x2, grid.y2), 26);
    for (int row = 0; row <= 16; ++row)
        for (int column = 1; column <= 15; ++column) {
            // The right-hand neighbour paints the shared column last.
            const int x = 523 + 6 * column + 2, y = 20 + 9 * row + 4;
            EXPECT_EQ(at(s, x, y), 15 * row + column) << row << "," << column;
        }
    EXPECT_EQ(at(s, 527, 19), 19);  // margin inside the frame
    EXPECT_EQ(at(s, 618, 172), 255);
    // Background elsewhere.
    EXPECT_EQ(at(s, 20, 300), 19);
}

TEST(Panels, TileGridSizesAndColours) {
    struct Case {
        int size, right, bottom;
    } cases[] = {{16, 494, 398}, {32, 494, 398}, {48, 478, 382}};
    HeadlessDevice dev;
    installDevice(dev);
    InitGraph(0, 2, "");
    EditorState editor;
    for (const auto& c : cases) {
        ClearDevice();
        drawTileGrid(editor, c.size, 193);
        EXPECT_EQ(editor.tileSize, c.size);
        EXPECT_EQ(GetPixel(46, 46), 193);
        EXPECT_EQ(GetPixel(c.right, c.bottom), 193);
        EXPECT_EQ(GetPixel(c.right + 1, c.bottom), 0);
        EXPECT_EQ(GetPixel(c.right, c.bottom + 1), 0);
        EXPECT_EQ(GetPixel(46 + c.size, 47), 193);    // a grid line
        EXPECT_EQ(GetPixel(47 + c.size / 2, 47), 0);  // inside a cell
        EXPECT_EQ(GetColor(), 15);
    }
    CloseGraph();
}

// The cells of each tile size: whole, side by side from the canvas's first inner
// pixel, as many as fit inside the canvas; other sizes have none.
TEST(Panels, TileCellsFillTheCanvasWithWholeTiles) {
    const Region& canvas = layout::kCanvas;
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const layout::TileGrid g = layout::tileGrid(size);
        ASSERT_GT(g.rows, 0);
        EXPECT_EQ(g.cell(0, 0).x1, canvas.left() + 1);
        EXPECT_EQ(g.cell(0, 0).y1, canvas.top() + 1);
        const Region last = g.cell(g.rows - 1, g.columns - 1);
        EXPECT_LE(last.x2, canvas.right());
        EXPECT_LE(last.y2, canvas.bottom());
        EXPECT_GT(g.cell(g.rows, g.columns).x2, canvas.right());  // one more would not fit
        EXPECT_GT(g.cell(g.rows, g.columns).y2, canvas.bottom());
        EXPECT_EQ(last.right() - last.left() + 1, size - 1);  // a tile's pixels lie between its grid lines
        EXPECT_EQ(g.cell(1, 2).x1, g.cell(0, 1).x2);           // neighbours share a grid line
        EXPECT_EQ(g.cell(1, 2).y1, g.cell(0, 1).y2);
    }
    for (int size : {0, 1, 15, 20, 64}) EXPECT_EQ(layout::tileGrid(size).rows, 0) << size;
}

TEST(Panels, TileSizeButtonsUseTheCanvasColourOutsideTileMode) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kTile16Button, kLeft, 1);  // size 16, tile mode off: colour at 50,50 (29)
    then(p.dev, 300, 300, 0, 1);
    then(p.dev, layout::kTileModeButton, kLeft, 1);  // tile mode on
    then(p.dev, layout::kTile32Button, 0, 1);
    then(p.dev, layout::kTile32Button, kLeft, 1);  // size 32 in colour 193
    then(p.dev, 300, 300, 0, 2);
    std::vector<int> lines16, lines32;
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer& s) {
        lines16.push_back(at(s, 46 + 16, 100));
        lines32.push_back(at(s, 46 + 32 * 3, 100));
    };
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(lines16[1], 29);
    EXPECT_EQ(lines32.back(), 193);
    EXPECT_EQ(p.program->editor.tileSize, 32);
}

// The `#` beside the tile buttons is redrawn every pass in its own colours,
// over the panel's: 4 with tile mode off, 50 with it on. Its box holds nothing
// else but the menu bar's colour 19.
TEST(Panels, TileModeGlyphShowsItsStateEveryPass) {
    const struct {
        bool tileMode;
        int colour;
    } cases[] = {{false, 4}, {true, 50}};
    std::vector<int> counts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tileMode);
        ProgramRun p;
        passLogoScreen(p.dev);
        if (c.tileMode) click(p.dev, layout::kTileModeButton);
        rest(p.dev, 2);
        Framebuffer last{};
        p.dev.onWait = [&](HeadlessDevice&, const Framebuffer& s) { last = s; };
        ASSERT_EQ(p.run(), 0);
        EXPECT_EQ(p.program->editor.tileMode, c.tileMode);
        int glyph = 0, other = 0;
        for (int y = 449; y <= 462; ++y)
            for (int x = 503; x <= 516; ++x) {
                const int v = at(last, x, y);
                glyph += v == c.colour;
                other += v != c.colour && v != 19;
            }
        EXPECT_GT(glyph, 20);
        EXPECT_EQ(other, 0);
        counts.push_back(glyph);
    }
    // The same glyph in both states.
    EXPECT_EQ(counts.front(), counts.back());
}

struct Frame : ::testing::Test {
    HeadlessDevice dev;
    FrameImages frame;
    EditorState editor;
    PointerState pointer;
    void SetUp() override {
        installDevice(dev);
        InitGraph(0, 2, "");
        // Recognisable strips: the top strip area in 70, bottom 71, right 72.
        SetFillStyle(kSolidFill, 70);
        Bar(45, 23, 524, 44);
        SetFillStyle(kSolidFill, 71);
        Bar(45, 406, 535, 436);
        SetFillStyle(kSolidFill, 72);
        Bar(506, 25, 536, 436);
        saveFrameStrips(frame);
        SetFillStyle(kSolidFill, 1);
        Bar(0, 0, 639, 479);
        SetColor(15);
    }
    void TearDown() override {
        releaseFrameStrips(frame);
        CloseGraph();
    }
};

TEST_F(Frame, BandsAndLinesInTheCurrentColour) {
    editor.brushSize = 15;
    pointer.x = 60;
    pointer.y = 55;
    SetColor(100);
    redrawCanvasFrame(frame, editor.brushSize, pointer.x, pointer.y);
    EXPECT_EQ(GetPixel(45, 34), 19);
    EXPECT_EQ(GetPixel(20, 425), 19);
    EXPECT_EQ(GetPixel(505, 416), 19);
    EXPECT_EQ(GetPixel(516, 25), 19);
    EXPECT_EQ(GetPixel(45, 45), 100);
    EXPECT_EQ(GetPixel(505, 405), 100);
    EXPECT_EQ(GetPixel(300, 405), 100);
    EXPECT_EQ(GetPixel(46, 46), 1);   // the canvas itself is untouched
    EXPECT_EQ(GetPixel(45, 30), 1);   // size 15 never puts back a strip
}

TEST_F(Frame, BigBrushesPutBackTheStripsNearThePointer) {
    struct Case {
        int size, x, y;
        bool top, bottom, right;
    } cases[] = {
        {15, 495, 395, false, false, false}, {20, 100, 60, true, false, false}, {20, 100, 61, false, false, false},
        {20, 100, 390, false, true, false},  {20, 100, 389, false, false, false}, {25, 492, 200, false, false, true},
        {25, 491, 200, false, false, false}, {25, 495, 395, false, true, true},
    };
    for (const auto& c : cases) {
        SetFillStyle(kSolidFill, 1);
        Bar(0, 0, 639, 479);
        editor.brushSize = std::uint8_t(c.size);
        pointer.x = std::int16_t(c.x);
        pointer.y = std::int16_t(c.y);
        redrawCanvasFrame(frame, editor.brushSize, pointer.x, pointer.y);
        EXPECT_EQ(GetPixel(100, 23) == 70, c.top) << c.size << " " << c.x << "," << c.y;
        EXPECT_EQ(GetPixel(100, 430) == 71, c.bottom) << c.size << " " << c.x << "," << c.y;
        EXPECT_EQ(GetPixel(530, 100) == 72, c.right) << c.size << " " << c.x << "," << c.y;
    }
}

TEST_F(Frame, RestoreAllPutsBackEveryStripInOrder) {
    editor.brushSize = 1;
    restoreCanvasFrame(frame);
    EXPECT_EQ(GetPixel(100, 30), 70);
    EXPECT_EQ(GetPixel(100, 430), 71);
    EXPECT_EQ(GetPixel(530, 430), 72);  // the right strip overlaps the bottom one and comes last
    EXPECT_EQ(GetPixel(520, 40), 72);
}

TEST(Readout, ShowsPositionColoursAndTheIndexUnderThePointer) {
    HeadlessDevice dev;
    installDevice(dev);
    InitGraph(0, 2, "");
    PutPixel(123, 45, 77);
    EditorState editor;
    editor.primaryColor = 255;
    editor.secondaryColor = 7;
    SetColor(100);
    drawReadout(editor, 123, 45);
    // Each line as drawn by the 8 x 8 font at x = 10.
    auto rowMatches = [](int y, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::uint8_t* g = bitmapGlyph(static_cast<unsigned char>(text[i]));
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    if ((GetPixel(10 + 8 * int(i) + c, y + r) == 100) != bool(g[r] & (0x80 >> c))) return false;
        }
        return true;
    };
    EXPECT_TRUE(rowMatches(3, "x:123"));
    EXPECT_TRUE(rowMatches(13, "y:45"));
    EXPECT_TRUE(rowMatches(23, "c1:255"));
    EXPECT_TRUE(rowMatches(33, "c2:7"));
    EXPECT_TRUE(rowMatches(43, "77"));
    EXPECT_EQ(GetPixel(0, 0), 19);
    EXPECT_EQ(GetPixel(60, 40), 19);
    EXPECT_EQ(GetPixel(61, 45), 0);
    CloseGraph();
}

TEST(LogoScreen, WaitsForAClickOnItsButton) {
    ProgramRun p;
    p.dev.quitWhenScriptEnds = false;
    constexpr Region start = layout::kStartButton;
    then(p.dev, 200, 420, kLeft, 3);                     // outside the button
    then(p.dev, start.x1, 420, kLeft, 1);                // on its left edge: still outside
    then(p.dev, 300, start.y2, kLeft, 1);                // bottom edge
    rest(p.dev, 2);                                      // inside, no button
    then(p.dev, start.left(), start.bottom(), kLeft, 1);  // inside: proceeds
    rest(p.dev, 0);                                        // released: the exit press is its own
    then(p.dev, layout::kExitButton, kLeft, 1);   // exit
    then(p.dev, 100, 100, 0, 100);
    std::vector<int> canvasPixel;
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer& s) { canvasPixel.push_back(at(s, 100, 100)); };
    ASSERT_EQ(p.run(), 0);
    // Eight logo passes, then the editor.
    ASSERT_GE(canvasPixel.size(), 9u);
    for (int i = 0; i < 8; ++i) EXPECT_NE(canvasPixel[std::size_t(i)], 29) << i;
    EXPECT_EQ(canvasPixel[8], 29);
    EXPECT_EQ(p.dev.script.size(), 1u);
}

TEST(LogoScreen, ShowsThePointerForHalfASecondPerPass) {
    ProgramRun p;
    then(p.dev, 200, 200, 0, 2);
    std::vector<std::uint64_t> clock;
    std::vector<int> hotPixel;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        clock.push_back(d.clock);
        hotPixel.push_back(at(s, 200, 200));  // the hand's hot spot is drawn in colour 0
    };
    ASSERT_EQ(p.run(), 0);
    ASSERT_GE(clock.size(), 2u);
    EXPECT_EQ(clock[1] - clock[0], 500u);
    EXPECT_EQ(hotPixel[0], 0);
}

TEST(LogoScreen, ChoosesAmongFourPictures) {
    std::vector<int> seen(5, 0);
    for (int run = 0; run < 40; ++run) {
        ProgramRun p;
        for (int i = 1; i <= 4; ++i) writeFile(p.root / ("bin/image" + std::to_string(i) + ".PIK"), "0 0\r\n0 0 " + std::to_string(200 + i) + " \r\n");
        p.dev.clock = 1'000'000 + std::uint64_t(run) * 137;
        rest(p.dev, 1);
        int shown = 0;
        p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
            if (d.waits == 1) shown = at(s, 170, 110);
        };
        ASSERT_EQ(p.run(), 0);
        ASSERT_GE(shown, 201);
        ASSERT_LE(shown, 204);
        ++seen[std::size_t(shown - 200)];
    }
    for (int i = 1; i <= 4; ++i) EXPECT_GT(seen[std::size_t(i)], 0) << "image" << i;
}

}  // namespace
