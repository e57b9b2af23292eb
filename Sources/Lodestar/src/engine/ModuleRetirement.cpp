/*
 * Runs queued work one item after another on a single background thread, which starts with the
 * first item. Retire queues the work and returns a future, Run carries it out and makes the future
 * ready, and the destructor lets Run empty the queue before it joins.
 */
#include "engine/ModuleRetirement.h"

namespace LodestarEngine {

ModuleRetirement& ModuleRetirement::Instance()
{
    static ModuleRetirement instance;
    return instance;
}

ModuleRetirement::~ModuleRetirement()
{
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iStopping = true;
    }
    iQueued.notify_all();
    if (iThread.joinable())
        iThread.join();
}

std::shared_future<void> ModuleRetirement::Retire(std::function<void()> aWork)
{
    std::promise<void> done;
    std::shared_future<void> future = done.get_future().share();
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iQueue.emplace_back(std::move(aWork), std::move(done));
        if (!iThread.joinable())
            iThread = std::thread([this] { Run(); });
    }
    iQueued.notify_all();
    return future;
}

void ModuleRetirement::Run()
{
    std::unique_lock<std::mutex> lock(iMutex);
    for (;;) {
        iQueued.wait(lock, [this] { return iStopping || !iQueue.empty(); });
        // Stopping alone does not end the loop: with two entries left, both still run before this
        // returns.
        if (iQueue.empty())
            return;
        auto entry = std::move(iQueue.front());
        iQueue.pop_front();
        lock.unlock();
        try {
            entry.first();
        } catch (...) {
            // Destroying an engine throws nothing; should it, the next one is still destroyed.
        }
        // Releases what the work captured before the future becomes ready, so that a waiter does
        // not wake too early.
        entry.first = nullptr;
        entry.second.set_value();
        lock.lock();
    }
}

} // namespace LodestarEngine
