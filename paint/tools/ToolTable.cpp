/*
 * Holds one constant row per painting tool, which ties its cursor and pen outline to a live and a
 * replay drawing function. Those functions are thin adapters: they only pick colours and hand over
 * to the shared drawing rules, so painting and replay go through the same code. A row is found by
 * position, the tool's code minus one.
 */
#include "ToolTable.hpp"

#include <iterator>

#include "DrawingRules.hpp"

namespace pixelmoor {

namespace {

constexpr int kEmptyCanvas = 29;

void paintPen(const LiveStroke& s) { squareBrush(s.x, s.y, s.size, s.right ? s.secondary : s.primary); }
void paintSpray(const LiveStroke& s) {
    // Both buttons give 3 rounds x 4 dots x 2 colours = 24 dots a burst, one button 12.
    if (s.left && s.right)
        sprayBurst(s.x, s.y, s.size, {s.primary, s.secondary});
    else
        sprayBurst(s.x, s.y, s.size, {s.left ? s.primary : s.secondary});
}
// Whichever button is held, the primary colour fills and the secondary is the border.
void paintFill(const LiveStroke& s) { boundaryFill(s.x, s.y, s.primary, s.secondary); }
void paintEraser(const LiveStroke& s) { squareBrush(s.x, s.y, s.size, kEmptyCanvas); }
void paintBrush(const LiveStroke& s) { roundBrush(s.x, s.y, s.size, s.left ? s.primary : s.secondary); }

void replayPen(int x, int y, int size, int color, int) { squareBrush(x, y, size, color); }
void replaySpray(int x, int y, int size, int color, int) { sprayBurst(x, y, size, {color}); }
void replayFill(int x, int y, int, int color, int border) { boundaryFill(x, y, color, border); }
void replayEraser(int x, int y, int size, int, int) { squareBrush(x, y, size, kEmptyCanvas); }
void replayBrush(int x, int y, int size, int color, int) { roundBrush(x, y, size, color); }

// In the order of the tools' codes, from 1.
constexpr ToolInfo kTools[] = {
    {Tool::Pen, Cursor::Pen, PenOutline::Square, paintPen, replayPen, false},
    {Tool::Spray, Cursor::Spray, PenOutline::None, paintSpray, replaySpray, false},
    {Tool::Fill, Cursor::Fill, PenOutline::None, paintFill, replayFill, true},
    {Tool::Eraser, Cursor::Eraser, PenOutline::None, paintEraser, replayEraser, false},
    {Tool::Brush, Cursor::Pen, PenOutline::Disc, paintBrush, replayBrush, false},  // a disc
};

constexpr bool inCodeOrder() {
    for (std::size_t i = 0; i < std::size(kTools); ++i)
        if (toolCode(kTools[i].tool) != int(i) + 1) return false;
    return true;
}
static_assert(inCodeOrder(), "a tool's row is found by its code");

}  // namespace

const ToolInfo* toolOf(int code) {
    // Code 1 is row 0 and code 5 is row 4; 0, negative numbers and 6 upwards give nullptr, which
    // callers must check.
    if (code < 1 || code > int(std::size(kTools))) return nullptr;
    return &kTools[code - 1];
}

const ToolInfo* toolOf(Tool tool) { return toolOf(toolCode(tool)); }

}  // namespace pixelmoor
