/*
 * Moves stroke records between the work file tempf.buf and a drawing in the images folder, one
 * record at a time through the shared drawingFile.
 */
#include "Drawings.hpp"

#include "CanvasFrame.hpp"
#include "Directories.hpp"
#include "ToolTable.hpp"
#include "EditorState.hpp"

namespace pixelmoor {

namespace {
TextFile compactedCopy;
TextFile drawingFile;
const std::string kDrawingsFolder = "../images";
}  // namespace

void saveDrawing() {
    Assign(compactedCopy, "tempf.buf");
    Reset(compactedCopy);
    inFolder(kDrawingsFolder, [] {
        Assign(drawingFile, editor.fileName, kDrawingsFolder + "/" + editor.fileName);
        Rewrite(drawingFile, WriteMode::ReplaceSafely);
    });
    while (!Eof(compactedCopy)) writeStroke(drawingFile, readStroke(compactedCopy));
    // Closed before tempf.buf is erased, so the source strokes outlast the writing of the drawing.
    Close(drawingFile);
    Close(compactedCopy);
    Erase(compactedCopy);
}

void openDrawing() {
    Assign(drawingFile, editor.fileName, kDrawingsFolder + "/" + editor.fileName);
    // A drawing that does not open leaves before any stroke is appended or drawn.
    if (failed(tryInFolder(kDrawingsFolder, [] { return tryReset(drawingFile); }))) {
        showStatusMessage("File not found!", 64);
        return;
    }
    while (!Eof(drawingFile)) {
        const StrokeRecord r = readStroke(drawingFile);
        appendStroke(r);
        replayStroke(r);
    }
    redrawCanvasFrame(true);
    Close(drawingFile);
}

void replayStroke(const StrokeRecord& r) {
    // A record whose tool is not in the table draws nothing, though openDrawing has already
    // appended it.
    if (const ToolInfo* tool = toolOf(r.tool)) tool->replay(r.x, r.y, r.brushSize, r.paintColor, r.otherColor);
}

}  // namespace pixelmoor
