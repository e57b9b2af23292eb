#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IChartfixLogger.h>

#include <boost/shared_ptr.hpp>

#include <string>

// The engine's one way to log: formats a line and hands it to the single registered logger.
// Without a registered logger every line is dropped. Registration is process-wide and may change
// while other threads log: each call keeps its own reference to the logger it writes to.
class CHARTFIX_API ChartfixLog
{
public:
    ChartfixLog() = delete;

    static void RegisterLogger(boost::shared_ptr<IChartfixLogger> aLogger);
    static void CleanLogger();

    // printf-style formatting, cut to at most 1023 characters.
    static std::string CreateLogMsg(const char* aFormat, ...) CHARTFIX_PRINTF_FORMAT(1, 2);

    static void LogInfo(const std::string& aText);
    static void LogError(const std::string& aText);
    static void LogWarning(const std::string& aText);
    static void LogTrace(const std::string& aText);
};
