#pragma once
#include "CanvasFrame.hpp"
#include "EditorState.hpp"

namespace pixelmoor {
// Screen rectangles as raster image files in "../extimgs": the selected region,
// the canvas cut into tiles, and importing such a file onto the canvas.

void exportRegion(const EditorState& editor);
void exportTiles(EditorState& editor, const FrameImages& frame);
void importImage(const EditorState& editor, const FrameImages& frame);

}  // namespace pixelmoor
