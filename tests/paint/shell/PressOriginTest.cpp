// Which press a button acts on: only one that began on it, never a stroke that
// slides onto it, nor the second click of a double-click on the start button.
#include <gtest/gtest.h>

#include <string>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "ProgramHarness.hpp"

using namespace pixelmoor;

namespace {

// Plays scripted pointer input through whole program runs and compares what each run leaves
// behind. slideOnto gathers one run's screen, stroke log, folder listings, file contents and tile
// mode into an Outcome, and the first test holds each button's Outcome against that of a stroke
// ending on no button. Tools, sizes and colours are the exception and do follow a held button.
// doubleClickOnStart needs only the extimgs listing, because a second click that acts would export
// a file there.
struct Outcome {
    Framebuffer last{};
    std::string log, images, extimgs, drawing, exported;
    bool tileMode = false;
};

// A pen stroke on the canvas that slides, still held, onto `to` and rests there.
Outcome slideOnto(int toX, int toY) {
    ProgramRun p;
    // Both files carry the program's starting name, so a wrongly triggered open or import has
    // something to load and a save or export something to overwrite. The record is colour 7 at
    // 300,300, unlike the stroke's colour 0 at x = 200.
    writeFile(p.root / "images/unnamed.PIK", "1 7 300 300 5 15\r\n");
    writeFile(p.root / "extimgs/unnamed.PIK", "1 1\r\n0 0 9\r\n1 0 9\r\n0 1 9\r\n1 1 9\r\n");
    p.dev.quitWhenScriptEnds = false;
    passLogoScreen(p.dev);
    then(p.dev, 200, 200, kLeft, 2);
    then(p.dev, 200, 400, kLeft, 1);
    then(p.dev, toX, toY, kLeft, 5);
    then(p.dev, toX, toY, 0, 1);
    then(p.dev, 200, 300, 0, 2);
    Outcome o;
    p.dev.onWait = [&o](HeadlessDevice& d, const Framebuffer& s) {
        // The screen is copied and the run stopped once a single step is left, so the session ends
        // without the exit button, which would erase the log.
        if (d.script.size() == 1) {
            o.last = s;
            d.quit = true;
        }
    };
    EXPECT_EQ(p.run(), 0);
    // If the slide had worked the exit button, the log would be gone and this marker would differ
    // from the comparison run's text.
    o.log = fileExists(p.bin() + "/savebuf.buf") ? readFile(p.bin() + "/savebuf.buf") : "(erased)";
    o.images = listFolder(p.root / "images");
    o.extimgs = listFolder(p.root / "extimgs");
    o.drawing = readFile(p.root / "images/unnamed.PIK");
    o.exported = readFile(p.root / "extimgs/unnamed.PIK");
    o.tileMode = p.program->editor.tileMode;
    return o;
}

TEST(PressOrigin, AStrokeSlidingOntoAnActionButtonDoesNothingThere) {
    // Held at a spot of the menu bar that is no button, for comparison.
    const Outcome still = slideOnto(140, 470);
    // Tool 1, colour 0, at 200,200, size 1, other colour 15: 16 characters plus the line end.
    // Without this check, two empty logs would also compare equal.
    ASSERT_EQ(still.log.substr(0, 18), "1 0 200 200 1 15\r\n");
    const struct {
        const char* button;
        Region region;
    } cases[] = {
        {"new", layout::kNewButton},       {"save", layout::kSaveButton},     {"open", layout::kOpenButton},
        {"export", layout::kExportButton}, {"import", layout::kImportButton}, {"exit", layout::kExitButton},
        {"tile 16", layout::kTile16Button}, {"tile 32", layout::kTile32Button}, {"tile 48", layout::kTile48Button},
        {"tile mode", layout::kTileModeButton},
    };
    for (const auto& c : cases) {
        const Outcome o = slideOnto(c.region.centreX(), c.region.centreY());
        EXPECT_EQ(o.log, still.log) << c.button;
        EXPECT_EQ(o.images, still.images) << c.button;
        EXPECT_EQ(o.extimgs, still.extimgs) << c.button;
        EXPECT_TRUE(o.drawing == still.drawing) << c.button << ": the drawing changed";
        EXPECT_TRUE(o.exported == still.exported) << c.button << ": the export changed";
        EXPECT_EQ(o.tileMode, still.tileMode) << c.button;
        int differing = 0;
        for (int y = 45; y <= 405; ++y)
            for (int x = 45; x <= 505; ++x) differing += o.last.pixels[y * kScreenWidth + x] != still.last.pixels[y * kScreenWidth + x];
        EXPECT_EQ(differing, 0) << c.button << ": the canvas changed";
    }
}

TEST(PressOrigin, ToolsSizesAndColoursStillFollowAHeldButton) {
    ProgramRun p;
    passLogoScreen(p.dev);
    // The left button stays down through all four steps, so the press begins on the canvas and
    // merely slides over the controls.
    then(p.dev, 200, 200, kLeft, 1);
    then(p.dev, layout::kFillButton, kLeft, 1);
    then(p.dev, layout::kSizeButtons[9].region, kLeft, 1);
    then(p.dev, layout::kPaletteGrid.x1 + 20, layout::kPaletteGrid.y1 + 20, kLeft, 1);
    rest(p.dev, 1);
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(toolCode(p.program->editor.tool), 3);
    EXPECT_EQ(p.program->editor.brushSize, layout::kSizeButtons[9].size);
    EXPECT_NE(p.program->editor.primaryColor, 0);
}

// Two clicks on the start button, the second `gap` passes of 16 ms after the first
// ended; the start button lies over the export button.
std::string doubleClickOnStart(int gap, int dx) {
    ProgramRun p;
    const int x = 316, y = 430;
    static_assert(layout::kStartButton.contains(316, 430) && layout::kExportButton.contains(316, 430));
    then(p.dev, x, y, kLeft, 1);
    then(p.dev, x, y, 0, gap);
    then(p.dev, x + dx, y, kLeft, 1);
    then(p.dev, x + dx, y, 0, 1);
    then(p.dev, 200, 300, 0, 1);
    EXPECT_EQ(p.run(), 0);
    return listFolder(p.root / "extimgs");
}

TEST(PressOrigin, TheSecondClickOfADoubleClickOnStartDoesNothing) {
    const struct {
        const char* what;
        // The gap is in passes: 28 x 16 = 448 ms is still a double-click, 64 x 16 = 1024 ms is
        // not. Likewise 4 pixels aside still counts as the same spot and 12 does not.
        int gap, dx;
        const char* exported;
    } cases[] = {
        {"quick", 2, 0, ""},
        {"450 ms apart", 28, 0, ""},
        {"a few pixels aside", 28, 4, ""},
        {"after the double-click time", 64, 0, "unnamed.PIK"},
        {"farther aside", 28, 12, "unnamed.PIK"},
    };
    for (const auto& c : cases) EXPECT_EQ(doubleClickOnStart(c.gap, c.dx), c.exported) << c.what;
}

}  // namespace
