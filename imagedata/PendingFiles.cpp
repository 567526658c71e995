#include "PendingFiles.hpp"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace pixelmoor {

namespace {

constexpr int kSlots = 16;
constexpr std::size_t kNameBytes = 4096;

// A slot's name is complete before its flag is set, so the handler reads only whole names.
struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled or cleared, 2 holds a name
    char name[kNameBytes] = {};
};
// Zeros known when compiled: no start-up code touches the slots' pages.
constinit Slot slots[kSlots];

extern "C" void endOnSignal(int signo) {
    removePendingFiles();
    ::_exit(128 + signo);
}

}  // namespace

int rememberPendingFile(const std::string& path) {
    if (path.size() >= kNameBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(slots[i].name, path.c_str(), path.size() + 1);
        slots[i].state.store(2);
        return i;
    }
    return -1;
}

void forgetPendingFile(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    slots[slot].state.store(0);
}

void removePendingFiles() {
    for (Slot& s : slots)
        if (s.state.load() == 2) ::unlink(s.name);
}

void endOnSignalsRemovingPendingFiles() {
    struct sigaction sa {};
    sa.sa_handler = endOnSignal;
    sigemptyset(&sa.sa_mask);
    // One handler at a time: a second signal waits until the first has ended the process.
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGHUP);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

}  // namespace pixelmoor
