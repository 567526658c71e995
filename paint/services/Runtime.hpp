#pragma once
// The run time of the paint program: the active device, ending the program with
// an exit code or a run-time error report, and memory for image buffers.
#include <cstddef>
#include <string>

#include "Device.hpp"

// Thrown to end the program; caught once, where the program started.
struct ProgramEnd {
    int exitCode;
};

void installDevice(Device& device);
Device& device();

// Prints "Runtime error N at PLACE." on standard error and ends the program with exit code N.
[[noreturn]] void runError(int code, const std::string& place);
// Ends the program with the given exit code.
[[noreturn]] void haltProgram(int exitCode);

// Run-time error codes.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kInvalidNumericFormat = 106;
inline constexpr int kOutOfMemory = 203;

enum class IoOperation { Open, Create, Read, Write, Close, Erase, ChangeDir };
// Maps an errno value of a failed operation on `name` to the run time's code.
int ioErrorCode(int errnoValue, IoOperation op, const std::string& name);

// Image buffer memory; a failed allocation ends the program with error 203.
void* GetMem(std::size_t bytes);
void FreeMem(void* p);
