#pragma once
// The drawing rules shared by live painting and the replay of saved drawings.
// They take everything they need as arguments, never the editor's state.
#include <initializer_list>

namespace pixelmoor {

// The pen's and the eraser's square: sizes 1, 3 and 5 hang right and down from
// the point, the others are centred on it.
void squareBrush(int x, int y, int size, int color);
// Three rounds of four random pixels per colour round the point, after seeding
// the generator from the clock.
void sprayBurst(int x, int y, int size, std::initializer_list<int> colors);
// Fences the canvas in the border colour and floods from the point up to it.
void boundaryFill(int x, int y, int fillColor, int borderColor);
// A filled disc of radius size outlined in the same colour.
void roundBrush(int x, int y, int size, int color);

}  // namespace pixelmoor
