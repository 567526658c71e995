#pragma once

namespace pixelmoor {
// Screen rectangles as raster image files in "../extimgs": the selected region,
// the canvas cut into tiles, and importing such a file onto the canvas.

void exportRegion();
void exportTiles();
void importImage();

}  // namespace pixelmoor
