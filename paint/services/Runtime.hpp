#pragma once
// The run time of the paint program: the active device, ending the program with
// an exit code or a run-time error report, and memory for image buffers.
#include <cstddef>
#include <string>

#include "Device.hpp"
#include "IoErrors.hpp"

void installDevice(pixelmoor::Device& device);
pixelmoor::Device& device();
// The window was closed or a stop signal came: the program should end now.
bool endRequested();

// The message box of a run-time error: what failed, the file, and what to do.
std::string failureText(pixelmoor::IoError code, const std::string& place);
// The program ends by returning: runError and haltProgram record the end and
// return, the services do nothing more (no drawing, reading or writing) once it
// is recorded, and each caller returns when programEnded() says so. The first
// end recorded is the one the program ends with.
//
// Prints "Runtime error N at PLACE." on standard error, shows the message box and
// records the end with exit code N.
void runError(pixelmoor::IoError code, const std::string& place);
// Records the end with the given exit code.
void haltProgram(int exitCode);
bool programEnded();
// The exit code recorded; 0 while the program goes on.
int endExitCode();
// A new run: nothing recorded.
void forgetProgramEnd();

// Image buffer memory; a failed allocation ends the program with error 203 and
// gives a null pointer.
void* GetMem(std::size_t bytes);
void FreeMem(void* p);
