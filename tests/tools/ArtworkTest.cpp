// The generated resource images: well-formed files, placed on the screen where
// the program draws them, clear of what the program draws itself, and with
// every button exactly over the rectangle the program hit-tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Artwork.hpp"
#include "Palette.hpp"
#include "RasterFile.hpp"
#include "ScreenActions.hpp"
#include "ScreenLayout.hpp"
#include "TestSupport.hpp"
#include "ToolTable.hpp"

using namespace pixelmoor;

namespace {

// A Screen is a flat array in row order, so pixel (x, y) sits at y * kW + x throughout these
// tests.
constexpr int kW = 640, kH = 480;
// Has to equal the ground that clearScreenTo lays under the logo screen and the ground
// look::kBackground names. The button tests compare pixels against it, so a new ground colour has
// to be changed here too.
constexpr int kBackground = 19;

// Where the program draws each file and the index it leaves out.
using Placement = layout::ArtPlacement;
constexpr const auto& kPlacements = layout::kArtwork;

// readError is 0 after a complete read, -1 when the file did not open, and otherwise the error
// number of the header or record that failed. records keeps the file's own order, which
// FilesAreWellFormed depends on.
struct Image {
    std::int32_t width = 0, height = 0;
    std::vector<RasterRecord> records;
    int readError = 0;
};

// Reads the header, then records until the end of the file or the first error. Failures are stored
// rather than asserted, because this runs during suite setup; FilesAreWellFormed reports them per
// file.
Image load(const std::string& path) {
    Image image;
    RasterReader r;
    if (openRaster(r, path, kConverterDialect) != 0) {
        image.readError = -1;
        return image;
    }
    // A header error leaves readError nonzero, so the loop below does not start and the image has
    // no records.
    image.readError = errorNumber(readHeader(r, image.width, image.height));
    RasterRecord rec;
    while (image.readError == 0 && !atEnd(r)) {
        image.readError = errorNumber(readRecord(r, rec));
        // A failed read may leave rec stale or half filled, so it is not kept.
        if (image.readError == 0) image.records.push_back(rec);
    }
    closeRaster(r);
    return image;
}

using Screen = std::vector<int>;  // palette index per pixel, -1 where nothing is drawn

// Later calls overwrite earlier ones, so the order of drawing decides which image shows where two
// overlap. Pixels off the screen are dropped silently, which is why the fit on the screen has a
// test of its own.
void drawOn(Screen& s, const Image& image, const Placement& p, int left, int top) {
    for (const RasterRecord& r : image.records)
        if (r.index != p.transparent) {
            const int x = left + r.x, y = top + r.y;
            // The x bounds matter as much as the y bounds: with x = 640 in row 5 the index would
            // be 5 * 640 + 640, which is pixel (0, 6).
            if (x >= 0 && y >= 0 && x < kW && y < kH) s[y * kW + x] = r.index;
        }
}

// Weighted brightness, with weights that add up to 1. The index is cut to eight bits, so an
// undrawn -1 would be taken as colour 255; callers should pass pixels from a screen that has a
// background.
double luminance(int index) {
    const Rgb c = displayColor(std::uint8_t(index));
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// The artwork is generated and loaded once and then shared by every test of the suite, so tests
// must not change folder or images. Looking up a name that is not in the placement table adds an
// empty Image with readError 0 instead of failing, so names must match the table exactly.
class ArtworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempDir;
        std::string failed;
        // A failed assertion returns from this function at once, leaving images empty.
        ASSERT_EQ(writeArtwork(folder->path, failed), 0) << failed;
        for (const Placement& p : kPlacements) images[p.file] = load(*folder / p.file);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
        images.clear();
    }

