/*
 * Registers a sink with the log core for the life of a LogCapture and turns the stored records
 * into the public Entry type when a test asks.
 */
#include <Logger/LogCapture.h>

#include "core/CaptureSink.h"
#include "core/LogCore.h"
#include "format/LineFormat.h"

LogCapture::LogCapture() : iSink(std::make_shared<LoggerDetail::CaptureSink>())
{
    LoggerDetail::LogCore::instance().addCapture(iSink);
}

LogCapture::~LogCapture()
{
    LoggerDetail::LogCore::instance().removeCapture(iSink);
}

std::vector<LogCapture::Entry> LogCapture::entries() const
{
    // Works on a copy of the records, so the sink is not locked during the conversion.
    std::vector<Entry> entries;
    for (const LoggerDetail::LogRecord& record : iSink->records())
        entries.push_back(Entry{QString::fromLatin1(LoggerDetail::kindLabel(record)), record.tag, record.text,
                                record.level, record.code});
    return entries;
}

bool LogCapture::contains(const QString& tag, const QString& text) const
{
    for (const Entry& entry : entries()) {
        // The tag must be equal, while the text need only occur somewhere, in the same case.
        if (entry.tag == tag && entry.text.contains(text))
            return true;
    }
    return false;
}

void LogCapture::clear()
{
    iSink->clear();
}
