#pragma once
// Blocks made on worker threads and used in order on the calling thread: the
// converters format (bmp2pik) or parse (pik2bmp) blocks in parallel while one
// thread writes or paints them in file order. Each block is made into one of a
// fixed set of slots, so memory stays bounded whatever the file's size.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace pixelmoor {

// Whether this build can start threads at all: the browser build has none, and
// there every block is made on the calling thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

// Worker threads worth starting beside the calling thread, at most `limit`: as
// many as the cores this process may run on (its affinity, as a container or
// taskset sets it), since the calling thread mostly waits for them; none on a
// single core or without threads.
inline int pipelineWorkers(int limit) {
    if (!kThreadsAvailable) return 0;
    cpu_set_t allowed;
    const int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                             : int(std::thread::hardware_concurrency());
    return cores > 1 ? std::min(cores, limit) : 0;
}

// Calls make(k, slot) for k = 0 .. count - 1 on up to `workers` threads and
// use(k, slot) on the calling thread in the order of k, where slot = k % slots;
// a slot is made again only after its block was used. use returns false to stop:
// no block after it is used. Without workers (or when none can be started) both
// run in turn on the calling thread. make must not throw.
template <typename Make, typename Use>
void runOrdered(std::size_t count, int workers, std::size_t slots, Make make, Use use) {
    if (count == 0) return;
    std::vector<std::thread> threads;
    std::mutex m;
    std::condition_variable madeSignal, freedSignal;
    // ready[s]: the block slot s holds, made; freeFor[s]: the block slot s may take next.
    std::vector<std::int64_t> ready(slots, -1), freeFor(slots);
    for (std::size_t s = 0; s < slots; ++s) freeFor[s] = std::int64_t(s);
    std::atomic<std::size_t> next{0};
    bool stop = false;
    auto work = [&] {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= count) return;
            const std::size_t slot = k % slots;
            {
                std::unique_lock lock(m);
                freedSignal.wait(lock, [&] { return stop || freeFor[slot] == std::int64_t(k); });
                if (stop) return;
            }
            make(k, slot);
            {
                std::lock_guard lock(m);
                ready[slot] = std::int64_t(k);
            }
            madeSignal.notify_one();
        }
    };
    for (int i = 0; i < workers && slots > 1; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads.empty()) {
        for (std::size_t k = 0; k < count; ++k) {
            make(k, k % slots);
            if (!use(k, k % slots)) return;
        }
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t slot = k % slots;
        {
            std::unique_lock lock(m);
            madeSignal.wait(lock, [&] { return ready[slot] == std::int64_t(k); });
        }
        const bool more = use(k, slot);
        {
            std::lock_guard lock(m);
            if (more)
                freeFor[slot] = std::int64_t(k + slots);
            else
                stop = true;
        }
        freedSignal.notify_all();
        if (!more) break;
    }
    for (auto& t : threads) t.join();
}

}  // namespace pixelmoor
