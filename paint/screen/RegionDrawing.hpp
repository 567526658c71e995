#pragma once
// Drawing on a screen region's pixels.
#include "Graphics.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

// Fills the region's pixels in the fill style.
inline void bar(const Region& r) { Bar(r.left(), r.top(), r.right(), r.bottom()); }
// Outlines the region's pixels in the drawing colour.
inline void outline(const Region& r) { Rectangle(r.left(), r.top(), r.right(), r.bottom()); }

}  // namespace pixelmoor
