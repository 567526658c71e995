#include "MainLoop.hpp"

#include "CanvasFrame.hpp"
#include "Drawings.hpp"
#include "NameEntry.hpp"
#include "RasterExport.hpp"
#include "RegionSelection.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "MouseService.hpp"
#include "Painting.hpp"
#include "Panels.hpp"
#include "PointerSprite.hpp"
#include "ProgramContext.hpp"
#include "Runtime.hpp"
#include "ScreenActions.hpp"
#include "ScreenLayout.hpp"
#include "Selection.hpp"
#include "StopSignals.hpp"
#include "StrokeLog.hpp"
#include "Timing.hpp"
#include "UndoHistory.hpp"

namespace pixelmoor {

using namespace layout;

namespace {

bool inside(const ProgramContext& p, const Region& r) { return r.contains(p.pointer.x, p.pointer.y); }

// A latched region: acts on a left press while the latch is off, and sets it.
bool latchedPress(ProgramContext& p, const Region& r) {
    if (!inside(p, r) || !p.pointer.leftButton || p.editor.pressLatch) return false;
    p.editor.pressLatch = true;
    return true;
}

// Also only for a press that began on the region.
bool actionPress(ProgramContext& p, const Region& r) {
    return r.contains(p.editor.pressX, p.editor.pressY) && latchedPress(p, r);
}

// Desktops take two clicks this close in time and place as one double-click.
constexpr std::uint64_t kDoubleClickMillis = 1000;
constexpr int kDoubleClickDistance = 5;

bool restOfStartDoubleClick(const ProgramContext& p) {
    const int dx = p.pointer.x - p.editor.startClickX, dy = p.pointer.y - p.editor.startClickY;
    return p.editor.startClickX >= 0 && p.device.clockMillis() - p.editor.startClickMillis < kDoubleClickMillis &&
           dx <= kDoubleClickDistance && dx >= -kDoubleClickDistance && dy <= kDoubleClickDistance &&
           dy >= -kDoubleClickDistance;
}

void drawTileIndicator(const ProgramContext& p) {
    SetColor(p.editor.tileMode ? 50 : 4);
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    OutTextXY(layout::kTileGlyphX, layout::kTileGlyphY, "#");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    SetColor(15);
}

// Puts back the area under the pointer before drawing that may reach under it,
// so that the next restore does not undo the drawing.
void liftSprite(ProgramContext& p) {
    p.editor.spriteSaved = false;
    restoreUnderPointer(p.sprite, p.editor, p.editor.lastX, p.editor.lastY);
}

// The log reaches the file at the end of every press and at least once a second
// while a button is held, so a kill loses at most the last second of painting.
void keepLogCurrent(ProgramContext& p) {
    if (!strokesPending(p.log)) return;
    const std::uint64_t now = p.device.clockMillis();
    if ((p.pointer.leftButton || p.pointer.rightButton) && now - p.lastLogFlush < 1000) return;
    flushStrokeLog(p.log);
    p.lastLogFlush = now;
}

// Grid colour of the tile-size buttons: its own colour in tile mode, else
// whatever lies inside the canvas, which paints an old grid over.
int tileGridColor(const ProgramContext& p) { return p.editor.tileMode ? 193 : GetPixel(50, 50); }

// Which press a row's action takes, the pointer over its region.
bool accepts(ProgramContext& p, const ScreenAction& row) {
    const Region& r = row.region;
    const bool either = p.pointer.leftButton || p.pointer.rightButton;
    switch (row.press) {
    case Press::Held: return inside(p, r) && p.pointer.leftButton;
    case Press::EitherHeld: return inside(p, r) && either;
    case Press::EitherFree: return inside(p, r) && either && !p.editor.pressLatch;
    case Press::Latched: return latchedPress(p, r);
    case Press::BeganOn: return actionPress(p, r);
    case Press::HeldBeganOn: return inside(p, r) && p.pointer.leftButton && r.contains(p.editor.pressX, p.editor.pressY);
    case Press::EveryPass: return true;
    }
    return false;
}

bool testedNow(const ProgramContext& p, When when) {
    switch (when) {
    case When::Painting: return !p.editor.pointerMode;
    case When::Selecting: return p.editor.pointerMode;
    case When::Always: return true;
    }
    return false;
}

void chooseTool(ProgramContext& p, const ScreenAction& row) { p.editor.tool = row.tool; }
void chooseSize(ProgramContext& p, const ScreenAction& row) { p.editor.brushSize = std::uint8_t(row.value); }
void chooseColor(ProgramContext& p, const ScreenAction&) { pickColor(p.editor, p.pointer); }

void paintStroke(ProgramContext& p, const ScreenAction&) {
    liftSprite(p);
    if (!stepOpen(p.undo)) beginStep(p.undo, p.log, p.editor, StepKind::Paint);
    paintAtPointer(p);
}

void enterName(ProgramContext& p, const ScreenAction&) {
    liftSprite(p);
    enterFileName(p.editor, p.frame, p.device);
    // The entry read no pointer: a press after it is a new one.
    p.editor.leftWasDown = false;
}

void save(ProgramContext& p, const ScreenAction&) {
    compactStrokeLog(p.log);
    saveDrawing(p.editor.fileName);
    if (!programEnded()) p.device.filesChanged();
}

void exportFiles(ProgramContext& p, const ScreenAction&) {
    flushStrokeLog(p.log);
    if (p.editor.tileMode) {
        exportTiles(p.editor, p.frame);
    } else {
        exportRegion(p.editor);
    }
    if (!programEnded()) p.device.filesChanged();
}

void importPicture(ProgramContext& p, const ScreenAction&) {
    flushStrokeLog(p.log);
    beginStep(p.undo, p.log, p.editor, StepKind::Import);
    importImage(p.editor, p.frame);
    endStep(p.undo, p.log);
}

void openFile(ProgramContext& p, const ScreenAction&) {
    flushStrokeLog(p.log);
    beginStep(p.undo, p.log, p.editor, StepKind::Open);
    openDrawing(p.log, p.frame, p.editor, p.device);
    endStep(p.undo, p.log);
}

void startNew(ProgramContext& p, const ScreenAction&) {
    beginStep(p.undo, p.log, p.editor, StepKind::New);
    newDrawingSequence(p);
    endStep(p.undo, p.log);
    if (!programEnded()) p.device.filesChanged();  // the emptied log
}

void toggleTileMode(ProgramContext& p, const ScreenAction&) { p.editor.tileMode = !p.editor.tileMode; }
void tileGrid(ProgramContext& p, const ScreenAction& row) { drawTileGrid(p.editor, row.value, tileGridColor(p)); }
void startSelection(ProgramContext& p, const ScreenAction&) { p.editor.pointerMode = true; }

// Two clicks on the canvas band set the region's corners and end the selection.
void placeCorner(ProgramContext& p, const ScreenAction& row) {
    pollPointer(p);
    if (latchedPress(p, row.region)) {
        liftSprite(p);
        if (p.editor.firstCornerSet && !p.editor.secondCornerSet) selectRegionCorner(p.editor, p.pointer, 2);
        if (!p.editor.firstCornerSet) selectRegionCorner(p.editor, p.pointer, 1);
    }
    if (p.editor.firstCornerSet && p.editor.secondCornerSet) {
        p.editor.pointerMode = false;
        p.editor.firstCornerSet = false;
        p.editor.secondCornerSet = false;
    }
}

void requestExit(ProgramContext& p, const ScreenAction&) { p.editor.quitRequested = true; }

struct Binding {
    Act act;
    void (*run)(ProgramContext& p, const ScreenAction& row);
};
constexpr Binding kBindings[] = {
    {Act::ChooseTool, chooseTool},
    {Act::ChooseSize, chooseSize},
    {Act::PickColor, chooseColor},
    {Act::Paint, paintStroke},
    {Act::EnterName, enterName},
    {Act::Save, save},
    {Act::Export, exportFiles},
    {Act::Import, importPicture},
    {Act::Open, openFile},
    {Act::New, startNew},
    {Act::ToggleTileMode, toggleTileMode},
    {Act::TileGrid, tileGrid},
    {Act::PointerMode, startSelection},
    {Act::PlaceCorner, placeCorner},
    {Act::Exit, requestExit},
};

constexpr bool everyActionBound() {
    if (std::size(kBindings) != std::size_t(Act::Count)) return false;
    for (std::size_t i = 0; i < std::size(kBindings); ++i)
        if (std::size_t(kBindings[i].act) != i) return false;
    return true;
}
static_assert(everyActionBound(), "a row's action is found by its number");

}  // namespace

void pollPointer(ProgramContext& p) {
    readPointer(p.pointer);
    if (!p.editor.spriteSaved) drawReadout(p.editor, p.pointer.x, p.pointer.y);
    chooseCursor(p.editor, p.pointer);
    if (!p.pointer.leftButton) p.editor.pressLatch = false;
    if (p.pointer.leftButton && !p.editor.leftWasDown) {
        p.editor.pressX = p.pointer.x;
        p.editor.pressY = p.pointer.y;
        if (restOfStartDoubleClick(p)) {
            p.editor.pressLatch = true;
            p.editor.pressX = p.editor.pressY = -1;
        }
    }
    p.editor.leftWasDown = p.pointer.leftButton != 0;
}

void resetRegion(EditorState& editor) {
    const EditorState start;
    editor.pointerMode = start.pointerMode;
    editor.regionX1 = start.regionX1;
    editor.regionY1 = start.regionY1;
    editor.regionX2 = start.regionX2;
    editor.regionY2 = start.regionY2;
    editor.firstCornerSet = start.firstCornerSet;
    editor.secondCornerSet = start.secondCornerSet;
}

void newDrawingSequence(ProgramContext& p) {
    p.editor.pressLatch = true;
    ClearDevice();
    clearStrokeLog(p.log);
    drawMenus();
    drawSidePanel();
    resetRegion(p.editor);
    drawTilePanel(p.editor);
    showFileName(p.frame, p.editor);
}

void editorPass(ProgramContext& p) {
    pollPointer(p);
    drawTileIndicator(p);
    undoKeysPass(p);
    // Every action acts on a press; a glyph resting on the screen goes first, so
    // nothing draws under it or reads its pixels.
    if (!p.editor.pointerMode && p.editor.spriteSaved && (p.pointer.leftButton || p.pointer.rightButton)) liftSprite(p);
    for (const ScreenAction& row : kScreenActions) {
        // A run-time error in the undo keys or an earlier row: no later row acts.
        if (programEnded()) return;
        if (testedNow(p, row.when) && accepts(p, row)) kBindings[std::size_t(row.act)].run(p, row);
    }
    // Tested before the exit button's pass ends: a window closed in the same pass keeps the log.
    if (endRequested()) p.stopped = true;
    keepLogCurrent(p);
}

void editorLoop(ProgramContext& p) {
    p.lastLogFlush = p.device.clockMillis();
    p.stopped = endRequested();
    resetUndoKeys(p.undo);
    while (!p.editor.quitRequested && !p.stopped && !programEnded()) {
        editorPass(p);
        // A run-time error in the pass: nothing more is drawn or shown.
        if (programEnded()) return;
        const bool moved = showSprite(p.sprite, p.editor, p.pointer);
        Delay(0);  // the pass's one wait: the screen is shown with the glyph, the next reading comes
        if (moved) eraseMovedSprite(p.sprite, p.editor);
    }
}

bool stopRequested(const ProgramContext& p) { return p.stopped; }

void exitSequence(ProgramContext& p) {
    setPointerLimits(p.pointer, kWholeScreen);
    releaseSpriteBuffer(p.sprite);
    releaseFrameStrips(p.frame);
    ClearDevice();
    CloseGraph();
    removeStrokeLog(p.log);
}

int endKeepingLog(ProgramContext& p) {
    setPointerLimits(p.pointer, kWholeScreen);
    releaseSpriteBuffer(p.sprite);
    releaseFrameStrips(p.frame);
    if (graphicsReady()) {
        ClearDevice();
        CloseGraph();
    }
    // Flushed and kept: the next start-up recovers it.
    if (p.log.file.mode != TextFile::Mode::Closed) Close(p.log.file);
    const int signo = stopSignalReceived();
    return signo != 0 ? 128 + signo : 0;
}

}  // namespace pixelmoor
