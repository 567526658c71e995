/*
 * Wraps the pointer driver's calls and copies its position and button bits into the PointerState
 * record that painting and the sprite code read.
 */
#include "MouseService.hpp"

#include "EditorState.hpp"
#include "MouseDriver.hpp"
#include "Runtime.hpp"

namespace pixelmoor {

void mouseStartupCheck() {
    if (!mouseDriverPresent()) return haltProgram(0);
    resetMouse();
}

void resetMouse() { mouseReset(); }

void readPointer(PointerState& pointer) {
    int x = 0, y = 0;
    unsigned buttons = 0;
    mouseRead(x, y, buttons);
    pointer.x = std::int16_t(x);
    pointer.y = std::int16_t(y);
    pointer.leftButton = std::uint8_t(buttons & 1);
    // The masked bit keeps its place, so a held right button reads 2 and a held middle one 4: test
    // for nonzero, not for 1.
    pointer.rightButton = std::uint8_t(buttons & 2);
    pointer.middleButton = std::uint8_t(buttons & 4);
}

void setPointerLimits(PointerState& pointer, int x1, int y1, int x2, int y2) {
    mouseSetHorizontalLimits(x1, x2);
    mouseSetVerticalLimits(y1, y2);
    readPointer(pointer);
}

}  // namespace pixelmoor
