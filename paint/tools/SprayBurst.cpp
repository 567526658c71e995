#include "DrawingRules.hpp"
#include "Graphics.hpp"
#include "Timing.hpp"

void sprayBurst(int x, int y, int s, std::initializer_list<int> colors) {
    Randomize();
    for (int round = 0; round < 3; ++round)
        for (int c : colors) {
            // Each offset is drawn fresh, the x offset of a pixel before its y offset.
            int dx = Random(s + 5), dy = Random(s + 5);
            PutPixel(x + dx, y + dy, c);
            dx = Random(s + 5), dy = Random(s + 5);
            PutPixel(x - dx, y - dy, c);
            dx = Random(s + 5), dy = Random(s + 5);
            PutPixel(x - dx, y + dy, c);
            dx = Random(s + 5), dy = Random(s + 5);
            PutPixel(x + dx, y - dy, c);
        }
}
