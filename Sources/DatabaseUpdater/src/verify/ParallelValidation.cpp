#include "verify/ParallelValidation.h"

#include "files/FileIdentity.h"
#include "verify/FileVerdicts.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/Exception.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace Veltor::Nds::Update {

namespace {

// A batch with less than this to read is read on the operation's thread: starting threads would
// cost more than they save.
constexpr uint64_t kThreadedBytes = uint64_t{4} << 20;

// Thrown into a running check when the batch stops. An Exception, so that the validator passes it
// through unchanged.
class Stopped : public Exception
{
public:
    Stopped() : Exception("validation stopped") {}
};

// Reads and checks one file; keeps its pass when the state it passed in has settled.
bool checkFile(const SignatureValidator& validator, const ParallelValidation::File& file,
               const std::string& tag, ProgressObserver& progress)
{
    const int64_t start = FileIdentity::now();
    const SignatureValidator::FileCheck check = validator.check(file.path, file.signature, progress);
    if (check.valid && check.readState)
        FileVerdicts::shared().remember(file.path, *check.readState, start, tag);
    return check.valid;
}

} // namespace

// One run's files and what is known of them. On threads, mutex guards percents, valid, errors,
// next, running, stop and progressed; files, tags and pending are fixed before the threads start.
struct ParallelValidation::Batch
{
    explicit Batch(const std::vector<File>& batchFiles)
        : files(batchFiles), tags(files.size()), percents(files.size(), 0), valid(files.size(), 0),
          errors(files.size())
    {}

    // The share of the weight checked so far, in percent.
    uint64_t share() const
    {
        double total = 0;
        double done = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            total += static_cast<double>(files[i].weight);
            done += static_cast<double>(files[i].weight) * static_cast<double>(percents[i]);
        }
        return total > 0 ? std::min<uint64_t>(100, static_cast<uint64_t>(done / total)) : 0;
    }

    // Tells the observer the share when it has grown. Called on the operation's thread only.
    void report(uint64_t value, ProgressObserver& progress)
    {
        if (value <= reported)
            return;
        reported = value;
        progress.onProgress(value);
    }

    const std::vector<File>& files;
    std::vector<std::string> tags;
    std::vector<uint64_t> percents;
    std::vector<char> valid;
    std::vector<std::exception_ptr> errors;
    // The files still to read.
    std::vector<std::size_t> pending;
    uint64_t reported = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    unsigned running = 0;
    bool stop = false;
    bool progressed = false;
};

