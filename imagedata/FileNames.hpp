#pragma once
// How the package names files on disk: names typed on a case-blind system stay
// one file each, and readers open only plain files.
#include <string>

namespace pixelmoor {

// The name to open for reading: path itself when it exists; otherwise the one
// entry of its folder whose name equals the base name ignoring ASCII case
// (files named on a case-blind system, such as cat.PIK opened as cat.pik).
// With no match, or several, path itself.
std::string resolveIgnoringCase(const std::string& path);

// The file a write to path replaces: the name resolved as for reading, then
// symbolic links followed to the file they end at (which may not exist yet).
std::string resolveForWriting(const std::string& path);

// Opens path read-only without blocking (a FIFO or device would wait), then
// checks that it is a regular file. Returns 0 with fd set, or the errno value:
// EISDIR for a folder, ENXIO for anything else that is not a regular file.
int openRegularFile(const std::string& path, int& fd);

}  // namespace pixelmoor
