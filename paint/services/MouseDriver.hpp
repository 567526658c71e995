#pragma once
// The pointer driver: reset, read position and buttons, and the limits the
// reported position stays within.

// True when a pointer driver is installed.
bool mouseDriverPresent();
// Function 0: reset; the limits become the whole screen.
void mouseReset();
// Function 3: position in screen pixels within the limits; button word bit 0
// left, bit 1 right, bit 2 middle.
void mouseRead(int& x, int& y, unsigned& buttons);
// Functions 7 and 8: horizontal and vertical minimum and maximum.
void mouseSetHorizontalLimits(int minX, int maxX);
void mouseSetVerticalLimits(int minY, int maxY);
