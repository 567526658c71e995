/*
 * Writes rectangles of the screen to raster files, one record per pixel, and paints such a file
 * back onto the screen. exportTiles sets the region and file name in the editor state for each
 * tile and calls exportRegion, so both are left at the last tile's values. Errors while writing or
 * reading go through checkWrite or the check lambda, which release the file before runError;
 * callers then stop at programEnded. A file that cannot be opened for import just gives a status
 * message.
 */
#include "RasterExport.hpp"

#include <cstdio>

#include "CanvasFrame.hpp"
#include "Directories.hpp"
#include "Drawings.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "NameEntry.hpp"
#include "RasterFile.hpp"
#include "ScreenLayout.hpp"
#include "Runtime.hpp"
#include "WorkFileNames.hpp"

namespace pixelmoor {

namespace {

const std::string kRasterFolder = rasterFolder;

std::string placeOf(const std::string& name) { return kRasterFolder + "/" + name; }

// False when the write failed: the file is dropped and the program ends.
bool checkWrite(RasterWriter& exportFile, int errnoValue, const char* verb, const std::string& name) {
    // Zero means success, so each raster call can be passed straight in as an argument.
    if (!errnoValue) return true;
    abandonRaster(exportFile);
    runError(ioError(errnoValue, IoOperation::Write, name), std::string(verb) + " " + placeOf(name));
    return false;
}

}  // namespace

void exportRegion(const EditorState& editor) {
    const std::string& name = editor.fileName;
    if (programEnded()) return;
    RasterWriter exportFile;
    inFolder(kRasterFolder, [&] {
        if (int e = createRaster(exportFile, name, WriteMode::ReplaceDurably)) runError(ioError(e, IoOperation::Create, name), "create " + placeOf(name));
    });
    // A failed create has already been reported inside the folder callback; this keeps the header
    // from being written to a file that was not opened.
    if (programEnded()) return;
    const int x1 = editor.regionX1, y1 = editor.regionY1, x2 = editor.regionX2, y2 = editor.regionY2;
    if (!checkWrite(exportFile, writeHeader(exportFile, x2 - x1, y2 - y1), "write", name)) return;
    const Framebuffer& s = screen();
    // Both edges belong to the region: x1 = 10 and x2 = 12 put 2 in the header and give columns 0,
    // 1 and 2. Records go column by column, with coordinates relative to the top left corner.
    for (int e = 0; e <= x2 - x1; ++e) {
        const int x = x1 + e;
        for (int f = 0; f <= y2 - y1; ++f) {
            const int y = y1 + f;
            // As unsigned, a negative coordinate becomes a huge number, so one comparison rejects
            // both sides. Pixels off the screen are written as index 0.
            const int index = (unsigned(x) < unsigned(kScreenWidth) && unsigned(y) < unsigned(kScreenHeight)) ? s.pixels[y * kScreenWidth + x] : 0;
            if (!checkWrite(exportFile, writeRecord(exportFile, e, f, index), "write", name)) return;
        }
    }
    checkWrite(exportFile, closeRaster(exportFile), "close", name);
}

void exportTiles(EditorState& editor, const FrameImages& frame) {
    const layout::TileGrid grid = layout::tileGrid(editor.tileSize);
    if (grid.rows == 0) {
        // Tile mode before any tile size was chosen: there is nothing to cut.
        showStatusMessage(frame, "No tile size!", 40);
        return;
    }
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            // Two digits each, so that no two tiles share a name.
            char row[12], column[12];
            std::snprintf(row, sizeof row, "%02d", r + 1);
            std::snprintf(column, sizeof column, "%02d", c + 1);
            editor.tileRowText = row;
            editor.tileColumnText = column;
            // Row 0, column 1 gives "tile0102.pik". Unpadded, row 1 column 11 and row 11 column 1
            // would both be "tile111.pik".
            editor.fileName = "tile" + editor.tileRowText + editor.tileColumnText + ".pik";
            const Region cell = grid.cell(r, c);
            editor.regionX1 = std::int16_t(cell.left());
            editor.regionX2 = std::int16_t(cell.right());
            editor.regionY1 = std::int16_t(cell.top());
            editor.regionY2 = std::int16_t(cell.bottom());
            exportRegion(editor);
            if (programEnded()) return;
        }
    // The file buttons now act on the last tile's name: show it.
    showFileName(frame, editor);
}

void importImage(const EditorState& editor, const FrameImages& frame) {
    const std::string& name = editor.fileName;
    RasterReader importFile;
    // Why it fails does not matter here: the program says kFileNotFound either way.
    const auto open = [&] { return ioError(openRaster(importFile, name, kPaintDialect), IoOperation::Open, name); };
    const IoError opened = tryInFolder(kRasterFolder, open);
    if (programEnded()) return;
    if (failed(opened)) {
        showStatusMessage(frame, kFileNotFound, 40);
        return;
    }
    // False when the reading failed: the file is closed and the program ends.
    auto check = [&](IoError e) {
        if (!failed(e)) return true;
        closeRaster(importFile);
        runError(e, "read " + placeOf(name));
        return false;
    };
    if (!check(skipHeader(importFile))) return;
    const int ax = editor.regionX1, ay = editor.regionY1;
    RasterRecord rec;
    while (!atEnd(importFile)) {
        if (!check(readRecord(importFile, rec))) return;
        // Record coordinates count from the region's top left corner; records beyond the import
        // size are read but not drawn.
        if (rec.x < layout::kImportWidth && rec.y < layout::kImportHeight) PutPixel(ax + rec.x, ay + rec.y, rec.index);
    }
    if (!check(importFile.error)) return;
    restoreCanvasFrame(frame);
    closeRaster(importFile);
}

}  // namespace pixelmoor
