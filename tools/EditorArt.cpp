// The editor's panels: bottom menu bar, top banner, right panel with the tool
// buttons, brush sizes and tile panel. Every button is drawn exactly over the
// rectangle the program hit-tests (its first to its last pixel inside the strict
// bounds).
#include <cmath>
#include <iterator>
#include <string>

#include "ArtStyle.hpp"
#include "Artwork.hpp"
#include "Graphics.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

using namespace look;

namespace {

struct Box {
    int left, top, right, bottom;  // corners included
};

// The program's regions as the pixel rectangles the buttons are drawn on.
constexpr Box pixels(const Region& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }

// These boxes are computed from the layout at compile time, so a button moved there moves here
// too. Captions, grooves and plates below use fixed coordinates and have to be moved by hand.
constexpr Box kNew = pixels(layout::kNewButton);
constexpr Box kSave = pixels(layout::kSaveButton);
constexpr Box kOpen = pixels(layout::kOpenButton);
constexpr Box kExport = pixels(layout::kExportButton);
constexpr Box kImport = pixels(layout::kImportButton);
constexpr Box kExit = pixels(layout::kExitButton);
constexpr Box kNameField = pixels(layout::kStatusArea);

constexpr Box kTile16 = pixels(layout::kTile16Button);
constexpr Box kTile32 = pixels(layout::kTile32Button);
constexpr Box kTile48 = pixels(layout::kTile48Button);
constexpr Box kTileToggle = pixels(layout::kTileModeButton);

constexpr Box kPen = pixels(layout::kPenButton);
constexpr Box kRoundBrush = pixels(layout::kBrushButton);
constexpr Box kSpray = pixels(layout::kSprayButton);
constexpr Box kFill = pixels(layout::kFillButton);
constexpr Box kSelect = pixels(layout::kPointerModeButton);
constexpr Box kEraser = pixels(layout::kEraserButton);

// One box round both swatches. It takes its top-left corner from the primary and its bottom-right
// corner from the secondary, so it holds both only while they lie in that order.
constexpr Box kSwatches{layout::kPrimarySwatch.left(), layout::kPrimarySwatch.top(), layout::kSecondarySwatch.right(),
                        layout::kSecondarySwatch.bottom()};

// The + 1 suits drawings of even width. For a box from 10 to 33 the result is 22, and a 16-pixel
// icon starting at 22 - 8 = 14 ends at 29, with 4 pixels free on each side.
int centreX(const Box& b) { return (b.left + b.right + 1) / 2; }

void button(const Box& b) { drawButton(b.left, b.top, b.right, b.bottom); }

// ---- 16 x 16 icons ----------------------------------------------------------

constexpr int kInk = 16;

// A 16 x 16 icon built from a colour function; every empty pixel next to a
// coloured one (left, right, above, below) becomes the black outline.
template <typename ColorAt>
void drawOutlinedIcon(int x0, int y0, ColorAt colorAt) {
    // Holds the whole icon before anything is drawn, because the outline test also looks at the
    // neighbours to the right and below. A negative value means empty; index 0 counts as a colour.
    int cells[16][16];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) cells[y][x] = colorAt(x, y);
    // The range checks must come before the array read. Positions outside the grid count as empty,
    // and nothing is drawn there, so a coloured pixel on the edge of the grid has no outline on
    // that side.
    auto filled = [&](int x, int y) { return x >= 0 && y >= 0 && x < 16 && y < 16 && cells[y][x] >= 0; };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The cells are never changed here, so ink pixels do not count as filled and the
            // outline stays one pixel thick. Empty pixels without a coloured neighbour are not
            // drawn and keep the button face.
            if (cells[y][x] >= 0)
                PutPixel(x0 + x, y0 + y, cells[y][x]);
            else if (filled(x - 1, y) || filled(x + 1, y) || filled(x, y - 1) || filled(x, y + 1))
                PutPixel(x0 + x, y0 + y, kInk);
        }
}

