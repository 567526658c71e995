#include <csignal>
#include <cstdio>

#include "BmpToRaster.hpp"
#include "PendingFiles.hpp"

int main() {
    // A console that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    // Interrupted or hung up: no temporary stays behind.
    endOnSignalsRemovingPendingFiles();
    return runBmp2pik(stdin, stdout, stderr);
}
