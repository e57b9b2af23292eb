/*
 * Feeds queued pieces to an MD5 on a second thread, in the order they were added. One condition
 * variable serves both directions: it wakes Run for a new piece or the end, and Add once bytes
 * have left the queue. The digest is read without the lock, which is sound because the thread has
 * been joined by then.
 */
#include "download/StreamHasher.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace NWholechart {

void StreamHasher::ContextFree::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

StreamHasher::StreamHasher() : iHash(EVP_MD_CTX_new())
{
    if (!iHash || EVP_DigestInit_ex(iHash.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("failed to start an MD5 hash");
    // Started last, when all the members that Run uses have been built.
    iThread = std::thread([this] { Run(); });
}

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
    // Looks at what waits already, not at the sum: with 7.5 MiB queued, a piece of 1 MiB still
    // goes in.
    iChanged.wait(lock, [this] { return iQueuedBytes < kMaxQueuedBytes; });
    iQueue.push_back(piece);
    iQueuedBytes += piece.size();
    lock.unlock();
    iChanged.notify_all();
}

QByteArray StreamHasher::TakeSpare()
{
    std::lock_guard<std::mutex> lock(iMutex);
    if (iSpares.empty())
        return QByteArray();
    QByteArray spare = std::move(iSpares.back());
    iSpares.pop_back();
    iSpareBytes -= spare.capacity();
    return spare;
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
        // Tested before the queue, so the destructor drops what waits, while HexDigest, which sets
        // only iEnd, has it hashed first.
        if (iAbandon)
            return;
        if (iQueue.empty()) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            if (EVP_DigestFinal_ex(iHash.get(), digest, &length) == 1)
                iDigest = QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex();
            return; // a failed hash leaves the digest empty: it matches no checksum
        }
        QByteArray piece = std::move(iQueue.front());
        iQueue.pop_front();
        // Hashing runs unlocked, so Add and TakeSpare need not wait for it. The piece counts as
        // queued until it is done.
        lock.unlock();
        EVP_DigestUpdate(iHash.get(), piece.constData(), static_cast<std::size_t>(piece.size()));
        lock.lock();
        iQueuedBytes -= piece.size();
        if (iSpareBytes + piece.capacity() <= kSpareBytes) {
            iSpareBytes += piece.capacity();
            iSpares.push_back(std::move(piece));
        }
        iChanged.notify_all();
    }
}

} // namespace NWholechart
