#pragma once
#include "EditorState.hpp"

namespace pixelmoor {
// The editor's panels, drawn from the resource images and by hand.

// Background, bottom menu bar and top banner.
void drawMenus();
// Right panel, palette grid, canvas and brush-size panel.
void drawSidePanel();
// Tile panel and the tile-mode indicator.
// The grid of the chosen tile size; the size becomes the editor's.
void drawTileGrid(EditorState& editor, int size, int color);
void drawTilePanel(const EditorState& editor);
// The coordinate and colour readout in the top-left corner, for the pointer at x, y.
void drawReadout(const EditorState& editor, int x, int y);

}  // namespace pixelmoor
