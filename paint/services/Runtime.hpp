#pragma once
// The run time of the paint program: the active device, ending the program with
// an exit code or a run-time error report, and memory for image buffers.
#include <cstddef>
#include <string>

#include "Device.hpp"
#include "IoErrors.hpp"

// Thrown to end the program; caught once, where the program started.
struct ProgramEnd {
    int exitCode;
};

void installDevice(pixelmoor::Device& device);
pixelmoor::Device& device();
// The window was closed or a stop signal came: the program should end now.
bool endRequested();

// The message box of a run-time error: what failed, the file, and what to do.
std::string failureText(pixelmoor::IoError code, const std::string& place);
// Prints "Runtime error N at PLACE." on standard error and ends the program with exit code N.
[[noreturn]] void runError(pixelmoor::IoError code, const std::string& place);
// Ends the program with the given exit code.
[[noreturn]] void haltProgram(int exitCode);

// Image buffer memory; a failed allocation ends the program with error 203.
void* GetMem(std::size_t bytes);
void FreeMem(void* p);
