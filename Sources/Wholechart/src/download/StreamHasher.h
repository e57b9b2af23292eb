#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct evp_md_ctx_st;

namespace NWholechart {

// The MD5 of a stream, computed on a thread of its own so that hashing overlaps with unpacking:
// the caller hands over each piece (shared, not copied) and asks for the digest at the end. The
// hash is the crypto library's (assembler, a fifth faster than Qt's): MD5 is sequential, so its
// speed on one core bounds the whole download.
// At most kMaxQueuedBytes wait; Add blocks beyond that, which throttles the download.
// Hashed pieces are kept as spares (up to kSpareBytes) for the caller to fill again: a fresh large
// buffer faults on every page it is written to, and the allocator hands it back to the system soon after.
//
// One caller thread uses Add, TakeSpare and HexDigest; the hashing thread takes from the queue and
// adds to the spares (iMutex guards both, the byte counts and the end flag).
class StreamHasher
{
public:
    static constexpr qint64 kMaxQueuedBytes = 8 * 1024 * 1024;
    static constexpr qint64 kSpareBytes = 4 * 1024 * 1024;

    StreamHasher();
    // Stops the hashing thread (what is queued is dropped).
    ~StreamHasher();
    StreamHasher(const StreamHasher&) = delete;
    StreamHasher& operator=(const StreamHasher&) = delete;

    void Add(const QByteArray& piece);
    // Waits until every piece is hashed; the MD5 as lower-case hexadecimal. The hasher takes no
    // pieces afterwards.
    QByteArray HexDigest();
    // A piece that has been hashed, to be filled again; empty when there is none. It may still be
    // shared with its first owner (then it is no spare: filling it would copy).
    QByteArray TakeSpare();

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
    std::vector<QByteArray> iSpares;
    qint64 iSpareBytes = 0; // their room
    qint64 iQueuedBytes = 0;
    bool iEnd = false;     // no more pieces
    bool iAbandon = false; // drop what is queued
    std::thread iThread;
    QByteArray iDigest;
};

} // namespace NWholechart
