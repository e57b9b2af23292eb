#pragma once

#include "checksums/Md5File.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace LodestarChecksums {

// The MD5 digests of many files, several files side by side (one core hashes one file at a time),
// in the order of the given paths. Each hashing thread keeps one chunk buffer.
class ParallelDigests
{
public:
    // The writer reads at most this many files at once; the verifier takes one per core (see
    // ChecksumChecker::Verify).
    static constexpr int kMaxThreads = 4;

    // Asked for each file's digest as soon as it is known, possibly from several threads at once;
    // false stops the work (the digest is not what the caller wanted).
    using Accept = std::function<bool(size_t aIndex, const QByteArray& aDigest)>;

    struct Result
    {
        // One per path, in order; complete only when ok.
        std::vector<QByteArray> digests;
        bool ok = false;
        // When not ok: the first file that could not be read and why (empty when cancelled or
        // rejected).
        QString failedPath;
        QString error;
        // When not ok: a digest was not accepted.
        bool rejected = false;
    };

    // Stops at the first file that cannot be read, at the first digest aAccept refuses, or once
    // aCancelled answers true. With aSizes (one per path) the largest files are taken first, so
    // that a long file does not start last.
    static Result Compute(const std::vector<QString>& aPaths, const Cancelled& aCancelled,
                          int aThreads = kMaxThreads, const std::vector<qint64>* aSizes = nullptr,
                          const Accept& aAccept = Accept());
};

} // namespace LodestarChecksums
