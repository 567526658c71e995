/*
 * Maps each tool code to its cursor, outline and two drawing functions. The live functions choose
 * colours from the buttons held, the replay functions take them from a stroke record, and both end
 * in the same drawing rules, so a change to a rule affects old drawings too.
 */
#include "ToolTable.hpp"

#include <iterator>

#include "DrawingRules.hpp"

namespace pixelmoor {

namespace {

// Must match the fill colour drawSidePanel uses for the canvas, or erased spots would show.
constexpr int kEmptyCanvas = 29;

void paintPen(const LiveStroke& s) { squareBrush(s.x, s.y, s.size, s.right ? s.secondary : s.primary); }
void paintSpray(const LiveStroke& s) {
    if (s.left && s.right)
        sprayBurst(s.x, s.y, s.size, {s.primary, s.secondary});
    else
        sprayBurst(s.x, s.y, s.size, {s.left ? s.primary : s.secondary});
}
void paintFill(const LiveStroke& s) { boundaryFill(s.x, s.y, s.primary, s.secondary); }
void paintEraser(const LiveStroke& s) { squareBrush(s.x, s.y, s.size, kEmptyCanvas); }
void paintBrush(const LiveStroke& s) { roundBrush(s.x, s.y, s.size, s.left ? s.primary : s.secondary); }

void replayPen(int x, int y, int size, int color, int) { squareBrush(x, y, size, color); }
// Two held buttons spray both colours in one live burst but leave two log records, so replay makes
// one burst for each colour.
void replaySpray(int x, int y, int size, int color, int) { sprayBurst(x, y, size, {color}); }
void replayFill(int x, int y, int, int color, int border) { boundaryFill(x, y, color, border); }
void replayEraser(int x, int y, int size, int, int) { squareBrush(x, y, size, kEmptyCanvas); }
void replayBrush(int x, int y, int size, int color, int) { roundBrush(x, y, size, color); }

// The position is the code minus one. Stroke records store these codes, so reordering the rows
// would change what logged drawings mean.
constexpr ToolInfo kTools[] = {
    {Cursor::Pen, PenOutline::Square, paintPen, replayPen, false},          // 1 pen: a square
    {Cursor::Spray, PenOutline::None, paintSpray, replaySpray, false},      // 2 spray
    {Cursor::Fill, PenOutline::None, paintFill, replayFill, true},          // 3 fill
    {Cursor::Eraser, PenOutline::None, paintEraser, replayEraser, false},   // 4 eraser
    {Cursor::Pen, PenOutline::Disc, paintBrush, replayBrush, false},        // 5 brush: a disc
};

}  // namespace

const ToolInfo* toolOf(int code) {
    if (code < 1 || code > int(std::size(kTools))) return nullptr;
    return &kTools[code - 1];
}

}  // namespace pixelmoor
