// check_nearest_colours: the fast nearest-colour lookup against brute force for
// every one of the 2^24 colours (on all cores), and the lookup's own time for
// all of them from a fresh table. Exit status 1 on any difference.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "NearestColour.hpp"

using namespace pixelmoor;

int main() {
    constexpr std::uint32_t kColours = 1u << 24;
    const auto t0 = std::chrono::steady_clock::now();
    NearestLookup timed = makeNearestLookup();
    const auto t1 = std::chrono::steady_clock::now();
    unsigned sum = 0;
    for (std::uint32_t key = 0; key < kColours; ++key) sum += nearestIndex(*timed, key);
    const auto t2 = std::chrono::steady_clock::now();
    // The check itself: brute force on all cores against the table just filled.
    std::atomic<std::uint64_t> differences{0};
    std::atomic<std::uint32_t> firstDifference{kColours};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < threads; ++k)
        pool.emplace_back([&, k] {
            for (std::uint32_t key = k; key < kColours; key += threads)
                if (nearestIndex(*timed, key) != nearestIndexBruteForce(key)) {
                    ++differences;
                    std::uint32_t seen = firstDifference.load();
                    while (key < seen && !firstDifference.compare_exchange_weak(seen, key)) {}
                }
        });
    for (std::thread& t : pool) t.join();
    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("nearest-colour lookup: table %.1f ms, all 2^24 colours %.1f ms (%.1f ns each; checksum %u); "
                "brute force check: %llu differences\n",
                ms(t0, t1), ms(t1, t2), ms(t1, t2) * 1e6 / kColours, sum,
                static_cast<unsigned long long>(differences.load()));
    if (differences) {
        std::printf("first difference at %06X\n", firstDifference.load());
        return 1;
    }
    return 0;
}
