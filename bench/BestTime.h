#pragma once

// The floor a benchmark program prints beside its figure: the best of a few timed calls,
// which other work on the machine inflates least.
#include <algorithm>
#include <chrono>

namespace bench_support {

// The shortest of `runs` calls of `work`, in seconds.
template <class Work>
double bestSeconds(Work work, int runs = 5) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace bench_support
