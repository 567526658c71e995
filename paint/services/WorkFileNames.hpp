#pragma once
// The names of the files and folders the paint program works with, for every
// layer that opens, watches or cleans them up.

namespace pixelmoor {

// The stroke log in the work folder, and its compacted copy that a save consumes.
inline constexpr const char* strokeLogName = "savebuf.buf";
inline constexpr const char* compactedLogName = "tempf.buf";
// Where drawings are saved and opened, beside the work folder.
inline constexpr const char* drawingsFolder = "../images";
// Where exports are written and imports read, beside the work folder.
inline constexpr const char* rasterFolder = "../extimgs";

}  // namespace pixelmoor
