// Tool, size and colour selection, the drawing rules, painting and the stroke log.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingRules.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "ProgramHarness.hpp"
#include "Runtime.hpp"
#include "StrokeLog.hpp"

using namespace pixelmoor;

namespace {

// Pixels lie row after row, so (x, y) is y * kScreenWidth + x. There is no range check; callers
// must keep to the screen.
int at(const Framebuffer& s, int x, int y) { return s.pixels[y * kScreenWidth + x]; }

// Runs a script and returns the log's text as it was at the last pass.
struct Painted {
    int exitCode = -1;
    std::string log;
    Framebuffer last{};
};

// Runs the script with a hook of its own, which replaces one set before; tests that need another
// hook call p.run() themselves. Both last and log are filled from the passes of the run, because a
// normal exit erases the log file before run() returns.
Painted paint(ProgramRun& p) {
    Painted out;
    p.dev.onWait = [&out, &p](HeadlessDevice& d, const Framebuffer& s) {
        out.last = s;
        // True once the script is used up or its last entry has at most one pass left. If several
        // passes qualify, the latest text wins.
        if (d.script.empty() || (d.script.size() == 1 && d.script.front().passes <= 1)) out.log = p.logOnDisk();
    };
    out.exitCode = p.run();
    return out;
}

TEST(Selection, ToolAndSizeButtonEdges) {
    using namespace layout;
    // The expected values below show the two kinds of edge: left(), right(), top() and bottom()
    // still hit a button, while x1, x2, y1 and y2 miss it.
    constexpr Region pen = kPenButton, brush = kBrushButton, spray = kSprayButton, fill = kFillButton, eraser = kEraserButton;
    // Takes the button's index, not the brush size. The two differ by one up to index 4, then
    // part: index 5 gives size 7, index 9 gives size 25.
    constexpr auto size = [](int i) { return kSizeButtons[i].region; };
    const struct {
        int x, y;
        unsigned buttons;
        int tool, size;  // expected after the click (start: tool 1, size 1)
    } cases[] = {
        {pen.left(), 200, kLeft, 1, 1},
        {brush.left(), 200, kLeft, 5, 1},
        {brush.right(), brush.top(), kLeft, 5, 1},
        {brush.x1, 200, kLeft, 1, 1},
        {brush.x2, 200, kLeft, 1, 1},
        {brush.centreX(), brush.y1, kLeft, 1, 1},
        {brush.centreX(), brush.y2, kLeft, 1, 1},
        {spray.centreX(), spray.centreY(), kLeft, 2, 1},
        {fill.centreX(), fill.bottom(), kLeft, 3, 1},
        {eraser.centreX(), eraser.top(), kLeft, 4, 1},
        {eraser.centreX(), eraser.y2, kLeft, 1, 1},
        {brush.centreX(), brush.centreY(), kRight, 1, 1},
        {spray.right(), spray.centreY(), kMiddle, 1, 1},
        {size(0).centreX(), size(0).centreY(), kLeft, 1, 1},
        {size(1).centreX(), size(1).centreY(), kLeft, 1, 2},
        {size(2).centreX(), size(2).top(), kLeft, 1, 3},
        {size(3).centreX(), size(3).bottom(), kLeft, 1, 4},
        {kPointerArea.right(), size(4).centreY(), kLeft, 1, 5},  // the pointer's right limit
        {size(5).left(), size(5).centreY(), kLeft, 1, 7},
        {size(6).centreX(), size(6).bottom(), kLeft, 1, 10},
        {size(7).centreX(), size(7).centreY(), kLeft, 1, 15},
        {size(8).centreX(), size(8).centreY(), kLeft, 1, 20},
        {size(9).centreX(), size(9).centreY(), kLeft, 1, 25},
        {size(5).x2 + 1, size(5).centreY(), kLeft, 1, 1},  // the gaps between buttons
        {size(1).x2 + 1, size(1).centreY(), kLeft, 1, 1},
        {size(1).centreX(), size(1).y2 + 2, kLeft, 1, 1},
        {size(7).centreX(), size(7).centreY(), kRight, 1, 1},
    };
    // A new program for each row, so that a selection made by one click cannot hide a miss in the
    // next.
    for (const auto& c : cases) {
        ProgramRun p;
        passLogoScreen(p.dev);
        then(p.dev, layout::kBrushButton, kLeft, 1);  // select tool 5 first so tool 1 is a visible change
        then(p.dev, layout::kBrushButton, 0, 1);
        then(p.dev, layout::kPenButton, kLeft, 1);
        rest(p.dev, 1);
        // The click under test. By now tool 1 and size 1 are selected, so a row expecting 1 and 1
        // means that the click changed nothing.
        then(p.dev, c.x, c.y, c.buttons, 2);
        rest(p.dev, 1);
        ASSERT_EQ(paint(p).exitCode, 0);
        EXPECT_EQ(toolCode(p.program->editor.tool), c.tool) << c.x << "," << c.y;
        EXPECT_EQ(p.program->editor.brushSize, c.size) << c.x << "," << c.y;
    }
}

TEST(Selection, DraggingAcrossButtonsSelectsEachInTurn) {
    ProgramRun p;
    passLogoScreen(p.dev);
    // The left button stays down from one region to the next, so a selection that waited for a
    // fresh press would stop at the first size.
    for (int i = 0; i < 5; ++i) then(p.dev, layout::kSizeButtons[i].region, kLeft, 1);
    std::vector<int> sizes;
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) { sizes.push_back(p.program->editor.brushSize); };
    ASSERT_EQ(p.run(), 0);
    // Entry 0 belongs to the logo screen and is skipped. The next five entries match the five
    // scripted passes, one size button each.
    EXPECT_EQ(std::vector<int>(sizes.begin() + 1, sizes.begin() + 6), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Selection, PaletteReadsOneRowAboveAndShowsTheSwatches) {
    ProgramRun p;
    passLogoScreen(p.dev);
    // Row 2, column 4 of the grid holds index 34.
    constexpr Region cell34 = layout::paletteCell(34);
    // Pressing both buttons in one pass must set both colours, which gives the pair 34, 34 checked
    // below.
    then(p.dev, cell34, kLeft | kRight, 1);
    rest(p.dev, 1);
    then(p.dev, layout::paletteCell(36), kRight, 1);       // index 36 as secondary
    rest(p.dev, 1);
    // The grid has 15 columns, since index 34 = 2 * 15 + 4. One cell up is therefore 34 - 15 = 19.
    then(p.dev, cell34.centreX(), cell34.top(), kLeft, 1);  // reads the row above: the cell above (index 19)
    rest(p.dev, 1);
    std::vector<std::pair<int, int>> colours;
    Framebuffer afterBoth{};
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        // One pair is kept per pass. Entry 0 is the logo screen, so the three clicks are entries
        // 1, 3 and 5, with the rests between them.
        colours.emplace_back(p.program->editor.primaryColor, p.program->editor.secondaryColor);
        if (d.waits == 2) afterBoth = s;
    };
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(colours[1], (std::pair<int, int>{34, 34}));
    constexpr Region primary = layout::kPrimarySwatch, secondary = layout::kSecondarySwatch;
    EXPECT_EQ(at(afterBoth, secondary.right(), secondary.bottom()), 15);  // swatch outlines in colour 15
    EXPECT_EQ(at(afterBoth, primary.left(), primary.top()), 15);
    EXPECT_EQ(at(afterBoth, primary.right(), primary.bottom()), 15);  // the primary swatch lies in front
    // Both swatches hold 34 at this moment, so these two fills do not tell which one is in front;
    // the outline pixel checked before them does.
    EXPECT_EQ(at(afterBoth, primary.centreX() + 5, primary.centreY() + 5), 34);
    EXPECT_EQ(at(afterBoth, secondary.right() - 5, secondary.bottom() - 5), 34);
    // The right button alone changes the secondary colour and leaves the primary at 34.
    EXPECT_EQ(colours[3], (std::pair<int, int>{34, 36}));
    EXPECT_EQ(colours[5].first, 19);
}

