/*
 * Passes on the active device's pointer reading, with the position clamped to shared limits that
 * hold until set again or reset.
 */
#include "MouseDriver.hpp"

#include <algorithm>

#include "Runtime.hpp"

using namespace pixelmoor;

namespace {
int limitX1 = 0, limitX2 = kScreenWidth - 1, limitY1 = 0, limitY2 = kScreenHeight - 1;
}

bool mouseDriverPresent() { return device().mousePresent(); }

void mouseReset() {
    limitX1 = 0;
    limitX2 = kScreenWidth - 1;
    limitY1 = 0;
    limitY2 = kScreenHeight - 1;
}

void mouseRead(int& x, int& y, unsigned& buttons) {
    const MouseReading r = device().readMouse();
    x = std::clamp(r.x, limitX1, limitX2);
    y = std::clamp(r.y, limitY1, limitY2);
    buttons = r.buttons & 7u;
}

void mouseSetHorizontalLimits(int minX, int maxX) {
    // Sorted because std::clamp needs low not above high: 500 and 100 become 100 to 500.
    limitX1 = std::min(minX, maxX);
    limitX2 = std::max(minX, maxX);
}

void mouseSetVerticalLimits(int minY, int maxY) {
    limitY1 = std::min(minY, maxY);
    limitY2 = std::max(minY, maxY);
}
