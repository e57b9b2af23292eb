#include "download/StreamHasher.h"

namespace NWholechart {

StreamHasher::StreamHasher() : iThread([this] { Run(); }) {}

StreamHasher::~StreamHasher()
{
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iEnd = true;
        iAbandon = true;
    }
    iChanged.notify_all();
    if (iThread.joinable())
        iThread.join();
}

void StreamHasher::Add(const QByteArray& piece)
{
    if (piece.isEmpty())
        return;
    std::unique_lock<std::mutex> lock(iMutex);
    if (iEnd)
        return;
    iChanged.wait(lock, [this] { return iQueuedBytes < kMaxQueuedBytes; });
    iQueue.push_back(piece);
    iQueuedBytes += piece.size();
    lock.unlock();
    iChanged.notify_all();
}

QByteArray StreamHasher::HexDigest()
{
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iEnd = true;
    }
    iChanged.notify_all();
    if (iThread.joinable())
        iThread.join();
    return iDigest;
}

void StreamHasher::Run()
{
    std::unique_lock<std::mutex> lock(iMutex);
    for (;;) {
        iChanged.wait(lock, [this] { return !iQueue.empty() || iEnd; });
        if (iAbandon)
            return;
        if (iQueue.empty()) {
            iDigest = iHash.result().toHex();
            return;
        }
        const QByteArray piece = std::move(iQueue.front());
        iQueue.pop_front();
        lock.unlock();
        iHash.addData(piece);
        lock.lock();
        iQueuedBytes -= piece.size();
        iChanged.notify_all();
    }
}

} // namespace NWholechart
