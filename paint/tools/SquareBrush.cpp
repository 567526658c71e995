/*
 * Fills a square in one colour, placed by its size: at x = 10, size 3 spans 10 to 13 and size 4
 * spans 8 to 12.
 */
#include "DrawingRules.hpp"
#include "Graphics.hpp"

namespace pixelmoor {

void squareBrush(int x, int y, int s, int color) {
    SetFillStyle(kSolidFill, color);
    if (s == 1 || s == 3 || s == 5) {
        Bar(x, y, x + s, y + s);
    } else {
        const int h = s / 2;
        Bar(x - h, y - h, x + h, y + h);
    }
}

}  // namespace pixelmoor
