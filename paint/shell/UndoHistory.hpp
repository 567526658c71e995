#pragma once
// Undo and redo of the editor's steps: one press of a painting tool, one import,
// one New, one Open. A step keeps the rectangle of the screen it changed and the
// log text it replaced, so taking it back or doing it again swaps both, without
// replaying the drawing.
#include <cstddef>
#include <cstdint>

namespace pixelmoor {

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

// The editor's part, once a pass before any press is acted on: ends a painting
// press's step once both buttons are up, then acts on an undo or redo key and
// says so in the status area (and puts the file name back after a while).
void undoKeysPass();
// Start of the editor: no step, no message.
void resetUndoKeys();

// Forgets every step.
void resetUndoHistory();
// Notes the screen and the log before a step; a step still open is ended first.
void beginStep(StepKind kind);
bool stepOpen();
// Keeps what the open step changed; a step that changed nothing is dropped,
// one that did clears the steps that could be redone.
void endStep();
// Take back the last step / do the last undone one again; false when there is none.
// The glyph must be off the screen.
bool undoStep();
bool redoStep();

std::size_t undoSteps();
std::size_t redoSteps();
// Bytes the kept steps hold (pixels and log text).
std::size_t undoMemory();

}  // namespace pixelmoor
