#pragma once
// One running copy per working folder: the copies would share the work files.
#include <string>

namespace pixelmoor {

// Takes an exclusive advisory lock on the working folder itself (nothing is
// created or truncated); the lock goes with the process. Returns false while
// another process holds it.
bool lockRunFolder();
void unlockRunFolder();
// The working folder's absolute name, for messages.
std::string runFolderName();

}  // namespace pixelmoor