TEST(Selection, PaletteFrameAndMargins) {
    // At y = 19 the colour comes from the frame's top row (26); x = 527 reads the margin (19).
    // (The pointer limits keep x at 614 or less, short of the right margin.)
    constexpr Region kGrid = layout::kPaletteGrid;
    // The first and last rows are one pixel apart. The lookup reads a row above the pointer, so
    // top() still meets the frame and gives 26, while top() + 1 already meets the margin and gives
    // 19.
    const struct {
        int x, y, colour;
    } cases[] = {{560, kGrid.top(), 26}, {kGrid.left(), 100, 19}, {560, kGrid.top() + 1, 19}};
    for (const auto& c : cases) {
        ProgramRun p;
        passLogoScreen(p.dev);
        then(p.dev, c.x, c.y, kLeft, 1);
        rest(p.dev, 1);
        ASSERT_EQ(p.run(), 0);
        EXPECT_EQ(p.program->editor.primaryColor, c.colour) << c.x << "," << c.y;
    }
}

// Calls the drawing rules directly, without a running program. The screen starts in colour 29, so
// a pixel with another value was drawn by the test.
struct Rules : ::testing::Test {
    HeadlessDevice dev;
    void SetUp() override {
        // The device has to be in place before InitGraph, as the graphics calls that follow draw
        // on it.
        installDevice(dev);
        InitGraph(0, 2, "");
        SetFillStyle(kSolidFill, 29);
        Bar(0, 0, 639, 479);
    }
    // Runs before dev is destroyed, and also after a failed assertion, so graphics never outlive
    // their device.
    void TearDown() override { CloseGraph(); }
    // Counts the pixels of colour c in a box whose four limits are all included; 0, 0, 639, 479 is
    // the whole screen.
    static int count(int c, int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) n += GetPixel(x, y) == c;
        return n;
    }
};

