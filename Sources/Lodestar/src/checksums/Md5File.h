#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace LodestarChecksums {

// Answers true once the work should stop (another stick, shutdown); asked between chunks.
using Cancelled = std::function<bool()>;

// The MD5 of one file, read in chunks of kChunkSize into a buffer the caller keeps, so that memory
// stays flat whatever the file's size (a QByteArray cannot hold more than 2 GiB).
class Md5File
{
public:
    static constexpr int kChunkSize = 1024 * 1024;

    struct Result
    {
        // 32 lower-case hexadecimal digits; empty when the file could not be read or work stopped.
        QByteArray digest;
        // Why digest is empty: the file's error text, or empty when cancelled.
        QString error;
    };

    Md5File();

    Result digest(const QString& aPath, const Cancelled& aCancelled);

private:
    QByteArray iBuffer;
};

} // namespace LodestarChecksums