    // Panels as the program draws them, in its order, on the background.
    static Screen editorScreen(bool withBackground) {
        // With -1 as the ground a test can tell pixels that a panel drew from those it left open.
        // With the real background it sees what the user sees.
        Screen s(kW * kH, withBackground ? kBackground : -1);
        for (const layout::Art a : layout::kEditorArt) {
            const Placement& p = layout::art(a);
            drawOn(s, images[p.file], p, p.left, p.top);
        }
        return s;
    }
    static Screen logoScreen() {
        // Argument 0 selects the first picture; composeLogo reaches the same one with picture 1,
        // as it subtracts one.
        Screen s(kW * kH, kBackground);
        for (const layout::ArtAt& a : layout::logoScreenArt(0)) drawOn(s, images[a.art->file], *a.art, a.left, a.top);
        return s;
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TempDir* folder;
    static std::map<std::string, Image> images;
};

TempDir* ArtworkTest::folder = nullptr;
std::map<std::string, Image> ArtworkTest::images;

// Compares the whole listing as one sorted string with single spaces between names, so a stray
// extra file fails just as a missing one does.
TEST_F(ArtworkTest, WritesEveryResourceImage) {
    std::vector<std::string> names;
    for (const Placement& p : kPlacements) names.push_back(p.file);
    std::sort(names.begin(), names.end());
    std::string expected;
    for (const std::string& n : names) expected += (expected.empty() ? "" : " ") + n;
    EXPECT_EQ(listFolder(folder->path), expected);
}

TEST_F(ArtworkTest, FilesAreWellFormed) {
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.file);
        const Image& image = images[p.file];
        ASSERT_EQ(image.readError, 0);
        EXPECT_GT(image.width, 0);
        EXPECT_GT(image.height, 0);
        ASSERT_FALSE(image.records.empty());
        const std::string bytes = readFile(*folder / p.file);
        // The header must match byte for byte, including the carriage return. If the file has no
        // newline, find gives npos, npos + 1 wraps to 0 and the empty substring fails the
        // comparison.
        EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1),
                  std::to_string(image.width) + " " + std::to_string(image.height) + "\r\n");
        // Starts below 0 so that a first record at (0, 0), whose order is 0, is accepted.
        long previous = -1;
        for (const RasterRecord& r : image.records) {
            ASSERT_GE(r.x, 0);
            ASSERT_LT(r.x, image.width);
            ASSERT_GE(r.y, 0);
            ASSERT_LT(r.y, image.height);
            ASSERT_GE(r.index, 0);
            ASSERT_LE(r.index, 255);
            ASSERT_NE(r.index, p.transparent) << "transparent pixels are left out";
            // Column by column, each pixel once.
            const long order = long(r.x) * image.height + r.y;
            // With a height of 32, (0, 31) has order 31 and (1, 0) has order 32. A repeated pixel
            // gives an equal order and a pixel out of sequence a smaller one, so both fail. The
            // number is unique only because y was checked against the height above.
            ASSERT_GT(order, previous) << r.x << "," << r.y;
            previous = order;
        }
    }
}

TEST_F(ArtworkTest, ImagesFitOnTheScreenWhereTheyAreDrawn) {
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.file);
        const Image& image = images[p.file];
        // Equality is allowed: an image at left 608 with width 32 ends at column 639, the last
        // one.
        EXPECT_LE(p.left + image.width, kW);
        EXPECT_LE(p.top + image.height, kH);
    }
    // The border is also drawn down the right side, from column 608, which its placement entry
    // does not show.
    EXPECT_LE(608 + images["border.PIK"].width, kW);
    EXPECT_EQ(images["border.PIK"].height, 32) << "the border is stacked every 32 rows";
}

TEST_F(ArtworkTest, OpaqueImagesCoverTheirWholeRectangle) {
    for (const char* f : {"image1.PIK", "image2.PIK", "image3.PIK", "image4.PIK", "button.PIK"}) {
        SCOPED_TRACE(f);
        const Image& image = images[f];
        // Counting is enough here, because FilesAreWellFormed establishes that records lie inside
        // the image and do not repeat. A count equal to the area then means no pixel is missing.
        EXPECT_EQ(image.records.size(), std::size_t(image.width) * std::size_t(image.height));
    }
}