TEST_F(Rules, SquareBrushForEverySize) {
    // left and top are offsets from the given point, side is the width in pixels. Sizes 1, 3 and 5
    // start at the point and are one pixel wider than their size. The others are centred on it:
    // size 4 covers 198 to 202, five pixels, and size 7 covers 197 to 203, seven pixels.
    const struct {
        int size, left, top, side;
    } cases[] = {{1, 0, 0, 2},  {2, -1, -1, 3}, {3, 0, 0, 4},   {4, -2, -2, 5},   {5, 0, 0, 6},
                 {7, -3, -3, 7}, {10, -5, -5, 11}, {15, -7, -7, 15}, {20, -10, -10, 21}, {25, -12, -12, 25}};
    for (const auto& c : cases) {
        SetFillStyle(kSolidFill, 29);
        Bar(0, 0, 639, 479);
        // A marker value, to show below that squareBrush leaves the current drawing colour as it
        // was.
        SetColor(77);
        squareBrush(200, 200, c.size, 40);
        // The two counts work together. The first fixes how many pixels were drawn on the whole
        // screen, the second that they all lie in the expected square, so the square is full and
        // nothing is outside it.
        EXPECT_EQ(count(40, 0, 0, 639, 479), c.side * c.side) << c.size;
        EXPECT_EQ(count(40, 200 + c.left, 200 + c.top, 200 + c.left + c.side - 1, 200 + c.top + c.side - 1), c.side * c.side) << c.size;
        EXPECT_EQ(GetColor(), 77) << "drawing colour unchanged";
    }
}

TEST_F(Rules, SprayStaysWithinItsReachAndDiffersWithinOneClockReading) {
    for (int size : {1, 25}) {
        SetFillStyle(kSolidFill, 29);
        Bar(0, 0, 639, 479);
        sprayBurst(200, 200, size, {40});
        // Dots may lie up to four pixels beyond the size: size 25 reaches 29 pixels, from 171 to
        // 229 around 200.
        const int reach = size + 4;
        EXPECT_EQ(count(40, 200 - reach, 200 - reach, 200 + reach, 200 + reach), count(40, 0, 0, 639, 479));
        // Without this check a burst that drew nothing would pass, as both counts above would be
        // 0.
        EXPECT_GT(count(40, 0, 0, 639, 479), 0);
    }
    // Same clock reading: still another pattern for each burst (a replay runs
    // many bursts within one reading).
    SetFillStyle(kSolidFill, 29);
    Bar(0, 0, 639, 479);
    sprayBurst(100, 100, 10, {41, 42});
    sprayBurst(400, 300, 10, {41, 42});
    bool samePattern = true;
    // The box is the reach for size 10, that is 10 + 4 on each side. Comparing pixel values covers
    // the mix of colours 41 and 42 as well as the positions.
    for (int dy = -14; dy <= 14; ++dy)
        for (int dx = -14; dx <= 14; ++dx) samePattern &= GetPixel(100 + dx, 100 + dy) == GetPixel(400 + dx, 300 + dy);
    EXPECT_FALSE(samePattern);
    // A later clock reading gives other offsets.
    SetFillStyle(kSolidFill, 29);
    Bar(0, 0, 639, 479);
    sprayBurst(100, 100, 25, {41});
    // Moves the clock between the two bursts; the dots are then compared by their offset from each
    // burst's own centre.
    dev.clock += 1000;
    sprayBurst(400, 300, 25, {41});
    bool differs = false;
    for (int dy = -29; dy <= 29; ++dy)
        for (int dx = -29; dx <= 29; ++dx) differs |= GetPixel(100 + dx, 100 + dy) != GetPixel(400 + dx, 300 + dy);
    EXPECT_TRUE(differs);
}

