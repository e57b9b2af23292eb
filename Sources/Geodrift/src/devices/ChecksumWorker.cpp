#include "devices/ChecksumWorker.h"

#include <Lodestar/ChecksumChecker.h>

ChecksumWorker::ChecksumWorker(QObject* parent) : QObject(parent) {}

ChecksumWorker::~ChecksumWorker() = default;

void ChecksumWorker::Cancel()
{
    iCancel = true;
}

void ChecksumWorker::OnStart(QString rootPath)
{
    QMetaObject::invokeMethod(this, "OnStartInternal", Qt::QueuedConnection, Q_ARG(QString, rootPath));
}

void ChecksumWorker::OnStartInternal(QString rootPath)
{
    iCancel = false;
    using Verification = ChecksumChecker::Verification;
    switch (ChecksumChecker(rootPath).Verify([this] { return iCancel.load(); })) {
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
