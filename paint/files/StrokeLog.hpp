#pragma once
// The stroke log "savebuf.buf": every painting action as one line of six
// integers, written as it happens; and its compacted copy "tempf.buf".
#include <cstdint>
#include <string>

#include "TextFiles.hpp"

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

extern TextFile strokeLog;

// What start-up did with a log left by an earlier run that did not end with the
// exit button.
enum class LeftoverLog {
    None,       // no log, or one without records: it is emptied
    Recovered,  // compacted into the drawings folder as "recover.pik"
    Kept        // could not be compacted there: renamed to keptLogName
};
extern std::string keptLogName;

// Start-up: recovers a leftover log, then creates the log empty and opens it.
LeftoverLog openStrokeLog();
void appendStroke(const StrokeRecord& r);
// Hands buffered records to the file (no sync), so that a kill loses nothing
// written before; an error ends the program with the run-time report.
void flushStrokeLog();
// Records appended since the last flush.
bool strokesPending();
void clearStrokeLog();
// Writes "tempf.buf": the log with each run of identical records reduced to one.
void compactStrokeLog();
void removeStrokeLog();

// Undo's cut-back. The log's length in bytes, buffered records included.
std::uint64_t strokeLogLength();
// The log's text from byte `from` on; buffered records are flushed first.
std::string strokeLogText(std::uint64_t from);
// Cuts the log back to `length` bytes and returns what was cut; the file holds
// the rest at once.
std::string cutStrokeLog(std::uint64_t length);
// Appends log text as cutStrokeLog returned it, and hands it to the file at once.
void appendStrokeText(const std::string& text);

// One record line: six integers, single spaces, CR LF.
void writeStroke(TextFile& f, const StrokeRecord& r);
// Reads six integers and skips the rest of the line.
StrokeRecord readStroke(TextFile& f);

}  // namespace pixelmoor
