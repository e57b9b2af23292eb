#include "checksums/ParallelDigests.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace LodestarChecksums {

namespace {

// The work shared by the hashing threads: the next file to take, and the first failure.
struct SharedWork
{
    SharedWork(const std::vector<QString>& aPaths, const Cancelled& aCancelled,
               std::vector<QByteArray>& aDigests)
        : paths(aPaths), cancelled(aCancelled), digests(aDigests)
    {}

    const std::vector<QString>& paths;
    const Cancelled& cancelled;
    std::vector<QByteArray>& digests;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    bool failed = false;
    QString failedPath;
    QString error;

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

    void Run()
    {
        Md5File hasher;
        const Cancelled stopping = [this] { return Stopping(); };
        for (size_t index = next++; index < paths.size() && !Stopping(); index = next++) {
            Md5File::Result result = hasher.digest(paths[index], stopping);
            if (result.digest.isEmpty()) {
                if (!Stopping())
                    Fail(paths[index], result.error);
                return;
            }
            digests[index] = std::move(result.digest);
        }
    }
};

} // namespace

ParallelDigests::Result ParallelDigests::Compute(const std::vector<QString>& aPaths,
                                                 const Cancelled& aCancelled, int aThreads)
{
    Result result;
    result.digests.resize(aPaths.size());
    SharedWork work(aPaths, aCancelled, result.digests);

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
    for (auto& helper : helpers)
        helper.join();

    result.ok = !work.failed && !(aCancelled && aCancelled());
    result.failedPath = work.failedPath;
    result.error = work.error;
    return result;
}

} // namespace LodestarChecksums
