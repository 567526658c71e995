#pragma once
// Current directory and changing it. The checked form ends the program on
// failure (and does nothing after the end); the try form returns why it failed
// (None on success).
#include <string>

#include "IoErrors.hpp"
#include "Runtime.hpp"

std::string GetDir();
void ChDir(const std::string& path);
pixelmoor::IoError tryChDir(const std::string& path);

// Runs work() with `folder` as the current directory, then changes back. The
// folder's error when it cannot be entered (work not run), else work()'s.
template <typename Work>
pixelmoor::IoError tryInFolder(const std::string& folder, Work work) {
    const std::string kept = GetDir();
    if (programEnded()) return pixelmoor::IoError::PathNotFound;
    pixelmoor::IoError code = tryChDir(folder);
    if (!pixelmoor::failed(code)) code = work();
    ChDir(kept);
    return code;
}
// The same for a folder that must exist: one that cannot be entered ends the
// program, and work() is not run.
template <typename Work>
void inFolder(const std::string& folder, Work work) {
    const std::string kept = GetDir();
    ChDir(folder);
    if (programEnded()) return;
    work();
    ChDir(kept);
}
