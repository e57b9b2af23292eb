/*
 * Formats log lines and passes them to one process-wide logger, which can be replaced at any time.
 * Each log call takes its own shared reference under the mutex and calls the logger after
 * releasing it, so a logger may itself log, and one being replaced lives until its running calls
 * end. With no logger registered, text is dropped.
 */
#include <Chartfix/ChartfixLog.h>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdarg>
#include <cstdio>

IChartfixLogger::~IChartfixLogger() = default;

namespace {

// The registered logger; iMutex guards the reference only, never a call into the logger.
boost::mutex& LoggerMutex()
{
    static boost::mutex iMutex;
    return iMutex;
}

boost::shared_ptr<IChartfixLogger>& RegisteredLogger()
{
    static boost::shared_ptr<IChartfixLogger> iLogger;
    return iLogger;
}

boost::shared_ptr<IChartfixLogger> CurrentLogger()
{
    boost::lock_guard<boost::mutex> lock(LoggerMutex());
    return RegisteredLogger();
}

} // namespace

void ChartfixLog::RegisterLogger(boost::shared_ptr<IChartfixLogger> aLogger)
{
    boost::shared_ptr<IChartfixLogger> previous;
    {
        boost::lock_guard<boost::mutex> lock(LoggerMutex());
        // After the swap the registered pointer is empty, so the assignment below destroys no
        // logger while the lock is held.
        previous.swap(RegisteredLogger());
        RegisteredLogger() = std::move(aLogger);
    }
    // The previous logger is released outside the lock: its destructor may log.
}

void ChartfixLog::CleanLogger()
{
    RegisterLogger(boost::shared_ptr<IChartfixLogger>());
}

std::string ChartfixLog::CreateLogMsg(const char* aFormat, ...)
{
    char buffer[1024] = {};
    va_list arguments;
    va_start(arguments, aFormat);
    // Output is cut at 1023 characters plus the terminating null. The arguments must match the
    // format, so strings are passed as c_str().
    std::vsnprintf(buffer, sizeof(buffer), aFormat, arguments);
    va_end(arguments);
    return std::string(buffer);
}

void ChartfixLog::LogInfo(const std::string& aText)
{
    if (const auto logger = CurrentLogger())
        logger->LogInformation(aText);
}

void ChartfixLog::LogError(const std::string& aText)
{
    if (const auto logger = CurrentLogger())
        logger->LogError(aText);
}

void ChartfixLog::LogWarning(const std::string& aText)
{
    if (const auto logger = CurrentLogger())
        logger->LogWarning(aText);
}

void ChartfixLog::LogTrace(const std::string& aText)
{
    if (const auto logger = CurrentLogger())
        logger->LogTrace(aText);
}
