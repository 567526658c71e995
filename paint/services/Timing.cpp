#include "Timing.hpp"

#include "Graphics.hpp"
#include "Runtime.hpp"

using namespace pixelmoor;

namespace {
std::uint64_t state = 0;

// splitmix64: small, fast and well distributed.
std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Delay(unsigned ms) {
    // After the end nothing more is shown.
    if (!programEnded()) device().wait(screen(), ms);
}

void Randomize() {
    // The clock alone would repeat the seed for every burst replayed within one reading.
    static std::uint64_t seeds = 0;
    state = device().clockMillis() / 10 + 0xD1B54A32D192ED03ull * ++seeds;
}

void setRandomSeed(std::uint64_t seed) { state = seed; }

int Random(int n) {
    if (n <= 0) return 0;
    // Reject the top end of the range so every value is equally likely.
    const std::uint64_t range = std::uint64_t(n);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t v;
    do v = next();
    while (v >= limit);
    return int(v % range);
}
