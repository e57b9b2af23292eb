#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

// Timing, reading counters and the way out, shared by the benchmarks.
//
// A benchmark's main hands its whole body to run(): a failed check() throws, and the body's
// temporary folders, test servers and threads are released on the way out (their destructors),
// whichever way it ends. An interrupt (SIGINT, SIGTERM, SIGHUP) ends the body at its next check
// or timed run the same way; a second one ends the process at once.
namespace BenchTiming {

// A run that did not do what it measures, or an interrupt.
class Failure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

inline std::atomic<bool>& interrupted()
{
    static std::atomic<bool> flag{false};
    return flag;
}

inline void onInterrupt(int signal)
{
    if (interrupted().exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace detail

// Whether an interrupt asks the benchmark to end (for loops that wait without checking).
inline bool interrupted()
{
    return detail::interrupted();
}

// Ends the benchmark when a run did not do what it measures, or when it was interrupted.
inline void check(bool ok, const char* what)
{
    if (interrupted())
        throw Failure("interrupted");
    if (!ok)
        throw Failure(what);
}

// Runs a benchmark's body; answers the exit status of the benchmark: 0, or 1 after a failed check
// or any other exception, whose text goes to standard error once the body has cleaned up.
inline int run(const std::function<void()>& body)
{
    static_assert(std::atomic<bool>::is_always_lock_free, "the interrupt flag is set in a signal handler");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, detail::onInterrupt);
    try {
        body();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "failed: unknown exception\n");
    }
    return 1;
}

// The fastest of several runs, in seconds.
inline double bestSeconds(int runs, const std::function<void()>& body)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        check(true, "");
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

// Read and write system calls of this process so far (syscr + syscw of /proc/self/io: every
// thread's reads and writes of files, sockets, pipes and event counters); zero where the kernel
// does not count them.
inline long long readWriteCalls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    long long calls = 0;
    while (io >> key >> value) {
        if (key == "syscr:" || key == "syscw:")
            calls += value;
    }
    return calls;
}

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

} // namespace BenchTiming