TEST_F(ArtworkTest, TheFourPicturesDiffer) {
    const char* pictures[] = {"image1.PIK", "image2.PIK", "image3.PIK", "image4.PIK"};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const auto& a = images[pictures[i]].records;
            const auto& b = images[pictures[j]].records;
            std::size_t same = 0;
            // These images have a record for every pixel in column order, so for pictures of equal
            // size entry k is the same pixel in both.
            for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) same += a[k] == b[k];
            // Fewer than a quarter of the records may agree. An empty picture fails too, as 0 is
            // not less than 0.
            EXPECT_LT(same, a.size() / 4) << pictures[i] << " and " << pictures[j];
        }
}

struct Area {
    const char* what;
    int left, top, right, bottom;  // corners included
};

// A Region's x1 to y2 are strict bounds lying just outside it, while left() to bottom() are its
// outermost pixels. Area includes its corners, so it takes the latter.
constexpr Area pixels(const char* what, const Region& r) { return {what, r.left(), r.top(), r.right(), r.bottom()}; }

// What the program draws or repaints on the editor screen itself.
constexpr Area kProgramAreas[] = {
    pixels("readout", layout::kReadoutTop),
    pixels("readout foot", layout::kReadoutBottom),
    pixels("canvas", layout::kCanvas),
    {"top band", 45, 34, 515, 44},
    {"left band", 20, 35, 44, 425},
    {"bottom band", 45, 406, 505, 416},
    {"right band", 506, 25, 516, 416},
    // The grid's frame lies on its strict bounds.
    {"palette grid", layout::kPaletteGrid.x1, layout::kPaletteGrid.y1, layout::kPaletteGrid.x2, layout::kPaletteGrid.y2},
    pixels("name field", layout::kStatusArea),
    pixels("primary swatch", layout::kPrimarySwatch),
    pixels("secondary swatch", layout::kSecondarySwatch),
    {"tile mode glyph", 503, 449, 516, 462},
};

// writeArtwork wipes a like list of areas to the transparent index before it saves a panel. The
// two tables are separate, so an area added or moved in one has to be changed in the other.
TEST_F(ArtworkTest, PanelsLeaveTheProgramsOwnAreasUncovered) {
    const Screen s = editorScreen(false);
    for (const Area& a : kProgramAreas) {
        SCOPED_TRACE(a.what);
        int covered = 0;
        for (int y = a.top; y <= a.bottom; ++y)
            for (int x = a.left; x <= a.right; ++x) covered += s[y * kW + x] >= 0;
        EXPECT_EQ(covered, 0);
    }
}

TEST_F(ArtworkTest, LogoScreenPartsDoNotOverlap) {
    struct Rect {
        const char* what;
        int left, top, right, bottom;
    };
    // Corners are included, hence the -1: an image 32 wide at left 0 covers columns 0 to 31.
    auto rectOf = [&](const char* f, int left, int top) {
        const Image& i = images[f];
        return Rect{f, left, top, left + i.width - 1, top + i.height - 1};
    };
    const std::vector<Rect> parts = {rectOf("logo.PIK", 120, 10),     rectOf("image1.PIK", 170, 110),
                                     rectOf("button.PIK", 280, 400),  rectOf("border.PIK", 0, 0),
                                     {"left border", 0, 0, 31, 479},  {"right border", 608, 0, 639, 479}};
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const Rect &a = parts[i], &b = parts[j];
            // The single tile at (0, 0) lies inside the left border strip by design. The two
            // full-height strips stand for the stacked tiles in this check.
            if (std::string(a.what) == "border.PIK" || std::string(b.what) == "border.PIK") continue;
            // Two rectangles share a pixel when each starts no later than the other ends, on both
            // axes. With corners included, a right edge at 31 meets a left edge at 31 but not one
            // at 32.
            const bool overlap = a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
            EXPECT_FALSE(overlap) << a.what << " and " << b.what;
        }
}

