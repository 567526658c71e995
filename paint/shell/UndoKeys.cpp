#include "UndoHistory.hpp"

#include <cstring>

#include "CanvasFrame.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "NameEntry.hpp"
#include "Panels.hpp"
#include "PointerSprite.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

using namespace layout;

namespace {

// Nothing may be drawn under a glyph resting on the screen, nor read from there.
void liftGlyph() {
    if (!editor.spriteSaved) return;
    editor.spriteSaved = false;
    restoreUnderPointer(editor.lastX, editor.lastY);
}

// The undo message and when it goes; the status area as it showed it, so that
// a later message is not wiped.
constexpr std::uint64_t kUndoMessageMillis = 1500;
std::uint64_t undoMessageEnd = 0;
struct StatusPixels {
    std::uint8_t rows[kStatusArea.bottom() - kStatusArea.top() + 1][kStatusArea.right() - kStatusArea.left() + 1];
};
StatusPixels undoMessageShown;

void copyStatusArea(StatusPixels& to) {
    for (int y = kStatusArea.top(); y <= kStatusArea.bottom(); ++y)
        std::memcpy(to.rows[y - kStatusArea.top()], screen().pixels + y * kScreenWidth + kStatusArea.left(), sizeof to.rows[0]);
}

void showUndoMessage(const char* text) {
    showStatusMessage(text, 64);
    copyStatusArea(undoMessageShown);
    undoMessageEnd = device().clockMillis() + kUndoMessageMillis;
}

void dropUndoMessage() {
    if (undoMessageEnd == 0 || device().clockMillis() < undoMessageEnd) return;
    undoMessageEnd = 0;
    // The glyph may rest on the message.
    liftGlyph();
    static StatusPixels now;
    copyStatusArea(now);
    if (std::memcmp(&now, &undoMessageShown, sizeof now) == 0) showFileName();
}

}  // namespace

void resetUndoKeys() {
    resetUndoHistory();
    undoMessageEnd = 0;
}

void undoKeysPass() {
    if (pointer.leftButton || pointer.rightButton) return;
    if (stepOpen()) {
        liftGlyph();
        endStep();
    }
    dropUndoMessage();
    const EditKey key = device().readEditKey();
    if (key == EditKey::None) return;
    liftGlyph();
    const bool undo = key == EditKey::Undo;
    if (undo ? undoStep() : redoStep()) {
        if (programEnded()) return;
        drawReadout(pointer.x, pointer.y);
        showUndoMessage(undo ? "Undone" : "Redone");
        device().filesChanged();
    } else {
        showUndoMessage(undo ? "Nothing to undo" : "Nothing to redo");
    }
}

}  // namespace pixelmoor
