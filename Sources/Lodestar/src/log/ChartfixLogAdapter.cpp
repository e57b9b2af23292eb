/*
 * Forwards log text that arrives as UTF-8 std::string to the static Logger methods, converted to
 * QString and marked with kTag; errors and exceptions carry kErrorCode as well.
 */
#include <Lodestar/ChartfixLogAdapter.h>

#include <Logger/Logger.h>

namespace {

QString Text(const std::string& aText)
{
    // c_str() ends the text at the first NUL byte.
    return QString::fromUtf8(aText.c_str());
}

} // namespace

ChartfixLogAdapter::ChartfixLogAdapter() : QObject(nullptr) {}

ChartfixLogAdapter::~ChartfixLogAdapter() = default;

void ChartfixLogAdapter::LogInformation(const std::string& aText)
{
    Logger::LogInformation(kTag, Text(aText));
}

void ChartfixLogAdapter::LogError(const std::string& aText)
{
    Logger::LogError(kErrorCode, kTag, Text(aText));
}

void ChartfixLogAdapter::LogWarning(const std::string& aText)
{
    Logger::LogWarning(kTag, Text(aText));
}

void ChartfixLogAdapter::LogException(const std::string& aText)
{
    Logger::LogException(kErrorCode, kTag, Text(aText));
}

void ChartfixLogAdapter::LogTrace(const std::string& aText)
{
    Logger::LogTrace(kTag, Text(aText));
}
