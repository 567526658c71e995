#pragma once
// The mouse service over the pointer driver; fills the PointerState record.
#include "EditorState.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

// Run before anything else: without a pointer driver the program ends at once
// with exit code 0 and no message; otherwise the driver is reset.
void mouseStartupCheck();
void resetMouse();
void readPointer(PointerState& pointer);
// The pointer is read again within the new limits.
void setPointerLimits(PointerState& pointer, int x1, int y1, int x2, int y2);
// Keeps the pointer on the region's pixels.
inline void setPointerLimits(PointerState& pointer, const Region& r) {
    setPointerLimits(pointer, r.left(), r.top(), r.right(), r.bottom());
}

}  // namespace pixelmoor
