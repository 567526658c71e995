#pragma once
// Current directory and changing it. The checked form ends the program on
// failure; the try form returns the run-time error code (0 = success).
#include <string>

std::string GetDir();
void ChDir(const std::string& path);
int tryChDir(const std::string& path);

// Runs work() with `folder` as the current directory, then changes back. The
// folder's error when it cannot be entered (work not run), else work()'s result.
template <typename Work>
auto tryInFolder(const std::string& folder, Work work) {
    const std::string kept = GetDir();
    auto code = tryChDir(folder);
    if (code == decltype(code){}) code = work();
    ChDir(kept);
    return code;
}
// The same for a folder that must exist: one that cannot be entered ends the program.
template <typename Work>
void inFolder(const std::string& folder, Work work) {
    const std::string kept = GetDir();
    ChDir(folder);
    work();
    ChDir(kept);
}
