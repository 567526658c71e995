#pragma once
#include "EditorState.hpp"
#include "StrokeLog.hpp"

namespace pixelmoor {
// Painting on the canvas while a button is held over it.

struct ProgramContext;

// Stamps the current tool at the pointer, repairs the frame and logs the step.
void paintAtPointer(ProgramContext& p);
// Appends one record per held button, the left one first.
void logStrokes(StrokeLog& log, const EditorState& editor, const PointerState& pointer);

}  // namespace pixelmoor
