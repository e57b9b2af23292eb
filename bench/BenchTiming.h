#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

// Timing and reading counters shared by the benchmarks.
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

// What this process has read so far: bytes (rchar of /proc/self/io) and read system calls
// (syscr); zero where the kernel does not count them.
struct IoCounters
{
    long long bytes = 0;
    long long calls = 0;

    IoCounters operator-(const IoCounters& earlier) const
    {
        return IoCounters{bytes - earlier.bytes, calls - earlier.calls};
    }
};

inline IoCounters ioCounters()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    IoCounters counters;
    while (io >> key >> value) {
        if (key == "rchar:")
            counters.bytes = value;
        else if (key == "syscr:")
            counters.calls = value;
    }
    return counters;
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
