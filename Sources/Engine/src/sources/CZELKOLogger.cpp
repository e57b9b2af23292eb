/*
 * Passes each line from the updater to the engine log function of the matching level, with debug
 * lines going to the trace level.
 */
#include "CZELKOLogger.h"

#include <Chartfix/ChartfixLog.h>

namespace NChartfix {

CZELKOLogger& CZELKOLogger::GetInstance()
{
    // Built on the first call; the language makes that safe when several threads arrive together.
    static CZELKOLogger instance;
    return instance;
}

void CZELKOLogger::onError(const std::string& aLine)
{
    ChartfixLog::LogError("CZELKOLogger::onError: " + aLine);
}

void CZELKOLogger::onWarning(const std::string& aLine)
{
    ChartfixLog::LogWarning("CZELKOLogger::onWarning: " + aLine);
}

void CZELKOLogger::onInfo(const std::string& aLine)
{
    ChartfixLog::LogInfo("CZELKOLogger::onInfo: " + aLine);
}

void CZELKOLogger::onDebug(const std::string& aLine)
{
    ChartfixLog::LogTrace("CZELKOLogger::onDebug: " + aLine);
}

} // namespace NChartfix
