#pragma once
// The browser device: the screen on the page's canvas (Module.canvas, element
// id "screen"), the mouse and keys from the canvas through emscripten's html5
// events, and waits that hand control back to the browser until its next frame.
#include "Device.hpp"

namespace pixelmoor {

Device& webDevice();

}  // namespace pixelmoor
