#pragma once

#include <Logger/LoggerExport.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace LoggerDetail {
class CaptureSink;
}

// Records, while it exists, every line that the process's Logger writes (after its level filter
// and with keys already hidden), so that tests can check tags, texts and levels. Several captures
// may exist at once; each sees every line. Lines may arrive from any thread; entries() and
// clear() may be called from any thread.
class LOGGER_API LogCapture
{
public:
    struct Entry
    {
        QString kind; // INFO, WARNING, DETAIL, DEBUG, TRACE, ERROR, EXCEPTION or LEVEL<n>
        QString tag;
        QString text;
        std::uint32_t level = 0;
        std::uint32_t code = 0;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    // Whether a line with this tag contains text.
    bool contains(const QString& tag, const QString& text) const;
    void clear();

private:
    std::shared_ptr<LoggerDetail::CaptureSink> iSink;
};
