#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace LodestarEngine {

// Where the engine modules of sticks that are gone are destroyed: on a thread of its own, one after
// the other, so that no caller waits while an old engine stops its jobs (a download on a silent
// service, a checksum file being written). One per process; at its end (static destruction) what is
// queued is still carried out and the thread is joined.
//
// Threads: Retire from any thread. iMutex guards the queue and the stop flag.
class ModuleRetirement
{
public:
    static ModuleRetirement& Instance();

    ModuleRetirement(const ModuleRetirement&) = delete;
    ModuleRetirement& operator=(const ModuleRetirement&) = delete;
    ~ModuleRetirement();

    // Queues the work (which destroys what it holds); the future is ready once it has run.
    std::shared_future<void> Retire(std::function<void()> aWork);

private:
    ModuleRetirement() = default;

    void Run();

    std::mutex iMutex;
    std::condition_variable iQueued;
    std::deque<std::pair<std::function<void()>, std::promise<void>>> iQueue;
    bool iStopping = false;
    std::thread iThread;
};

} // namespace LodestarEngine