// Coordinates along a tool lying from the lower left (a = -7.5) to the upper
// right (a = +7.5), and across it (p < 0 is the lit upper-left side); one
// pixel step moves either by a half.
struct Diagonal {
    double a, p;
};
// x - y and x + y - 15 always differ in parity, so when a is whole, p ends in .5, and the other
// way round. Pixel (15, 0) gives a = 7.5, p = 0; pixel (8, 8) gives a = 0, p = 0.5. The limits in
// the icons below lie between these half steps, so rounding can't flip a pixel.
Diagonal diagonalAt(int x, int y) { return {(x - y) / 2.0, (x + y - 15) / 2.0}; }

// Within a strip of |p| <= 0.6 only -0.5, 0 and 0.5 occur, which select lit, mid and shade in
// turn.
int shadeAcross(double p, int lit, int mid, int shade) { return p < -0.3 ? lit : (p > 0.3 ? shade : mid); }

// The parts are told apart by a alone, tested from the upper right end downwards, so the order of
// the tests matters: each one relies on the earlier ones having taken the higher values. Returning
// -1 leaves a pixel to the outline or the button face.
void pencilIcon(int x0, int y0) {
    drawOutlinedIcon(x0, y0, [](int x, int y) {
        const auto [a, p] = diagonalAt(x, y);
        if (a > 5.6 || a < -6.1) return -1;
        if (a >= -3.1) {  // body, ferrule and eraser
            if (std::fabs(p) > 0.6) return -1;
            if (a > 4.1) return shadeAcross(p, light(8), pastel(8), bright(7));
            if (a > 3.1) return shadeAcross(p, 29, 26, 24);
            return shadeAcross(p, pastel(12), bright(12), bright(11));
        }
        // The half width grows from 0 at a = -6.1 to 0.6 where the body starts. At a = -4 it is
        // 0.42, too narrow for p = 0.5, so the cone consists of the axis pixels at a = -5.5, -4.5
        // and -3.5.
        const double half = (a + 6.1) / 3.0 * 0.6;  // the sharpened cone
        if (std::fabs(p) > half + 0.01) return -1;
        // Of those, only a = -5.5 lies below -5.1 and becomes the point in index 22.
        return a < -5.1 ? 22 : shadeAcross(p, light(10), pastel(10), pastel(9));
    });
}

// Works like the pencil, from the handle down to the tip, but the ferrule and the tip are wider
// than the handle: their limits let p reach -1 and 1.
void roundBrushIcon(int x0, int y0) {
    drawOutlinedIcon(x0, y0, [](int x, int y) {
        const auto [a, p] = diagonalAt(x, y);
        if (a > 5.6) return -1;
        if (a > -1.1) {  // handle
            if (std::fabs(p) > 0.6) return -1;
            return shadeAcross(p, pastel(8), bright(8), dark(8));
        }
        if (a > -2.6) {  // ferrule
            if (std::fabs(p) > 1.1) return -1;
            return shadeAcross(p, 30, 27, 24);
        }
        // a round tip of bristles loaded with blue paint
        const double t = (a + 4.6) / 2.1;
        // The tip is an ellipse centred on a = -4.6, 2.1 long and 1.2 wide from its centre. At a =
        // -4.5 the half width is almost 1.2, so p = -1, 0 and 1 are drawn. Past the end 1 - t * t
        // is negative; without fmax the root would be NaN, the comparison below would be false,
        // and all pixels out there would be coloured.
        const double half = 1.2 * std::sqrt(std::fmax(0.0, 1.0 - t * t));
        if (std::fabs(p) > half + 0.05) return -1;
        return shadeAcross(p, light(22), bright(22), dark(23));
    });
}

