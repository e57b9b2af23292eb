#pragma once

#include "databases/UpdateStep.h"
#include "progress/ProgressObserver.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateInfo.h>

namespace Veltor::Nds::Update {

// Measures a plan: install operations, bytes, and how many of those bytes are already fetched
// and carry their signature. Validates every update file of the plan, and every summary: read
// afresh, or, for questions that only inform (SummaryChecks::Reuse), taken from an earlier check
// of the same file in the same state (CheckedSummary).
class InfoCollectorImpl
{
public:
    enum class SummaryChecks
    {
        Fresh,
        Reuse,
    };

    explicit InfoCollectorImpl(const ClientConfig& config, SummaryChecks summaryChecks = SummaryChecks::Fresh)
        : mConfig(config), mSummaryChecks(summaryChecks)
    {}

    void getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info,
                 ProgressObserver& progress) const;
    // Reports validation progress to the configured validation observer.
    void getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info) const;

private:
    const ClientConfig& mConfig;
    SummaryChecks mSummaryChecks;
};

} // namespace Veltor::Nds::Update
