#pragma once

#include <Lodestar/LodestarExport.h>

#include <Chartfix/IChartfixLogger.h>

#include <QObject>

#include <string>

// Carries the engine's log lines into the application's log under the tag "ChartfixEngine";
// errors and exceptions with the code 0x20000D2. Stateless: any thread, several at once.
class LODESTAR_API ChartfixLogAdapter : public QObject, public IChartfixLogger
{
    Q_OBJECT

public:
    static constexpr const char* kTag = "ChartfixEngine";
    static constexpr unsigned kErrorCode = 0x20000D2;

    ChartfixLogAdapter();
    ~ChartfixLogAdapter() override;

    // Each takes the engine's UTF-8 text up to its first zero byte.
    void LogInformation(const std::string& aText) override;
    void LogError(const std::string& aText) override;
    void LogWarning(const std::string& aText) override;
    void LogException(const std::string& aText) override;
    void LogTrace(const std::string& aText) override;
};
