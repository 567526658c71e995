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

bool inside(const Region& r) { return r.contains(pointer.x, pointer.y); }

// A latched region: acts on a left press while the latch is off, and sets it.
bool latchedPress(const Region& r) {
    if (!inside(r) || !pointer.leftButton || editor.pressLatch) return false;
    editor.pressLatch = true;
    return true;
}

// Also only for a press that began on the region.
bool actionPress(const Region& r) { return r.contains(editor.pressX, editor.pressY) && latchedPress(r); }

// Desktops take two clicks this close in time and place as one double-click.
constexpr std::uint64_t kDoubleClickMillis = 1000;
constexpr int kDoubleClickDistance = 5;

bool restOfStartDoubleClick() {
    const int dx = pointer.x - editor.startClickX, dy = pointer.y - editor.startClickY;
    return editor.startClickX >= 0 && device().clockMillis() - editor.startClickMillis < kDoubleClickMillis &&
           dx <= kDoubleClickDistance && dx >= -kDoubleClickDistance && dy <= kDoubleClickDistance &&
           dy >= -kDoubleClickDistance;
}

void drawTileIndicator() {
    SetColor(editor.tileMode ? 50 : 4);
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    OutTextXY(layout::kTileGlyphX, layout::kTileGlyphY, "#");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    SetColor(15);
}

// Puts back the area under the pointer before drawing that may reach under it,
// so that the next restore does not undo the drawing.
void liftSprite(const PointerSprite& sprite) {
    editor.spriteSaved = false;
    restoreUnderPointer(sprite, editor.lastX, editor.lastY);
}

// The log reaches the file at the end of every press and at least once a second
// while a button is held, so a kill loses at most the last second of painting.
void keepLogCurrent(ProgramContext& p) {
    if (!strokesPending(p.log)) return;
    const std::uint64_t now = p.device.clockMillis();
    if ((pointer.leftButton || pointer.rightButton) && now - p.lastLogFlush < 1000) return;
    flushStrokeLog(p.log);
    p.lastLogFlush = now;
}

// Grid colour of the tile-size buttons: its own colour in tile mode, else
// whatever lies inside the canvas, which paints an old grid over.
int tileGridColor() { return editor.tileMode ? 193 : GetPixel(50, 50); }

// Which press a row's action takes, the pointer over its region.
bool accepts(const ScreenAction& row) {
    const Region& r = row.region;
    const bool either = pointer.leftButton || pointer.rightButton;
    switch (row.press) {
    case Press::Held: return inside(r) && pointer.leftButton;
    case Press::EitherHeld: return inside(r) && either;
    case Press::EitherFree: return inside(r) && either && !editor.pressLatch;
    case Press::Latched: return latchedPress(r);
    case Press::BeganOn: return actionPress(r);
    case Press::HeldBeganOn: return inside(r) && pointer.leftButton && r.contains(editor.pressX, editor.pressY);
    case Press::EveryPass: return true;
    }
    return false;
}

bool testedNow(When when) {
    switch (when) {
    case When::Painting: return !editor.pointerMode;
    case When::Selecting: return editor.pointerMode;
    case When::Always: return true;
    }
    return false;
}

void chooseTool(ProgramContext&, const ScreenAction& row) { editor.tool = row.tool; }
void chooseSize(ProgramContext&, const ScreenAction& row) { editor.brushSize = std::uint8_t(row.value); }
void chooseColor(ProgramContext&, const ScreenAction&) { pickColor(); }

void paintStroke(ProgramContext& p, const ScreenAction&) {
    liftSprite(p.sprite);
    if (!stepOpen(p.undo)) beginStep(p.undo, p.log, StepKind::Paint);
    paintAtPointer(p.log);
}

void enterName(ProgramContext& p, const ScreenAction&) {
    liftSprite(p.sprite);
    enterFileName();
    // The entry read no pointer: a press after it is a new one.
    editor.leftWasDown = false;
}

void save(ProgramContext& p, const ScreenAction&) {
    compactStrokeLog(p.log);
    saveDrawing();
    if (!programEnded()) p.device.filesChanged();
}

void exportFiles(ProgramContext& p, const ScreenAction&) {
    flushStrokeLog(p.log);
    if (editor.tileMode) {
        exportTiles();
    } else {
        exportRegion();
    }
    if (!programEnded()) p.device.filesChanged();
}

void importPicture(ProgramContext& p, const ScreenAction&) {
    flushStrokeLog(p.log);
    beginStep(p.undo, p.log, StepKind::Import);
    importImage();
    endStep(p.undo, p.log);
}

