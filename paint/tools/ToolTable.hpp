#pragma once
// What each tool code means, in one place: the cursor it shows over the canvas,
// its drawing rule while painting and its drawing rule when a drawing is replayed.
#include <cstdint>

#include "EditorState.hpp"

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
    Cursor cursor;
    PenOutline penOutline;
    void (*paint)(const LiveStroke& s);
    // One stroke record: x, y, size, the colour it painted and the other colour.
    void (*replay)(int x, int y, int size, int paintColor, int otherColor);
    bool oncePerPress;  // acts once per press: sets the press latch
};

// The tool of a code 1 .. 5, or nullptr for any other code (which paints
// nothing, replays nothing and leaves the cursor as it is).
const ToolInfo* toolOf(int code);

}  // namespace pixelmoor
