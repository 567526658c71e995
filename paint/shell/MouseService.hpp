#pragma once
// The mouse service over the pointer driver; fills the PointerState record.

// Run before anything else: without a pointer driver the program ends at once
// with exit code 0 and no message; otherwise the driver is reset.
void mouseStartupCheck();
void resetMouse();
void readPointer();
void setPointerLimits(int x1, int y1, int x2, int y2);