// Key symbols are case-sensitive: 'b' is the bright and 'B' the dark shade of the same hue. The
// dots are not in the key, so the button face shows through.
void sprayIcon(int x, int y) {
    drawPixelMap(x, y,
                 {"................",
                  "r...............",
                  "..r.............",
                  "r...r..kkkk.....",
                  "..r...rkggk.....",
                  "r...r..kkkk.....",
                  "..r...kkkkkk....",
                  "r.....kcccck....",
                  ".....kkkkkkkk...",
                  ".....kmwmmmdk...",
                  ".....kbbbbbbk...",
                  ".....kBBBBBBk...",
                  ".....kmwmmmdk...",
                  ".....kmwmmmdk...",
                  ".....kmmmmddk...",
                  "......kkkkkk...."},
                 {{'k', kInk}, {'r', bright(9)}, {'g', 28}, {'c', bright(8)}, {'m', 27}, {'w', 30},
                  {'d', 24}, {'b', bright(9)}, {'B', dark(9)}});
}

// Unlike the diagonal tools, this icon gets no automatic outline; the 'k' pixels in the map are
// the outline and have to be kept closed by hand when the shape changes.
void fillIcon(int x, int y) {
    drawPixelMap(x, y,
                 {"................",
                  "......kkkk......",
                  ".....k....k.....",
                  "....k......k....",
                  "...kkkkkkkkkk...",
                  "...kbbbbbbbbk...",
                  "...kmbbbbbbmkb..",
                  "...kwmmmmmmdkbb.",
                  "...kwmmmmmmdkbb.",
                  "....kwmmmmdk.bb.",
                  "....kwmmmmdk.bb.",
                  "....kwmmmmdk..b.",
                  ".....kkkkkk...bb",
                  "..............bb",
                  "..............b.",
                  "................"},
                 {{'k', kInk}, {'b', bright(20)}, {'m', 27}, {'w', 30}, {'d', 24}});
}

// The tool buttons leave room for a 16 x 16 map, so the empty rows above and below place the shape
// in the middle.
void eraserIcon(int x, int y) {
    drawPixelMap(x, y,
                 {"................",
                  "................",
                  "........kkkkkkk.",
                  ".......kwwwwwwkk",
                  "......kwwwwwwkpk",
                  ".....kwwwwwwkppk",
                  "....kkkkkkkkpppk",
                  "....kwwwPPPkpppk",
                  "....kwwwPPPkppk.",
                  "....kwwwPPPkpk..",
                  "....kwwwPPPkk...",
                  "....kkkkkkkk....",
                  "................",
                  "................",
                  "................",
                  "................"},
                 {{'k', kInk}, {'w', 30}, {'p', pastel(8)}, {'P', light(8)}});
}

// The frame covers columns 0 to 12 and rows 1 to 11 of the icon. The arrow covers columns 6 to 13
// and rows 5 to 15 and is drawn last, so that it lies over the dashes.
void selectIcon(int x0, int y0) {
    // Marching ants round the region, and the arrow that sets its corners.
    for (int x = 0; x <= 12; ++x)
        for (int y : {1, 11}) PutPixel(x0 + x, y0 + y, ((x + y) / 2) % 2 ? 31 : kInk);
    // The colour depends only on x + y and changes every two pixels: sums 2 and 3 give white, 4
    // and 5 ink. The corners, which both loops draw, therefore get the same colour twice.
    for (int y = 1; y <= 11; ++y)
        for (int x : {0, 12}) PutPixel(x0 + x, y0 + y, ((x + y) / 2) % 2 ? 31 : kInk);
    // The white border in the map keeps the dark arrow visible against the dashes and the button
    // face.
    drawPixelMap(x0 + 6, y0 + 5,
                 {"w.......",
                  "ww......",
                  "wkw.....",
                  "wkkw....",
                  "wkkkw...",
                  "wkkkkw..",
                  "wkkkkkw.",
                  "wkkwwww.",
                  "wkw.....",
                  "ww......",
                  "w......."},
                 {{'k', kInk}, {'w', 31}});
}

// This and the other three menu icons are 16 columns by 14 rows, the size labelledButton leaves
// room for above the label. A taller map would run towards the text.
void newIcon(int x, int y) {
    drawPixelMap(x, y,
                 {"..kkkkkkkk......",
                  "..kwwwwwwkk.....",
                  "..kwwwwwwkgk....",
                  "..kwwwwwwkggk...",
                  "..kwwwwwwkkkkk..",
                  "..kwwwwwwwwwwk..",
                  "..kwwwwwwwwwwk..",
                  "..kwwwwwwwwwwk..",
                  "..kwwwwwwwwwwk..",
                  "..kwwwwwwwwwwk..",
                  "..kwwwwwwwwwwk..",
                  "..kwwwwwwwwwwk..",
                  "..kwwwwwwwwwwk..",
                  "..kkkkkkkkkkkk.."},
                 {{'k', kInk}, {'w', 30}, {'g', 26}});
}

