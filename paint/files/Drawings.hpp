#pragma once
// Drawings: the compacted stroke log saved in "../images", and reopened by
// replaying its records over the canvas.
#include <string>

#include "CanvasFrame.hpp"
#include "Device.hpp"
#include "EditorState.hpp"
#include "StrokeLog.hpp"

namespace pixelmoor {

// Copies "tempf.buf" into ../images under the file name, then erases it.
void saveDrawing(const std::string& fileName);
// Reads the file name from ../images, appends and replays every record.
void openDrawing(StrokeLog& log, const FrameImages& frame, const EditorState& editor, Device& device);
// Start-up: replays the records left in the stroke log onto the canvas, without
// appending them again; false when an end was asked for part-way.
bool replayStrokeLog(const FrameImages& frame, const EditorState& editor, Device& device);
// Draws one record with the painting rules.
void replayStroke(const StrokeRecord& r);

}  // namespace pixelmoor
