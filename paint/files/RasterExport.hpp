#pragma once

namespace pixelmoor {
// Screen rectangles as raster image files in "../extimgs": the selected region,
// the canvas cut into tiles, and importing such a file onto the canvas.

// Step 1 records the first corner; step 2 the second, only right of and below it.
void selectRegionCorner(int step);
void exportRegion();
void exportTiles();
void importImage();

}  // namespace pixelmoor
