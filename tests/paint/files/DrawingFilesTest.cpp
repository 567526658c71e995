// Saving and reopening drawings, raster export, tiles and import, file name entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "ProgramHarness.hpp"
#include "RasterExport.hpp"
#include "RasterFile.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"
#include "StrokeLog.hpp"

using namespace pixelmoor;

namespace {

int at(const Framebuffer& s, int x, int y) { return s.pixels[y * kScreenWidth + x]; }

// Pixels of one colour in the status area, where messages appear.
int statusPixels(const Framebuffer& s, int colour) {
    int n = 0;
    for (int y = 445; y <= 460; ++y)
        for (int x = 20; x <= 130; ++x) n += at(s, x, y) == colour;
    return n;
}

std::string cwd() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

// Buttons of the menu bar, clicked in their centres.
constexpr int kNameX = layout::kNameField.centreX(), kNameY = layout::kNameField.centreY();
void typeName(HeadlessDevice& d, const std::string& keys) { click(d, kNameX, kNameY, keys); }
void save(HeadlessDevice& d) { click(d, layout::kSaveButton); }
void open(HeadlessDevice& d) { click(d, layout::kOpenButton); }
void newDrawing(HeadlessDevice& d) { click(d, layout::kNewButton); }
void exportButton(HeadlessDevice& d) { click(d, layout::kExportButton); }
void importButton(HeadlessDevice& d) { click(d, layout::kImportButton); }
void pointerModeButton(HeadlessDevice& d) { click(d, layout::kPointerModeButton); }
void dab(HeadlessDevice& d, int x, int y, unsigned buttons = kLeft) {
    then(d, x, y, 0, 1);
    then(d, x, y, buttons, 1);
    then(d, x, y, 0, 1);
}

// Everything a test looks at while the program runs, taken at the last pass.
struct Seen {
    Framebuffer last{};
    std::string log;
    std::string dir;
    std::vector<std::string> dirs;
};

int runAndWatch(ProgramRun& p, Seen& seen) {
    p.dev.onWait = [&seen, &p](HeadlessDevice& d, const Framebuffer& s) {
        seen.last = s;
        seen.dirs.push_back(cwd());
        if (d.script.size() <= 1) {
            seen.log = p.logOnDisk();
            seen.dir = cwd();
        }
    };
    return p.run();
}

TEST(Drawings, SaveNewOpenBringsTheDrawingBack) {
    ProgramRun p;
    passLogoScreen(p.dev);
    typeName(p.dev, "cat\r");
    then(p.dev, 100, 100, 0, 1);
    then(p.dev, 100, 100, kLeft, 3);  // three identical records, compacted to one
    then(p.dev, 102, 100, kRight, 1);
    rest(p.dev, 1);
    save(p.dev);
    newDrawing(p.dev);
    open(p.dev);
    rest(p.dev, 2);
    then(p.dev, layout::kExitButton, kLeft, 1);  // the exit button erases the log
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    EXPECT_EQ(readFile(p.root / "images/cat.pik"), "1 0 100 100 1 15\r\n1 15 102 100 1 0\r\n");
    EXPECT_EQ(listFolder(p.root / "images"), "cat.pik");
    // Reopening appended the records to the emptied log and replayed them.
    EXPECT_EQ(seen.log, "1 0 100 100 1 15\r\n1 15 102 100 1 0\r\n");
    EXPECT_EQ(at(seen.last, 100, 100), 0);
    EXPECT_EQ(at(seen.last, 103, 101), 15);
    EXPECT_EQ(at(seen.last, 104, 100), 29);
    EXPECT_EQ(p.program->editor.fileName, "cat.pik");
    // The work directory was kept through every operation; tempf.buf is gone.
    for (const auto& d : seen.dirs) EXPECT_EQ(d, seen.dirs.front());
    EXPECT_EQ(listFolder(p.bin()), "");
}

TEST(Drawings, SavingAnEmptyLogAndSavingAgainReplaces) {
    ProgramRun p;
    writeFile(p.root / "images/unnamed.PIK", "old\r\n");
    passLogoScreen(p.dev);
    save(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    EXPECT_EQ(readFile(p.root / "images/unnamed.PIK"), "");
    EXPECT_EQ(listFolder(p.root / "images"), "unnamed.PIK");
}

TEST(Drawings, OpeningTwiceDrawsAndAppendsTwiceAndASixZeroRecordDrawsNothing) {
    ProgramRun p;
    writeFile(p.root / "images/dot.pik", "1 40 200 200 2 15\r\n\r\n");
    passLogoScreen(p.dev);
    typeName(p.dev, "dot\r");
    open(p.dev);
    open(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    const std::string once = "1 40 200 200 2 15\r\n0 0 0 0 0 0\r\n";
    EXPECT_EQ(seen.log, once + once);
    EXPECT_EQ(at(seen.last, 199, 199), 40);
    EXPECT_EQ(at(seen.last, 201, 201), 40);
    EXPECT_EQ(at(seen.last, 0, 0), 19);
}

TEST(Drawings, ReplayFollowsTheRecordsNotTheButtons) {
    ProgramRun p;
    // A right-button fill record fills with its own colour up to the other colour;
    // the eraser paints 29 whatever its colour; tool codes outside 1..5 draw nothing.
    writeFile(p.root / "images/r.pik", "3 44 300 300 1 26\r\n4 99 300 300 10 0\r\n9 12 100 100 25 0\r\n5 12 400 200 3 0\r\n");
    passLogoScreen(p.dev);
    typeName(p.dev, "r\r");
    open(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    EXPECT_EQ(at(seen.last, 100, 100), 44);
    EXPECT_EQ(at(seen.last, 300, 300), 29);
    EXPECT_EQ(at(seen.last, 403, 200), 12);
    EXPECT_EQ(at(seen.last, 405, 200), 44);
    // The frame is redrawn once at the end, in the colour the last rule left (100).
    EXPECT_EQ(at(seen.last, 45, 200), 100);
}

TEST(Drawings, MissingFileOrFolderSaysFileNotFoundAndChangesNothing) {
    for (bool removeFolder : {false, true}) {
        ProgramRun p;
        if (removeFolder) ::rmdir((p.root / "images").c_str());
        passLogoScreen(p.dev);
        dab(p.dev, 100, 100);
        typeName(p.dev, "nothere\r");
        open(p.dev);
        rest(p.dev, 1);
        Seen seen;
        ASSERT_EQ(runAndWatch(p, seen), 0);
        EXPECT_EQ(seen.log, "1 0 100 100 1 15\r\n");
        EXPECT_GT(statusPixels(seen.last, 64), 30) << "File not found! in colour 64";
        for (const auto& d : seen.dirs) EXPECT_EQ(d, seen.dirs.front());
    }
}

TEST(Drawings, ABadNumberEndsWithError106AfterDrawingWhatCameBefore) {
    ProgramRun p;
    writeFile(p.root / "images/bad.pik", "1 40 200 200 2 15\r\n1 40 2x0 200 2 15\r\n");
    passLogoScreen(p.dev);
    typeName(p.dev, "bad\r");
    open(p.dev);
    rest(p.dev, 1);
    Seen seen;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runAndWatch(p, seen), 106);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 106 at read ../images/bad.pik.\n");
    EXPECT_EQ(at(screen(), 200, 200), 40);
    EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), "1 40 200 200 2 15\r\n");
    EXPECT_EQ(seen.dirs.back(), seen.dirs.front());
}

// A read error part-way through an operation ends the program there: the
// records before it are drawn (and a drawing's logged), none after it, and no
// frame is shown once the message box is up.
TEST(Drawings, AReadErrorPartWayEndsTheOperationThere) {
    const int x0 = layout::kCanvas.left(), y0 = layout::kCanvas.top();
    const struct {
        const char* what;
        const char* file;
        const char* bytes;
        void (*press)(HeadlessDevice&);
        int beforeX, beforeY, afterX, afterY;
        const char* log;
    } cases[] = {
        {"open", "images/bad.pik", "1 40 200 200 2 15\r\n1 40 2x0 200 2 15\r\n1 40 300 300 2 15\r\n", open, 200, 200, 300, 300,
         "1 40 200 200 2 15\r\n"},
        {"import", "extimgs/bad.pik", "3 1\r\n0 0 40 \r\n1 z 40 \r\n2 0 40 \r\n", importButton, x0, y0, x0 + 2, y0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun p;
        writeFile(p.root / c.file, c.bytes);
        passLogoScreen(p.dev);
        typeName(p.dev, "bad\r");
        c.press(p.dev);
        rest(p.dev, 3);
        AfterFailure after;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runWatchingTheFailure(p, after), 106);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 106 at read ../" + std::string(c.file) + ".\n");
        EXPECT_EQ(p.dev.failuresShown.size(), 1u);
        EXPECT_EQ(after.framesShown, 0);
        EXPECT_FALSE(after.drawn);
        EXPECT_EQ(at(screen(), c.beforeX, c.beforeY), 40);
        EXPECT_NE(at(screen(), c.afterX, c.afterY), 40);
        EXPECT_EQ(readFile(p.bin() + "/savebuf.buf"), c.log);
    }
}

TEST(Drawings, SavingWithoutTheDrawingsFolderIsARunTimeError) {
    ProgramRun p;
    ::rmdir((p.root / "images").c_str());
    passLogoScreen(p.dev);
    save(p.dev);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.run(), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 3 at chdir ../images.\n");
}

// Exports read back with the paint program's reader.
struct Exported {
    std::int32_t width = 0, height = 0;
    std::vector<RasterRecord> records;
    std::string bytes;
};

Exported readExport(const std::string& path) {
    Exported e;
    e.bytes = readFile(path);
    RasterReader r;
    if (openRaster(r, path, kConverterDialect) != 0) return e;
    (void)readHeader(r, e.width, e.height);  // the records that follow decide
    RasterRecord rec;
    while (!atEnd(r) && !failed(readRecord(r, rec))) e.records.push_back(rec);
    closeRaster(r);
    return e;
}

TEST(Export, TheDefaultRegionIsTheWholeCanvas) {
    ProgramRun p;
    passLogoScreen(p.dev);
    typeName(p.dev, "all\r");
    exportButton(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    const Exported e = readExport(p.root / "extimgs/all.pik");
    EXPECT_EQ(e.width, 460);
    EXPECT_EQ(e.height, 360);
    ASSERT_EQ(e.records.size(), 461u * 361u);
    EXPECT_EQ(e.records[0], (RasterRecord{0, 0, 26}));  // the frame line is included
    EXPECT_EQ(e.records[1], (RasterRecord{0, 1, 26}));
    EXPECT_EQ(e.records[362], (RasterRecord{1, 1, 29}));
    EXPECT_EQ(e.records.back(), (RasterRecord{460, 360, 26}));
    EXPECT_EQ(e.bytes.substr(0, 20), "460 360\r\n0 0 26 \r\n0 ");
}

TEST(Export, ASelectedRectangleColumnByColumn) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, 101, 101, 0, 1);
    then(p.dev, 101, 101, kLeft, 1);  // a dab at 101..102 x 101..102 in colour 0
    rest(p.dev, 1);
    pointerModeButton(p.dev);
    click(p.dev, 100, 100);           // first corner
    click(p.dev, 90, 200);            // left of the first: ignored
    click(p.dev, 200, 100);           // not below: ignored
    click(p.dev, 101, 102);           // second corner
    typeName(p.dev, "sel\r");
    exportButton(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    const Exported e = readExport(p.root / "extimgs/sel.pik");
    EXPECT_EQ(e.bytes, "1 2\r\n0 0 29 \r\n0 1 29 \r\n0 2 29 \r\n1 0 29 \r\n1 1 0 \r\n1 2 0 \r\n");
    EXPECT_FALSE(p.program->editor.pointerMode);
    // The marker and the outline lie one pixel outside the selection, and stay.
    EXPECT_EQ(at(seen.last, 99, 99), 40);
    EXPECT_EQ(at(seen.last, 102, 103), 40);
    EXPECT_EQ(at(seen.last, 100, 103), 40);
}

TEST(Export, AnEmptyRectangleWritesTheHeaderAlone) {
    HeadlessDevice dev;
    ProgramRun p;
    installDevice(dev);
    InitGraph(0, 2, "");
    ScopedChdir in(p.bin());
    EditorState editor;
    editor.fileName = "e.pik";
    editor.regionX1 = 47;
    editor.regionX2 = 45;
    editor.regionY1 = 47;
    editor.regionY2 = 45;
    exportRegion(editor);
    CloseGraph();
    EXPECT_EQ(readFile(p.root / "extimgs/e.pik"), "-2 -2\r\n");
}

TEST(Export, ExportThenImportRedrawsTheSamePixels) {
    ProgramRun p;
    passLogoScreen(p.dev);
    for (int i = 0; i < 8; ++i) dab(p.dev, 120 + 9 * i, 130 + 5 * i);
    pointerModeButton(p.dev);
    click(p.dev, 110, 120);
    click(p.dev, 200, 180);
    typeName(p.dev, "pic\r");
    exportButton(p.dev);
    newDrawing(p.dev);
    importButton(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    const Exported e = readExport(p.root / "extimgs/pic.pik");
    ASSERT_EQ(e.records.size(), 91u * 61u);
    // New selected the whole canvas again, so the import lands at its corner, 45,45.
    for (const auto& r : e.records) {
        if (r.x == 0 || r.y == 0) continue;  // the frame lines are repainted after an import
        ASSERT_EQ(at(seen.last, 45 + r.x, 45 + r.y), r.index) << r.x << "," << r.y;
    }
    EXPECT_EQ(at(seen.last, 45 + 10, 45 + 10), 0);
}

TEST(Import, CutsAt460By360FromTheImagesOwnOrigin) {
    ProgramRun p;
    // Records beyond 459 / 359 are left out; negative ones are drawn where they fall.
    writeFile(p.root / "extimgs/unnamed.PIK", "500 400\r\n1 1 7 \r\n459 1 8 \r\n460 1 9 \r\n1 359 10 \r\n1 360 11 \r\n-1 -1 12 \r\n");
    passLogoScreen(p.dev);
    importButton(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    // The anchor is the region's corner, 45,45; the frame is repainted afterwards.
    EXPECT_EQ(at(seen.last, 46, 46), 7);
    EXPECT_EQ(at(seen.last, 45 + 459, 46), 8);
    EXPECT_EQ(at(seen.last, 45 + 1, 45 + 359), 10);
    EXPECT_EQ(at(seen.last, 505, 46), 15);  // x = 460 is left out; the frame line is there
    EXPECT_EQ(at(seen.last, 44, 44), 19);   // the band round the canvas is repainted
}

// With the corner at 101,104 a record past the cut would land on the palette
// (x = 460) or the menu bar (y = 360), which the import does not repaint: the
// screen must be the one the same file without those records gives.
TEST(Import, RecordsPastTheCutLeaveTheScreenAsItWas) {
    const std::string inside = "500 400\r\n1 1 7 \r\n459 1 8 \r\n1 359 10 \r\n";
    const std::string past = "460 1 9 \r\n1 360 11 \r\n470 40 9 \r\n40 370 11 \r\n";
    std::vector<Framebuffer> screens(2);
    for (int withPast = 0; withPast < 2; ++withPast) {
        ProgramRun p;
        writeFile(p.root / "extimgs/unnamed.PIK", inside + (withPast ? past : ""));
        passLogoScreen(p.dev);
        pointerModeButton(p.dev);
        click(p.dev, 101, 104);
        click(p.dev, 200, 200);
        importButton(p.dev);
        rest(p.dev, 1);
        Seen seen;
        ASSERT_EQ(runAndWatch(p, seen), 0);
        screens[withPast] = seen.last;
    }
    const Framebuffer& s = screens[0];
    // The records inside the cut are drawn from the corner, right up to the cut.
    EXPECT_EQ(at(s, 102, 105), 7);
    EXPECT_EQ(at(s, 101 + 459, 105), 8);
    EXPECT_EQ(at(s, 102, 104 + 359), 10);
    // Where the records past the cut would fall shows other colours.
    ASSERT_NE(at(s, 101 + 460, 105), 9);
    ASSERT_NE(at(s, 102, 104 + 360), 11);
    int differ = 0;
    for (std::size_t i = 0; i < std::size(s.pixels); ++i) differ += s.pixels[i] != screens[1].pixels[i];
    EXPECT_EQ(differ, 0);
}

TEST(Import, MissingFileSaysFileNotFoundInColour40) {
    ProgramRun p;
    passLogoScreen(p.dev);
    typeName(p.dev, "nope\r");
    importButton(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    EXPECT_GT(statusPixels(seen.last, 40), 30);
}

TEST(Import, FindsAFileWhoseNameDiffersInCase) {
    ProgramRun p;
    writeFile(p.root / "extimgs/CAT.PIK", "1 1\r\n1 1 77 \r\n");
    passLogoScreen(p.dev);
    typeName(p.dev, "cat\r");
    importButton(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    EXPECT_EQ(at(seen.last, 46, 46), 77);
    EXPECT_EQ(readExport(p.root / "extimgs/CAT.PIK").records.size(), 1u);
}

TEST(Tiles, EachSizeCutsTheCanvasIntoUniquelyNamedTiles) {
    const struct {
        int size;
        Region button;
        int files, header;
        const char* lastName;
    } cases[] = {{16, layout::kTile16Button, 616, 14, "tile2228.pik"},
                 {32, layout::kTile32Button, 154, 30, "tile1114.pik"},
                 {48, layout::kTile48Button, 63, 46, "tile0709.pik"}};
    for (const auto& c : cases) {
        ProgramRun p;
        passLogoScreen(p.dev);
        dab(p.dev, 47 + c.size + 1, 51);  // inside tile row 1, column 2
        click(p.dev, c.button);           // tile size (grid drawn in the canvas colour)
        click(p.dev, layout::kTileModeButton);           // tile mode on
        exportButton(p.dev);
        rest(p.dev, 1);
        Seen seen;
        ASSERT_EQ(runAndWatch(p, seen), 0);
        const std::string names = listFolder(p.root / "extimgs");
        EXPECT_EQ(std::count(names.begin(), names.end(), ' ') + 1, c.files) << c.size;
        EXPECT_EQ(names.substr(0, 25), "tile0101.pik tile0102.pik");
        const Exported first = readExport(p.root / "extimgs/tile0101.pik");
        EXPECT_EQ(first.width, c.header);
        EXPECT_EQ(first.height, c.header);
        EXPECT_EQ(first.records.size(), std::size_t(c.size - 1) * std::size_t(c.size - 1));
        const Exported second = readExport(p.root / "extimgs/tile0102.pik");
        // The dab at (48 + size, 51) is pixel (1, 4) of tile row 1, column 2.
        ASSERT_GT(second.records.size(), std::size_t(c.size + 3));
        EXPECT_EQ(second.records[std::size_t(c.size - 1 + 4)], (RasterRecord{1, 4, 0}));
        EXPECT_TRUE(fileExists(p.root / (std::string("extimgs/") + c.lastName)));
        // The region and the name keep the last tile's values.
        EXPECT_EQ(p.program->editor.fileName, c.lastName);
        const layout::TileGrid grid = layout::tileGrid(c.size);
        EXPECT_EQ(p.program->editor.regionX2, grid.cell(grid.rows - 1, grid.columns - 1).right());
    }
}

TEST(Tiles, TileModeWithoutASizeExportsNothing) {
    ProgramRun p;
    passLogoScreen(p.dev);
    click(p.dev, layout::kTileModeButton);
    exportButton(p.dev);
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    EXPECT_EQ(listFolder(p.root / "extimgs"), "");
    EXPECT_GT(statusPixels(seen.last, 40), 30) << "No tile size!";
    EXPECT_EQ(p.program->editor.fileName, "unnamed.PIK");
}

TEST(NameEntry, KeysGiveTheFileName) {
    const struct {
        const char* name;
        std::string keys;
        const char* fileName;
    } cases[] = {
        {"three letters", "cat\r", "cat.pik"},
        {"Enter alone", "\r", "unnamed.pik"},
        {"eight letters keep seven", "abcdefgh\r", "abcdefg.pik"},
        {"backspace", "cax\bt\r", "cat.pik"},
        {"backspace with nothing typed", "\b\bab\r", "ab.pik"},
        {"backspace after the seventh", "abcdefghi\b\bxy\r", "abcdexy.pik"},
        {"escape does nothing", "a\x1b" "b\r", "ab.pik"},
        {"an arrow key is one ignored key", std::string("a\0H", 3) + "b\r", "ab.pik"},
        {"unsafe characters are ignored", "../x y.z\\/:*\r", "xyz.pik"},
        {"digit 0 is a character", "a0b\r", "a0b.pik"},
        {"dash and underscore", "my-pic_1\r", "my-pic_.pik"},
        {"no leading dash: a shell would take it for an option", "--help\r", "help.pik"},
        {"a dash after a dropped one", "-\b-a-\r", "a-.pik"},
    };
    for (const auto& c : cases) {
        ProgramRun p;
        passLogoScreen(p.dev);
        typeName(p.dev, c.keys);
        rest(p.dev, 1);
        ASSERT_EQ(p.run(), 0) << c.name;
        EXPECT_EQ(p.program->editor.fileName, c.fileName) << c.name;
    }
}

// The status area's pixels of one colour, per 8-pixel cell from x = 28.
std::vector<int> cellsInColour(const Framebuffer& s, int colour) {
    std::vector<int> cells(9, 0);
    for (int cell = 0; cell < 9; ++cell)
        for (int y = 447; y < 456; ++y)
            for (int x = 28 + 8 * cell; x < 36 + 8 * cell; ++x) cells[std::size_t(cell)] += at(s, x, y) == colour;
    return cells;
}

TEST(NameEntry, TheEchoShowsExactlyTheStoredName) {
    ProgramRun p;
    passLogoScreen(p.dev);
    typeName(p.dev, "abcdefghij\r");
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    const auto cells = cellsInColour(seen.last, 73);
    for (int i = 0; i < 7; ++i) EXPECT_GT(cells[std::size_t(i)], 0) << i;
    EXPECT_EQ(cells[7], 0);  // nothing drawn past the seventh cell
    EXPECT_EQ(cells[8], 0);
}

TEST(NameEntry, BackspaceErasesTheLastCellAndLaterKeysAreWhite) {
    ProgramRun p;
    passLogoScreen(p.dev);
    typeName(p.dev, "abc\bd\r");
    rest(p.dev, 1);
    Seen seen;
    ASSERT_EQ(runAndWatch(p, seen), 0);
    const auto amber = cellsInColour(seen.last, 73);
    const auto white = cellsInColour(seen.last, 15);
    EXPECT_GT(amber[0], 0);
    EXPECT_GT(amber[1], 0);
    EXPECT_EQ(amber[2], 0);  // "c" erased
    EXPECT_GT(white[2], 0);  // "d" in colour 15 after the backspace
    EXPECT_EQ(p.program->editor.fileName, "abd.pik");
}

TEST(NameEntry, EnterWithTheButtonStillHeldStartsAnotherEntry) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, kNameX, kNameY, kLeft, 2, "one\rtwo\r");
    rest(p.dev, 1);
    ASSERT_EQ(p.run(), 0);
    EXPECT_EQ(p.program->editor.fileName, "two.pik");
}

TEST(NameEntry, ClosingTheWindowEndsTheEntryAndTheProgram) {
    ProgramRun p;
    passLogoScreen(p.dev);
    then(p.dev, kNameX, kNameY, kLeft, 1, "ab");  // no Enter: the script ends as a closed window
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.program->editor.fileName, "ab.pik");
}

}  // namespace

namespace {

// The status area as the program left it at its last pass.
std::vector<int> statusArea(const Framebuffer& s) {
    std::vector<int> area;
    for (int y = 445; y <= 460; ++y)
        for (int x = 20; x <= 130; ++x) area.push_back(at(s, x, y));
    return area;
}

// The status area after typing a name into the entry.
std::vector<int> echoOf(const std::string& name) {
    ProgramRun p;
    passLogoScreen(p.dev);
    typeName(p.dev, name + "\r");
    rest(p.dev, 1);
    Seen seen;
    EXPECT_EQ(runAndWatch(p, seen), 0);
    return statusArea(seen.last);
}

TEST(NameEntry, KeysTypedOutsideTheEntryAreDropped) {
    const struct {
        const char* what;
        std::string clickKeys;  // typed right after the click on the name field
        std::string laterKeys;  // typed in the next pass, while the entry waits
    } cases[] = {{"typed with the click", "cat\r", ""}, {"typed after the click", "", "cat\r"}};
    for (const auto& c : cases) {
        ProgramRun p;
        passLogoScreen(p.dev);
        then(p.dev, 300, 300, 0, 1, "xyz\r");  // over the canvas, no entry running
        then(p.dev, kRestX, kRestY, 0, 2, "q");
        click(p.dev, kNameX, kNameY, c.clickKeys);
        if (!c.laterKeys.empty()) then(p.dev, kNameX, kNameY, 0, 1, c.laterKeys);
        save(p.dev);
        rest(p.dev, 1);
        ASSERT_EQ(p.run(), 0) << c.what;
        EXPECT_EQ(p.program->editor.fileName, "cat.pik") << c.what;
        EXPECT_EQ(listFolder(p.root / "images"), "cat.pik") << c.what;
    }
}

TEST(NameEntry, TheNameInEffectIsShownAtStartUpAfterNewAndAfterATileExport) {
    {
        ProgramRun p;
        passLogoScreen(p.dev);
        rest(p.dev, 2);
        Seen seen;
        ASSERT_EQ(runAndWatch(p, seen), 0);
        EXPECT_EQ(statusArea(seen.last), echoOf("unnamed")) << "start-up";
    }
    {
        ProgramRun p;
        passLogoScreen(p.dev);
        typeName(p.dev, "cat\r");
        dab(p.dev, 200, 200);
        newDrawing(p.dev);
        rest(p.dev, 1);
        Seen seen;
        ASSERT_EQ(runAndWatch(p, seen), 0);
        EXPECT_EQ(p.program->editor.fileName, "cat.pik");
        EXPECT_EQ(statusArea(seen.last), echoOf("cat")) << "after new";
    }
    {
        ProgramRun p;
        passLogoScreen(p.dev);
        typeName(p.dev, "cat\r");
        click(p.dev, layout::kTile48Button);  // tile size 48
        click(p.dev, layout::kTileModeButton);  // tile mode
        exportButton(p.dev);
        rest(p.dev, 1);
        Seen seen;
        ASSERT_EQ(runAndWatch(p, seen), 0);
        ASSERT_EQ(p.program->editor.fileName, "tile0709.pik");
        // Seven echo cells as the entry draws them, and an eighth.
        const std::vector<int> shown = statusArea(seen.last), seven = echoOf("tile070");
        for (int y = 445; y <= 460; ++y)
            for (int x = 20; x < 28 + 8 * 7; ++x) {
                const std::size_t i = std::size_t((y - 445) * 111 + (x - 20));
                ASSERT_EQ(shown[i], seven[i]) << "after a tile export, at " << x << "," << y;
            }
        EXPECT_GT(cellsInColour(seen.last, 73)[7], 0) << "the eighth character, 9";
    }
}

}  // namespace
