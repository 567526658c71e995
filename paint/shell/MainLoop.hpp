#pragma once

namespace pixelmoor {
// The editor's polling loop and the sequences around it.

struct ProgramContext;
struct EditorState;

// Reads the pointer, refreshes the readout and the cursor choice, and clears the
// press latch while the left button is up.
void pollPointer(ProgramContext& p);
// Leaves pointer mode and selects the whole canvas again.
void resetRegion(EditorState& editor);
// One pass of the editor loop, up to the pointer glyph and the wait that editorLoop adds.
void editorPass(ProgramContext& p);
// Runs passes until the exit button, a closed window or a stop signal ends the loop.
void editorLoop(ProgramContext& p);
// The loop ended because the window was closed or a stop signal came.
bool stopRequested(const ProgramContext& p);
// The new button: empty log, fresh screen, whole-canvas region.
void newDrawingSequence(ProgramContext& p);
// After the exit button: back to the text screen, the stroke log erased, exit code 0.
void exitSequence(ProgramContext& p);
// After any other end (closed window, stop signal): the same, but the stroke log
// is closed and kept for the next start-up. Returns 0, or 128 + the signal number.
int endKeepingLog(ProgramContext& p);

}  // namespace pixelmoor
