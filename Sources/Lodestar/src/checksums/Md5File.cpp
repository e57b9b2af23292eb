/*
 * Computes a file's MD5 by pulling it chunk by chunk through one buffer, which the object
 * allocates once and reuses for each file it hashes.
 */
#include "checksums/Md5File.h"

#include <QCryptographicHash>
#include <QFile>

namespace LodestarChecksums {

Md5File::Md5File() : iBuffer(kChunkSize, Qt::Uninitialized) {}

Md5File::Result Md5File::digest(const QString& aPath, const Cancelled& aCancelled)
{
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {QByteArray(), file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (;;) {
        if (aCancelled && aCancelled())
            return {};
        const qint64 count = file.read(iBuffer.data(), iBuffer.size());
        if (count < 0)
            return {QByteArray(), file.errorString()};
        if (count == 0)
            break;
        // The cast cannot lose bits: count is at most the buffer's size, 1 MiB.
        hash.addData(iBuffer.constData(), static_cast<int>(count));
    }
    return {hash.result().toHex(), QString()};
}

} // namespace LodestarChecksums
