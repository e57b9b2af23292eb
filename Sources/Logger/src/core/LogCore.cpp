/*
 * Takes each log record from level check to output: keys are hidden, then under one lock the line
 * is formatted, handed to the captures and written to the file or kept as pending.
 */
#include "core/LogCore.h"

#include "format/KeyRedaction.h"
#include "format/LineFormat.h"

#include <algorithm>
#include <utility>

namespace LoggerDetail {

LogCore& LogCore::instance()
{
    static LogCore* const core = new LogCore();
    return *core;
}

LogCore::LogCore(const LogLimits& limits)
    : iFile(limits.fileBytes), iPending(limits.pendingLines, limits.pendingBytes)
{}

bool LogCore::passes(std::uint32_t level) const
{
    const int configured = this->level();
    // A level of 8 lets 1, 4 and 8 through and stops 16; zero or less lets everything through.
    return configured <= 0 || level <= static_cast<std::uint32_t>(configured);
}

void LogCore::setFile(const QString& path, bool truncate)
{
    const std::lock_guard<std::mutex> lock(iMutex);
    iFile.setPath(path, truncate);
    // Without a usable path the pending lines must stay in memory, so they are not taken yet.
    if (!iFile.hasPath())
        return;
    for (const QByteArray& line : iPending.take())
        iFile.write(line);
}

void LogCore::write(LogRecord record)
{
    if (!passes(record.level))
        return;
    // Done before the lock, to hold it briefly, and before the captures, so that they see hidden
    // keys too.
    record.tag = hideKeys(record.tag);
    record.text = hideKeys(record.text);
    const std::uint64_t thread = currentThreadId();

    const std::lock_guard<std::mutex> lock(iMutex);
    // The time is read under the lock; read earlier, lines could be written out of time order.
    const QByteArray line = formatLine(record, std::chrono::system_clock::now(), thread);
    for (const auto& capture : iCaptures)
        capture->add(record);
    if (iFile.hasPath())
        iFile.write(line);
    else
        iPending.add(line);
}

void LogCore::addCapture(const std::shared_ptr<CaptureSink>& sink)
{
    const std::lock_guard<std::mutex> lock(iMutex);
    iCaptures.push_back(sink);
}

void LogCore::removeCapture(const std::shared_ptr<CaptureSink>& sink)
{
    const std::lock_guard<std::mutex> lock(iMutex);
    iCaptures.erase(std::remove(iCaptures.begin(), iCaptures.end(), sink), iCaptures.end());
}

} // namespace LoggerDetail
