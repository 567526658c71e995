#pragma once

namespace pixelmoor {
// Whether OpenGL on the display runs on a graphics chip, asked in a short-lived
// child process: where it turns out to be a software rasteriser, the program
// itself never loads it (it would keep its threads and tens of megabytes).

enum class OpenGlKind { none, software, hardware };

OpenGlKind probeOpenGl();

// Where no Wayland display can be reached at all (no XDG_RUNTIME_DIR, no
// WAYLAND_SOCKET, no absolute WAYLAND_DISPLAY), SDL's try at one only makes the
// Wayland library complain on standard error: its log is silenced then.
void quietUnreachableWayland();

}  // namespace pixelmoor
