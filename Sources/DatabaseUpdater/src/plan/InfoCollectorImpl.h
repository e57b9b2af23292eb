#pragma once

#include "databases/UpdateStep.h"
#include "progress/ProgressObserver.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateInfo.h>

namespace Veltor::Nds::Update {

// Measures a plan: install operations, bytes, and how many of those bytes are already fetched
// and carry their signature. Re-validates every summary and update file of the plan.
class InfoCollectorImpl
{
public:
    explicit InfoCollectorImpl(const ClientConfig& config) : mConfig(config) {}

    void getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info,
                 ProgressObserver& progress) const;
    // Reports validation progress to the configured validation observer.
    void getInfo(const Product& product, const UpdatePlan& plan, UpdateInfo& info) const;

private:
    const ClientConfig& mConfig;
};

} // namespace Veltor::Nds::Update
