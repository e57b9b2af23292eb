#pragma once

#include "SignatureValidator.h"
#include "UpdatePlanWalker.h"

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/ClientConfig.h>

namespace Veltor::Nds::Update {

// Brings the catalog, summaries and update files from the caller's update source into the fetch
// folder. A file that is present and carries its signature is not fetched again.
class UpdateRetrieverImpl : public UpdatePlanWalker
{
public:
    // Asks the key provider for the public key; Exception::ConfigError without one.
    explicit UpdateRetrieverImpl(const ClientConfig& config);

    // The catalog has no signature and is fetched anew every time.
    void fetchCatalog(const Product& product, ProgressObserver& progress) const;

    bool visitResource(const ResourceRequest& request, const std::string& path, const Signature& signature,
                       uint64_t dataSize, ProgressObserver& progress) const override;

protected:
    // Fetches the summary and refuses one that does not carry its signature.
    bool check(const SummaryRequest& request, const std::string& path,
               const Signature& signature) const override;

private:
    // Answers true when the file had to be fetched, false when a valid one was present.
    template <typename Request>
    bool fetch(const Request& request, const std::string& path, const Signature& signature,
               ProgressObserver& progress) const;
    template <typename Request>
    void transfer(const Request& request, const std::string& path, ProgressObserver& progress) const;

    const ClientConfig& mConfig;
    SignatureValidator mValidator;
};

} // namespace Veltor::Nds::Update
