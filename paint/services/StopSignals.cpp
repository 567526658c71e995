#include "StopSignals.hpp"

#include <csignal>
#include <initializer_list>

namespace pixelmoor {

namespace {
volatile std::sig_atomic_t received = 0;

void onStopSignal(int signo) {
    if (received == 0) received = signo;
}
}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
    // A closed standard error must not end the program: a failed write says why itself.
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignalReceived() { return received; }

void forgetStopSignal() { received = 0; }

}  // namespace pixelmoor
