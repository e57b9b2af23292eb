#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace NWholechart {

// The MD5 of a stream, computed on a thread of its own so that hashing overlaps with unpacking:
// the caller hands over each piece (shared, not copied) and asks for the digest at the end.
// At most kMaxQueuedBytes wait; Add blocks beyond that, which throttles the download.
//
// One caller thread uses Add and HexDigest; the hashing thread only takes from the queue
// (iMutex guards the queue, the byte count and the end flag).
class StreamHasher
{
public:
    static constexpr qint64 kMaxQueuedBytes = 16 * 1024 * 1024;

    StreamHasher();
    // Stops the hashing thread (what is queued is dropped).
    ~StreamHasher();
    StreamHasher(const StreamHasher&) = delete;
    StreamHasher& operator=(const StreamHasher&) = delete;

    void Add(const QByteArray& piece);
    // Waits until every piece is hashed; the MD5 as lower-case hexadecimal. The hasher takes no
    // pieces afterwards.
    QByteArray HexDigest();

private:
    void Run();

    QCryptographicHash iHash{QCryptographicHash::Md5}; // the hashing thread's, until it ends
    std::mutex iMutex;
    std::condition_variable iChanged;
    std::deque<QByteArray> iQueue;
    qint64 iQueuedBytes = 0;
    bool iEnd = false;     // no more pieces
    bool iAbandon = false; // drop what is queued
    std::thread iThread;
    QByteArray iDigest;
};

} // namespace NWholechart
