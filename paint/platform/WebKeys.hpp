#pragma once
// Keys and pointer positions of the browser page as the program gets them.
// Pure, so they are tested without a browser.
#include <cstdint>
#include <string_view>

#include "Device.hpp"

namespace pixelmoor {

struct WebKey {
    bool toggleFullScreen = false;  // F11 or Alt+Enter: handled by the page
    int count = 0;                  // key bytes: 0, 1, or 2 (0 then a scan code)
    std::uint8_t bytes[2] = {0, 0};
    EditKey edit = EditKey::None;   // Ctrl+Z undo; Ctrl+Y and Ctrl+Shift+Z redo
};

// `key` is KeyboardEvent.key. Keys with Ctrl or Meta held belong to the browser
// and give nothing, except the undo keys, which the page keeps from it.
WebKey translateDomKey(std::string_view key, bool alt, bool ctrl, bool meta, bool shift = false);

// The screen pixel (0 to pixels - 1) under a pointer `offset` CSS pixels from
// the canvas edge, the canvas being `extent` CSS pixels long. Offsets are
// fractional: at a zoom or pixel ratio like 1.25 whole CSS pixels skip screen pixels.
int screenPixelAt(double offset, double extent, int pixels);

}  // namespace pixelmoor
