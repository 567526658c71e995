#pragma once

namespace pixelmoor {
// The editor's panels, drawn from the resource images and by hand.

// Background, bottom menu bar and top banner.
void drawMenus();
// Right panel, palette grid, canvas and brush-size panel.
void drawSidePanel();
// Tile panel and the tile-mode indicator.
void drawTileGrid(int size, int color);
void drawTilePanel();
// The coordinate and colour readout in the top-left corner, for the pointer at x, y.
void drawReadout(int x, int y);

}  // namespace pixelmoor
