#pragma once
// Text files of the run time: assign a name, open for reading, create, append,
// read and write integers and line ends, close. Every operation is checked at
// once: a failure ends the program with the run-time error report (runError),
// and after the end every operation does nothing (reads give 0, Eof is true).
// The try... forms return the error code instead (0 = success) for the few
// callers that test the result themselves.
#include <cstdint>
#include <string>

#include "TextScanner.hpp"
#include "TextWriter.hpp"

struct TextFile {
    std::string name;   // opened relative to the current directory
    std::string place;  // how the error report names the file
    pixelmoor::TextScanner in;
    pixelmoor::TextWriter out;
    enum class Mode { Closed, Input, Output } mode = Mode::Closed;

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();
};

// place defaults to the name.
void Assign(TextFile& f, const std::string& name, const std::string& place = {});
void Reset(TextFile& f);
pixelmoor::IoError tryReset(TextFile& f);
void Rewrite(TextFile& f, pixelmoor::WriteMode mode = pixelmoor::WriteMode::InPlace);
void Append(TextFile& f);
void Close(TextFile& f);
// Reads one integer of 16 bits; blanks and line ends before it are skipped and
// the end of data reads as 0.
std::int16_t ReadInt(TextFile& f);
// Skips the rest of the line (up to and past CR and one LF behind it).
void ReadLn(TextFile& f);
// True at the end of the file or at a 0x1A byte.
bool Eof(TextFile& f);
void WriteInt(TextFile& f, std::int64_t v);
void WriteChar(TextFile& f, char c);
void WriteLn(TextFile& f);
// Erases the (closed) file.
void Erase(TextFile& f);

// At the end of the program: files written in place keep what was written,
// unfinished replacements are dropped and the old files stay as they were.
void abandonOpenFiles();
// When the process ends through exit() from inside a call: files written in place
// get what their buffers hold. Registered once, however often it is called.
void keepWrittenFilesAtExit();
