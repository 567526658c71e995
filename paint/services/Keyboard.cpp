/*
 * Feeds key polling and reading from the active device, pacing empty polls with a wait.
 */
#include "Keyboard.hpp"

#include "Graphics.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

bool KeyPressed() {
    if (device().keyWaiting()) return true;
    device().wait(screen(), 0);
    return false;
}

unsigned char ReadKey() { return static_cast<unsigned char>(device().readKey()); }
