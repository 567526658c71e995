#pragma once
// The stroke log "savebuf.buf": every painting action as one line of six
// integers, written as it happens; and its compacted copy "tempf.buf".
#include <cstdint>
#include <string>
#include <string_view>

#include "TextFiles.hpp"
#include "WorkFileNames.hpp"

namespace pixelmoor {

struct StrokeRecord {
    std::int16_t tool = 0;
    std::int16_t paintColor = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t brushSize = 0;
    std::int16_t otherColor = 0;
    friend bool operator==(const StrokeRecord&, const StrokeRecord&) = default;
};

// The open log and what its writer keeps between calls; one per program run.
struct StrokeLog {
    TextFile file;
    bool pending = false;  // records appended since the last flush
};

// What start-up found of a log left by a run that did not end with the exit
// button. Its whole records stay in the log, to be replayed; damage after them
// is cut off, the log as it was kept under keptName.
struct LeftoverLog {
    std::int64_t records = 0;
    std::string keptName;  // empty: nothing was cut off
};

// Start-up: removes a stale "tempf.buf", cuts a leftover log back to its whole
// records and opens it for appending (created when missing).
LeftoverLog openStrokeLog(StrokeLog& log);
void appendStroke(StrokeLog& log, const StrokeRecord& r);
// Hands buffered records to the file and syncs its data, so that neither a kill
// nor a power cut loses them; an error ends the program with the run-time report.
void flushStrokeLog(StrokeLog& log);
// Records appended since the last flush.
bool strokesPending(const StrokeLog& log);
void clearStrokeLog(StrokeLog& log);
// Writes "tempf.buf": the log with each run of identical records reduced to one.
void compactStrokeLog(StrokeLog& log);
void removeStrokeLog(StrokeLog& log);

// Undo's cut-back. The log's length in bytes, buffered records included.
std::uint64_t strokeLogLength(StrokeLog& log);
// The log's text from byte `from` on; buffered records are flushed first.
std::string strokeLogText(StrokeLog& log, std::uint64_t from);
// Cuts the log back to `length` bytes and returns what was cut; the file holds
// the rest at once.
std::string cutStrokeLog(StrokeLog& log, std::uint64_t length);
// Appends log text as cutStrokeLog returned it, and hands it to the file at once.
void appendStrokeText(StrokeLog& log, const std::string& text);

// One record line: six integers, single spaces, CR LF.
void writeStroke(TextFile& f, const StrokeRecord& r);
// Reads six integers and skips the rest of the line.
StrokeRecord readStroke(TextFile& f);
// Decodes one line, CR LF included, only when it is exactly as writeStroke
// writes it: what start-up keeps of a leftover log.
bool parseWrittenStroke(std::string_view line, StrokeRecord& r);

}  // namespace pixelmoor