TEST_F(Rules, SprayPutsNoDotOutsideTheCanvas) {
    // Bursts at the corners and edges of the canvas band, where the biggest sizes
    // reach past the canvas frame.
    const struct {
        // These are the outermost points at which the canvas takes a stroke: 51 and 499 across, 51
        // and 399 down. From 51, size 25 would reach back to 51 - 29 = 22, well past the frame at
        // 45.
        int x, y;
    } places[] = {{51, 51}, {499, 51}, {51, 399}, {499, 399}, {275, 51}, {275, 399}, {51, 225}, {499, 225}};
    for (int size : {15, 25})
        for (const auto& at : places) {
            SetFillStyle(kSolidFill, 29);
            Bar(0, 0, 639, 479);
            // One burst has few dots and could miss the edge by chance. Fifty bursts, with the
            // clock moved on after each, give a stray dot many chances to appear.
            for (int burst = 0; burst < 50; ++burst) {
                sprayBurst(at.x, at.y, size, {40});
                dev.clock += 10;
            }
            // The box is the canvas with its frame. If it holds as many dots as the whole screen,
            // none fell outside.
            EXPECT_EQ(count(40, 45, 45, 505, 405), count(40, 0, 0, 639, 479)) << size << " at " << at.x << "," << at.y;
            EXPECT_GT(count(40, 45, 45, 505, 405), 0);
        }
}

TEST_F(Rules, BoundaryFillFencesTheCanvas) {
    SetColor(50);
    Rectangle(100, 100, 200, 200);
    SetFillStyle(kSolidFill, 3);
    Bar(46, 46, 60, 60);  // colour inside the fenced area is painted over
    // The arguments are the start point, the fill colour 60 and the border colour 50. The start
    // lies outside the rectangle drawn above, so the fill has to flow around it and leave its
    // inside at 29.
    boundaryFill(300, 300, 60, 50);
    EXPECT_EQ(GetPixel(45, 45), 50);    // fence in the border colour
    EXPECT_EQ(GetPixel(50, 50), 60);
    EXPECT_EQ(GetPixel(150, 150), 29);  // enclosed by the border colour
    EXPECT_EQ(GetPixel(44, 44), 29);    // outside the canvas
    // The last pixel inside the fence at the lower right, next to the lines at 505 and 405.
    EXPECT_EQ(GetPixel(504, 404), 60);
    // Unlike squareBrush, the fill does not keep the caller's drawing colour: 50 was set before
    // and 100 is current afterwards.
    EXPECT_EQ(GetColor(), 100);
}

TEST_F(Rules, RoundBrushDisc) {
    // Size 25 acts as a radius: the middle row is painted from 225 to 275, 51 pixels. Downwards
    // the checks allow one row of play, as 224 must be bare and 226 painted, but 225 is not
    // tested.
    roundBrush(250, 250, 25, 70);
    EXPECT_EQ(GetPixel(225, 250), 70);
    EXPECT_EQ(GetPixel(275, 250), 70);
    EXPECT_EQ(GetPixel(224, 250), 29);
    EXPECT_EQ(GetPixel(276, 250), 29);
    EXPECT_EQ(GetPixel(250, 224), 29);
    EXPECT_EQ(GetPixel(250, 226), 70);
    EXPECT_EQ(GetPixel(232, 232), 70);  // inside the disc
    EXPECT_EQ(GetPixel(228, 228), 29);  // outside near the diagonal
    EXPECT_EQ(GetColor(), 100);
}

// Splits the log at its CR LF pairs. Empty text gives an empty list, and a final line end adds no
// empty entry, so "a\r\nb\r\n" gives two lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // The marker makes a last line without its line end differ from the expected text,
            // where plain splitting would hide the loss.
            out.push_back(text.substr(start) + "<no line end>");
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(Painting, PenWithBothButtonsDrawsOnceInTheSecondaryColourAndLogsTwice) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 100, 100, 0, 1);  // a real pointer arrives before it presses
    then(p.dev, 100, 100, kLeft | kRight, 1);
    rest(p.dev, 1);
    const Painted r = paint(p);
    ASSERT_EQ(r.exitCode, 0);
    // A record holds tool, colour, x, y, size and the other colour. The left button's record comes
    // first, and the right button's has the two colours swapped.
    EXPECT_EQ(lines(r.log), (Lines{"1 0 100 100 1 15", "1 15 100 100 1 0"}));
    EXPECT_EQ(at(r.last, 100, 100), 15);
    // Size 1 covers two by two pixels from the pointer, so 101 is still painted and 102 is bare
    // again.
    EXPECT_EQ(at(r.last, 101, 101), 15);
    EXPECT_EQ(at(r.last, 102, 102), 29);
}

