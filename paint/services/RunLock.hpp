#pragma once
// One running copy per working folder: the copies would share the work files.
#include <string>

namespace pixelmoor {

// The lock held on the working folder: its descriptor, -1 when none is held.
struct RunLock {
    int fd = -1;
};

// Takes an exclusive advisory lock on the working folder itself (nothing is
// created or truncated); the lock goes with the process. Returns false while
// another process holds it.
bool lockRunFolder(RunLock& lock);
void unlockRunFolder(RunLock& lock);
// The working folder's absolute name, for messages.
std::string runFolderName();

}  // namespace pixelmoor
