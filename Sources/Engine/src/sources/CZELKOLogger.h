#pragma once

#include <Veltor/Nds/Update/Log.h>

namespace NChartfix {

// Carries the database updater's log lines into the engine log, each prefixed with the level it
// came from. One static instance for the life of the library; any thread.
class CZELKOLogger : public Veltor::Nds::Update::Log::IPrinter
{
public:
    static CZELKOLogger& GetInstance();

    void onError(const std::string& aLine) override;
    void onWarning(const std::string& aLine) override;
    void onInfo(const std::string& aLine) override;
    void onDebug(const std::string& aLine) override;

private:
    CZELKOLogger() = default;
};

} // namespace NChartfix
