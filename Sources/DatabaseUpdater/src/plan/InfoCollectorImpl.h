#pragma once

#include "databases/UpdateStep.h"
#include "progress/ProgressObserver.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateInfo.h>

namespace Veltor::Nds::Update {

// Measures a plan: install operations, bytes, and how many of those bytes are already fetched
// and carry their signature. Checks every summary of the plan and then every update file the
// summaries list, several files at a time (ParallelValidation). Each check reads the file afresh,
// or, for questions that only inform (Checks::Reuse), is taken from an earlier check of the same
// file in the same state (CheckedSummary, FileVerdicts).
//
// Called on the operation's thread; the progress reaches the observer there.
class InfoCollectorImpl
{
public:
    enum class Checks
    {
        Fresh,
        Reuse,
    };

    explicit InfoCollectorImpl(const ClientConfig& config, Checks checks = Checks::Fresh)
        : mConfig(config), mChecks(checks)
    {}

    void getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info,
                 ProgressObserver& progress) const;
    // Reports validation progress to the configured validation observer.
    void getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info) const;

private:
    const ClientConfig& mConfig;
    Checks mChecks;
};

} // namespace Veltor::Nds::Update
