#pragma once

namespace pixelmoor {
// Every place on the editor's and the logo screen's 640 x 480 screen that the
// program hit-tests or that the artwork must match, in one table. A region has
// strict bounds, x1 < x < x2 and y1 < y < y2, as the hit tests use them; its
// drawn pixels run from x1 + 1 to x2 - 1 and y1 + 1 to y2 - 1.

struct Region {
    int x1, x2, y1, y2;

    constexpr bool contains(int x, int y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
    // The first and last pixels inside, corners included.
    constexpr int left() const { return x1 + 1; }
    constexpr int right() const { return x2 - 1; }
    constexpr int top() const { return y1 + 1; }
    constexpr int bottom() const { return y2 - 1; }
    constexpr int centreX() const { return (x1 + x2) / 2; }
    constexpr int centreY() const { return (y1 + y2) / 2; }
};

// The region whose pixels are left..right, top..bottom (corners included).
constexpr Region pixelsOf(int left, int top, int right, int bottom) { return {left - 1, right + 1, top - 1, bottom + 1}; }

namespace layout {

// The whole screen, and where the pointer may go on the logo screen and in the editor.
inline constexpr Region kWholeScreen = pixelsOf(0, 0, 639, 479);
inline constexpr Region kPointerArea = pixelsOf(10, 10, 614, 458);

// The logo screen.
inline constexpr Region kStartButton{280, 357, 400, 442};

// The canvas (colour 29 when empty) and the band inside it where painting and
// region corners act.
inline constexpr Region kCanvas = pixelsOf(45, 45, 505, 405);
inline constexpr Region kCanvasBand{50, 500, 50, 400};

// The strips around the canvas that a large brush may paint over: kept at
// start-up, put back as the pointer nears them.
inline constexpr Region kTopStrip = pixelsOf(45, 23, 524, 44);
inline constexpr Region kBottomStrip = pixelsOf(45, 406, 535, 436);
inline constexpr Region kRightStrip = pixelsOf(506, 25, 536, 436);
// The bars cleared around the canvas's edge before its outline is redrawn.
inline constexpr Region kFrameBars[] = {
    pixelsOf(45, 34, 515, 44), pixelsOf(20, 35, 44, 425), pixelsOf(45, 406, 505, 416), pixelsOf(506, 25, 516, 416)};
// The pointer rows and column past which a brush larger than 15 reaches a strip.
inline constexpr int kNearTopStrip = 61, kNearBottomStrip = 389, kNearRightStrip = 491;

// Right panel.
inline constexpr Region kPaletteGrid{526, 620, 18, 174};
// Palette colour 15 * row + column (column 1..15, row 0..16) fills this cell.
constexpr Region paletteCell(int index) {
    const int row = (index - 1) / 15, column = index - 15 * row;
    return pixelsOf(522 + 6 * column, 20 + 9 * row, 528 + 6 * column, 28 + 9 * row);
}
inline constexpr Region kPenButton{558, 579, 191, 212};
inline constexpr Region kBrushButton{580, 601, 191, 212};
inline constexpr Region kSprayButton{558, 579, 214, 235};
inline constexpr Region kFillButton{580, 601, 214, 235};
inline constexpr Region kEraserButton{580, 601, 237, 258};
inline constexpr Region kPointerModeButton{558, 579, 237, 258};

struct SizeButton {
    Region region;
    int size;
};
inline constexpr SizeButton kSizeButtons[] = {
    {{520, 540, 350, 370}, 1},  {{542, 562, 350, 370}, 2},  {{564, 584, 350, 370}, 3},
    {{586, 606, 350, 370}, 4},  {{608, 630, 350, 370}, 5},  {{520, 540, 374, 394}, 7},
    {{542, 562, 374, 394}, 10}, {{564, 584, 374, 394}, 15}, {{586, 606, 374, 394}, 20},
    {{608, 630, 374, 394}, 25},
};

// The colour swatches below the panel: the secondary lies under the primary.
inline constexpr Region kPrimarySwatch = pixelsOf(540, 420, 570, 450);
inline constexpr Region kSecondarySwatch = pixelsOf(555, 435, 585, 465);

// Bottom menu bar.
inline constexpr Region kNameField{20, 130, 445, 460};
inline constexpr Region kStatusArea = pixelsOf(20, 445, 130, 460);
inline constexpr Region kNewButton{154, 194, 422, 468};
inline constexpr Region kSaveButton{196, 234, 422, 468};
inline constexpr Region kOpenButton{238, 276, 422, 468};
inline constexpr Region kExportButton{296, 336, 422, 444};
inline constexpr Region kImportButton{296, 336, 445, 468};
inline constexpr Region kExitButton{358, 398, 422, 468};
inline constexpr Region kTile16Button{425, 445, 445, 465};
inline constexpr Region kTile32Button{450, 470, 445, 465};
inline constexpr Region kTile48Button{475, 495, 445, 465};
inline constexpr Region kTileModeButton{500, 520, 445, 465};

// The `#` glyph beside the tile buttons, its colour telling the tile mode.
inline constexpr int kTileGlyphX = 503, kTileGlyphY = 449;
// Where the status messages and the typed name begin.
inline constexpr int kStatusTextX = 25, kStatusTextY = 447;
inline constexpr int kNameTextX = 20, kNameTextY = 447;

// An imported picture keeps only its pixels left of x = 460 and above y = 360,
// counted from its own origin.
inline constexpr int kImportWidth = 460, kImportHeight = 360;

// The tile grid of one tile size: whole cells from the canvas's first pixel
// inside its outline. A cell's region is bounded by its grid lines, so its
// drawn pixels are the tile's own.
struct TileGrid {
    int size = 0, rows = 0, columns = 0;  // no rows: not a tile size
    int originX = 0, originY = 0;
    constexpr Region cell(int row, int column) const {
        return {originX + size * column, originX + size * (column + 1), originY + size * row, originY + size * (row + 1)};
    }
};
constexpr TileGrid tileGrid(int size) {
    TileGrid g;
    if (size != 16 && size != 32 && size != 48) return g;
    g.size = size;
    g.originX = kCanvas.left() + 1;
    g.originY = kCanvas.top() + 1;
    g.columns = (kCanvas.right() - g.originX) / size;
    g.rows = (kCanvas.bottom() - g.originY) / size;
    return g;
}

// The readout box at the top left: two rectangles.
inline constexpr Region kReadoutTop = pixelsOf(0, 0, 60, 40);
inline constexpr Region kReadoutBottom = pixelsOf(0, 40, 40, 50);

}  // namespace layout

}  // namespace pixelmoor