// The light and dark areas are plain key colours, so a recolouring needs only the key at the end,
// not the rows.
void saveIcon(int x, int y) {
    drawPixelMap(x, y,
                 {".kkkkkkkkkkkkk..",
                  ".kbbwwwwwwwwbbk.",
                  ".kbbwllllllwbbk.",
                  ".kbbwwwwwwwwbbk.",
                  ".kbbwllllllwbbk.",
                  ".kbbwwwwwwwwbbk.",
                  ".kbbbbbbbbbbbbk.",
                  ".kbbbbbbbbbbbbk.",
                  ".kbbbmmmmmmbbbk.",
                  ".kbbbmmkkmmbbbk.",
                  ".kbbbmmkkmmbbbk.",
                  ".kbbbmmkkmmbbbk.",
                  ".kbbbmmmmmmbbbk.",
                  ".kkkkkkkkkkkkkk."},
                 {{'k', kInk}, {'b', dark(23)}, {'w', 30}, {'l', 26}, {'m', 27}});
}

void openIcon(int x, int y) {
    drawPixelMap(x, y,
                 {"................",
                  "................",
                  ".kkkkk..........",
                  ".kyyyyk.........",
                  ".kyyyyykkkkkkk..",
                  ".kyyyyyyyyyyyk..",
                  ".kyykkkkkkkkkkkk",
                  ".kyko.oooooooook",
                  ".kykoooooooooook",
                  ".kkoooooooooook.",
                  ".kkoooooooooook.",
                  ".kooooooooooook.",
                  ".kkkkkkkkkkkkk..",
                  "................"},
                 {{'k', kInk}, {'y', bright(11)}, {'o', pastel(11)}});
}

// Has no ink outline: the single colour stands directly on the button face.
void exitIcon(int x, int y) {
    drawPixelMap(x, y,
                 {".......rr.......",
                  "...rr..rr..rr...",
                  "..rr...rr...rr..",
                  ".rr....rr....rr.",
                  ".rr....rr....rr.",
                  "rr.....rr.....rr",
                  "rr............rr",
                  "rr............rr",
                  "rr............rr",
                  ".rr..........rr.",
                  ".rr..........rr.",
                  "..rr........rr..",
                  "...rrr....rrr...",
                  ".....rrrrrr....."},
                 {{'r', pastel(8)}});
}

// ---- panels -----------------------------------------------------------------

void labelledButton(const Box& b, const char* label, void (*icon)(int, int)) {
    // The face is a solid bar and has to come first, or it would cover the icon and the label.
    button(b);
    // Half of the 16-pixel icon width is taken off the centre. The 14 rows fill top + 7 to top +
    // 20, which leaves 7 rows free before the label at top + 28.
    icon(centreX(b) - 8, b.top + 7);
    smallTextCentred(centreX(b), b.top + 28, label, kButtonText);
}

void textButton(const Box& b, const char* label) {
    button(b);
    smallTextCentred(centreX(b), (b.top + b.bottom) / 2 - 3, label, kButtonText);
}

// The offset of 2 skips the two bevel rings, so a 16 x 16 icon exactly fills the face of a 20 x 20
// button. A smaller button would have its rim overdrawn.
void toolButton(const Box& b, void (*icon)(int, int)) {
    button(b);
    icon(b.left + 2, b.top + 2);
}

}  // namespace

