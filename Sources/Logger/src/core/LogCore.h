#pragma once

#include "core/CaptureSink.h"
#include "format/LogRecord.h"
#include "output/LogFile.h"
#include "output/PendingLines.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace LoggerDetail {

// How much the log keeps: the size of the file before it is rotated and the lines kept until a
// file is set.
struct LogLimits
{
    std::int64_t fileBytes = LogFile::kDefaultLimit;
    std::size_t pendingLines = PendingLines::kDefaultLineLimit;
    std::size_t pendingBytes = PendingLines::kDefaultByteLimit;
};

// What the Logger calls do: filters by level, hides keys, formats and writes each line whole.
// Called from any thread; iMutex guards the file, the pending lines and the captures, so lines
// reach them one at a time and in the order of their time stamps.
class LogCore
{
public:
    // The process's core, never destroyed so that lines logged while the process exits are safe.
    static LogCore& instance();

    explicit LogCore(const LogLimits& limits = LogLimits());
    LogCore(const LogCore&) = delete;
    LogCore& operator=(const LogCore&) = delete;

    void setLevel(int level) { iLevel.store(level, std::memory_order_relaxed); }
    int level() const { return iLevel.load(std::memory_order_relaxed); }
    bool passes(std::uint32_t level) const;

    // Writes the pending lines to the new file first.
    void setFile(const QString& path, bool truncate);
    void write(LogRecord record);

    void addCapture(const std::shared_ptr<CaptureSink>& sink);
    void removeCapture(const std::shared_ptr<CaptureSink>& sink);

private:
    std::atomic<int> iLevel{0};
    std::mutex iMutex;
    LogFile iFile;
    PendingLines iPending;
    std::vector<std::shared_ptr<CaptureSink>> iCaptures;
};

} // namespace LoggerDetail