// A button as the program hit-tests it, from the program's own layout.
struct HitRegion {
    const char* what;
    Region region;
    bool labelled;  // shows a label or icon; false: the program draws inside
};

using namespace layout;
// The size names follow the entries of kSizeButtons by position, so reordering that table makes
// the failure messages name the wrong button.
const HitRegion kEditorButtons[] = {
    {"new", kNewButton, true},
    {"save", kSaveButton, true},
    {"open", kOpenButton, true},
    {"export", kExportButton, true},
    {"import", kImportButton, true},
    {"exit", kExitButton, true},
    {"tile 16", kTile16Button, true},
    {"tile 32", kTile32Button, true},
    {"tile 48", kTile48Button, true},
    {"tile mode", kTileModeButton, false},
    {"pen", kPenButton, true},
    {"round brush", kBrushButton, true},
    {"spray", kSprayButton, true},
    {"fill", kFillButton, true},
    {"eraser", kEraserButton, true},
    {"pointer mode", kPointerModeButton, true},
    {"size 1", kSizeButtons[0].region, true},
    {"size 2", kSizeButtons[1].region, true},
    {"size 3", kSizeButtons[2].region, true},
    {"size 4", kSizeButtons[3].region, true},
    {"size 5", kSizeButtons[4].region, true},
    {"size 7", kSizeButtons[5].region, true},
    {"size 10", kSizeButtons[6].region, true},
    {"size 15", kSizeButtons[7].region, true},
    {"size 20", kSizeButtons[8].region, true},
    {"size 25", kSizeButtons[9].region, true},
};
// Kept apart from the editor's buttons because it is checked on the logo screen.
const HitRegion kStartButtonRegion{"start", kStartButton, true};

// The bevel lies on the region's outermost pixels: a light top and left edge,
// a dark bottom and right edge, neither continuing outside the region.
void expectButtonOn(const Screen& s, const HitRegion& r) {
    SCOPED_TRACE(r.what);
    const int l = r.region.left(), t = r.region.top(), rt = r.region.right(), b = r.region.bottom();
    // There is no bounds check, and the loops below look one pixel outside the region, so a button
    // must keep at least one pixel from the screen's edge.
    auto at = [&](int x, int y) { return s[y * kW + x]; };
    // Sampled one pixel in from the left, because the corners are where the light and dark edges
    // meet. The loops leave the corners out for the same reason.
    const int light = at(l + 1, t), dark = at(l + 1, b);
    for (int x = l + 1; x < rt; ++x) {
        ASSERT_EQ(at(x, t), light) << "top edge at x " << x;
        ASSERT_EQ(at(x, b), dark) << "bottom edge at x " << x;
        // A bevel drawn one row too low leaves row t in the colour of its surroundings. Row t then
        // passes as even, but row t - 1 has the same colour and fails here.
        EXPECT_NE(at(x, t - 1), light) << "above the top edge at x " << x;
        EXPECT_NE(at(x, b + 1), dark) << "below the bottom edge at x " << x;
    }
    for (int y = t + 1; y < b; ++y) {
        ASSERT_EQ(at(l, y), light) << "left edge at y " << y;
        ASSERT_EQ(at(rt, y), dark) << "right edge at y " << y;
        EXPECT_NE(at(l - 1, y), light) << "left of the left edge at y " << y;
        EXPECT_NE(at(rt + 1, y), dark) << "right of the right edge at y " << y;
    }
    // Rejects an inverted bevel and also a flat one, where both samples are the same index and the
    // difference is 0.
    EXPECT_GT(luminance(light), luminance(dark) + 40);
    std::set<int> inside;
    // The two bevel rings take offsets 0 and 1; starting at 3 leaves one more pixel as margin. A
    // region too small to have an inside gives an empty set, which fails either check below.
    for (int y = t + 3; y <= b - 3; ++y)
        for (int x = l + 3; x <= rt - 3; ++x) inside.insert(at(x, y));
    if (r.labelled)
        EXPECT_GE(inside.size(), 2u) << "a face with a label or icon";
    else
        EXPECT_EQ(inside, std::set<int>{kBackground}) << "left open for the program's drawing";
}

