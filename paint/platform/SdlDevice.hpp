#pragma once
// The real device: an SDL2 window showing the 640x480 screen, the mouse and the
// keyboard. The translation helpers are pure so they can be tested without a display.
#include <cstdint>

#include <SDL_keycode.h>

#include "Device.hpp"

namespace pixelmoor {

// The one window device of the process; signal handlers are installed on first use.
// It is never destroyed: a teardown at exit could call SDL on a display that is gone.
Device& sdlDevice();

// Classic PC scan code of a key that has no character, 0 for any other key.
int scanCodeForKey(SDL_Keycode key);

// What pressing a key gives, apart from the text it types (that comes separately).
struct KeyPress {
    bool toggleFullScreen = false;  // F11 or Alt+Enter: handled by the window, not the program
    bool toggleFit = false;         // F10: whole-number scale or fit, also the window's own
    int count = 0;                  // key bytes to queue: 0, 1, or 2 (0 then a scan code)
    std::uint8_t bytes[2] = {0, 0};
    EditKey edit = EditKey::None;   // Ctrl+Z undo; Ctrl+Y and Ctrl+Shift+Z redo
};
KeyPress translateKeyDown(SDL_Keycode key, unsigned modifiers);

// True for the typed bytes the program gets: ASCII 32..126.
bool isKeyTextByte(unsigned char c);

// Our button bits (bit 0 left, bit 1 right, bit 2 middle) from an SDL button
// number, and from SDL's button state mask.
unsigned buttonBit(int sdlButton);
unsigned buttonsFromMask(std::uint32_t sdlMask);

// Largest whole-number scale at which the screen fits the given area, at least 1.
int windowScale(int usableWidth, int usableHeight);

// First tick of a clock that ticks every `period` from `origin` which is after `now`.
std::int64_t nextTickAfter(std::int64_t now, std::int64_t origin, std::int64_t period);

// Quick clicks. A press seen by the window between two passes is reported down by
// every reading of the next pass, even when the button is up again by then; it is
// forgotten once per pass, in the wait. A quick click right after a pass that saw
// that button down is held back one pass, so that the pass between shows the
// button up and two clicks count as two presses.
struct ClickLatch {
    unsigned pressed = 0;       // presses not yet reported
    unsigned shownDown = 0;     // buttons reported down in the current pass
    unsigned lastPassDown = 0;  // buttons reported down in the pass before
};
void latchPress(ClickLatch& latch, unsigned bits);
// The buttons a reading reports, given those held now.
unsigned latchedReading(ClickLatch& latch, unsigned held);
// The wait between two passes.
void endPass(ClickLatch& latch);
// Forgets the presses not yet reported (clicks made while the name entry ran).
void dropPresses(ClickLatch& latch);

}  // namespace pixelmoor
