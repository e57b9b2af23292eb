#pragma once

#include "core/LogRecord.h"

#include <Logger/LogCapture.h>

#include <mutex>
#include <vector>

namespace LoggerDetail {

// The store of one LogCapture; filled by the logger from any thread, read by the test.
// iMutex guards iEntries.
class CaptureSink
{
public:
    void add(const LogRecord& record);
    std::vector<LogCapture::Entry> entries() const;
    void clear();

private:
    mutable std::mutex iMutex;
    std::vector<LogCapture::Entry> iEntries;
};

} // namespace LoggerDetail
