#pragma once

namespace pixelmoor {
// Clicks on the tool panel, the brush sizes and the palette grid.

// Left button over a tool or size button selects it, in every pass it is held.
void selectToolAndSize();
// Left or right button over the palette grid takes the colour one row above the
// pointer as primary or secondary colour and redraws the swatches.
void pickColor();

}  // namespace pixelmoor
