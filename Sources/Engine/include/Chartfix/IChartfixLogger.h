#pragma once

#include <Chartfix/Export.h>

#include <string>

// Receives the engine's log lines. Implemented by the engine's client and registered with
// ChartfixLog; called from the GUI, library and execution threads, possibly at the same time.
class CHARTFIX_API IChartfixLogger
{
public:
    virtual ~IChartfixLogger();

    virtual void LogInformation(const std::string& aText) = 0;
    virtual void LogError(const std::string& aText) = 0;
    virtual void LogWarning(const std::string& aText) = 0;
    virtual void LogException(const std::string& aText) = 0;
    virtual void LogTrace(const std::string& aText) = 0;
};
