#pragma once
// The program's own pointer: the 26 x 26 area under it is saved, a glyph drawn
// into it, and the area put back when the pointer moves.

#include <string_view>

#include "EditorState.hpp"

namespace pixelmoor {

// The area under the glyph, saved while the glyph is drawn over it.
struct PointerSprite {
    void* under = nullptr;
};

// The glyph's name ("hand", "pen", "eraser", "spray", "fill", "pointer").
const char* cursorName(Cursor c);
// The cursor of a name; for an unknown name a value that draws nothing and
// leaves the hot spot as it is.
Cursor cursorNamed(std::string_view name);

void allocateSpriteBuffer(PointerSprite& sprite);
void releaseSpriteBuffer(PointerSprite& sprite);
// Glyph from the pointer position, the tool and pointer mode.
void chooseCursor(EditorState& editor, const PointerState& pointer);
// Hot spot of the current glyph.
void setHotspot(EditorState& editor);
void saveUnderPointer(const PointerSprite& sprite, const EditorState& editor, int px, int py);
void restoreUnderPointer(const PointerSprite& sprite, const EditorState& editor, int px, int py);
// Draws the current glyph at the pointer.
void drawCursor(const EditorState& editor, const PointerState& pointer);
// End of every editor pass, before its wait: saves the area under a glyph that
// moved and draws the glyph. Returns true when it moved: the wait shows it, and
// eraseMovedSprite then takes it off so that it leaves no trace. A glyph resting
// in place stays on the screen.
bool showSprite(const PointerSprite& sprite, EditorState& editor, const PointerState& pointer);
void eraseMovedSprite(const PointerSprite& sprite, const EditorState& editor);

// What the pen and eraser glyphs draw from: the brush, tool and colour in effect.
struct GlyphSnapshot {
    int size = 1;
    Tool tool = Tool::Pen;
    int color = 0;
};

// The glyph drawers, each with its origin (top-left corner).
void drawHandGlyph(int ox, int oy, const GlyphSnapshot& glyph);
void drawPenGlyph(int ox, int oy, const GlyphSnapshot& glyph);
void drawEraserGlyph(int ox, int oy, const GlyphSnapshot& glyph);
void drawSprayGlyph(int ox, int oy, const GlyphSnapshot& glyph);
void drawFillGlyph(int ox, int oy, const GlyphSnapshot& glyph);
void drawPointerGlyph(int ox, int oy, const GlyphSnapshot& glyph);


}  // namespace pixelmoor
