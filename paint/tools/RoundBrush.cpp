/*
 * Fills a full-circle slice and leaves 100 as the current drawing colour.
 */
#include "DrawingRules.hpp"
#include "Graphics.hpp"

namespace pixelmoor {

void roundBrush(int x, int y, int s, int color) {
    SetFillStyle(kSolidFill, color);
    SetColor(color);
    PieSlice(x, y, 0, 360, s);
    SetColor(100);
}

}  // namespace pixelmoor
