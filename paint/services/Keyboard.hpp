#pragma once
// Key test and key read. A key without a character code arrives as 0, and the
// next read returns its scan code.

// True when a key is waiting. When none is, the screen is shown and the next
// clock tick awaited, so a polling loop paces itself.
bool KeyPressed();
// The next key byte; waits for one if none is waiting.
unsigned char ReadKey();
