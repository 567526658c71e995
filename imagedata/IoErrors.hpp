#pragma once
// The run time's error codes for failed file operations, shared by the paint
// program's reports and the converters' reports.
#include <string>

enum class IoOperation { Open, Create, Read, Write, Close, Erase, ChangeDir };

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kInvalidNumericFormat = 106;
inline constexpr int kOutOfMemory = 203;

// Maps the errno value of a failed operation on `name` to the run time's code.
int ioErrorCode(int errnoValue, IoOperation op, const std::string& name);
