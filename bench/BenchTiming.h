#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

// Timing helpers shared by the benchmarks.
namespace BenchTiming {

// The fastest of several runs, in seconds.
inline double bestSeconds(int runs, const std::function<void()>& body)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The same with prepare() run untimed before every run (for instance a fresh copy of the input).
inline double bestSeconds(int runs, const std::function<void()>& prepare, const std::function<void()>& body)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        prepare();
        best = std::min(best, bestSeconds(1, body));
    }
    return best;
}

// Ends the benchmark when a run did not do what it measures.
inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    }
}

} // namespace BenchTiming
