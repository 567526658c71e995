#pragma once
// The one error type of the package's file operations: the run time's error
// codes, shared by the paint program's reports and the converters' reports.
// Functions that return a plain int return errno; it becomes an IoError once,
// through ioError(), where the path and the operation are known.
#include <cstdio>
#include <string>

namespace pixelmoor {

enum class IoOperation { Open, Create, Read, Write, Close, Erase, ChangeDir };

enum class [[nodiscard]] IoError : int {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    DiskReadError = 100,
    DiskWriteError = 101,
    FileNotAssigned = 102,
    FileNotOpen = 103,
    FileNotOpenForInput = 104,
    FileNotOpenForOutput = 105,
    InvalidNumericFormat = 106,
    OutOfMemory = 203,
};

// True for every value but None.
constexpr bool failed(IoError e) { return e != IoError::None; }
// The number a report prints and a program ends with.
constexpr int errorNumber(IoError e) { return static_cast<int>(e); }

// Maps the errno value of a failed operation on `name`; 0 gives None.
IoError ioError(int errnoValue, IoOperation op, const std::string& name);

// Prints the run-time error report's line, "Runtime error N at PLACE.", and
// flushes it, so that it is out before the program ends.
void printRuntimeError(std::FILE* to, IoError code, const std::string& place);

// The errno of a failed file operation in plain words ("disk full", ...).
std::string describeErrno(int e);

}  // namespace pixelmoor
