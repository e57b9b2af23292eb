/*
 * Spreads the hashing of a list of files over the calling thread and a few helpers. All of them
 * draw positions from one atomic counter, look the file up in the hashing order and store its
 * digest in that file's own slot, so the digests need no lock. The first failure or refusal is
 * recorded under a mutex and raises a stop flag, which the other threads notice between chunks.
 */
#include "checksums/ParallelDigests.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

namespace LodestarChecksums {

namespace {

// The work shared by the hashing threads: the next file to take, and the first failure.
struct SharedWork
{
    SharedWork(const std::vector<QString>& aPaths, std::vector<size_t> aOrder, const Cancelled& aCancelled,
               const ParallelDigests::Accept& aAccept, std::vector<QByteArray>& aDigests)
        : paths(aPaths), order(std::move(aOrder)), cancelled(aCancelled), accept(aAccept), digests(aDigests)
    {}

    const std::vector<QString>& paths;
    const std::vector<size_t> order; // which path to take n-th
    const Cancelled& cancelled;
    const ParallelDigests::Accept& accept;
    std::vector<QByteArray>& digests;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    bool failed = false;
    bool rejected = false;
    QString failedPath;
    QString error;

    // Runs on each hashing thread, so the caller's cancelled function must bear calls from several
    // threads at once.
    bool Stopping() const { return stop.load() || (cancelled && cancelled()); }

    void Fail(const QString& aPath, const QString& aError)
    {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failed) {
            failed = true;
            failedPath = aPath;
            error = aError;
        }
        stop = true;
    }

    void Reject()
    {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failed) {
            failed = true;
            rejected = true;
        }
        stop = true;
    }

    void Run()
    {
        Md5File hasher;
        const Cancelled stopping = [this] { return Stopping(); };
        // The counter gives each position to one thread: with three files the draws 0, 1 and 2
        // bring work, and a draw of 3 or more ends the loop.
        for (size_t taken = next++; taken < order.size() && !Stopping(); taken = next++) {
            const size_t index = order[taken];
            Md5File::Result result = hasher.digest(paths[index], stopping);
            if (result.digest.isEmpty()) {
                // While stopping, an empty digest may just be an interrupted read, so it is not
                // recorded as this file's failure.
                if (!Stopping())
                    Fail(paths[index], result.error);
                return;
            }
            if (accept && !accept(index, result.digest)) {
                Reject();
                return;
            }
            digests[index] = std::move(result.digest);
        }
    }
};

// The paths' indices, the largest files first (stable, so equal sizes keep the walk's order).
std::vector<size_t> HashingOrder(size_t aCount, const std::vector<qint64>* aSizes)
{
    std::vector<size_t> order(aCount);
    std::iota(order.begin(), order.end(), 0);
    if (aSizes && aSizes->size() == aCount)
        std::stable_sort(order.begin(), order.end(),
                         [aSizes](size_t a, size_t b) { return (*aSizes)[a] > (*aSizes)[b]; });
    return order;
}

} // namespace

ParallelDigests::Result ParallelDigests::Compute(const std::vector<QString>& aPaths,
                                                 const Cancelled& aCancelled, int aThreads,
                                                 const std::vector<qint64>* aSizes, const Accept& aAccept)
{
    Result result;
    result.digests.resize(aPaths.size());
    SharedWork work(aPaths, HashingOrder(aPaths.size(), aSizes), aCancelled, aAccept, result.digests);

    // The calling thread counts as one: aThreads 4, eight cores and three files give 3, so two
    // helpers start. Without files it is 0 and no helper starts.
    const size_t threads =
        std::min<size_t>({static_cast<size_t>(std::max(1, aThreads)),
                          static_cast<size_t>(std::max(1, QThread::idealThreadCount())), aPaths.size()});
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back([&work] { work.Run(); });
        } catch (const std::system_error&) {
            break; // fewer threads hash the same files
        }
    }
    work.Run();
    // The helpers use work and result on this stack frame, so they must end before the outcome is
    // read.
    for (auto& helper : helpers)
        helper.join();

    result.ok = !work.failed && !(aCancelled && aCancelled());
    result.failedPath = work.failedPath;
    result.error = work.error;
    result.rejected = work.rejected;
    return result;
}

} // namespace LodestarChecksums
