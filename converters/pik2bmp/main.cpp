#include <csignal>
#include <cstdio>

#include "PendingFiles.hpp"
#include "RasterToBmp.hpp"

int main() {
    // A console that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    // Interrupted or hung up: no temporary stays behind.
    endOnSignalsRemovingPendingFiles();
    return runPik2bmp(stdin, stdout, stderr);
}
