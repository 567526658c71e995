/*
 * Reads and writes text files through TextFile objects that are Closed, Input or Output. Assign
 * names a file, Reset, Rewrite or Append opens it, the read and write calls move data, and Close
 * finishes it. Open files are kept in one list, so that they can be abandoned or flushed together.
 * A failure goes to runError, which records the program's end; from then on these calls do no file
 * work, and cleanup is left to abandonOpenFiles and the destructor.
 */
#include "TextFiles.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "FileNames.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

namespace {

// Holds plain pointers, so a TextFile has to stay at its address while open; its destructor takes
// it off the list.
std::vector<TextFile*>& openFiles() {
    static std::vector<TextFile*> files = [] {
        std::vector<TextFile*> v;
        v.reserve(16);
        return v;
    }();
    return files;
}

void track(TextFile& f) { openFiles().push_back(&f); }

void untrack(TextFile& f) {
    auto& v = openFiles();
    v.erase(std::remove(v.begin(), v.end(), &f), v.end());
}

// Verb and place are joined by a space because failureText() splits them at the first one.
void fail(int errnoValue, IoOperation op, const char* verb, const TextFile& f) {
    runError(ioError(errnoValue, op, f.name), std::string(verb) + " " + f.place);
}

// False when the operation is not to be done: after the end, or on a file not
// open that way ("file not open for input", which ends the program).
bool requireInput(const TextFile& f) {
    if (programEnded()) return false;
    if (f.mode != TextFile::Mode::Input) runError(IoError::FileNotOpenForInput, "read " + f.place);
    // runError() returns, so the recorded end is what shows that the mode was wrong.
    return !programEnded();
}

bool requireOutput(const TextFile& f) {
    if (programEnded()) return false;
    if (f.mode != TextFile::Mode::Output) runError(IoError::FileNotOpenForOutput, "write " + f.place);
    return !programEnded();
}

void checkRead(TextFile& f, IoError code) {
    if (failed(code)) runError(code, "read " + f.place);
}

void checkWrite(TextFile& f, int errnoValue) {
    if (errnoValue) fail(errnoValue, IoOperation::Write, "write", f);
}

// Reports nothing and, unlike Close, also works after the end. A file already Closed passes
// through unchanged, so the opening calls can run this first.
void closeQuietly(TextFile& f) {
    if (f.mode == TextFile::Mode::Input) closeScanner(f.in);
    if (f.mode == TextFile::Mode::Output) abandonText(f.out);
    if (f.mode != TextFile::Mode::Closed) untrack(f);
    f.mode = TextFile::Mode::Closed;
}

}  // namespace

TextFile::~TextFile() { closeQuietly(*this); }

void Assign(TextFile& f, const std::string& name, const std::string& place) {
    // After the end an open file stays as it is for abandonOpenFiles.
    if (programEnded()) return;
    closeQuietly(f);
    f.name = name;
    f.place = place.empty() ? name : place;
}

// Hands the error back instead of ending the program, for a caller that can go on without the
// file. After a failed open the file stays Closed and off the list, since both change only once
// openScanner() has succeeded.
IoError tryReset(TextFile& f) {
    // Nothing is opened after the end; the caller returns on it.
    if (programEnded()) return IoError::FileNotFound;
    closeQuietly(f);
    if (int e = openScanner(f.in, resolveIgnoringCase(f.name))) return ioError(e, IoOperation::Open, f.name);
    f.mode = TextFile::Mode::Input;
    track(f);
    return IoError::None;
}

void Reset(TextFile& f) {
    if (programEnded()) return;
    if (const IoError code = tryReset(f); failed(code)) runError(code, "open " + f.place);
}

void Rewrite(TextFile& f, WriteMode mode) {
    if (programEnded()) return;
    closeQuietly(f);
    if (int e = createText(f.out, f.name, mode)) return fail(e, IoOperation::Create, "create", f);
    f.mode = TextFile::Mode::Output;
    track(f);
}

void Append(TextFile& f) {
    if (programEnded()) return;
    closeQuietly(f);
    if (int e = appendText(f.out, f.name)) return fail(e, IoOperation::Open, "append", f);
    f.mode = TextFile::Mode::Output;
    track(f);
}

void Close(TextFile& f) {
    if (programEnded()) return;
    if (f.mode == TextFile::Mode::Closed) return runError(IoError::FileNotOpen, "close " + f.place);
    int e = 0;
    if (f.mode == TextFile::Mode::Input) closeScanner(f.in);
    if (f.mode == TextFile::Mode::Output) e = closeText(f.out);
    untrack(f);
    f.mode = TextFile::Mode::Closed;
    // Reported last, when the file is already Closed and off the list, so a failed close leaves no
    // half-open file behind.
    if (e) fail(e, IoOperation::Write, "close", f);
}

std::int16_t ReadInt(TextFile& f) {
    if (!requireInput(f)) return 0;
    std::int64_t v = 0;
    checkRead(f, scanNumber(f.in, -32768, 32767, v));
    return std::int16_t(v);
}

void ReadLn(TextFile& f) {
    if (!requireInput(f)) return;
    checkRead(f, skipLine(f.in, LineEnd::CR));
}

bool Eof(TextFile& f) {
    // After the end every file reads as ended, so no reading loop goes on.
    if (!requireInput(f)) return true;
    IoError e = IoError::None;
    const bool end = scannerAtEnd(f.in, e);
    checkRead(f, e);
    // A read error has just recorded the end, so it counts as end of file too and stops the
    // caller's loop.
    return end || programEnded();
}

void WriteInt(TextFile& f, std::int64_t v) {
    if (!requireOutput(f)) return;
    checkWrite(f, writeInt(f.out, v));
}

void WriteChar(TextFile& f, char c) {
    if (!requireOutput(f)) return;
    checkWrite(f, writeChar(f.out, c));
}

void WriteLn(TextFile& f) {
    if (!requireOutput(f)) return;
    checkWrite(f, writeLineEnd(f.out));
}

void Erase(TextFile& f) {
    if (programEnded()) return;
    if (f.mode != TextFile::Mode::Closed) return runError(IoError::FileNotAssigned, "erase " + f.place);
    if (::unlink(f.name.c_str()) != 0) fail(errno, IoOperation::Erase, "erase", f);
}

// Takes files from the back until none is left, because closeQuietly() removes them from this same
// list and would upset an iteration over it.
void abandonOpenFiles() {
    auto& v = openFiles();
    while (!v.empty()) closeQuietly(*v.back());
}

namespace {

// Outputs with a tempPath are passed over; the others are flushed and stay open.
void flushWrittenFiles() {
    for (TextFile* f : openFiles())
        if (f->mode == TextFile::Mode::Output && f->out.tempPath.empty()) flushText(f->out);
}

}  // namespace

void keepWrittenFilesAtExit() {
    // The list is made first, so that it outlives the handler at exit.
    openFiles();
    // Being static, this registers the handler once, however often the function is called.
    static const bool registered = std::atexit(flushWrittenFiles) == 0;
    (void)registered;
}
