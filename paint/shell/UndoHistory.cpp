#include "UndoHistory.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "Runtime.hpp"
#include "ScreenLayout.hpp"
#include "StrokeLog.hpp"

namespace pixelmoor {

namespace {

struct RegionFields {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Step {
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

struct History {
    std::deque<Step> undo;
    std::vector<Step> redo;
    std::size_t bytes = 0;
    bool open = false;
    Step pending;
    Framebuffer before{};  // the screen when the open step began
    std::vector<std::uint8_t> scratch;
};

History history;

// First column a step may change in row y: the readout is redrawn every pass.
int firstColumn(int y) {
    using namespace layout;
    int x = kUndoLeft;
    if (y >= kReadoutTop.top() && y <= kReadoutTop.bottom()) x = std::max(x, kReadoutTop.right() + 1);
    if (y >= kReadoutBottom.top() && y <= kReadoutBottom.bottom()) x = std::max(x, kReadoutBottom.right() + 1);
    return x;
}

// The rectangle of the undo area where the screen differs from the one before; false if none.
bool changedRectangle(const Framebuffer& was, const Framebuffer& now, Step& s) {
    s.left = kUndoRight + 1;
    s.right = kUndoLeft - 1;
    s.top = -1;
    for (int y = kUndoTop; y <= kUndoBottom; ++y) {
        const std::uint8_t* a = was.pixels + y * kScreenWidth;
        const std::uint8_t* b = now.pixels + y * kScreenWidth;
        const int from = firstColumn(y);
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

RegionFields currentRegion() { return {editor.regionX1, editor.regionY1, editor.regionX2, editor.regionY2}; }

void applyRegion(const RegionFields& r) {
    editor.regionX1 = r.x1;
    editor.regionY1 = r.y1;
    editor.regionX2 = r.x2;
    editor.regionY2 = r.y2;
}

void dropOldest() {
    while (!history.undo.empty() && (history.undo.size() > kUndoStepLimit || history.bytes > kUndoMemoryLimit)) {
        history.bytes -= history.undo.front().bytes();
        history.undo.pop_front();
    }
}

void clearRedo() {
    for (const Step& s : history.redo) history.bytes -= s.bytes();
    history.redo.clear();
}

// Shows the other side of the step and keeps the side that was shown: undo and
// redo are the same exchange.
void exchange(Step& s) {
    if (s.top >= 0) {
        // Copied, not swapped: the step keeps a buffer of its own size.
        history.scratch.resize(s.image.size());
        GetImage(s.left, s.top, s.right, s.bottom, history.scratch.data());
        PutImage(s.left, s.top, s.image.data(), kCopyPut);
        std::memcpy(s.image.data(), history.scratch.data(), s.image.size());
    }
    const std::size_t oldTail = s.logTail.size();
    std::string shown = cutStrokeLog(s.logKeep);
    appendStrokeText(s.logTail);
    s.logTail = std::move(shown);
    history.bytes = history.bytes - oldTail + s.logTail.size();
    if (s.kind == StepKind::New) {
        const RegionFields shownRegion = currentRegion();
        applyRegion(s.region);
        s.region = shownRegion;
    }
}

}  // namespace

void resetUndoHistory() {
    history.undo.clear();
    history.redo.clear();
    history.bytes = 0;
    history.open = false;
}

void beginStep(StepKind kind) {
    if (history.open) endStep();
    history.open = true;
    history.pending = Step{};
    history.pending.kind = kind;
    history.before = screen();
    if (kind == StepKind::New) {
        history.pending.logKeep = 0;
        history.pending.logTail = strokeLogText(0);
        history.pending.region = currentRegion();
    } else {
        history.pending.logKeep = strokeLogLength();
    }
}

bool stepOpen() { return history.open; }

void endStep() {
    // After the end the screen and the log may be part-way through the step.
    if (!history.open || programEnded()) return;
    history.open = false;
    Step& s = history.pending;
    const bool drawn = changedRectangle(history.before, screen(), s);
    const bool logged = s.kind == StepKind::New ? !s.logTail.empty() : strokeLogLength() != s.logKeep;
    if (!drawn && !logged) return;
    if (drawn) {
        s.image.resize(ImageSize(s.left, s.top, s.right, s.bottom));
        GetImage(s.left, s.top, s.right, s.bottom, s.image.data());
        // The pixels from before the step, behind GetImage's header.
        const int width = s.right - s.left + 1;
        std::uint8_t* out = s.image.data() + (s.image.size() - std::size_t(width) * std::size_t(s.bottom - s.top + 1));
        for (int y = s.top; y <= s.bottom; ++y, out += width)
            std::memcpy(out, history.before.pixels + y * kScreenWidth + s.left, std::size_t(width));
    } else {
        s.top = -1;
    }
    clearRedo();
    history.bytes += s.bytes();
    history.undo.push_back(std::move(s));
    dropOldest();
}

bool undoStep() {
    endStep();
    if (history.undo.empty()) return false;
    Step s = std::move(history.undo.back());
    history.undo.pop_back();
    exchange(s);
    history.redo.push_back(std::move(s));
    return true;
}

bool redoStep() {
    endStep();
    if (history.redo.empty()) return false;
    Step s = std::move(history.redo.back());
    history.redo.pop_back();
    exchange(s);
    history.undo.push_back(std::move(s));
    dropOldest();
    return true;
}

std::size_t undoSteps() { return history.undo.size(); }
std::size_t redoSteps() { return history.redo.size(); }
std::size_t undoMemory() { return history.bytes; }

}  // namespace pixelmoor
