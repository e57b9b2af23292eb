/*
 * Keeps the captured log records in arrival order, with each access under the mutex.
 */
#include "core/CaptureSink.h"

namespace LoggerDetail {

void CaptureSink::add(const LogRecord& record)
{
    const std::lock_guard<std::mutex> lock(iMutex);
    iRecords.push_back(record);
}

std::vector<LogRecord> CaptureSink::records() const
{
    const std::lock_guard<std::mutex> lock(iMutex);
    // Returns a copy, so callers can walk it while other threads add.
    return iRecords;
}

void CaptureSink::clear()
{
    const std::lock_guard<std::mutex> lock(iMutex);
    iRecords.clear();
}

} // namespace LoggerDetail
