#pragma once
// Names of unfinished files (named temporaries of a safe replace) that must not
// outlive the process, kept where a signal handler can remove them.
#include <string>

namespace pixelmoor {

// Records a name; returns its slot, or -1 when every slot is taken (the name is
// then not removed on a signal).
int rememberPendingFile(const std::string& path);
// Forgets the name in the slot (-1 does nothing).
void forgetPendingFile(int slot);
// Removes every remembered file. Safe inside a signal handler.
void removePendingFiles();

// For the converters: SIGINT, SIGTERM and SIGHUP remove the pending files and end
// the process with status 128 + the signal's number.
void endOnSignalsRemovingPendingFiles();

}  // namespace pixelmoor
