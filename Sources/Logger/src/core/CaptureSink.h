#pragma once

#include "format/LogRecord.h"

#include <mutex>
#include <vector>

namespace LoggerDetail {

// The store of one LogCapture; filled by the logger from any thread, read by the test.
// iMutex guards iRecords.
class CaptureSink
{
public:
    void add(const LogRecord& record);
    std::vector<LogRecord> records() const;
    void clear();

private:
    mutable std::mutex iMutex;
    std::vector<LogRecord> iRecords;
};

} // namespace LoggerDetail
