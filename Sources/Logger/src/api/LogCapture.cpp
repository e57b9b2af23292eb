/*
 * Ties the life of a LogCapture to its registration with the log core: the constructor adds a
 * shared sink and the destructor takes it out.
 */
#include <Logger/LogCapture.h>

#include "core/CaptureSink.h"
#include "core/LogCore.h"

LogCapture::LogCapture() : iSink(std::make_shared<LoggerDetail::CaptureSink>())
{
    LoggerDetail::LogCore::instance().addCapture(iSink);
}

LogCapture::~LogCapture()
{
    // The sink is found by pointer, so other captures keep recording.
    LoggerDetail::LogCore::instance().removeCapture(iSink);
}

std::vector<LogCapture::Entry> LogCapture::entries() const
{
    return iSink->entries();
}

bool LogCapture::contains(const QString& tag, const QString& text) const
{
    for (const Entry& entry : iSink->entries()) {
        if (entry.tag == tag && entry.text.contains(text))
            return true;
    }
    return false;
}

void LogCapture::clear()
{
    iSink->clear();
}
