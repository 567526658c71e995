#pragma once
// What one run of the paint program keeps from pass to pass, made once by
// runPixelmoor and handed to the parts that use it; the lower layers get only
// their pieces. The classic graphics state and the stop-signal flag are not
// here: the graphics calls keep their global form, and a signal handler can
// reach nothing else.
#include <cstdint>

#include "CanvasFrame.hpp"
#include "Device.hpp"
#include "EditorState.hpp"
#include "PointerSprite.hpp"
#include "StrokeLog.hpp"
#include "UndoHistory.hpp"

namespace pixelmoor {

struct ProgramContext {
    explicit ProgramContext(Device& d) : device(d) {}
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    Device& device;
    EditorState editor;
    PointerState pointer;
    StrokeLog log;
    FrameImages frame;  // the save-unders round the canvas and of the status area
    PointerSprite sprite;
    UndoHistory undo;
    std::uint64_t lastLogFlush = 0;  // when the log last reached its file
    bool stopped = false;            // closed window or stop signal
};

}  // namespace pixelmoor
