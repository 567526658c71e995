#include "Drawings.hpp"

#include "CanvasFrame.hpp"
#include "Directories.hpp"
#include "ToolTable.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "NameEntry.hpp"
#include "Runtime.hpp"
#include "WorkFileNames.hpp"

#include <chrono>
#include <string>

namespace pixelmoor {

namespace {
const std::string kDrawingsFolder = drawingsFolder;
}  // namespace

void saveDrawing(const std::string& fileName) {
    TextFile compactedCopy;
    TextFile drawingFile;
    Assign(compactedCopy, compactedLogName);
    Reset(compactedCopy);
    if (programEnded()) return;
    inFolder(kDrawingsFolder, [&drawingFile, &fileName] {
        Assign(drawingFile, fileName, kDrawingsFolder + "/" + fileName);
        Rewrite(drawingFile, WriteMode::ReplaceDurably);
    });
    // Eof is true once a read or write has ended the program.
    while (!Eof(compactedCopy)) writeStroke(drawingFile, readStroke(compactedCopy));
    Close(drawingFile);
    Close(compactedCopy);
    Erase(compactedCopy);
}

namespace {

// A long replay keeps the window alive: it is shown and its events handled every
// tenth of a second, an end asked for stops the replay, and after half a second
// the status area counts the records.
struct ReplayPace {
    const FrameImages& frame;
    Device& device;
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    Clock::time_point lastShown = start;
    std::int64_t records = 0;
    bool counted = false;  // the status area shows the count

    // False when the program is to end now.
    bool next() {
        if (++records % 64 != 0) return true;
        const Clock::time_point now = Clock::now();
        if (now - lastShown < std::chrono::milliseconds(100)) return true;
        lastShown = now;
        if (now - start >= std::chrono::milliseconds(500)) {
            const std::string text = "Replayed " + std::to_string(records);
            showStatusMessage(frame, text.c_str(), 48);
            counted = true;
        }
        device.keepAlive(screen());
        return !endRequested();
    }
};

// Replays the records of an open file, appending them to appendTo when given;
// false when an end was asked for part-way (the records so far are kept) or the
// program ended.
bool replayFile(TextFile& f, StrokeLog* appendTo, const FrameImages& frame, const EditorState& editor, Device& device) {
    ReplayPace pace{frame, device};
    bool going = true;
    while (going && !Eof(f)) {
        const StrokeRecord r = readStroke(f);
        if (appendTo) appendStroke(*appendTo, r);
        if (programEnded()) return false;
        replayStroke(r);
        going = pace.next();
    }
    if (programEnded()) return false;
    restoreCanvasFrame(frame);
    if (pace.counted) showFileName(frame, editor);
    return going;
}

}  // namespace

void openDrawing(StrokeLog& log, const FrameImages& frame, const EditorState& editor, Device& device) {
    TextFile drawingFile;
    Assign(drawingFile, editor.fileName, kDrawingsFolder + "/" + editor.fileName);
    const IoError opened = tryInFolder(kDrawingsFolder, [&drawingFile] { return tryReset(drawingFile); });
    if (programEnded()) return;
    if (failed(opened)) {
        showStatusMessage(frame, kFileNotFound, 64);
        return;
    }
    replayFile(drawingFile, &log, frame, editor, device);
    Close(drawingFile);
}

bool replayStrokeLog(const FrameImages& frame, const EditorState& editor, Device& device) {
    TextFile drawingFile;
    Assign(drawingFile, strokeLogName);
    Reset(drawingFile);
    const bool whole = replayFile(drawingFile, nullptr, frame, editor, device);
    Close(drawingFile);
    return whole;
}

void replayStroke(const StrokeRecord& r) {
    // A record whose tool is not in the table draws nothing, though openDrawing has already
    // appended it.
    if (const ToolInfo* tool = toolOf(r.tool)) tool->replay(r.x, r.y, r.brushSize, r.paintColor, r.otherColor);
}

}  // namespace pixelmoor
