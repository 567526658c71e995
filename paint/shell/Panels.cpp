/*
 * Draws the editor's panels from raster images and direct graphics calls, and the readout that
 * follows the pointer. Positions come from the layout, so drawing and layout share one set of
 * numbers. The functions also share the graphics state: a colour, fill or text style set in one
 * stays in force for the next.
 */
#include "Panels.hpp"

#include <charconv>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "RegionDrawing.hpp"
#include "ResourceImages.hpp"
#include "ScreenActions.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

namespace {

void drawArt(layout::Art a) {
    const layout::ArtPlacement& at = layout::art(a);
    drawRasterFile(at.file, at.left, at.top, at.transparent);
}

}  // namespace

void drawMenus() {
    SetFillStyle(kSolidFill, 19);
    FloodFill(0, 0, 19);
    drawArt(layout::Art::Menu);
    drawArt(layout::Art::Banner);
}

void drawSidePanel() {
    drawArt(layout::Art::RightPanel);
    SetColor(26);
    SetFillStyle(kSolidFill, 19);
    // The frame lies on the grid's strict bounds.
    const Region& grid = layout::kPaletteGrid;
    Bar(grid.x1, grid.y1, grid.x2, grid.y2);
    Rectangle(grid.x1, grid.y1, grid.x2, grid.y2);
    for (int row = 0; row <= 16; ++row)
        for (int column = 1; column <= 15; ++column) {
            // Cells are numbered from 1: row 0, column 1 gives colour 1 and row 16, column 15
            // gives 255. Colour 0 has no cell.
            SetFillStyle(kSolidFill, 15 * row + column);
            bar(layout::paletteCell(15 * row + column));
        }
    SetFillStyle(kSolidFill, 29);
    const Region& canvas = layout::kCanvas;
    Bar3D(canvas.left(), canvas.top(), canvas.right(), canvas.bottom(), 0, true);
    drawArt(layout::Art::Sizes);
}

void drawTilePanel(const EditorState& editor) {
    drawArt(layout::Art::TileButtons);
    SetColor(editor.tileMode ? 46 : 40);
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    OutTextXY(layout::kTileGlyphX, layout::kTileGlyphY, "#");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    // drawReadout sets neither colour nor text style for its text, so the large glyph's settings
    // must not be left behind.
    SetColor(15);
}

void drawTileGrid(EditorState& editor, int size, int color) {
    // Stored before the check for an empty grid, so a size without any rows still becomes the
    // editor's.
    editor.tileSize = std::uint8_t(size);
    const layout::TileGrid grid = layout::tileGrid(size);
    if (grid.rows == 0) return;
    SetColor(color);
    for (int i = 0; i < grid.rows; ++i)
        for (int j = 0; j < grid.columns; ++j) {
            const Region cell = grid.cell(i, j);
            Rectangle(cell.x1, cell.y1, cell.x2, cell.y2);
        }
    SetColor(15);
}

namespace {

// Label followed by a decimal number, without allocating.
void labelled(int y, const char* label, int value) {
    // The longest label used here has 3 characters and an int needs at most 11, so 14 of the 16
    // bytes are filled. The length is passed along, so no closing zero is written.
    char text[16];
    char* p = text;
    while (*label) *p++ = *label++;
    p = std::to_chars(p, text + sizeof text, value).ptr;
    OutTextXY(10, y, std::string_view(text, std::size_t(p - text)));
}

}  // namespace

void drawReadout(const EditorState& editor, int x, int y) {
    // Read before the bars are filled: with the pointer over the readout, the pixel would
    // otherwise already be the background's 19.
    const int under = GetPixel(x, y);
    SetFillStyle(kSolidFill, 19);
    bar(layout::kReadoutTop);
    bar(layout::kReadoutBottom);
    labelled(3, "x:", x);
    labelled(13, "y:", y);
    labelled(23, "c1:", editor.primaryColor);
    labelled(33, "c2:", editor.secondaryColor);
    labelled(43, "", under);
}

}  // namespace pixelmoor
