#include <csignal>
#include <cstdio>

#include "BmpToRaster.hpp"
#include "PendingFiles.hpp"
#include "PictureToRaster.hpp"

using namespace pixelmoor;

int main(int argc, char** argv) {
    // A console that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    // Interrupted or hung up: no temporary stays behind.
    endOnSignalsRemovingPendingFiles();
    if (argc > 1) return runBmp2pikArguments(argc, argv, stdout, stderr);
    return runBmp2pik(stdin, stdout, stderr);
}
