#include "DrawingRules.hpp"
#include "RegionDrawing.hpp"

namespace pixelmoor {

void boundaryFill(int x, int y, int fillColor, int borderColor) {
    SetColor(borderColor);
    outline(layout::kCanvas);  // keeps the flood inside the canvas
    SetFillStyle(kSolidFill, fillColor);
    const Region& c = layout::kCanvas;
    floodFillEnclosed(x, y, borderColor, c.left(), c.top(), c.right(), c.bottom());
    SetColor(100);
}

}  // namespace pixelmoor
