#pragma once

namespace pixelmoor {
// The window's icon: the desktop entry's picture, square, RGBA rows top to bottom
// (made at build time by make_window_icon).
extern const int kWindowIconSize;
extern const unsigned char kWindowIconRgba[];

}  // namespace pixelmoor
