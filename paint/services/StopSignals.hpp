#pragma once

namespace pixelmoor {
// SIGINT, SIGTERM and SIGHUP ask the program to stop: the loop ends at the end
// of its pass, keeping the stroke log, and the exit status tells the signal.

// Installs the handlers. A second signal of the same kind ends the process at
// once (the default action).
void installStopSignals();
// The number of the first stop signal received, 0 while none came.
int stopSignalReceived();
// After a run has ended on it (the tests run the program many times in one process).
void forgetStopSignal();

}  // namespace pixelmoor
