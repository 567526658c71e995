#pragma once
// What each tool code means, in one place: the cursor it shows over the canvas,
// its drawing rule while painting and its drawing rule when a drawing is replayed.
#include <cstdint>

#include "EditorState.hpp"
#include "ToolCode.hpp"

namespace pixelmoor {

// Live painting at (x, y): the colours of the two buttons and which are held.
struct LiveStroke {
    int x, y, size;
    int primary, secondary;
    bool left, right;
};

// The outline the "pen" glyph shows for a tool.
enum class PenOutline : std::uint8_t { None, Square, Disc };

struct ToolInfo {
    Tool tool;
    Cursor cursor;
    PenOutline penOutline;
    void (*paint)(const LiveStroke& s);
    // One stroke record: x, y, size, the colour it painted and the other colour.
    void (*replay)(int x, int y, int size, int paintColor, int otherColor);
    bool oncePerPress;  // acts once per press: sets the press latch
};

// The tool's row, or nullptr for Tool::None (which paints nothing, replays
// nothing and leaves the cursor as it is).
const ToolInfo* toolOf(Tool tool);
// The same for a number read from a file: any number that is no tool's is None.
const ToolInfo* toolOf(int code);

}  // namespace pixelmoor
