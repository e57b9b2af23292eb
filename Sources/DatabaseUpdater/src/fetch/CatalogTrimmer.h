#pragma once

#include "files/FileLayout.h"
#include "sqlite/Database.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/ClientConfig.h>
#include <Veltor/Nds/Update/Product.h>

namespace Veltor::Nds::Update {

// Brings a product's fetched catalog in line with the fetch folder: every update step whose
// summary or update file is missing or does not carry its signature becomes unavailable, every
// other step available. All or nothing: a failure leaves the catalog as it was.
class CatalogTrimmer
{
public:
    // Opens the catalog read-write and checks that it belongs to the product and may be read.
    CatalogTrimmer(const ClientConfig& config, const Product& product);

    void run();

private:
    struct SummaryEntry;

    void markAvailability();
    void markSummary(const SummaryEntry& entry);

    FileLayout mLayout;
    Product mProduct;
    SignatureValidator mValidator;
    Database mDatabase;
};

} // namespace Veltor::Nds::Update
