/*
 * Holds early lines within a line limit and a byte limit until take hands them over and resets the
 * counts.
 */
#include "PendingLines.h"

#include <utility>

namespace LoggerDetail {

PendingLines::PendingLines(std::size_t lineLimit, std::size_t byteLimit)
    : iLineLimit(lineLimit), iByteLimit(byteLimit)
{}

void PendingLines::add(const QByteArray& line)
{
    const auto size = static_cast<std::size_t>(line.size());
    // A line that brings the bytes exactly to iByteLimit is still kept.
    if (iLines.size() >= iLineLimit || iBytes + size > iByteLimit) {
        ++iDropped;
        return;
    }
    iLines.push_back(line);
    iBytes += size;
}

std::vector<QByteArray> PendingLines::take()
{
    std::vector<QByteArray> lines = std::move(iLines);
    if (iDropped > 0)
        lines.push_back(QByteArray::number(static_cast<qulonglong>(iDropped)) +
                        " lines logged before the log file was set were dropped\n");
    // A moved-from vector has no specified content, so it is cleared before it is used again.
    iLines.clear();
    iBytes = 0;
    iDropped = 0;
    return lines;
}

} // namespace LoggerDetail
