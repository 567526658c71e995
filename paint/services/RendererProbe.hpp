#pragma once

namespace pixelmoor {
// Whether OpenGL on the display runs on a graphics chip, asked in a short-lived
// child process: where it turns out to be a software rasteriser, the program
// itself never loads it (it would keep its threads and tens of megabytes).

enum class OpenGlKind { none, software, hardware };

OpenGlKind probeOpenGl();

}  // namespace pixelmoor
