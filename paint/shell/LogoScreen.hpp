#pragma once
#include <cstdint>

namespace pixelmoor {

struct ProgramContext;

// The click on the start button; x is -1 when the logo screen ended otherwise
// (a closed window or a stop signal).
struct StartClick {
    std::uint64_t millis = 0;
    int x = -1, y = -1;
};

// The logo screen: picture, border and start button; returns after a click on
// the button (or when the window is closed), with the screen cleared.
StartClick showLogoScreen(ProgramContext& p);

}  // namespace pixelmoor
