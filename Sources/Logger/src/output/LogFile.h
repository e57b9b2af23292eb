#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace LoggerDetail {

// The log file, opened for appending. When it grows beyond its limit it is renamed to
// "<name>.1" (replacing an older one) and a new file is begun, so the log never fills a disk.
// Written through a plain file descriptor, which needs nothing of Qt's run time and so still
// works while the process exits. Not thread-safe: the logger calls it under its lock.
class LogFile
{
public:
    static constexpr std::int64_t kDefaultLimit = 16 * 1024 * 1024;

    explicit LogFile(std::int64_t limit = kDefaultLimit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Closes the current file and opens path, making its folder; truncate begins it empty.
    // When opening fails, later writes try again.
    void setPath(const QString& path, bool truncate);
    bool hasPath() const { return !iPath.isEmpty(); }

    // Writes the whole line; answers false when that failed (the line is then lost).
    bool write(const QByteArray& line);

private:
    bool open(bool truncate);
    void close();
    void rotate();

    std::int64_t iLimit;
    QString iPath;
    int iDescriptor = -1;
    std::int64_t iSize = 0;
};

} // namespace LoggerDetail