void drawMenuBar() {
    // The name field and its caption. The plate starts below the left band
    // round the canvas, which the program repaints.
    drawPlate(4, 427, 143, 474);
    smallText(kNameField.left, 433, "File name", kHeading);
    // The rim lies one pixel outside the field. writeArtwork later blanks the field itself to the
    // transparent index, and the rim survives because it is not part of that area.
    drawWellAround(kNameField.left, kNameField.top, kNameField.right, kNameField.bottom);
    smallText(kNameField.left, 464, "click, then type", kDimLabel);

    // Starts two columns after the first plate ends at 143. Columns 144 and 145 are left undrawn,
    // keep the transparent index and so are not written to menu.PIK.
    drawPlate(146, 418, 406, 474);
    labelledButton(kNew, "New", newIcon);
    labelledButton(kSave, "Save", saveIcon);
    labelledButton(kOpen, "Open", openIcon);
    // A groove takes two columns, here 285 and 286. The two grooves split the buttons into file,
    // transfer and exit groups and must stay in the gaps between them.
    drawGrooveV(285, 423, 467);
    textButton(kExport, "Export");
    textButton(kImport, "Import");
    drawGrooveV(346, 423, 467);
    labelledButton(kExit, "Exit", exitIcon);
}

void drawBanner() {
    // These corners give 231 x 31 pixels, the rectangle that kImages in Artwork.cpp lists for
    // logo2.PIK. A change here has to be made there too, or the image is cut off or gets a
    // transparent edge.
    constexpr Box b{160, 3, 390, 33};
    static constexpr int kSky[] = {dark(21), dark(22), dark(23), dark(0), deep(0)};
    // The value runs from 0 in the top row to 1 in the bottom row. Row 18 gives 15/30 = 0.5, which
    // falls exactly on kSky[2]; rows between two colours mix them. The cast to double prevents an
    // integer division that would give 0 in all rows but the last.
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x)
            PutPixel(x, y, ditherRamp(kSky, 5, double(y - b.top) / (b.bottom - b.top), x, y));
    bevelFrame(b.left, b.top, b.right, b.bottom, pastel(22), kPanelDark);
    bevelFrame(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1, bright(22), deep(23));

    // A mosaic of palette squares at each end.
    static constexpr int kTiles[3][3] = {{bright(8), bright(12), bright(16)},
                                         {13, 31, bright(20)},
                                         {bright(0), bright(22), bright(10)}};
    for (int side = 0; side < 2; ++side) {
        // Three squares of 6 pixels with gaps of 1 are 20 pixels wide, hence the 20 taken off on
        // the right. The mosaics cover columns 168 to 187 and 362 to 381.
        const int x0 = side == 0 ? b.left + 8 : b.right - 8 - 20;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Reverses the columns on the right, so that the two mosaics mirror each other.
                const int col = side == 0 ? c : 2 - c;
                SetFillStyle(kSolidFill, kTiles[r][col]);
                Bar(x0 + 7 * c, 8 + 7 * r, x0 + 7 * c + 5, 8 + 7 * r + 5);
            }
    }
    const int cx = (b.left + b.right + 1) / 2;
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    // TextWidth measures in the current text style, so the style must be set before this line.
    const int tx = cx - TextWidth("Pixelmoor") / 2;
    // This call comes first because its shadow, at tx + 2, would otherwise darken letters already
    // drawn. It also leaves the font and colour 31 set, which the next line relies on.
    shadowedText(tx + 1, 7, "Pixelmoor", 31, kDefaultFont, 2);
    OutTextXY(tx, 7, "Pixelmoor");  // twice, one pixel apart: bold
    smallTextCentred(cx, 23, "256-colour paint", light(21));
}

