#pragma once
#include "EditorState.hpp"

namespace pixelmoor {
// Clicks on the palette grid (the tool and size buttons are rows of the
// screen's action table).

// Left or right button over the palette grid takes the colour one row above the
// pointer as primary or secondary colour and redraws the swatches.
void pickColor(EditorState& editor, const PointerState& pointer);

}  // namespace pixelmoor
