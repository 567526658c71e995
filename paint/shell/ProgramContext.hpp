#pragma once
// What one run of the paint program keeps from pass to pass, made once by
// runPixelmoor and handed to the parts that use it; the lower layers get only
// their pieces. Not here, by design: the state of the classic services (the
// graphics, the pointer driver's limits, the random numbers, the recorded end,
// the device they draw on, the open text files), whose calls keep their global
// form, and the stop-signal flag, the one thing a signal handler may touch.
#include <cstdint>

#include "CanvasFrame.hpp"
#include "Device.hpp"
#include "EditorState.hpp"
#include "PointerSprite.hpp"
#include "RunLock.hpp"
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
    RunLock runLock;
    std::uint64_t lastLogFlush = 0;  // when the log last reached its file
    bool stopped = false;            // closed window or stop signal
};

}  // namespace pixelmoor
