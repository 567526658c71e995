#include <csignal>
#include <cstdio>

#include "BmpToRaster.hpp"

int main() {
    // A console that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    return runBmp2pik(stdin, stdout, stderr);
}
