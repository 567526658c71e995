#include "DrawingRules.hpp"
#include "Graphics.hpp"
#include "ScreenLayout.hpp"
#include "Timing.hpp"

namespace pixelmoor {

namespace {
// Only inside the canvas: the frame repair does not reach as far as the spray.
void sprayDot(int x, int y, int c) {
    if (layout::kCanvas.contains(x, y)) PutPixel(x, y, c);
}
}  // namespace

void sprayBurst(int x, int y, int s, std::initializer_list<int> colors) {
    Randomize();
    for (int round = 0; round < 3; ++round)
        for (int c : colors) {
            // Each offset is drawn fresh, the x offset of a pixel before its y offset.
            int dx = Random(s + 5), dy = Random(s + 5);
            sprayDot(x + dx, y + dy, c);
            dx = Random(s + 5), dy = Random(s + 5);
            sprayDot(x - dx, y - dy, c);
            dx = Random(s + 5), dy = Random(s + 5);
            sprayDot(x - dx, y + dy, c);
            dx = Random(s + 5), dy = Random(s + 5);
            sprayDot(x + dx, y - dy, c);
        }
}

}  // namespace pixelmoor
