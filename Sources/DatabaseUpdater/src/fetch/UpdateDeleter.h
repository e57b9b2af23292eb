#pragma once

#include "databases/UpdateStep.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>
#include <Veltor/Nds/Update/UpdateRegion.h>

namespace Veltor::Nds::Update {

// Discards the fetched update files of a plan. Reports no progress.
class UpdateDeleter
{
public:
    explicit UpdateDeleter(const ClientConfig& config) : mConfig(config) {}

    void deleteUpdate(const Product& product, const UpdatePlan& plan) const;
    // Keeps the files of product-level steps, which other regions may still need.
    void deleteUpdate(const UpdateRegion& region, const UpdatePlan& plan) const;

private:
    const ClientConfig& mConfig;
};

} // namespace Veltor::Nds::Update
