#pragma once
// The editor's polling loop and the sequences around it.

// Reads the pointer, refreshes the readout and the cursor choice, and clears the
// press latch while the left button is up.
void pollPointer();
// Leaves pointer mode and selects the whole canvas again.
void resetRegion();
// One pass of the editor loop.
void editorPass();
// Runs passes until the exit button (or a closed window) ends the loop.
void editorLoop();
// The new button: empty log, fresh screen, whole-canvas region.
void newDrawingSequence();
// After the loop: back to the text screen, the stroke log erased, exit code 0.
void exitSequence();
