#pragma once
// Whether a window manager looks after the window (Xlib stays in its own file:
// its macros clash with ordinary names).
#include <SDL_video.h>

namespace pixelmoor {

// False only on X without a window manager following the desktop rules, where a
// request for full screen would be ignored.
bool windowManagerRuns(SDL_Window* window);

}  // namespace pixelmoor
