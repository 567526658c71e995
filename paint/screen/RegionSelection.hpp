#pragma once
#include "EditorState.hpp"

namespace pixelmoor {
// The screen region that "Export region" writes, chosen corner by corner at the pointer.

// Step 1 records the first corner; step 2 the second, only right of and below it.
void selectRegionCorner(EditorState& editor, const PointerState& pointer, int step);

}  // namespace pixelmoor
