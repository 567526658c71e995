#include <csignal>
#include <cstdio>

#include "RasterToBmp.hpp"

int main() {
    // A console that went away is an error to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
    return runPik2bmp(stdin, stdout, stderr);
}
