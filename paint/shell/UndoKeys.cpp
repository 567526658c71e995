/*
 * Runs the undo and redo keys once per editor pass, together with the timed message that answers
 * them. A finished painting step is closed first, then an old message may expire, and only then is
 * the key read, so undo takes back the stroke just released. The resting glyph is lifted before
 * screen pixels are compared or exchanged, which keeps it out of the stored steps.
 */
#include "UndoHistory.hpp"

#include <cstring>

#include "CanvasFrame.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "NameEntry.hpp"
#include "Panels.hpp"
#include "PointerSprite.hpp"
#include "ProgramContext.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

using namespace layout;

namespace {

// Nothing may be drawn under a glyph resting on the screen, nor read from there.
void liftGlyph(ProgramContext& p) {
    if (!p.editor.spriteSaved) return;
    // With the flag cleared, the next showSprite at this position saves the area afresh, including
    // whatever was drawn there meanwhile.
    p.editor.spriteSaved = false;
    restoreUnderPointer(p.sprite, p.editor, p.editor.lastX, p.editor.lastY);
}

// How long the undo message stays.
constexpr std::uint64_t kUndoMessageMillis = 1500;

void copyStatusArea(StatusPixels& to) {
    for (int y = kStatusArea.top(); y <= kStatusArea.bottom(); ++y)
        std::memcpy(to.rows[y - kStatusArea.top()], screen().pixels + y * kScreenWidth + kStatusArea.left(), sizeof to.rows[0]);
}

void showUndoMessage(ProgramContext& p, const char* text) {
    showStatusMessage(p.frame, text, 64);
    copyStatusArea(p.undo.messageShown);
    p.undo.messageEnd = p.device.clockMillis() + kUndoMessageMillis;
}

void dropUndoMessage(ProgramContext& p) {
    UndoHistory& h = p.undo;
    if (h.messageEnd == 0 || p.device.clockMillis() < h.messageEnd) return;
    // Cleared before the comparison, so each message is checked once, even if its area has since
    // been drawn over.
    h.messageEnd = 0;
    // The glyph may rest on the message.
    liftGlyph(p);
    copyStatusArea(h.statusNow);
    if (std::memcmp(&h.statusNow, &h.messageShown, sizeof h.statusNow) == 0) showFileName(p.frame, p.editor);
}

}  // namespace

void resetUndoKeys(UndoHistory& h) {
    resetUndoHistory(h);
    h.messageEnd = 0;
}

void undoKeysPass(ProgramContext& p) {
    // While a button is held no key is read, so an undo cannot cut into a stroke under way.
    if (p.pointer.leftButton || p.pointer.rightButton) return;
    if (stepOpen(p.undo)) {
        liftGlyph(p);
        endStep(p.undo, p.log);
    }
    dropUndoMessage(p);
    const EditKey key = p.device.readEditKey();
    if (key == EditKey::None) return;
    liftGlyph(p);
    const bool undo = key == EditKey::Undo;
    if (undo ? undoStep(p.undo, p.log, p.editor) : redoStep(p.undo, p.log, p.editor)) {
        if (programEnded()) return;
        // The exchange may have changed the pixel under the pointer, whose colour the readout
        // shows.
        drawReadout(p.editor, p.pointer.x, p.pointer.y);
        showUndoMessage(p, undo ? "Undone" : "Redone");
        p.device.filesChanged();
    } else {
        showUndoMessage(p, undo ? "Nothing to undo" : "Nothing to redo");
    }
}

}  // namespace pixelmoor
