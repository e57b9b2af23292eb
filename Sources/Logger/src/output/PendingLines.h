#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace LoggerDetail {

// Lines logged before the log file is known. Keeps the first lines up to a limit (the start of a
// run is what tells what went wrong) and counts the ones it had to drop.
// Not thread-safe: the logger calls it under its lock.
class PendingLines
{
public:
    static constexpr std::size_t kDefaultLineLimit = 10000;
    static constexpr std::size_t kDefaultByteLimit = 4 * 1024 * 1024;

    explicit PendingLines(std::size_t lineLimit = kDefaultLineLimit,
                          std::size_t byteLimit = kDefaultByteLimit);

    void add(const QByteArray& line);
    // The kept lines in order and then, when lines were dropped, a line saying how many;
    // empties the store.
    std::vector<QByteArray> take();

private:
    std::size_t iLineLimit;
    std::size_t iByteLimit;
    std::size_t iBytes = 0;
    std::size_t iDropped = 0;
    std::vector<QByteArray> iLines;
};

} // namespace LoggerDetail
