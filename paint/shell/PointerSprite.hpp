#pragma once
// The program's own pointer: the 26 x 26 area under it is saved, a glyph drawn
// into it, and the area put back when the pointer moves.

#include <string_view>

#include "EditorState.hpp"

extern void* spriteBuffer;

// The glyph's name ("hand", "pen", "eraser", "spray", "fill", "pointer").
const char* cursorName(Cursor c);
// The cursor of a name; for an unknown name a value that draws nothing and
// leaves the hot spot as it is.
Cursor cursorNamed(std::string_view name);

void allocateSpriteBuffer();
void releaseSpriteBuffer();
// Glyph from the pointer position, the tool and pointer mode.
void chooseCursor();
// Hot spot of the current glyph.
void setHotspot();
void saveUnderPointer(int px, int py);
void restoreUnderPointer(int px, int py);
// Draws the current glyph at the pointer, then waits delayMs.
void drawCursor(unsigned delayMs);
// End of every editor pass: keeps the glyph on the screen while the pointer rests
// and leaves no trace when it moves.
void updateSprite();

// The glyph drawers, each with its origin (top-left corner).
void drawHandGlyph(int ox, int oy);
void drawPenGlyph(int ox, int oy);
void drawEraserGlyph(int ox, int oy);
void drawSprayGlyph(int ox, int oy);
void drawFillGlyph(int ox, int oy);
void drawPointerGlyph(int ox, int oy);

// The snapshot the pen and eraser glyphs draw from.
struct GlyphSnapshot {
    int size = 1;
    int tool = 1;
    int color = 0;
};
extern GlyphSnapshot glyph;
