/*
 * Numbers each walk when it is asked for, so comparing two counters tells whether a Cancel covers
 * it. OnStart queues the walk with its number; OnStartInternal runs it and turns the verdict into
 * one CheckComplete.
 */
#include "devices/ChecksumWorker.h"

#include <Lodestar/ChecksumChecker.h>

ChecksumWorker::ChecksumWorker(QObject* parent) : QObject(parent) {}

ChecksumWorker::~ChecksumWorker() = default;

void ChecksumWorker::Cancel()
{
    // Never back: a Cancel that read an older count leaves the later one standing.
    const quint64 asked = iAsked.load();
    quint64 cancelled = iCancelledUpTo.load();
    // A failed exchange reloads cancelled, so the loop ends once this or another Cancel has stored
    // at least asked.
    while (cancelled < asked && !iCancelledUpTo.compare_exchange_weak(cancelled, asked)) {
    }
}

bool ChecksumWorker::Cancelled(quint64 aWalk) const
{
    // Numbers start at 1, so the initial 0 cancels nothing; at 3, walks 1 to 3 are cancelled and 4
    // runs.
    return aWalk <= iCancelledUpTo.load();
}

void ChecksumWorker::OnStart(QString rootPath)
{
    // The number is taken here, not when the slot runs, so a Cancel in between covers this walk.
    QMetaObject::invokeMethod(this, "OnStartInternal", Qt::QueuedConnection, Q_ARG(QString, rootPath),
                              Q_ARG(quint64, ++iAsked));
}

void ChecksumWorker::OnStartInternal(QString rootPath)
{
    OnStartInternal(rootPath, ++iAsked);
}

void ChecksumWorker::OnStartInternal(QString rootPath, quint64 aWalk)
{
    // Cancelled while it waited in the queue: the stick is not read at all.
    if (Cancelled(aWalk)) {
        emit CheckComplete(WorkerCanceled);
        return;
    }
    using Verification = ChecksumChecker::Verification;
    switch (ChecksumChecker(rootPath).Verify([this, aWalk] { return Cancelled(aWalk); })) {
    case Verification::Valid:
        emit CheckComplete(WorkerOk);
        return;
    case Verification::NoUpdateFolder:
        emit CheckComplete(WorkerNoUpdateFolder);
        return;
    case Verification::Cancelled:
        emit CheckComplete(WorkerCanceled);
        return;
    case Verification::Mismatch:
        break;
    }
    emit CheckComplete(WorkerMismatch);
}
