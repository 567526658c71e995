/*
 * Holds the active device and the one record of how the run ends. Failures go through runError,
 * which reports them on standard error and in the device's message box and then sets the record;
 * haltProgram sets it without a report. Nothing here leaves the process: callers poll
 * programEnded() and return. installDevice has to come before device() and endRequested(), because
 * both dereference the pointer.
 */
#include "Runtime.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "StopSignals.hpp"

using namespace pixelmoor;

namespace {
Device* activeDevice = nullptr;

struct EndRecord {
    bool ended = false;
    int exitCode = 0;
} recorded;

// A later end leaves the record alone: runError with number 203 followed by haltProgram(0) still
// gives exit code 203.
void recordEnd(int exitCode) {
    if (recorded.ended) return;
    recorded = {true, exitCode};
}

}  // namespace

void installDevice(Device& d) { activeDevice = &d; }

Device& device() { return *activeDevice; }

bool endRequested() { return stopSignalReceived() != 0 || activeDevice->quitRequested(); }

// Splits place at its first space into a verb and a file, so later spaces stay in the name: "open
// my notes.txt" gives "open the file" and "my notes.txt". Without a space the whole of place is
// the verb, and the file paragraph is left out.
std::string failureText(IoError code, const std::string& place) {
    const std::size_t space = place.find(' ');
    const std::string verb = space == std::string::npos ? place : place.substr(0, space);
    const std::string file = space == std::string::npos ? std::string() : place.substr(space + 1);
    static const struct {
        const char* verb;
        const char* words;
    } kVerbs[] = {{"chdir", "open the folder"}, {"create", "create the file"}, {"write", "write the file"},
                  {"open", "open the file"}, {"append", "open the file"}, {"read", "read the file"},
                  {"close", "finish the file"}, {"erase", "erase the file"}};
    std::string action = verb;
    for (const auto& v : kVerbs)
        if (verb == v.verb) action = v.words;
    std::string why, todo;
    switch (code) {
    case IoError::DiskWriteError:
        why = "The disk is full, or the file could not be written.";
        todo = "Free some space on the disk,\nthen start Pixelmoor again.";
        break;
    case IoError::AccessDenied:
        why = "Pixelmoor may not write there.";
        todo = "Check the permissions of the folder and the file,\nthen start Pixelmoor again.";
        break;
    case IoError::PathNotFound:
    case IoError::FileNotFound:
        why = "The file or its folder is missing.";
        todo = "Check that the folders images and extimgs are there\nbeside the folder bin, then start Pixelmoor again.";
        break;
    case IoError::OutOfMemory:
        why = "There is not enough memory.";
        todo = "Close other programs, then start Pixelmoor again.";
        break;
    default:
        why = "The file could not be read or written.";
        todo = "Check the disk and the folder's permissions,\nthen start Pixelmoor again.";
        break;
    }
    std::string text = "Pixelmoor stopped: it could not " + action + ".\n";
    if (!file.empty()) text += "\n" + file + "\n";
    return text + why + "\n\n" + todo + "\nYour painting since the last save is kept:\nit comes back at the next start.\n\n(Runtime error " +
           std::to_string(errorNumber(code)) + ")";
}

void runError(IoError code, const std::string& place) {
    // Only the first failure is reported: later ones are what it left behind.
    if (recorded.ended) return;
    // Standard error comes first because it needs no device. The end is recorded last, so
    // programEnded() is still false while the message box shows.
    printRuntimeError(stderr, code, place);
    if (activeDevice) activeDevice->showFailure(failureText(code, place));
    recordEnd(errorNumber(code));
}

void haltProgram(int exitCode) { recordEnd(exitCode); }

bool programEnded() { return recorded.ended; }

int endExitCode() { return recorded.exitCode; }

void forgetProgramEnd() { recorded = {}; }

void* GetMem(std::size_t bytes) {
    if (recorded.ended) return nullptr;
    // A request for 0 bytes asks for 1, since malloc(0) may return null, which the next line would
    // take for exhausted memory.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) runError(IoError::OutOfMemory, "memory allocation");
    return p;
}

void FreeMem(void* p) { std::free(p); }
