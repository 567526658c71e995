/*
 * Stores each editing step as the pixels and log text it replaced, and moves through the steps by
 * exchanging both with the current ones. beginStep copies the screen and notes the log; endStep
 * compares against that and keeps just the changed rectangle. undoStep and redoStep pass a step
 * between the two stacks through exchange. history.bytes is the sum of bytes() over both stacks,
 * so whatever adds, drops or resizes a step has to adjust it.
 */
#include "UndoHistory.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"
#include "StrokeLog.hpp"

namespace pixelmoor {

namespace {


// First column a step may change in row y: the readout is redrawn every pass.
int firstColumn(int y) {
    using namespace layout;
    int x = kUndoLeft;
    if (y >= kReadoutTop.top() && y <= kReadoutTop.bottom()) x = std::max(x, kReadoutTop.right() + 1);
    if (y >= kReadoutBottom.top() && y <= kReadoutBottom.bottom()) x = std::max(x, kReadoutBottom.right() + 1);
    return x;
}

// The rectangle of the undo area where the screen differs from the one before; false if none.
bool changedRectangle(const Framebuffer& was, const Framebuffer& now, UndoStep& s) {
    // The bounds start inverted, left at 540 and right at 15, so the first differing row sets both
    // through min and max. A top of -1 means that no row differed.
    s.left = kUndoRight + 1;
    s.right = kUndoLeft - 1;
    s.top = -1;
    for (int y = kUndoTop; y <= kUndoBottom; ++y) {
        const std::uint8_t* a = was.pixels + y * kScreenWidth;
        const std::uint8_t* b = now.pixels + y * kScreenWidth;
        const int from = firstColumn(y);
        // Besides saving time, this guarantees that a row reaching the scans below has a differing
        // pixel, which is what stops them inside the row.
        if (std::memcmp(a + from, b + from, std::size_t(kUndoRight - from + 1)) == 0) continue;
        int l = from, r = kUndoRight;
        while (a[l] == b[l]) ++l;
        while (a[r] == b[r]) --r;
        s.left = std::min(s.left, l);
        s.right = std::max(s.right, r);
        if (s.top < 0) s.top = y;
        s.bottom = y;
    }
    return s.top >= 0;
}

RegionFields currentRegion(const EditorState& editor) {
    return {editor.regionX1, editor.regionY1, editor.regionX2, editor.regionY2};
}

void applyRegion(EditorState& editor, const RegionFields& r) {
    editor.regionX1 = r.x1;
    editor.regionY1 = r.y1;
    editor.regionX2 = r.x2;
    editor.regionY2 = r.y2;
}

void dropOldest(UndoHistory& history) {
    // Bytes of redo steps count towards the limit, but only undo steps are dropped here. A single
    // step above 32 MiB goes too, leaving nothing to undo.
    while (!history.undo.empty() && (history.undo.size() > kUndoStepLimit || history.bytes > kUndoMemoryLimit)) {
        history.bytes -= history.undo.front().bytes();
        history.undo.pop_front();
    }
}

void clearRedo(UndoHistory& history) {
    for (const UndoStep& s : history.redo) history.bytes -= s.bytes();
    history.redo.clear();
}

// Shows the other side of the step and keeps the side that was shown: undo and
// redo are the same exchange.
void exchange(UndoHistory& history, StrokeLog& log, EditorState& editor, UndoStep& s) {
    // A step that changed only the log has top -1 and leaves the screen alone.
    if (s.top >= 0) {
        // Copied, not swapped: the step keeps a buffer of its own size.
        history.scratch.resize(s.image.size());
        GetImage(s.left, s.top, s.right, s.bottom, history.scratch.data());
        PutImage(s.left, s.top, s.image.data(), kCopyPut);
        std::memcpy(s.image.data(), history.scratch.data(), s.image.size());
    }
    const std::size_t oldTail = s.logTail.size();
    // For a paint step that grew the log from 100 to 140 bytes, logKeep is 100 and logTail starts
    // empty. Undo cuts the last 40 bytes into logTail; redo cuts nothing and appends those 40
    // again.
    std::string shown = cutStrokeLog(log, s.logKeep);
    appendStrokeText(log, s.logTail);
    s.logTail = std::move(shown);
    // The step is still counted while it is off both stacks, so only its log tail's change in size
    // matters. Subtracting first keeps the unsigned total from wrapping.
    history.bytes = history.bytes - oldTail + s.logTail.size();
    if (s.kind == StepKind::New) {
        const RegionFields shownRegion = currentRegion(editor);
        applyRegion(editor, s.region);
        s.region = shownRegion;
    }
}

}  // namespace

void resetUndoHistory(UndoHistory& history) {
    history.undo.clear();
    history.redo.clear();
    history.bytes = 0;
    history.open = false;
}

void beginStep(UndoHistory& history, StrokeLog& log, const EditorState& editor, StepKind kind) {
    if (history.open) endStep(history, log);
    history.open = true;
    history.pending = UndoStep{};
    history.pending.kind = kind;
    history.before = screen();
    if (kind == StepKind::New) {
        history.pending.logKeep = 0;
        // The text is copied now because the step is about to empty the log; beginStep therefore
        // has to run before that happens.
        history.pending.logTail = strokeLogText(log, 0);
        history.pending.region = currentRegion(editor);
    } else {
        history.pending.logKeep = strokeLogLength(log);
    }
}

bool stepOpen(const UndoHistory& history) { return history.open; }

void endStep(UndoHistory& history, StrokeLog& log) {
    // After the end the screen and the log may be part-way through the step.
    if (!history.open || programEnded()) return;
    history.open = false;
    UndoStep& s = history.pending;
    const bool drawn = changedRectangle(history.before, screen(), s);
    // New counts as logged when there was text to lose, the other kinds when the log's length
    // changed.
    const bool logged = s.kind == StepKind::New ? !s.logTail.empty() : strokeLogLength(log) != s.logKeep;
    if (!drawn && !logged) return;
    if (drawn) {
        s.image.resize(ImageSize(s.left, s.top, s.right, s.bottom));
        // Called for the header it writes; its pixels show the screen after the step and are
        // overwritten below. At one byte per pixel, a rectangle 10 wide and 4 high fills the last
        // 40 bytes.
        GetImage(s.left, s.top, s.right, s.bottom, s.image.data());
        // The pixels from before the step, behind GetImage's header.
        const int width = s.right - s.left + 1;
        std::uint8_t* out = s.image.data() + (s.image.size() - std::size_t(width) * std::size_t(s.bottom - s.top + 1));
        for (int y = s.top; y <= s.bottom; ++y, out += width)
            std::memcpy(out, history.before.pixels + y * kScreenWidth + s.left, std::size_t(width));
    } else {
        s.top = -1;
    }
    clearRedo(history);
    // Counted before the move, which takes the image and text out of s.
    history.bytes += s.bytes();
    history.undo.push_back(std::move(s));
    dropOldest(history);
}

bool undoStep(UndoHistory& history, StrokeLog& log, EditorState& editor) {
    // A step still open is closed first and so becomes the one taken back.
    endStep(history, log);
    if (history.undo.empty()) return false;
    UndoStep s = std::move(history.undo.back());
    history.undo.pop_back();
    exchange(history, log, editor, s);
    history.redo.push_back(std::move(s));
    return true;
}

bool redoStep(UndoHistory& history, StrokeLog& log, EditorState& editor) {
    // If an open step changed something, closing it clears the redo stack and this call returns
    // false.
    endStep(history, log);
    if (history.redo.empty()) return false;
    UndoStep s = std::move(history.redo.back());
    history.redo.pop_back();
    exchange(history, log, editor, s);
    history.undo.push_back(std::move(s));
    dropOldest(history);
    return true;
}

std::size_t undoSteps(const UndoHistory& history) { return history.undo.size(); }
std::size_t redoSteps(const UndoHistory& history) { return history.redo.size(); }
std::size_t undoMemory(const UndoHistory& history) { return history.bytes; }

}  // namespace pixelmoor