TEST_F(ArtworkTest, EditorButtonsLieExactlyOnTheirHitRegions) {
    // The background is needed: the open inside of the tile mode button is compared with it, and
    // luminance cannot handle -1.
    const Screen s = editorScreen(true);
    for (const HitRegion& r : kEditorButtons) expectButtonOn(s, r);
}

TEST_F(ArtworkTest, StartButtonLiesExactlyOnItsHitRegion) { expectButtonOn(logoScreen(), kStartButtonRegion); }

TEST_F(ArtworkTest, SameBytesEveryRun) {
    TempDir again;
    std::string failed;
    // The graphics screen is already open and still holds what the first run drew last, so equal
    // files also show that no image depends on earlier screen content.
    ASSERT_EQ(writeArtwork(again.path, failed), 0) << failed;
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.file);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both files' raw bytes.
        EXPECT_TRUE(readFile(*folder / p.file) == readFile(again / p.file));
    }
}

// The generated images pinned by content: the art follows the layout table, so a
// region moved or resized there changes these files and must be looked at here.
// After a deliberate change, copy the printed digests in.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    // The byte is read as unsigned char, since a negative char would be sign-extended and flip the
    // upper bits of h as well. The product wraps modulo 2 to the 64th, as the hash intends.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}
struct PinnedImage {
    const char* file;
    std::uint64_t digest;
};
// Entries are matched by file name, so their order is free.
constexpr PinnedImage kPinnedArt[] = {
    {"logo.PIK", 0x8a45ec09dacb7252ull},
    {"image1.PIK", 0xedc9658d30ead816ull},
    {"image2.PIK", 0x826d2d322f1a0398ull},
    {"image3.PIK", 0xbc9157b79c6e82dcull},
    {"image4.PIK", 0x2ba4df2185d2a889ull},
    {"button.PIK", 0xef71e614d8e54c67ull},
    {"border.PIK", 0xd9709df872baf71eull},
    {"menu.PIK", 0xfa7222f9e9d0f0b4ull},
    {"logo2.PIK", 0xae180e423d09f9ebull},
    {"menu2.PIK", 0x211e1c8ed07e5d63ull},
    {"sizes.PIK", 0x71ff84bec0a86f79ull},
    {"gmpik.PIK", 0x4f827e70fadd493aull},
};

TEST_F(ArtworkTest, ImagesMatchTheirPinnedContent) {
    // An image added to the placement table without a digest fails here instead of going unpinned.
    ASSERT_EQ(std::size(kPinnedArt), std::size(kPlacements));
    for (const PinnedImage& p : kPinnedArt)
        EXPECT_EQ(fnv1a(readFile(*folder / p.file)), p.digest) << p.file << " changed (digest printed first)";
}

// The target folder does not exist and writeArtwork does not create it, so the first file fails.
// The name expected is therefore the first entry of kImages and changes if that table is
// reordered.
TEST(ArtworkWriteTest, ReportsTheFileItCouldNotWrite) {
    TempDir dir;
    std::string failed;
    EXPECT_NE(writeArtwork(dir / "missing", failed), 0);
    EXPECT_EQ(failed, "logo.PIK");
}

}  // namespace

// The action table: a row off the screen, off the image that draws its button,
// or overlapping another row tested in the same pass would act where nothing
// shows it, or twice for one press.
bool testedTogether(const ScreenAction& a, const ScreenAction& b) {
    // Rows marked Always take part in every pass, so they can meet any other row; the rest meet
    // only rows with the same condition.
    return a.when == layout::When::Always || b.when == layout::When::Always || a.when == b.when;
}