void drawRightPanel() {
    // Fills the whole 115 x 480 rectangle of menu2.PIK. Everything else in this routine goes on
    // top of it, and writeArtwork then blanks the palette grid and the swatches for the program to
    // draw.
    drawPlate(525, 0, 639, 479);
    smallTextCentred(573, 5, "Colours", kHeading);

    smallTextCentred(580, 180, "Tools", kHeading);
    toolButton(kPen, pencilIcon);
    toolButton(kRoundBrush, roundBrushIcon);
    toolButton(kSpray, sprayIcon);
    toolButton(kFill, fillIcon);
    toolButton(kSelect, selectIcon);
    toolButton(kEraser, eraserIcon);
    // The boxes are held by reference, which is sound because they are constants at namespace
    // scope. The flag puts the name on the outer side of a button: left of the left column, right
    // of the right one.
    const struct {
        const Box& box;
        const char* name;
        bool left;
    } names[] = {{kPen, "Pen", true},      {kRoundBrush, "Brush", false}, {kSpray, "Spray", true},
                 {kFill, "Fill", false},   {kSelect, "Select", true},     {kEraser, "Eraser", false}};
    for (const auto& n : names) {
        // Both sides leave three free columns. A name 20 pixels wide beside a button starting at
        // 560 begins at 537 and ends at 556; on the other side the text starts at right + 4.
        const int y = n.box.top + 7;
        if (n.left)
            smallText(n.box.left - 3 - smallTextWidth(n.name), y, n.name, kLabel);
        else
            smallText(n.box.right + 4, y, n.name, kLabel);
    }

    // How the region selection works, between the tools and the sizes.
    drawGrooveH(531, 633, 266);
    static constexpr const char* kHint[] = {"Select: click two", "corners, then Export", "or Import.",
                                            "With # on, Export", "writes tiles."};
    // The lines stand at y = 272, 282, 292, 302 and 312, between the grooves at 266 and 322. The
    // count 5 must match kHint, and a sixth line would run into the lower groove. 582 is the
    // middle of the plate.
    for (int i = 0; i < 5; ++i) smallTextCentred(582, 272 + 10 * i, kHint[i], kDimLabel);
    drawGrooveH(531, 633, 322);

    // The colour swatches sit in a well; the program draws them.
    SetFillStyle(kSolidFill, kBackground);
    // Leaves a margin of 2 pixels in the background colour round the swatches, with the rim one
    // pixel further out. Only the swatches are blanked later, so the margin and any gap between
    // them stay in the image.
    Bar(kSwatches.left - 2, kSwatches.top - 2, kSwatches.right + 2, kSwatches.bottom + 2);
    drawWellAround(kSwatches.left - 2, kSwatches.top - 2, kSwatches.right + 2, kSwatches.bottom + 2);
    smallText(kSwatches.right + 6, 424, "Left", kLabel);
    smallText(kSwatches.right + 6, 454, "Right", kLabel);
}

void drawSizePanel() {
    drawPlate(517, 331, 639, 399);
    smallTextCentred(575, 337, "Sizes", kHeading);
    // The first row shows the small sizes as squares, the second as numbers.
    for (std::size_t i = 0; i < std::size(layout::kSizeButtons); ++i) {
        const Box b = pixels(layout::kSizeButtons[i].region);
        button(b);
        const int size = layout::kSizeButtons[i].size;
        // Rounds down in a box of even width, so the sizes of the square below are counted from
        // the left one of the two middle pixels.
        const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        if (i < 5) {
            SetFillStyle(kSolidFill, kButtonText);
            // The halves add up to the exact size for odd and even values: size 4 runs from cx - 1
            // to cx + 2, size 5 from cx - 2 to cx + 2, and size 1 is the single pixel at cx.
            Bar(cx - (size - 1) / 2, cy - (size - 1) / 2, cx + size / 2, cy + size / 2);
        } else {
            smallTextCentred(cx + 1, cy - 3, std::to_string(size), kButtonText);
        }
    }
}

void drawTileButtons() {
    drawPlate(416, 418, 522, 474);
    // The heading is centred on the 32 button to stand over the whole group, so it is only in the
    // middle while that button is the middle one of the three.
    smallTextCentred(centreX(kTile32), 426, "Tile size", kHeading);
    smallTextCentred(centreX(kTileToggle), 426, "Grid", kHeading);
    textButton(kTile16, "16");
    textButton(kTile32, "32");
    textButton(kTile48, "48");
    // Only the rim: the program draws the "#" in the middle, in the colour of the mode.
    drawButtonRim(kTileToggle.left, kTileToggle.top, kTileToggle.right, kTileToggle.bottom);
}

}  // namespace pixelmoor