std::vector<bool> ParallelValidation::run(const std::vector<File>& files, ProgressObserver& progress) const
{
    Batch batch(files);
    uint64_t bytes = 0;
    std::vector<int64_t> sizes(files.size(), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        batch.tags[i] = FileVerdicts::tagOf(mValidator, files[i].signature);
        const std::optional<FileIdentity> identity = FileIdentity::of(files[i].path);
        const bool known = identity && mVerdicts == Verdicts::Reuse &&
                           FileVerdicts::shared().passed(files[i].path, *identity, batch.tags[i]);
        if (!identity || known) {
            // Missing, or passed before in this state: nothing to read.
            batch.valid[i] = known;
            batch.percents[i] = 100;
            continue;
        }
        batch.pending.push_back(i);
        sizes[i] = identity->size;
        bytes += static_cast<uint64_t>(std::max<int64_t>(0, identity->size));
    }
    batch.report(batch.share(), progress);

    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>({kMaxThreads, hardware, batch.pending.size()}));
    if (threads >= 2 && bytes >= kThreadedBytes) {
        // The largest first, so that no thread is left with a large file at the end.
        std::stable_sort(batch.pending.begin(), batch.pending.end(),
                         [&sizes](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
        runOnThreads(batch, threads, progress);
    } else {
        runHere(batch, progress);
    }
    for (const std::exception_ptr& error : batch.errors)
        if (error)
            std::rethrow_exception(error);
    return std::vector<bool>(batch.valid.begin(), batch.valid.end());
}

void ParallelValidation::runHere(Batch& batch, ProgressObserver& progress) const
{
    class FileProgress : public ProgressObserver
    {
    public:
        FileProgress(Batch& batch, std::size_t index, ProgressObserver& progress)
            : mBatch(batch), mIndex(index), mProgress(progress)
        {}
        void onProgress(uint64_t percent) override
        {
            mBatch.percents[mIndex] = percent;
            mBatch.report(mBatch.share(), mProgress);
        }

    private:
        Batch& mBatch;
        std::size_t mIndex;
        ProgressObserver& mProgress;
    };

    for (const std::size_t index : batch.pending) {
        FileProgress fileProgress(batch, index, progress);
        batch.valid[index] = checkFile(mValidator, batch.files[index], batch.tags[index], fileProgress);
        fileProgress.onProgress(100);
    }
}

void ParallelValidation::runOnThreads(Batch& batch, unsigned threads, ProgressObserver& progress) const
{
    // Runs on a worker thread: takes the share of one file for the operation's thread to report,
    // and stops the check when the batch stops.
    class FileProgress : public ProgressObserver
    {
    public:
        FileProgress(Batch& batch, std::size_t index) : mBatch(batch), mIndex(index) {}
        void onProgress(uint64_t percent) override
        {
            {
                const std::lock_guard<std::mutex> lock(mBatch.mutex);
                if (mBatch.stop)
                    throw Stopped();
                mBatch.percents[mIndex] = percent;
                mBatch.progressed = true;
            }
            mBatch.changed.notify_all();
        }

    private:
        Batch& mBatch;
        std::size_t mIndex;
    };

    const auto work = [&batch](const SignatureValidator& validator) {
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard<std::mutex> lock(batch.mutex);
                if (batch.stop || batch.next == batch.pending.size())
                    break;
                index = batch.pending[batch.next++];
            }
            FileProgress fileProgress(batch, index);
            bool valid = false;
            std::exception_ptr error;
            try {
                valid = checkFile(validator, batch.files[index], batch.tags[index], fileProgress);
            } catch (const Stopped&) {
                break;
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(batch.mutex);
                batch.valid[index] = valid;
                batch.percents[index] = 100;
                batch.errors[index] = error;
                batch.stop = batch.stop || error;
                batch.progressed = true;
            }
            batch.changed.notify_all();
        }
        {
            const std::lock_guard<std::mutex> lock(batch.mutex);
            --batch.running;
        }
        batch.changed.notify_all();
    };

    // Stops and joins the workers on every way out, an observer's exception included.
    struct Workers
    {
        explicit Workers(Batch& b) : batch(b) {}
        ~Workers()
        {
            {
                const std::lock_guard<std::mutex> lock(batch.mutex);
                batch.stop = true;
            }
            batch.changed.notify_all();
            for (std::thread& thread : threads)
                thread.join();
        }
        Batch& batch;
        std::vector<std::unique_ptr<SignatureValidator>> validators;
        std::vector<std::thread> threads;
    } workers(batch);

    for (unsigned i = 0; i < threads; ++i) {
        // The key is decoded once per thread, so that no two threads share a verifier.
        workers.validators.push_back(std::make_unique<SignatureValidator>(mValidator.publicKey()));
        {
            const std::lock_guard<std::mutex> lock(batch.mutex);
            ++batch.running;
        }
        try {
            workers.threads.emplace_back(work, std::cref(*workers.validators.back()));
        } catch (const std::system_error&) {
            // No more threads to be had: the ones running do the work.
            const std::lock_guard<std::mutex> lock(batch.mutex);
            --batch.running;
            break;
        }
    }
    if (workers.threads.empty()) {
        runHere(batch, progress);
        return;
    }

    std::unique_lock<std::mutex> lock(batch.mutex);
    for (;;) {
        batch.changed.wait(lock, [&batch] { return batch.progressed || batch.running == 0; });
        const bool finished = batch.running == 0;
        batch.progressed = false;
        const uint64_t share = batch.share();
        lock.unlock();
        batch.report(share, progress);
        if (finished)
            return;
        lock.lock();
    }
}

} // namespace Veltor::Nds::Update
