#pragma once

#include "fetch/FetchFileWriter.h"
#include "plan/UpdatePlanWalker.h"
#include "verify/SignatureValidator.h"

#include <Veltor/Nds/Update/CatalogRequest.h>
#include <Veltor/Nds/Update/ClientConfig.h>

namespace Veltor::Nds::Update {

// Brings the catalog, summaries and update files from the caller's update source into the fetch
// folder. A file that is present and carries its signature is not fetched again; a fetched one
// replaces the file on the stick only once it carries its signature (the catalog, which has none,
// once it opens as the product's catalog).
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
    // Fetches the summary when it is not present and valid; a summary is never opened unchecked.
    bool check(const SummaryRequest& request, const std::string& path,
               const Signature& signature) const override;

private:
    template <typename Request>
    void fetch(const Request& request, const std::string& path, const Signature& signature,
               ProgressObserver& progress, const FetchFileWriter::Acceptance& accept = {}) const;
    template <typename Request>
    void transfer(const Request& request, const std::string& path,
                  std::unique_ptr<SignatureValidator::Verification> verification, ProgressObserver& progress,
                  const FetchFileWriter::Acceptance& accept) const;
    // Logs an exception that ends a fetch and passes it on.
    template <typename Action> static void logged(Action action);

    const ClientConfig& mConfig;
    SignatureValidator mValidator;
};

} // namespace Veltor::Nds::Update
