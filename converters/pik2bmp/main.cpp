#include <csignal>
#include <cstdio>

#include "PendingFiles.hpp"
#include "RasterToBmp.hpp"
#include "RasterToPicture.hpp"

using namespace pixelmoor;

int main(int argc, char** argv) {
    // A console that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    // Interrupted or hung up: no temporary stays behind.
    endOnSignalsRemovingPendingFiles();
    if (argc > 1) return runPik2bmpArguments(argc, argv, stdout, stderr);
    return runPik2bmp(stdin, stdout, stderr);
}
