// A small file read whole on Linux: opened without blocking, checked with fstat, read up to the cap.
#include "platform/SmallFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString failure(const QString& path, const QString& reason)
{
    return path + QStringLiteral(": ") + reason;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor however the read ends.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : iDescriptor(descriptor) {}
    ~Descriptor()
    {
        if (iDescriptor >= 0)
            ::close(iDescriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return iDescriptor; }

private:
    int iDescriptor;
};

} // namespace

bool readSmallRegularFile(const QString& path, qint64 cap, QByteArray& content, QString& error)
{
    content.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat refuses it right after.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        error = failure(path, QStringLiteral("cannot open file: ") + systemText(errno));
        return false;
    }
    struct stat status;
    if (::fstat(file.get(), &status) != 0) {
        error = failure(path, systemText(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = failure(path, QStringLiteral("not a regular file"));
        return false;
    }
    // One byte more than the cap tells a file that is too large, whatever its size said.
    QByteArray read(static_cast<int>(cap) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < read.size()) {
        const ssize_t count =
            ::read(file.get(), read.data() + total, static_cast<std::size_t>(read.size() - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = failure(path, QStringLiteral("cannot read file: ") + systemText(errno));
            return false;
        }
        if (count == 0)
            break;
        total += count;
    }
    if (total > cap) {
        error = failure(path, QStringLiteral("larger than %1 bytes").arg(cap));
        return false;
    }
    read.truncate(static_cast<int>(total));
    content = read;
    return true;
}
