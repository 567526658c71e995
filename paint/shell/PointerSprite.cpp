#include "PointerSprite.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "Runtime.hpp"
#include "Timing.hpp"

void* spriteBuffer = nullptr;
GlyphSnapshot glyph;

void allocateSpriteBuffer() {
    releaseSpriteBuffer();
    spriteBuffer = GetMem(ImageSize(0, 0, 25, 25));
}

void releaseSpriteBuffer() {
    FreeMem(spriteBuffer);
    spriteBuffer = nullptr;
}

void chooseCursor() {
    const int x = pointer.x, y = pointer.y;
    if (inCanvasBand(x, y)) {
        switch (editor.tool) {
            case 1:
            case 5: editor.cursorName = "pen"; break;
            case 4: editor.cursorName = "eraser"; break;
            case 2: editor.cursorName = "spray"; break;
            case 3: editor.cursorName = "fill"; break;
            default: break;
        }
        if (editor.pointerMode) editor.cursorName = "pointer";
    }
    if (x < 50 || x > 500) editor.cursorName = "hand";
    if (y < 50 || y > 400) editor.cursorName = "hand";
}

void setHotspot() {
    const std::string& n = editor.cursorName;
    if (n == "hand") {
        editor.hotspotX = 7;
        editor.hotspotY = 0;
    } else if (n == "spray") {
        editor.hotspotX = 0;
        editor.hotspotY = 10;
    } else if (n == "fill") {
        editor.hotspotX = 2;
        editor.hotspotY = 13;
    } else if (n == "pointer") {
        editor.hotspotX = 5;
        editor.hotspotY = 5;
    } else if (n == "pen" || n == "eraser") {
        // Half the size, halves rounded up.
        const std::uint8_t h = std::uint8_t((editor.brushSize + 1) / 2);
        editor.hotspotX = h;
        editor.hotspotY = h;
    }
}

void saveUnderPointer(int px, int py) {
    const int left = px - editor.hotspotX, top = py - editor.hotspotY;
    GetImage(left, top, left + 25, top + 25, spriteBuffer);
}

void restoreUnderPointer(int px, int py) {
    PutImage(px - editor.hotspotX, py - editor.hotspotY, spriteBuffer, kCopyPut);
}

void drawCursor(unsigned delayMs) {
    glyph = GlyphSnapshot{editor.brushSize, editor.tool, editor.primaryColor};
    const int ox = pointer.x - editor.hotspotX, oy = pointer.y - editor.hotspotY;
    const std::string& n = editor.cursorName;
    if (n == "hand")
        drawHandGlyph(ox, oy);
    else if (n == "pen")
        drawPenGlyph(ox, oy);
    else if (n == "eraser")
        drawEraserGlyph(ox, oy);
    else if (n == "spray")
        drawSprayGlyph(ox, oy);
    else if (n == "fill")
        drawFillGlyph(ox, oy);
    else if (n == "pointer")
        drawPointerGlyph(ox, oy);
    Delay(delayMs);
}

void updateSprite() {
    const int x = pointer.x, y = pointer.y;
    if (x == editor.lastX && y == editor.lastY) {
        if (!editor.spriteSaved) {
            saveUnderPointer(x, y);
            editor.spriteSaved = true;
        }
        drawCursor(0);
        return;
    }
    if (editor.spriteSaved) {
        restoreUnderPointer(editor.lastX, editor.lastY);
        editor.spriteSaved = false;
    }
    editor.lastX = std::int16_t(x);
    editor.lastY = std::int16_t(y);
    setHotspot();
    saveUnderPointer(editor.lastX, editor.lastY);
    drawCursor(0);
    restoreUnderPointer(editor.lastX, editor.lastY);
}
