#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

struct evp_md_ctx_st;

namespace NWholechart {

// The MD5 of a stream, computed on a thread of its own so that hashing overlaps with unpacking:
// the caller hands over each piece (shared, not copied) and asks for the digest at the end. The
// hash is the crypto library's (assembler, a fifth faster than Qt's): MD5 is sequential, so its
// speed on one core bounds the whole download.
// At most kMaxQueuedBytes wait; Add blocks beyond that, which throttles the download.
//
// One caller thread uses Add and HexDigest; the hashing thread only takes from the queue
// (iMutex guards the queue, the byte count and the end flag).
class StreamHasher
{
public:
    static constexpr qint64 kMaxQueuedBytes = 8 * 1024 * 1024;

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

    struct ContextFree
    {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> iHash; // the hashing thread's, until it ends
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
