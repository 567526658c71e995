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
#include "Runtime.hpp"
#include "ScreenLayout.hpp"
#include "Selection.hpp"
#include "StopSignals.hpp"
#include "StrokeLog.hpp"
#include "Timing.hpp"
#include "UndoHistory.hpp"

namespace pixelmoor {

using namespace layout;

namespace {

std::uint64_t lastLogFlush = 0;
bool stopped = false;  // closed window or stop signal

bool inside(const Region& r) { return r.contains(pointer.x, pointer.y); }

// A latched region: acts on a left press while the latch is off, and sets it.
bool latchedPress(const Region& r) {
    if (!inside(r) || !pointer.leftButton || editor.pressLatch) return false;
    editor.pressLatch = true;
    return true;
}

// A file or tile action: also only for a press that began on the button, so a
// stroke sliding off the canvas never starts one.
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
void liftSprite() {
    editor.spriteSaved = false;
    restoreUnderPointer(editor.lastX, editor.lastY);
}

// The log reaches the file at the end of every press and at least once a second
// while a button is held, so a kill loses at most the last second of painting.
void keepLogCurrent() {
    if (!strokesPending()) return;
    const std::uint64_t now = device().clockMillis();
    if ((pointer.leftButton || pointer.rightButton) && now - lastLogFlush < 1000) return;
    flushStrokeLog();
    lastLogFlush = now;
}

// Grid colour of the tile-size buttons: its own colour in tile mode, else
// whatever lies inside the canvas, which paints an old grid over.
int tileGridColor() { return editor.tileMode ? 193 : GetPixel(50, 50); }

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

void newDrawingSequence() {
    editor.pressLatch = true;
    ClearDevice();
    clearStrokeLog();
    drawMenus();
    drawSidePanel();
    resetRegion();
    drawTilePanel();
    showFileName();
}

void editorPass() {
    pollPointer();
    drawTileIndicator();
    undoKeysPass();
    if (!editor.pointerMode) {
        // Every action below acts on a press; a glyph resting on the screen goes
        // first, so nothing draws under it or reads its pixels.
        if (editor.spriteSaved && (pointer.leftButton || pointer.rightButton)) liftSprite();
        selectToolAndSize();
        pickColor();
        if (inCanvasBand(pointer.x, pointer.y) && (pointer.leftButton || pointer.rightButton) && !editor.pressLatch) {
            liftSprite();
            if (!stepOpen()) beginStep(StepKind::Paint);
            paintAtPointer();
        }
        if (inside(kNameField) && pointer.leftButton) {
            liftSprite();
            enterFileName();
            // The entry read no pointer: a press after it is a new one.
            editor.leftWasDown = false;
        }
        if (actionPress(kSaveButton)) {
            compactStrokeLog();
            saveDrawing();
            if (!programEnded()) device().filesChanged();
        }
        if (actionPress(kExportButton)) {
            flushStrokeLog();
            if (editor.tileMode) {
                exportTiles();
            } else {
                exportRegion();
            }
            if (!programEnded()) device().filesChanged();
        }
        if (actionPress(kImportButton)) {
            flushStrokeLog();
            beginStep(StepKind::Import);
            importImage();
            endStep();
        }
        if (actionPress(kOpenButton)) {
            flushStrokeLog();
            beginStep(StepKind::Open);
            openDrawing();
            endStep();
        }
        if (actionPress(kNewButton)) {
            beginStep(StepKind::New);
            newDrawingSequence();
            endStep();
            if (!programEnded()) device().filesChanged();  // the emptied log
        }
        if (actionPress(kTileModeButton)) editor.tileMode = !editor.tileMode;
        if (actionPress(kTile16Button)) drawTileGrid(16, tileGridColor());
        if (actionPress(kTile32Button)) drawTileGrid(32, tileGridColor());
        if (actionPress(kTile48Button)) drawTileGrid(48, tileGridColor());
    }
    if (latchedPress(kPointerModeButton)) editor.pointerMode = true;
    if (editor.pointerMode) {
        pollPointer();
        if (inCanvasBand(pointer.x, pointer.y) && pointer.leftButton && !editor.pressLatch) {
            editor.pressLatch = true;
            liftSprite();
            if (editor.firstCornerSet && !editor.secondCornerSet) selectRegionCorner(2);
            if (!editor.firstCornerSet) selectRegionCorner(1);
        }
        if (editor.firstCornerSet && editor.secondCornerSet) {
            editor.pointerMode = false;
            editor.firstCornerSet = false;
            editor.secondCornerSet = false;
        }
    }
    if (inside(kExitButton) && pointer.leftButton && kExitButton.contains(editor.pressX, editor.pressY))
        editor.quitRequested = true;
    // Tested before the exit button's pass ends: a window closed in the same pass keeps the log.
    if (endRequested()) stopped = true;
    keepLogCurrent();
}

void editorLoop() {
    lastLogFlush = device().clockMillis();
    stopped = endRequested();
    resetUndoKeys();
    while (!editor.quitRequested && !stopped && !programEnded()) {
        editorPass();
        // A run-time error in the pass: nothing more is drawn or shown.
        if (programEnded()) return;
        const bool moved = showSprite();
        Delay(0);  // the pass's one wait: the screen is shown with the glyph, the next reading comes
        if (moved) eraseMovedSprite();
    }
}

bool stopRequested() { return stopped; }

void exitSequence() {
    setPointerLimits(kWholeScreen);
    releaseSpriteBuffer();
    releaseFrameStrips();
    ClearDevice();
    CloseGraph();
    removeStrokeLog();
}

int endKeepingLog() {
    setPointerLimits(kWholeScreen);
    releaseSpriteBuffer();
    releaseFrameStrips();
    if (graphicsReady()) {
        ClearDevice();
        CloseGraph();
    }
    // Flushed and kept: the next start-up recovers it.
    if (strokeLog.mode != TextFile::Mode::Closed) Close(strokeLog);
    const int signo = stopSignalReceived();
    return signo != 0 ? 128 + signo : 0;
}

}  // namespace pixelmoor
