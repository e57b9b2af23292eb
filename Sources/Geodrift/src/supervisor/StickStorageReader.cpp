/*
 * Reads a volume's figures on a detached thread and brings them back to the reader's own thread.
 * Each start takes a new request number, and the thread posts its result through the shared Reply
 * as a queued call to deliver. There a result with an older number is dropped, and the others are
 * emitted. Reply outlives the reader if a read is still running, and closing it cuts the way back.
 */
#include "supervisor/StickStorageReader.h"

#include <QMetaObject>
#include <QPointer>
#include <QStorageInfo>

#include <mutex>
#include <system_error>
#include <thread>

// The way back from a read to the reader, as long as the reader exists.
class StickStorageReader::Reply
{
public:
    explicit Reply(StickStorageReader* aReader) : iReader(aReader) {}

    void Post(quint64 aRequest, const StickStorage& aStorage)
    {
        // The lock spans both the test and the posting, so Close, and with it the reader's
        // destructor, waits until the call is queued. Qt discards calls still queued for a
        // destroyed object.
        std::lock_guard<std::mutex> lock(iMutex);
        if (StickStorageReader* reader = iReader.data())
            QMetaObject::invokeMethod(
                reader, [reader, aRequest, aStorage] { reader->deliver(aRequest, aStorage); },
                Qt::QueuedConnection);
    }

    void Close()
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iReader.clear();
    }

private:
    std::mutex iMutex;
    QPointer<StickStorageReader> iReader;
};

StickStorageReader::StickStorageReader(QObject* parent)
    : QObject(parent), iReply(std::make_shared<Reply>(this))
{}

StickStorageReader::~StickStorageReader()
{
    iReply->Close();
}

StickStorage StickStorageReader::ReadNow(const QString& aStickPath)
{
    StickStorage storage;
    storage.stickPath = aStickPath;
    if (aStickPath.isEmpty())
        return storage;
    const QStorageInfo volume(aStickPath);
    storage.valid = volume.isValid();
    storage.ready = volume.isReady();
    // Unless both flags hold, the byte counts stay 0 and mean "not read", not a full stick.
    if (storage.valid && storage.ready) {
        storage.bytesFree = volume.bytesAvailable();
        storage.bytesTotal = volume.bytesTotal();
    }
    return storage;
}

void StickStorageReader::Read(const QString& aStickPath)
{
    // Only a repeat for the same path is merged, however many arrive. Another path starts at once
    // beside the running read, whose answer then counts as outdated.
    if (iReading && aStickPath == iStickPath) {
        iReadAgain = true;
        return;
    }
    start(aStickPath);
}

void StickStorageReader::start(const QString& aStickPath)
{
    // Raising the number outdates earlier reads: once request 4 has started, the answer to request
    // 3 is ignored in deliver.
    const quint64 request = ++iLastRequest;
    iStickPath = aStickPath;
    iReadAgain = false;
    if (aStickPath.isEmpty()) {
        iReading = false;
        deliver(request, ReadNow(aStickPath));
        return;
    }
    const std::shared_ptr<Reply> reply = iReply;
    try {
        std::thread([reply, request, aStickPath] { reply->Post(request, ReadNow(aStickPath)); }).detach();
        // The answer arrives as a queued call on this thread, so deliver cannot run before the
        // flag is set.
        iReading = true;
    } catch (const std::system_error&) {
        // No thread to be had: the figures stay as they were until the next read.
        iReading = false;
    }
}

void StickStorageReader::deliver(quint64 aRequest, const StickStorage& aStorage)
{
    if (aRequest != iLastRequest)
        return; // a volume asked for before the latest one
    iReading = false;
    // The repeat starts before the emit, so a slot that calls Read for the same path finds it
    // running and is merged into it.
    if (iReadAgain)
        start(iStickPath);
    emit Storage(aStorage);
}
