#pragma once

#include "databases/UpdateStep.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>

namespace Veltor::Nds::Update {

// Fetches a product's catalog, or every summary and update file of a plan, through the
// configured update source; progress goes to the configured fetch observer.
class UpdateRetriever
{
public:
    explicit UpdateRetriever(const ClientConfig& config) : mConfig(config) {}

    void fetchCatalog(const Product& product) const;
    void fetchUpdate(const Product& product, const UpdatePlan& plan) const;

private:
    const ClientConfig& mConfig;
};

} // namespace Veltor::Nds::Update
