#include "StrokeLog.hpp"

TextFile strokeLog;

namespace {
TextFile compacted;
}

void writeStroke(TextFile& f, const StrokeRecord& r) {
    WriteInt(f, r.tool);
    WriteChar(f, ' ');
    WriteInt(f, r.paintColor);
    WriteChar(f, ' ');
    WriteInt(f, r.x);
    WriteChar(f, ' ');
    WriteInt(f, r.y);
    WriteChar(f, ' ');
    WriteInt(f, r.brushSize);
    WriteChar(f, ' ');
    WriteInt(f, r.otherColor);
    WriteLn(f);
}

StrokeRecord readStroke(TextFile& f) {
    StrokeRecord r;
    r.tool = ReadInt(f);
    r.paintColor = ReadInt(f);
    r.x = ReadInt(f);
    r.y = ReadInt(f);
    r.brushSize = ReadInt(f);
    r.otherColor = ReadInt(f);
    ReadLn(f);
    return r;
}

void openStrokeLog() {
    Assign(strokeLog, "savebuf.buf");
    Rewrite(strokeLog);
}

void appendStroke(const StrokeRecord& r) { writeStroke(strokeLog, r); }

void clearStrokeLog() {
    Close(strokeLog);
    Rewrite(strokeLog);
}

void compactStrokeLog() {
    Close(strokeLog);
    Assign(compacted, "tempf.buf");
    Rewrite(compacted);
    Reset(strokeLog);
    if (!Eof(strokeLog)) {
        StrokeRecord previous = readStroke(strokeLog);
        writeStroke(compacted, previous);
        while (!Eof(strokeLog)) {
            const StrokeRecord next = readStroke(strokeLog);
            if (next == previous) continue;
            writeStroke(compacted, next);
            previous = next;
        }
    }
    Close(compacted);
    Close(strokeLog);
    Append(strokeLog);
}

void removeStrokeLog() {
    Close(strokeLog);
    Erase(strokeLog);
}
