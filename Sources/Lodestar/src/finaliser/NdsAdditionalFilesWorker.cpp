/*
 * Finishes the file tree of a stick, one request at a time: trims the catalogs where asked, writes
 * the actions and checksum files, and answers with sendNdsFileTreeFinalized. Requests queue up in
 * order and startNext takes the front one. While a trim runs, its request is parked in trimming,
 * until TrimObserver reports through TrimGate and onTrimCompleted goes on with it on the worker's
 * thread. When the engine is busy, the request returns to the front of the queue and the retry
 * timer calls startNext again.
 */
#include <Lodestar/NdsAdditionalFilesWorker.h>

#include <Lodestar/ChecksumChecker.h>
#include <Lodestar/LodestarLibraryAdapter.h>

#include "finaliser/SelectionOrder.h"

#include <Chartfix/IJobObserver.h>

#include <Logger/Logger.h>

#include <QTimer>

#include <boost/make_shared.hpp>

#include <atomic>
#include <deque>
#include <mutex>

namespace {

void Log(const char* aOperation, const QString& aText, Logger::LogValues aLevel)
{
    Logger::LogAllowed(QString("NdsAdditionalFilesWorker::%1").arg(aOperation), aText, true, aLevel, 0);
}

} // namespace

struct NdsAdditionalFilesWorker::Request
{
    NChartfix::TError error;
    NChartfix::TInstalledPackageSelection selection;
    QString devicePath;
    bool trim;
    quint64 stick;  // the adapter's stick when the request was made
    quint64 number; // tells the trim completions apart
};

struct NdsAdditionalFilesWorker::Queue
{
    std::deque<Request> waiting;
    // The request whose trim runs, when one does.
    std::unique_ptr<Request> trimming;
    quint64 lastNumber = 0;
};

// Carries a trim job's completion from the engine's thread to the worker, as long as the worker
// exists.
class NdsAdditionalFilesWorker::TrimGate
{
public:
    explicit TrimGate(NdsAdditionalFilesWorker* aWorker) : iWorker(aWorker) {}

    // The lock is held while the call is queued, so Close, and with it the worker's destruction,
    // has to wait. A call still queued when the worker is destroyed is dropped by Qt, as the
    // worker is its receiver.
    void Post(quint64 aRequestNumber)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        if (NdsAdditionalFilesWorker* worker = iWorker)
            QMetaObject::invokeMethod(
                worker, [worker, aRequestNumber] { worker->onTrimCompleted(aRequestNumber); },
                Qt::QueuedConnection);
    }

    void Close()
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iWorker = nullptr;
    }

private:
    std::mutex iMutex;
    NdsAdditionalFilesWorker* iWorker;
};

namespace {

// Attached to the trim job: tells the worker once, when the job completes in any way, or when the
// engine lets go of the job without completing it.
class TrimObserver : public NChartfix::IJobObserver
{
public:
    TrimObserver(std::function<void()> aDone) : iDone(std::move(aDone)) {}
    ~TrimObserver() override { Tell(); }

    void OnAdded(const NChartfix::IJob&) override {}
    void OnStarted(const NChartfix::IJob&) override {}
    void OnProgress(const NChartfix::IJob&) override {}
    void OnCompleted(const NChartfix::IJob&) override { Tell(); }

private:
    void Tell()
    {
        // The exchange returns the old value: the first call gets false and runs iDone, while the
        // destructor after a completion gets true and does nothing.
        if (!iTold.exchange(true))
            iDone();
    }

    std::function<void()> iDone;
    std::atomic<bool> iTold{false};
};

} // namespace

NdsAdditionalFilesWorker::NdsAdditionalFilesWorker(QSharedPointer<LodestarLibraryAdapter> aAdapter)
    : QObject(nullptr), iAdapter(std::move(aAdapter)), iQueue(std::make_unique<Queue>()),
      iRetry(new QTimer(this)), iGate(std::make_shared<TrimGate>(this))
{
    LodestarMetaTypes::Register();
    // A single-shot timer is already inactive when it emits timeout. startNext depends on that, as
    // it takes no request while the timer is active.
    iRetry->setSingleShot(true);
    iRetry->setInterval(LodestarLibraryAdapter::kJobTimerInterval);
    connect(iRetry, &QTimer::timeout, this, &NdsAdditionalFilesWorker::startNext);
}

NdsAdditionalFilesWorker::~NdsAdditionalFilesWorker()
{
    // Observers share ownership of the gate and can outlive the worker; once closed, the gate
    // ignores their posts.
    iGate->Close();
}

void NdsAdditionalFilesWorker::onFinalizeNdsFileTreeRequest(
    NChartfix::TError aError, NChartfix::TInstalledPackageSelection aPackagesSelection, QString aDevicePath,
    bool aTrimCatalog, quint64 aStick)
{
    Log("onFinalizeNdsFileTreeRequest", "Enter.", Logger::ELogDetail);
    iQueue->waiting.push_back(Request{aError, std::move(aPackagesSelection), aDevicePath, aTrimCatalog,
                                      aStick, ++iQueue->lastNumber});
    startNext();
}