// On each axis the larger lower bound plus one is the first pixel inside both regions, and it must
// come before the smaller upper bound.
bool overlap(const Region& a, const Region& b) {
    // Some pixel lies strictly inside both.
    return std::max(a.x1, b.x1) + 1 < std::min(a.x2, b.x2) && std::max(a.y1, b.y1) + 1 < std::min(a.y2, b.y2);
}

TEST(ScreenActions, RowsLieOnTheScreenAndApartWhereTestedInOnePass) {
    const auto& rows = layout::kScreenActions;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Region& r = rows[i].region;
        SCOPED_TRACE(i);
        EXPECT_GE(r.left(), 0);
        EXPECT_GE(r.top(), 0);
        EXPECT_LT(r.right(), kW);
        EXPECT_LT(r.bottom(), kH);
        // Strictly less, so a row must be at least two pixels wide, and likewise two high.
        EXPECT_LT(r.left(), r.right());
        EXPECT_LT(r.top(), r.bottom());
        for (std::size_t j = i + 1; j < std::size(rows); ++j)
            if (testedTogether(rows[i], rows[j])) {
                EXPECT_FALSE(overlap(r, rows[j].region)) << "with row " << j;
            }
    }
    // The cases the overlap test must tell apart: a shared edge line is no overlap.
    EXPECT_FALSE(overlap(layout::kExportButton, layout::kImportButton));
    EXPECT_TRUE(overlap(layout::kCanvasBand, layout::kCanvas));
    // The region's values run x1, x2, y1, y2. Here the first column inside both would be 9 + 1 =
    // 10, which is not below 10, so nothing is shared. Starting at 8 instead, column 9 lies in
    // both.
    EXPECT_FALSE(overlap(Region{0, 10, 0, 10}, Region{9, 20, 0, 10}));
    EXPECT_TRUE(overlap(Region{0, 10, 0, 10}, Region{8, 20, 0, 10}));
}

TEST(ScreenActions, EveryToolHasOneButtonAndOneRule) {
    // Running through all byte values checks both directions: a code with a tool needs exactly one
    // button, and a code without a tool must have none.
    for (int code = 0; code < 256; ++code) {
        int buttons = 0;
        for (const ScreenAction& row : layout::kScreenActions)
            if (row.act == layout::Act::ChooseTool && toolCode(row.tool) == code) ++buttons;
        const ToolInfo* info = toolOf(code);
        EXPECT_EQ(buttons, info ? 1 : 0) << "tool " << code;
        if (info) {
            EXPECT_EQ(toolCode(info->tool), code);
        }
    }
    // None stands for no tool, so the lookup has to give null rather than a rule.
    EXPECT_EQ(toolOf(Tool::None), nullptr);
}

// Each button's face comes from the image its row names: every pixel of the
// region lies in that image's rectangle, and the image alone draws the face.
TEST_F(ArtworkTest, EachRowsImageDrawsItsButton) {
    for (const ScreenAction& row : layout::kScreenActions) {
        // A row without an image has no face to compare.
        if (!row.art) continue;
        const Placement& p = *row.art;
        const Region& r = row.region;
        SCOPED_TRACE(p.file);
        SCOPED_TRACE(std::to_string(r.x1) + "," + std::to_string(r.y1));
        EXPECT_GE(r.left(), p.left);
        EXPECT_GE(r.top(), p.top);
        EXPECT_LT(r.right(), p.left + images[p.file].width);
        EXPECT_LT(r.bottom(), p.top + images[p.file].height);
        Screen alone(kW * kH, -1);
        drawOn(alone, images[p.file], p, p.left, p.top);
        // Both screens start at -1, so pixels nobody draws compare equal. The row's image must
        // also be part of the editor art, or its pixels would be absent here.
        const Screen all = editorScreen(false);
        int drawn = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // Counted because a region left empty on both screens would pass the comparison
                // below with -1 on each side.
                drawn += alone[y * kW + x] >= 0;
                EXPECT_EQ(alone[y * kW + x], all[y * kW + x]) << x << "," << y << " drawn over by another image";
            }
        EXPECT_GT(drawn, 0);
    }
}
