#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>

// Decides whether the update folder "VeltorNDSUpdate" of a stick is complete and undamaged: every
// file is listed in its "CHECKSUMS.MD5" with the right MD5 and every listed file is there (the
// rules are the checksum file's own, ChecksumChecker::Verify). Each walk answers exactly once.
//
// Threads: lives on the USB manager's checksum thread, where OnStartInternal and the walk run;
// OnStart and Cancel may be called from any thread. Every walk is numbered when it is asked for
// (iAsked); Cancel cancels every number given so far (iCancelledUpTo), so a walk still queued when
// it comes is cancelled too. Both are atomic and asked between chunks of 1 MiB, so a cancelled walk
// ends after at most one chunk per hashing thread.
class ChecksumWorker : public QObject
{
    Q_OBJECT

public:
    enum WorkerResult
    {
        WorkerOk = 0,             // every file listed with its MD5, every listed file found
        WorkerNoUpdateFolder = 1, // "VeltorNDSUpdate" cannot be entered under the root
        WorkerMismatch = 2,       // anything else that is not right
        WorkerCanceled = 3,       // a Cancel came after the walk was asked for
    };
    Q_ENUM(WorkerResult)

    explicit ChecksumWorker(QObject* parent = nullptr);
    ~ChecksumWorker() override;

    // Stops every walk asked for before it: the one that runs, between two chunks, and those still
    // queued, which answer WorkerCanceled when their turn comes. A walk asked for later runs.
    // Any thread.
    void Cancel();

signals:
    void CheckComplete(ChecksumWorker::WorkerResult checkResult);

public slots:
    // Asks for a walk and queues it on the worker's thread. Any thread.
    void OnStart(QString rootPath);
    // Walks the update folder below rootPath now, as a walk asked for at this moment.
    void OnStartInternal(QString rootPath);

private slots:
    // The walk that OnStart asked for as number aWalk.
    void OnStartInternal(QString rootPath, quint64 aWalk);

private:
    bool Cancelled(quint64 aWalk) const;

    std::atomic<quint64> iAsked{0};
    std::atomic<quint64> iCancelledUpTo{0};
};

Q_DECLARE_METATYPE(ChecksumWorker::WorkerResult)