TEST(Painting, EraserAndRecordsPerButton) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kEraserButton, kLeft, 1);   // eraser
    then(p.dev, layout::kSizeButtons[5].region, kLeft, 1);   // size 7
    then(p.dev, 200, 200, kLeft, 1);   // pen stroke in colour 0 first
    then(p.dev, layout::kEraserButton, 0, 1);
    then(p.dev, layout::kPenButton, kLeft, 1);   // pen
    then(p.dev, 200, 200, kLeft, 1);
    then(p.dev, layout::kEraserButton, kLeft, 1);   // eraser again
    then(p.dev, 200, 200, kRight, 1);  // erases with the right button
    rest(p.dev, 1);
    const Painted r = paint(p);
    ASSERT_EQ(r.exitCode, 0);
    // The first stroke falls before the pen is chosen, so it is logged as tool 4. Eraser records
    // carry the button's colours like those of the pen, although the pixels end up in the
    // background colour 29.
    EXPECT_EQ(lines(r.log), (Lines{"4 0 200 200 7 15", "1 0 200 200 7 15", "4 15 200 200 7 0"}));
    EXPECT_EQ(at(r.last, 200, 200), 29);
    // A corner of the size 7 square, which runs from 197 to 203. It shows that the whole stamp was
    // erased and not just its centre.
    EXPECT_EQ(at(r.last, 197, 203), 29);
}

TEST(Painting, CanvasBandIsStrict) {
    ProgramRun p;
    passLogoScreen(p.dev);
    // One drag with the left button held. The four points on 50, 500 or 400 must leave no record;
    // the two just inside those limits must leave one each.
    for (auto [x, y] : {std::pair{50, 100}, {500, 100}, {100, 50}, {100, 400}, {51, 51}, {499, 399}}) then(p.dev, x, y, kLeft, 1);
    rest(p.dev, 1);
    const Painted r = paint(p);
    EXPECT_EQ(lines(r.log), (Lines{"1 0 51 51 1 15", "1 0 499 399 1 15"}));
}

TEST(Painting, LeftFillOncePerPressRightFillEveryPass) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kFillButton, kLeft, 1);      // fill tool
    then(p.dev, 200, 200, kLeft, 4);      // one fill however long held
    then(p.dev, 250, 250, kLeft, 2);      // dragging paints nothing
    then(p.dev, 250, 250, 0, 1);
    then(p.dev, 250, 250, kRight, 3);     // a record every pass
    rest(p.dev, 1);
    int frameAfterFill = -1;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        // y = 405 is the bottom line of the frame. It is read early, while the left fill is the
        // latest painting, because later passes redraw the screen.
        if (d.waits == 3) frameAfterFill = at(s, 300, 405);
    };
    Painted r;
    // Assigning onWait again would drop the first hook, so it is copied and called from the second
    // one. paint() is of no use here, since it would replace both.
    auto hook = p.dev.onWait;
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        hook(d, s);
        r.last = s;
        if (d.script.size() == 1 && d.script.front().passes <= 1) r.log = p.logOnDisk();
    };
    ASSERT_EQ(p.run(), 0);
    // Four held passes and two dragged ones give a single left record, while three right passes
    // give three. Those three carry colour 15, yet the canvas still shows 0 at the end.
    EXPECT_EQ(lines(r.log), (Lines{"3 0 200 200 1 15", "3 15 250 250 1 0", "3 15 250 250 1 0", "3 15 250 250 1 0"}));
    // The whole canvas took the primary colour, 0; the frame lines are in 100.
    EXPECT_EQ(at(r.last, 300, 300), 0);
    EXPECT_EQ(frameAfterFill, 100);
}

TEST(Painting, FrameLinesAfterAPenStrokeAreWhite) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 300, 300, kLeft, 1);
    then(p.dev, 300, 300, 0, 1);
    Framebuffer shown{};
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        if (d.waits == 2) shown = s;
    };
    ASSERT_EQ(p.run(), 0);
    // A pixel of the left frame line and one of the top line. After a fill the same frame is in
    // colour 100, so its colour depends on the tool used last.
    EXPECT_EQ(at(shown, 45, 200), 15);
    EXPECT_EQ(at(shown, 300, 45), 15);
}

