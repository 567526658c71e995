/*
 * Keeps the one active device and turns run-time errors and halts into a ProgramEnd exception,
 * which unwinds the stack up to its catcher. installDevice must run before device() or
 * endRequested().
 */
#include "Runtime.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "StopSignals.hpp"

using namespace pixelmoor;

namespace {
Device* activeDevice = nullptr;

}  // namespace

void installDevice(Device& d) { activeDevice = &d; }

Device& device() { return *activeDevice; }

bool endRequested() { return stopSignalReceived() != 0 || activeDevice->quitRequested(); }

void runError(IoError code, const std::string& place) {
    std::fprintf(stderr, "Runtime error %d at %s.\n", errorNumber(code), place.c_str());
    std::fflush(stderr);
    throw ProgramEnd{errorNumber(code)};
}

void haltProgram(int exitCode) { throw ProgramEnd{exitCode}; }

void* GetMem(std::size_t bytes) {
    // malloc(0) may return null, which would pass for a failed allocation.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) runError(IoError::OutOfMemory, "memory allocation");
    return p;
}

void FreeMem(void* p) { std::free(p); }
