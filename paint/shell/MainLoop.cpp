#include "MainLoop.hpp"

#include "CanvasFrame.hpp"
#include "Drawings.hpp"
#include "NameEntry.hpp"
#include "RasterExport.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "MouseService.hpp"
#include "Painting.hpp"
#include "Panels.hpp"
#include "PointerSprite.hpp"
#include "Runtime.hpp"
#include "Selection.hpp"
#include "StopSignals.hpp"
#include "StrokeLog.hpp"

namespace {

std::uint64_t lastLogFlush = 0;
bool stopped = false;  // closed window or stop signal

bool inside(int x1, int x2, int y1, int y2) {
    return x1 < pointer.x && pointer.x < x2 && y1 < pointer.y && pointer.y < y2;
}

// A latched region: acts on a left press while the latch is off, and sets it.
bool latchedPress(int x1, int x2, int y1, int y2) {
    if (!inside(x1, x2, y1, y2) || !pointer.leftButton || editor.pressLatch) return false;
    editor.pressLatch = true;
    return true;
}

void drawTileIndicator() {
    SetColor(editor.tileMode ? 50 : 4);
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    OutTextXY(503, 449, "#");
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
    if (!editor.spriteSaved) drawReadout();
    chooseCursor();
    if (!pointer.leftButton) editor.pressLatch = false;
}

void resetRegion() {
    editor.pointerMode = false;
    editor.regionX1 = 45;
    editor.regionY1 = 45;
    editor.regionX2 = 505;
    editor.regionY2 = 405;
    editor.firstCornerSet = false;
    editor.secondCornerSet = false;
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
    if (!editor.pointerMode) {
        // Every action below acts on a press; a glyph resting on the screen goes
        // first, so nothing draws under it or reads its pixels.
        if (editor.spriteSaved && (pointer.leftButton || pointer.rightButton)) liftSprite();
        selectToolAndSize();
        pickColor();
        if (inCanvasBand(pointer.x, pointer.y) && (pointer.leftButton || pointer.rightButton) && !editor.pressLatch) {
            liftSprite();
            paintAtPointer();
        }
        if (inside(20, 130, 445, 460) && pointer.leftButton) {
            liftSprite();
            enterFileName();
        }
        if (latchedPress(196, 234, 422, 468)) {
            compactStrokeLog();
            saveDrawing();
        }
        if (latchedPress(296, 336, 422, 444)) {
            flushStrokeLog();
            if (editor.tileMode) {
                exportTiles();
            } else {
                exportRegion();
            }
        }
        if (latchedPress(296, 336, 445, 468)) {
            flushStrokeLog();
            importImage();
        }
        if (latchedPress(238, 276, 422, 468)) {
            flushStrokeLog();
            openDrawing();
        }
        if (latchedPress(154, 194, 422, 468)) newDrawingSequence();
        if (latchedPress(500, 520, 445, 465)) editor.tileMode = !editor.tileMode;
        if (latchedPress(425, 445, 445, 465)) drawTileGrid(16, tileGridColor());
        if (latchedPress(450, 470, 445, 465)) drawTileGrid(32, tileGridColor());
        if (latchedPress(475, 495, 445, 465)) drawTileGrid(48, tileGridColor());
    }
    if (latchedPress(558, 579, 237, 258)) editor.pointerMode = true;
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
    if (inside(358, 398, 422, 468) && pointer.leftButton) editor.quitRequested = true;
    // Tested before the exit button's pass ends: a window closed in the same pass keeps the log.
    if (endRequested()) stopped = true;
    keepLogCurrent();
    updateSprite();
}

void editorLoop() {
    lastLogFlush = device().clockMillis();
    stopped = endRequested();
    while (!editor.quitRequested && !stopped) editorPass();
}

bool stopRequested() { return stopped; }

void exitSequence() {
    setPointerLimits(0, 0, 639, 479);
    releaseSpriteBuffer();
    releaseFrameStrips();
    ClearDevice();
    CloseGraph();
    removeStrokeLog();
}

int endKeepingLog() {
    setPointerLimits(0, 0, 639, 479);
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