// Works through the queue until it is empty, a trim is running or a retry is pending. Whatever
// ends one of these waits has to lead back here, or the remaining requests stay unanswered.
void NdsAdditionalFilesWorker::startNext()
{
    while (!iQueue->trimming && !iRetry->isActive() && !iQueue->waiting.empty()) {
        Request request = std::move(iQueue->waiting.front());
        iQueue->waiting.pop_front();
        // Asked before its stick was let go: neither trimmed nor written, whatever is mounted at
        // its path now.
        if (request.stick != iAdapter->CurrentStick()) {
            Log("onFinalizeNdsFileTreeRequest",
                "The request was made for a stick that is gone; it is dropped.", Logger::ELogImportant);
            answerNotCarriedOut();
            continue;
        }
        if (request.trim) {
            // Copied first, because the request is moved away before the observer's lambda
            // captures the number.
            const quint64 number = request.number;
            // Trimmed once, whether the files can be written at once or only later.
            request.trim = false;
            iQueue->trimming = std::make_unique<Request>(std::move(request));
            const std::shared_ptr<TrimGate> gate = iGate;
            if (iAdapter->TrimCatalogs(
                    boost::make_shared<TrimObserver>([gate, number] { gate->Post(number); })))
                return;
            // No engine: nothing to trim.
            request = std::move(*iQueue->trimming);
            iQueue->trimming.reset();
        }
        if (!finalize(request))
            waitForEngine(std::move(request));
    }
}

void NdsAdditionalFilesWorker::onTrimCompleted(quint64 aRequestNumber)
{
    // An observer also posts when it is destroyed after a refused trim. If request 3 was refused
    // and request 4 is now trimming, the late 3 does not match and is ignored.
    if (!iQueue->trimming || iQueue->trimming->number != aRequestNumber)
        return;
    // Moving the request out leaves trimming empty, without which startNext would take nothing
    // more.
    std::unique_ptr<Request> request = std::move(iQueue->trimming);
    if (!finalize(*request)) {
        waitForEngine(std::move(*request));
        return;
    }
    startNext();
}

// Put back at the front, the request keeps its turn ahead of later ones. Its trim flag is already
// cleared if a trim was tried, so the retry goes straight to writing.
void NdsAdditionalFilesWorker::waitForEngine(Request aRequest)
{
    iQueue->waiting.push_front(std::move(aRequest));
    iRetry->start();
}

// Returns false only when the engine is busy, with no answer sent, so the caller has to keep the
// request. In the other cases an answer has gone out and the request is done.
bool NdsAdditionalFilesWorker::finalize(const Request& aRequest)
{
    NChartfix::TInstalledPackageSelection selection = aRequest.selection;
    LodestarFinaliser::SortSelection(selection);
    // Stays false when the callback does not run, or when either file fails; the checksum file is
    // not attempted after a failed actions file.
    bool written = false;
    const auto outcome =
        iAdapter->WriteToStick(aRequest.stick, aRequest.devicePath,
                               [&](const LodestarLibraryAdapter::StickChanging& aStickChanging) {
                                   written = iAdapter->GenerateActionsJson(selection) &&
                                             generateChecksum(aRequest.devicePath, aStickChanging);
                               });
    if (outcome == LodestarLibraryAdapter::StickWrite::EngineBusy)
        return false;
    // A write that failed while the stick was changing is answered as cancelled, not as lack of
    // storage space.
    if (outcome == LodestarLibraryAdapter::StickWrite::StickChanged ||
        (!written && iAdapter->CurrentStick() != aRequest.stick)) {
        Log("onFinalizeNdsFileTreeRequest",
            "The stick changed before its files were written; they are left as they are.",
            Logger::ELogImportant);
        answerNotCarriedOut();
        return true;
    }
    // Success passes on the error the request came with, so an earlier failure still reaches the
    // receiver.
    emit sendNdsFileTreeFinalized(written ? aRequest.error : NChartfix::EErrorNoStorageSpace, true);
    return true;
}

void NdsAdditionalFilesWorker::answerNotCarriedOut()
{
    emit sendNdsFileTreeFinalized(NChartfix::EErrorJobCancelled, false);
}

bool NdsAdditionalFilesWorker::generateChecksum(const QString& aDevicePath,
                                                const std::function<bool()>& aStickChanging)
{
    Log("generateChecksum", "CheckSum file generation from scratch started", Logger::ELogImportant);
    const bool generated = ChecksumChecker(aDevicePath).CreateChecksumsFile(aStickChanging);
    Log("generateChecksum", QString("CheckSum is generated: %1").arg(generated ? 1 : 0),
        Logger::ELogImportant);
    return generated;
}
