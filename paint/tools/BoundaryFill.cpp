#include "DrawingRules.hpp"
#include "RegionDrawing.hpp"

namespace pixelmoor {

void boundaryFill(int x, int y, int fillColor, int borderColor) {
    SetColor(borderColor);
    outline(layout::kCanvas);  // keeps the flood inside the canvas
    SetFillStyle(kSolidFill, fillColor);
    FloodFill(x, y, borderColor);
    SetColor(100);
}

}  // namespace pixelmoor
