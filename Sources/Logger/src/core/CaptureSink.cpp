#include "core/CaptureSink.h"

#include "format/LineFormat.h"

namespace LoggerDetail {

void CaptureSink::add(const LogRecord& record)
{
    LogCapture::Entry entry{QString::fromLatin1(kindLabel(record)), record.tag, record.text, record.level,
                            record.code};
    const std::lock_guard<std::mutex> lock(iMutex);
    iEntries.push_back(std::move(entry));
}

std::vector<LogCapture::Entry> CaptureSink::entries() const
{
    const std::lock_guard<std::mutex> lock(iMutex);
    return iEntries;
}

void CaptureSink::clear()
{
    const std::lock_guard<std::mutex> lock(iMutex);
    iEntries.clear();
}

} // namespace LoggerDetail
