#pragma once

namespace pixelmoor {

struct StrokeLog;
// Painting on the canvas while a button is held over it.

// Stamps the current tool at the pointer, repairs the frame and logs the step.
void paintAtPointer(StrokeLog& log);
// Appends one record per held button, the left one first.
void logStrokes(StrokeLog& log);

}  // namespace pixelmoor