TEST(Painting, RoundBrushWithBothButtonsUsesThePrimaryColour) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kBrushButton, kLeft, 1);  // round brush
    then(p.dev, layout::kSizeButtons[7].region, kLeft, 1);  // size 15
    then(p.dev, layout::paletteCell(34), kLeft, 1);  // primary 34
    then(p.dev, 200, 200, kLeft | kRight, 1);
    rest(p.dev, 1);
    const Painted r = paint(p);
    // With both buttons the log has two records again, but the pixels below are in the primary
    // colour 34, whereas the pen leaves the secondary one.
    EXPECT_EQ(lines(r.log), (Lines{"5 34 200 200 15 15", "5 15 200 200 15 34"}));
    EXPECT_EQ(at(r.last, 214, 200), 34);
    EXPECT_EQ(at(r.last, 200, 186), 34);
    EXPECT_EQ(at(r.last, 216, 200), 29);
}

TEST(Painting, BigBrushNearTheEdgeKeepsTheStripsClean) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kSizeButtons[8].region, kLeft, 1);   // size 20
    // A size 20 square runs from -10 to +10, so around (60, 55) its top row is 55 - 10 = 45, right
    // under the strip checked below, which ends at row 44.
    then(p.dev, 60, 55, kLeft, 1);     // spills over the top and left bands
    rest(p.dev, 1);
    Framebuffer before{}, after{};
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        if (d.waits == 1) before = s;
        after = s;
    };
    ASSERT_EQ(p.run(), 0);
    // The assertion stops at the first differing pixel, so that a damaged strip does not print
    // thousands of messages.
    for (int x = 61; x <= 524; ++x)  // right of the readout
        for (int y = 23; y <= 44; ++y) ASSERT_EQ(at(after, x, y), at(before, x, y)) << x << "," << y;
    EXPECT_EQ(at(after, 60, 55), 0);
}

TEST(Painting, PaintingUnderARestingPointerLandsOnACleanScreen) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, layout::kBrushButton, kLeft, 1);   // round brush: the glyph is a circle, the stamp a disc
    then(p.dev, 200, 200, 0, 3);       // rest: glyph drawn
    then(p.dev, 200, 200, kLeft, 3);   // paint while resting
    rest(p.dev, 1);       // move away
    Framebuffer end{};
    // Overwritten on each pass, so end holds the last screen, with the pointer away from the
    // stamp.
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer& s) { end = s; };
    ASSERT_EQ(p.run(), 0);
    // The disc of radius 1 and nothing of the glyph (hot spot 1, 1 circle) around it.
    EXPECT_EQ(at(end, 200, 200), 0);
    EXPECT_EQ(at(end, 203, 203), 29);
    EXPECT_EQ(at(end, 202, 200), 29);
}

TEST(Painting, SprayingAtTheCanvasEdgesLeavesTheFrameAndPanelsAlone) {
    ProgramRun p;
    // Without the artwork there would be less on the panels for a stray dot to damage.
    p.installArtwork();
    passLogoScreen(p.dev);
    then(p.dev, layout::kSprayButton, kLeft, 1);  // spray
    then(p.dev, layout::kSizeButtons[9].region, kLeft, 1);  // size 25
    then(p.dev, 600, 300, 0, 3);      // resting off the canvas: wait 5 is the "before"
    for (const auto& at : {std::pair{51, 51}, std::pair{499, 51}, std::pair{51, 399}, std::pair{499, 399}, std::pair{499, 225}})
        then(p.dev, at.first, at.second, kLeft | kRight, 20);
    // The pointer goes back to where it was for the first picture, so its own image cannot count
    // as a change.
    then(p.dev, 600, 300, 0, 3);
    Framebuffer before{}, after{};
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer& s) {
        if (d.waits == 5) before = s;
        after = s;
    };
    ASSERT_EQ(p.run(), 0);
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool changed = at(before, x, y) != at(after, x, y);
            // The same box as in the direct spray test: the canvas with its frame lines, limits
            // included.
            const bool inside = 45 <= x && x <= 505 && 45 <= y && y <= 405;
            (inside ? changedInside : changedOutside) += changed;
        }
    EXPECT_EQ(changedOutside, 0);
    // Guards against an empty pass, in which nothing was sprayed and so nothing changed outside
    // either.
    EXPECT_GT(changedInside, 100);
}

