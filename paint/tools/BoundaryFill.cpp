#include "DrawingRules.hpp"
#include "Graphics.hpp"

void boundaryFill(int x, int y, int fillColor, int borderColor) {
    SetColor(borderColor);
    Rectangle(45, 45, 505, 405);  // keeps the flood inside the canvas
    SetFillStyle(kSolidFill, fillColor);
    FloodFill(x, y, borderColor);
    SetColor(100);
}
