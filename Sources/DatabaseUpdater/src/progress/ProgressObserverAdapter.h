#pragma once

#include "progress/ProgressObserver.h"

#include <Veltor/Nds/Update/ClientConfig.h>

namespace Veltor::Nds::Update {

// The one way a percentage reaches the caller: forwards to slot 1 of the caller's fetch,
// validation or update observer, taken from the configuration at each report. Every client API
// version knows slot 1, so nothing is gated.
class ProgressObserverAdapter : public ProgressObserver
{
public:
    static ProgressObserverAdapter toFetchObserver(const ClientConfig& config);
    static ProgressObserverAdapter toValidationObserver(const ClientConfig& config);
    static ProgressObserverAdapter toUpdateObserver(const ClientConfig& config);

    void onProgress(uint64_t percent) override { mReport(mConfig, static_cast<int>(percent)); }

private:
    using Report = void (*)(const ClientConfig&, int);
    ProgressObserverAdapter(const ClientConfig& config, Report report) : mConfig(config), mReport(report) {}

    const ClientConfig& mConfig;
    Report mReport;
};

} // namespace Veltor::Nds::Update