TEST(Painting, ReplayedSpraysDrawNewDotsForEveryBurst) {
    // A two-button spray logs two records at one place; replayed within one clock
    // reading, the second burst must not land on the first one's dots.
    ProgramRun p;
    // Two records at one place in colours 0 and 15, then one more at another place. The centres
    // are far enough apart that their boxes, 29 pixels each way, do not meet.
    writeFile(p.root / "images/unnamed.PIK", "2 0 200 200 25 15\r\n2 15 200 200 25 0\r\n2 0 350 250 25 15\r\n");
    passLogoScreen(p.dev);
    then(p.dev, layout::kOpenButton, kLeft, 1);  // open
    then(p.dev, 600, 300, 0, 1);
    Framebuffer last{};
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer& s) { last = s; };
    ASSERT_EQ(p.run(), 0);
    int black = 0, white = 0;
    bool samePattern = true;
    for (int dy = -29; dy <= 29; ++dy)
        for (int dx = -29; dx <= 29; ++dx) {
            black += at(last, 200 + dx, 200 + dy) == 0;
            white += at(last, 200 + dx, 200 + dy) == 15;
            // Compares painted against bare pixels and ignores the colour, since the first place
            // has two colours and the second just one.
            samePattern &= (at(last, 200 + dx, 200 + dy) == 29) == (at(last, 350 + dx, 250 + dy) == 29);
        }
    // If the second burst fell on the dots of the first, its colour would cover them and hardly
    // any black would be left.
    EXPECT_GT(black, 5);  // twelve dots a burst, a few may meet
    EXPECT_GT(white, 5);
    EXPECT_FALSE(samePattern) << "two bursts of one replay drew the same dots";
}

TEST(StrokeLog, NewEmptiesTheLogAndExitErasesIt) {
    ProgramRun p;
    // The run has to end through the exit button, not because the script is used up.
    p.dev.quitWhenScriptEnds = false;
    passLogoScreen(p.dev);
    then(p.dev, 200, 200, kLeft, 2);
    rest(p.dev, 1);                              // released: the press on new is its own
    then(p.dev, layout::kNewButton, kLeft, 1);   // new
    then(p.dev, layout::kNewButton, 0, 1);
    then(p.dev, 210, 210, kRight, 1);
    rest(p.dev, 1);
    then(p.dev, layout::kExitButton, kLeft, 1);   // exit
    std::vector<std::string> logs;
    p.dev.onWait = [&](HeadlessDevice&, const Framebuffer&) { logs.push_back(p.logOnDisk()); };
    ASSERT_EQ(p.run(), 0);
    // Holding the button for two passes at one place logs the same record twice; the log on disk
    // is not thinned out while painting. Entry 0 is the logo screen, so entry 2 is the second of
    // these passes.
    EXPECT_EQ(logs[2], "1 0 200 200 1 15\r\n1 0 200 200 1 15\r\n");
    EXPECT_EQ(logs[4], "");
    EXPECT_EQ(logs[6], "1 15 210 210 1 0\r\n");
    // The folder itself must be empty, so a log cut to zero length but left behind would fail
    // here.
    EXPECT_EQ(listFolder(p.bin()), "");  // erased at exit
}

TEST(StrokeLog, ARunTimeErrorLeavesTheRecordsOnDisk) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 200, 200, kLeft, 1);
    rest(p.dev, 1);
    p.dev.onWait = [](HeadlessDevice& d, const Framebuffer&) {
        // Raises the error from inside a pass, after the stroke was logged, so the program ends
        // without its normal exit.
        if (d.waits == 3) runError(IoError::DiskWriteError, "write test");
    };
    // Keeps the error message out of the test output; the captured text is thrown away.
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 101);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), "1 0 200 200 1 15\r\n");
}

TEST(StrokeLog, StartUpGoesOnFromAnOldLog) {
    ProgramRun p;
    writeFile(p.bin() + "/savebuf.buf", "9 9 9 9 9 9\r\n");
    passLogoScreen(p.dev);
    rest(p.dev, 2);
    // A start value the log cannot have, so the test fails if the hook never reaches its pass.
    std::string log = "unread";
    p.dev.onWait = [&](HeadlessDevice& d, const Framebuffer&) {
        if (d.waits == 2) log = p.logOnDisk();
    };
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(log, "9 9 9 9 9 9\r\n");
}

// Compaction through the program's own log, in a folder of its own.
struct Compaction : ::testing::Test {
    HeadlessDevice dev;
    TempDir dir;
    StrokeLog strokeLog;
    void SetUp() override { installDevice(dev); }
    // Opening and closing first ties strokeLog.file to its name. The test text is then written
    // while the file is closed, and Append opens it again as the program would have it. The result
    // is the compacted copy in tempf.buf, while savebuf.buf must keep its full text plus the
    // record added afterwards.
    std::string compact(const std::string& log) {
        ScopedChdir in(dir.path);
        openStrokeLog(strokeLog);
        Close(strokeLog.file);
        writeFile("savebuf.buf", log);
        Append(strokeLog.file);
        compactStrokeLog(strokeLog);
        appendStroke(strokeLog, StrokeRecord{1, 2, 3, 4, 5, 6});  // the log stays open for appending
        Close(strokeLog.file);
        EXPECT_EQ(readFile("savebuf.buf"), log + "1 2 3 4 5 6\r\n");
        return readFile("tempf.buf");
    }
};

