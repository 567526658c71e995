#pragma once
// Undo and redo of the editor's steps: one press of a painting tool, one import,
// one New, one Open. A step keeps the rectangle of the screen it changed and the
// log text it replaced, so taking it back or doing it again swaps both, without
// replaying the drawing.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Graphics.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

struct ProgramContext;
struct StrokeLog;
struct EditorState;

enum class StepKind : std::uint8_t {
    Paint,   // adds records to the log
    Import,  // adds no record
    Open,    // adds the drawing's records
    New      // empties the log and selects the whole canvas again
};

inline constexpr std::size_t kUndoMemoryLimit = std::size_t(32) << 20;
inline constexpr std::size_t kUndoStepLimit = 1000;

// The area a step may change: the canvas, the strips round it that large brushes
// reach, and what a spray scatters past them. The readout's corner is left out.
inline constexpr int kUndoLeft = 16, kUndoTop = 16, kUndoRight = 539, kUndoBottom = 440;

struct RegionFields {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct UndoStep {
    StepKind kind = StepKind::Paint;
    int left = 0, top = 0, right = -1, bottom = -1;
    // The rectangle as the other side of the step has it, in GetImage's form.
    std::vector<std::uint8_t> image;
    // The log is the first logKeep bytes and then the records of the side shown;
    // logTail holds those of the other side.
    std::uint64_t logKeep = 0;
    std::string logTail;
    RegionFields region;  // New only: the selection of the other side

    std::size_t bytes() const { return image.size() + logTail.size(); }
};

// The status area's pixels, as the undo message left them.
struct StatusPixels {
    std::uint8_t rows[layout::kStatusArea.bottom() - layout::kStatusArea.top() + 1]
                     [layout::kStatusArea.right() - layout::kStatusArea.left() + 1];
};

struct UndoHistory {
    std::deque<UndoStep> undo;
    std::vector<UndoStep> redo;
    std::size_t bytes = 0;
    bool open = false;
    UndoStep pending;
    Framebuffer before{};  // the screen when the open step began
    std::vector<std::uint8_t> scratch;
    // The undo message and when it goes (0: none); the status area as it showed
    // it, so that a later message is not wiped.
    std::uint64_t messageEnd = 0;
    StatusPixels messageShown{};
    StatusPixels statusNow{};
};

// The editor's part, once a pass before any press is acted on: ends a painting
// press's step once both buttons are up, then acts on an undo or redo key and
// says so in the status area (and puts the file name back after a while).
void undoKeysPass(ProgramContext& p);
// Start of the editor: no step, no message.
void resetUndoKeys(UndoHistory& h);

// Forgets every step.
void resetUndoHistory(UndoHistory& h);
// Notes the screen and the log before a step; a step still open is ended first.
void beginStep(UndoHistory& h, StrokeLog& log, const EditorState& editor, StepKind kind);
bool stepOpen(const UndoHistory& h);
// Keeps what the open step changed; a step that changed nothing is dropped,
// one that did clears the steps that could be redone.
void endStep(UndoHistory& h, StrokeLog& log);
// Take back the last step / do the last undone one again; false when there is none.
// The glyph must be off the screen.
bool undoStep(UndoHistory& h, StrokeLog& log, EditorState& editor);
bool redoStep(UndoHistory& h, StrokeLog& log, EditorState& editor);

std::size_t undoSteps(const UndoHistory& h);
std::size_t redoSteps(const UndoHistory& h);
// Bytes the kept steps hold (pixels and log text).
std::size_t undoMemory(const UndoHistory& h);

}  // namespace pixelmoor