void openFile(ProgramContext& p, const ScreenAction&) {
    flushStrokeLog(p.log);
    beginStep(p.undo, p.log, StepKind::Open);
    openDrawing(p.log);
    endStep(p.undo, p.log);
}

void startNew(ProgramContext& p, const ScreenAction&) {
    beginStep(p.undo, p.log, StepKind::New);
    newDrawingSequence(p.log);
    endStep(p.undo, p.log);
    if (!programEnded()) p.device.filesChanged();  // the emptied log
}

void toggleTileMode(ProgramContext&, const ScreenAction&) { editor.tileMode = !editor.tileMode; }
void tileGrid(ProgramContext&, const ScreenAction& row) { drawTileGrid(row.value, tileGridColor()); }
void startSelection(ProgramContext&, const ScreenAction&) { editor.pointerMode = true; }

// Two clicks on the canvas band set the region's corners and end the selection.
void placeCorner(ProgramContext& p, const ScreenAction& row) {
    pollPointer();
    if (latchedPress(row.region)) {
        liftSprite(p.sprite);
        if (editor.firstCornerSet && !editor.secondCornerSet) selectRegionCorner(2);
        if (!editor.firstCornerSet) selectRegionCorner(1);
    }
    if (editor.firstCornerSet && editor.secondCornerSet) {
        editor.pointerMode = false;
        editor.firstCornerSet = false;
        editor.secondCornerSet = false;
    }
}

void requestExit(ProgramContext&, const ScreenAction&) { editor.quitRequested = true; }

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

void pollPointer() {
    readPointer();
    if (!editor.spriteSaved) drawReadout(pointer.x, pointer.y);
    chooseCursor();
    if (!pointer.leftButton) editor.pressLatch = false;
    if (pointer.leftButton && !editor.leftWasDown) {
        editor.pressX = pointer.x;
        editor.pressY = pointer.y;
        if (restOfStartDoubleClick()) {
            editor.pressLatch = true;
            editor.pressX = editor.pressY = -1;
        }
    }
    editor.leftWasDown = pointer.leftButton != 0;
}

void resetRegion() {
    const EditorState start;
    editor.pointerMode = start.pointerMode;
    editor.regionX1 = start.regionX1;
    editor.regionY1 = start.regionY1;
    editor.regionX2 = start.regionX2;
    editor.regionY2 = start.regionY2;
    editor.firstCornerSet = start.firstCornerSet;
    editor.secondCornerSet = start.secondCornerSet;
}

void newDrawingSequence(StrokeLog& log) {
    editor.pressLatch = true;
    ClearDevice();
    clearStrokeLog(log);
    drawMenus();
    drawSidePanel();
    resetRegion();
    drawTilePanel();
    showFileName();
}

void editorPass(ProgramContext& p) {
    pollPointer();
    drawTileIndicator();
    undoKeysPass(p);
    // Every action acts on a press; a glyph resting on the screen goes first, so
    // nothing draws under it or reads its pixels.
    if (!editor.pointerMode && editor.spriteSaved && (pointer.leftButton || pointer.rightButton)) liftSprite(p.sprite);
    for (const ScreenAction& row : kScreenActions)
        if (testedNow(row.when) && accepts(row)) kBindings[std::size_t(row.act)].run(p, row);
    // Tested before the exit button's pass ends: a window closed in the same pass keeps the log.
    if (endRequested()) p.stopped = true;
    keepLogCurrent(p);
}

void editorLoop(ProgramContext& p) {
    p.lastLogFlush = p.device.clockMillis();
    p.stopped = endRequested();
    resetUndoKeys(p.undo);
    while (!editor.quitRequested && !p.stopped && !programEnded()) {
        editorPass(p);
        // A run-time error in the pass: nothing more is drawn or shown.
        if (programEnded()) return;
        const bool moved = showSprite(p.sprite);
        Delay(0);  // the pass's one wait: the screen is shown with the glyph, the next reading comes
        if (moved) eraseMovedSprite(p.sprite);
    }
}

bool stopRequested(const ProgramContext& p) { return p.stopped; }

void exitSequence(ProgramContext& p) {
    setPointerLimits(kWholeScreen);
    releaseSpriteBuffer(p.sprite);
    releaseFrameStrips();
    ClearDevice();
    CloseGraph();
    removeStrokeLog(p.log);
}

int endKeepingLog(ProgramContext& p) {
    setPointerLimits(kWholeScreen);
    releaseSpriteBuffer(p.sprite);
    releaseFrameStrips();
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