TEST_F(Compaction, RunsOfIdenticalRecordsBecomeOne) {
    const std::string a = "1 0 100 200 1 15\r\n", b = "1 0 101 200 1 15\r\n", c = "1 0 100 200 1 16\r\n";
    EXPECT_EQ(compact(""), "");
    // Only neighbours are merged: the last a returns after b and stays.
    EXPECT_EQ(compact(a + a + b + a), a + b + a);
    std::string many;
    // 5000 records of 18 bytes make 90000 bytes, a long run that must still shrink to one record.
    for (int i = 0; i < 5000; ++i) many += a;
    EXPECT_EQ(compact(many), a);
    EXPECT_EQ(compact(a + c), a + c);  // differ only in the other colour
    // A leading record of zeros must survive. It would be lost if the first record were compared
    // with a zeroed predecessor.
    EXPECT_EQ(compact("0 0 0 0 0 0\r\n9 1 2 3 4 5\r\n9 1 2 3 4 5\r\n"), "0 0 0 0 0 0\r\n9 1 2 3 4 5\r\n");
}

// What the log writes, start-up's strict reader takes back field for field;
// any other line is damage.
TEST_F(Compaction, TheWrittenLineIsTheOnlyOneStartUpKeeps) {
    // The values include both ends of the 16-bit range, -32768 and 32767, in different fields.
    const StrokeRecord records[] = {
        {1, 0, 100, 200, 1, 15}, {-32768, 32767, -1, 0, 25, 255}, {0, 0, 0, 0, 0, 0}, {9, -7, 32767, -32768, 3, 1}};
    ScopedChdir in(dir.path);
    openStrokeLog(strokeLog);
    for (const StrokeRecord& r : records) appendStroke(strokeLog, r);
    Close(strokeLog.file);
    const std::string log = readFile("savebuf.buf");
    std::size_t from = 0;
    for (const StrokeRecord& r : records) {
        const std::size_t end = log.find('\n', from) + 1;
        // No record above contains a 7, so a field the reader fails to set shows up in the
        // comparison.
        StrokeRecord back{7, 7, 7, 7, 7, 7};
        EXPECT_TRUE(parseWrittenStroke(std::string_view(log).substr(from, end - from), back)) << log.substr(from, end - from);
        EXPECT_EQ(back, r) << log.substr(from, end - from);
        from = end;
    }
    // Nothing may follow the last record, so the writer added no text beyond these lines.
    EXPECT_EQ(from, log.size());
    // Each line breaks one detail of the written form: the line end, the number of fields, single
    // blanks, the 16-bit range or the digits. Some would pass a tolerant number reader, such as
    // the plus sign or the doubled blank.
    const char* damaged[] = {"1 0 100 200 1 15\n", "1 0 100 200 1\r\n", "1 0 100 200 1 15 \r\n", "1  0 100 200 1 15\r\n",
                             "1 0 100 200 1 32768\r\n", "-32769 0 0 0 0 0\r\n", "1 0 1x0 200 1 15\r\n", "+1 0 0 0 0 0\r\n",
                             "1 0 0 0 0 0\r\r\n", "\r\n", "1 0 0 0 0 0 0\r\n", "- 0 0 0 0 0\r\n"};
    for (const char* line : damaged) {
        StrokeRecord r;
        EXPECT_FALSE(parseWrittenStroke(line, r)) << line;
    }
}

TEST_F(Compaction, ABadFieldEndsWithError106) {
    ScopedChdir in(dir.path);
    openStrokeLog(strokeLog);
    Close(strokeLog.file);
    writeFile("savebuf.buf", "1 0 1x0 200 1 15\r\n");
    Append(strokeLog.file);
    testing::internal::CaptureStderr();
    // Clears an end noted earlier, so that programEnded() below can only report what
    // compactStrokeLog did.
    forgetProgramEnd();
    compactStrokeLog(strokeLog);
    ASSERT_TRUE(programEnded());
    EXPECT_EQ(endExitCode(), 106);
    // The noted end must not carry over into the tests that run after this one.
    forgetProgramEnd();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 106 at read savebuf.buf.\n");
    abandonOpenFiles();
}

}  // namespace
