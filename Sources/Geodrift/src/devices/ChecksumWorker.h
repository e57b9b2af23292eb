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
// OnStart and Cancel may be called from any thread. iCancel is atomic and asked between chunks of
// 1 MiB, so a cancelled walk ends after at most one chunk per hashing thread.
class ChecksumWorker : public QObject
{
    Q_OBJECT

public:
    enum WorkerResult
    {
        WorkerOk = 0,             // every file listed with its MD5, every listed file found
        WorkerNoUpdateFolder = 1, // "VeltorNDSUpdate" cannot be entered under the root
        WorkerMismatch = 2,       // anything else that is not right
        WorkerCanceled = 3,       // the cancel flag was found set
    };
    Q_ENUM(WorkerResult)

    explicit ChecksumWorker(QObject* parent = nullptr);
    ~ChecksumWorker() override;

    // Stops the walk that runs, between two chunks. A walk that starts later clears the flag and
    // runs to its end: the manager's Stop ends the thread's loop before a queued walk starts.
    // Any thread.
    void Cancel();

signals:
    void CheckComplete(ChecksumWorker::WorkerResult checkResult);

public slots:
    // Queues OnStartInternal on the worker's thread. Any thread.
    void OnStart(QString rootPath);
    // Clears the cancel flag and walks the update folder below rootPath.
    void OnStartInternal(QString rootPath);

private:
    std::atomic<bool> iCancel{false};
};

Q_DECLARE_METATYPE(ChecksumWorker::WorkerResult)
