/*
 * Shows a glyph over the picture without losing the pixels beneath it: they are saved, the glyph
 * is drawn, and they are put back before it is drawn elsewhere. Saving and restoring both derive
 * their corner from the hot spot in the editor, so that must stay the same between the two. A
 * table indexed by the Cursor value supplies the name, hot spot and drawing function. The
 * spriteSaved flag marks a resting glyph; after a move it is false, and the caller takes the glyph
 * off with eraseMovedSprite.
 */
#include "PointerSprite.hpp"

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "Runtime.hpp"
#include "ScreenActions.hpp"
#include "ToolTable.hpp"

#include <iterator>

namespace pixelmoor {

void allocateSpriteBuffer(PointerSprite& sprite) {
    // An earlier buffer is given back first, so a repeated call does not leak it. The size below
    // covers corners 0 to 25 inclusive, which matches the rectangle saveUnderPointer reads.
    releaseSpriteBuffer(sprite);
    sprite.under = GetMem(ImageSize(0, 0, 25, 25));
}

void releaseSpriteBuffer(PointerSprite& sprite) {
    FreeMem(sprite.under);
    sprite.under = nullptr;
}

namespace {

// One row of the cursor table. The Cursor value is the index, so a new cursor needs its row at the
// same position as its value.
struct CursorInfo {
    const char* name;
    bool brushHotspot;  // half the brush size, halves rounded up, in both directions
    std::uint8_t hotspotX, hotspotY;
    void (*draw)(int ox, int oy, const GlyphSnapshot& glyph);
};

// In the order of the Cursor values.
constexpr CursorInfo kCursors[] = {
    {"hand", false, 7, 0, drawHandGlyph},      {"pen", true, 0, 0, drawPenGlyph},
    {"eraser", true, 0, 0, drawEraserGlyph},   {"spray", false, 0, 10, drawSprayGlyph},
    {"fill", false, 2, 13, drawFillGlyph},     {"pointer", false, 5, 5, drawPointerGlyph},
};

const CursorInfo* infoOf(Cursor c) {
    const auto i = std::size_t(c);
    // A value past the table, such as cursorNamed's result for an unknown name, gives null, which
    // each caller checks before use.
    return i < std::size(kCursors) ? &kCursors[i] : nullptr;
}

}  // namespace

const char* cursorName(Cursor c) {
    const CursorInfo* info = infoOf(c);
    return info ? info->name : "";
}

Cursor cursorNamed(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kCursors); ++i)
        if (name == kCursors[i].name) return Cursor(i);
    return Cursor(std::size(kCursors));  // no cursor: draws nothing, keeps the hot spot
}

void chooseCursor(EditorState& editor, const PointerState& pointer) {
    const int x = pointer.x, y = pointer.y;
    if (inCanvasBand(x, y)) {
        if (const ToolInfo* tool = toolOf(editor.tool)) editor.cursorName = tool->cursor;
        // Comes after the tool's choice so that pointer mode wins over it.
        if (editor.pointerMode) editor.cursorName = layout::actionRow(layout::Act::PointerMode).cursor;
    }
    // On the band's edge lines neither holds: the glyph stays as it was.
    const Region& band = layout::kCanvasBand;
    if (x < band.x1 || x > band.x2) editor.cursorName = Cursor::Hand;
    if (y < band.y1 || y > band.y2) editor.cursorName = Cursor::Hand;
}

void setHotspot(EditorState& editor) {
    const CursorInfo* info = infoOf(editor.cursorName);
    if (!info) return;
    if (info->brushHotspot) {
        // Size 4 gives 2 and size 5 gives 3, which centres the brush on the pointer.
        const std::uint8_t h = std::uint8_t((editor.brushSize + 1) / 2);
        editor.hotspotX = h;
        editor.hotspotY = h;
    } else {
        editor.hotspotX = info->hotspotX;
        editor.hotspotY = info->hotspotY;
    }
}

void saveUnderPointer(const PointerSprite& sprite, const EditorState& editor, int px, int py) {
    const int left = px - editor.hotspotX, top = py - editor.hotspotY;
    GetImage(left, top, left + 25, top + 25, sprite.under);
}

void restoreUnderPointer(const PointerSprite& sprite, const EditorState& editor, int px, int py) {
    PutImage(px - editor.hotspotX, py - editor.hotspotY, sprite.under, kCopyPut);
}

void drawCursor(const EditorState& editor, const PointerState& pointer) {
    const GlyphSnapshot glyph{editor.brushSize, editor.tool, editor.primaryColor};
    if (const CursorInfo* info = infoOf(editor.cursorName))
        info->draw(pointer.x - editor.hotspotX, pointer.y - editor.hotspotY, glyph);
}

bool showSprite(const PointerSprite& sprite, EditorState& editor, const PointerState& pointer) {
    const int x = pointer.x, y = pointer.y;
    if (x == editor.lastX && y == editor.lastY) {
        // First pass at rest: the moved glyph has been erased, so the area is saved once. On later
        // passes the glyph is already on the screen, and saving again would store its pixels as
        // picture.
        if (!editor.spriteSaved) {
            saveUnderPointer(sprite, editor, x, y);
            editor.spriteSaved = true;
        }
        drawCursor(editor, pointer);
        return false;
    }
    if (editor.spriteSaved) {
        // Must run before setHotspot, while the hot spot is still the one the area was saved with.
        restoreUnderPointer(sprite, editor, editor.lastX, editor.lastY);
        editor.spriteSaved = false;
    }
    editor.lastX = std::int16_t(x);
    editor.lastY = std::int16_t(y);
    setHotspot(editor);
    saveUnderPointer(sprite, editor, editor.lastX, editor.lastY);
    drawCursor(editor, pointer);
    return true;
}

void eraseMovedSprite(const PointerSprite& sprite, const EditorState& editor) {
    restoreUnderPointer(sprite, editor, editor.lastX, editor.lastY);
}

}  // namespace pixelmoor
